#include "views/selectiontextctrl.h"

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <wx/uiaction.h>

#include "app/waituntil.h"

namespace {

class SelectionTextCtrlTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "selection", wxDefaultPosition, wxSize(400, 200));
        m_text = new SelectionTextCtrl(m_frame, 7, "0123456789", wxDefaultPosition,
                                       wxDefaultSize, wxTE_MULTILINE | wxTE_RICH2);
        m_text->Bind(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, [this](wxCommandEvent& event) {
            EXPECT_EQ(event.GetId(), 7);
            EXPECT_EQ(event.GetEventObject(), m_text);
            events.push_back({event.GetInt(), event.GetExtraLong()});
        });
        m_frame->Show();
        m_text->SetFocus();
        ASSERT_TRUE(WaitUntil([this] { return m_text->HasFocus(); }));
        m_text->SetInsertionPoint(2);
        PumpEvents();
        events.clear();
    }
    void TearDown() override
    {
        m_frame->Destroy();
        PumpEvents();
    }

    void Press(int key, int modifiers)
    {
        wxUIActionSimulator sim;
        const unsigned before = KeyReleasesSeen();
        sim.KeyDown(key, modifiers);
        sim.KeyUp(key, modifiers);
        ASSERT_TRUE(WaitForKeyReleases(before));
        PumpEvents();
    }

    wxFrame* m_frame = nullptr;
    SelectionTextCtrl* m_text = nullptr;
    std::vector<std::pair<long, long>> events;
};

} // namespace

TEST_F(SelectionTextCtrlTest, OneEventPerSelectionChange)
{
    for (int i = 0; i < 3; ++i) {
        Press(WXK_RIGHT, wxMOD_SHIFT);
        ASSERT_EQ(events.size(), size_t(i + 1));
    }
    EXPECT_EQ(events.back(), (std::pair<long, long>(2, 5)));
}

TEST_F(SelectionTextCtrlTest, ACaretMoveGivesEqualPositions)
{
    Press(WXK_RIGHT, wxMOD_NONE);
    ASSERT_EQ(events.size(), 1u);
    EXPECT_EQ(events.back(), (std::pair<long, long>(3, 3)));
}

TEST_F(SelectionTextCtrlTest, ANewTextSendsNothing)
{
    m_text->SetSelection(1, 4);
    PumpEvents();
    events.clear();
    m_text->SetValue("abcdef");
    PumpEvents();
    m_text->Clear();
    PumpEvents();
    EXPECT_TRUE(events.empty());
}

TEST_F(SelectionTextCtrlTest, AReplacedTextSendsNothingAndPutsTheCaretAtItsStart)
{
    int textEvents = 0;
    m_text->Bind(wxEVT_TEXT, [&textEvents](wxCommandEvent&) { ++textEvents; });
    m_text->SetSelection(1, 4);
    PumpEvents();
    events.clear();
    m_text->ReplaceValue(wxString::FromUTF8("ab\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80z"));
    PumpEvents();
    EXPECT_EQ(m_text->GetValue(), wxString::FromUTF8("ab\xC3\xA9\n\xE2\x82\xAC\xF0\x9F\x98\x80z"));
    long from = -1, to = -1;
    m_text->GetSelection(&from, &to);
    EXPECT_EQ(from, 0);
    EXPECT_EQ(to, 0);
    EXPECT_TRUE(events.empty());
    EXPECT_EQ(textEvents, 0);
    EXPECT_FALSE(m_text->IsModified());
}
