// The export view in a real frame, over PE images built in the test.
#include <gtest/gtest.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "support/peimage.h"
#include "views/exportview.h"

namespace {

// Each test starts over a frame holding the built PE image "lib.dll" in tab 0 and a 4,096-byte
// "plain.bin" of 'x' in tab 1, with the export view on and documents writable so that a test can
// edit the image.
class ExportViewTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        PeImageLayout layout;
        // Three function slots but only two names: the list gets one row per slot, so slot 1 stays
        // nameless, and each name points at its slot by index.
        layout.functions = {0x1010, 0x1018, 0x1020};
        layout.names = {{"Alpha", 2}, {"Beta", 0}};
        m_image = BuildPeImage(layout);
        WriteSettings("bExportView=1\nbDefaultReadOnly=0\n");
        Start({File("lib.dll", std::string(m_image.bytes.begin(), m_image.bytes.end())),
               File("plain.bin", std::string(4096, 'x'))});
        m_frame->GetNotebook()->SetSelection(0);
        ASSERT_NE(View(), nullptr);
        // Waiting for three rows makes sure the view has read the image before any test looks at
        // its cells.
        ASSERT_TRUE(WaitUntil([this] { return View()->GetList()->GetItemCount() == 3; }));
    }

    ExportView* View() { return m_frame->GetExportView(); }
    HexDoc* Doc() { return Active()->State().GetDocument(); }
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }
    // Sends a menu command straight to the view's own handler, then pumps events so that the
    // selection it sets has reached the hex window before the test reads it.
    void Command(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        View()->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    PeImage m_image;
};

} // namespace

TEST_F(ExportViewTest, ListsEachFunctionAndMovesTheCursorToTheOneActivated)
{
    // Rows follow the slots, not the names: "Beta" names slot 0 and "Alpha" slot 2, and their
    // ordinals in column 1 stand two apart, as the slots do.
    EXPECT_EQ(View()->GetCellText(0, 0), "Beta");
    EXPECT_EQ(View()->GetCellText(0, 1), "5");
    EXPECT_EQ(View()->GetCellText(1, 0), "");
    EXPECT_EQ(View()->GetCellText(2, 0), "Alpha");
    EXPECT_EQ(View()->GetCellText(2, 1), "7");
    EXPECT_FALSE(View()->GetCellText(2, 3).empty());
    // An RVA keeps its eight digits, however few the small image's addresses take.
    EXPECT_EQ(View()->GetCellText(0, 2), "00001010");
    EXPECT_EQ(View()->GetCellText(2, 2), "00001020");
    EXPECT_GT(View()->GetList()->GetColumnWidth(0), 0);

    // Activation is sent as the list's own event carrying the row index, as a double click would
    // give it; for row 2, whose function address is 0x1020, the test expects the cursor at file
    // offset 0x420.
    wxListEvent activate(wxEVT_LIST_ITEM_ACTIVATED, ExportView::ID_LIST);
    activate.SetEventObject(View()->GetList());
    activate.m_itemIndex = 2;
    View()->GetList()->GetEventHandler()->ProcessEvent(activate);
    PumpEvents();
    EXPECT_EQ(Active()->State().GetCursor(), 0x420u);
}

TEST_F(ExportViewTest, TheCommandsSelectTheDirectoryAndTheName)
{
    // The table command selects the whole export directory, with the anchor at its end and the
    // cursor at its start.
    Command(ExportView::ID_GOTO_TABLE);
    EXPECT_EQ(Active()->State().GetAnchor(),
              uint64_t(m_image.directoryPosition + m_image.directorySize));
    EXPECT_EQ(Active()->State().GetCursor(), uint64_t(m_image.directoryPosition));

    // With row 2 ("Alpha") selected, the name command selects its five bytes, anchor on the first
    // and cursor just past the last; namePositions[0] is Alpha's because it comes first in
    // layout.names.
    View()->GetList()->SetItemState(2, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    Command(ExportView::ID_GOTO_NAME);
    EXPECT_EQ(Active()->State().GetAnchor(), uint64_t(m_image.namePositions[0]));
    EXPECT_EQ(Active()->State().GetCursor(), uint64_t(m_image.namePositions[0] + 5));
}

TEST_F(ExportViewTest, AnotherDocumentEmptiesTheListAndTheCommandsThenDoNothing)
{
    // Tab 1 holds no PE image, so the list empties; the selection set at 7 then shows that neither
    // command moves it when there is no export data.
    m_frame->GetNotebook()->SetSelection(1);
    ASSERT_TRUE(WaitUntil([this] { return View()->GetList()->GetItemCount() == 0; }));
    Active()->SetSelection(7, 7, 0, 0);
    Command(ExportView::ID_GOTO_TABLE);
    Command(ExportView::ID_GOTO_NAME);
    EXPECT_EQ(Active()->State().GetAnchor(), 7u);
    EXPECT_EQ(Active()->State().GetCursor(), 7u);
}

TEST_F(ExportViewTest, ANameShowsItsControlBytesAndAnEmptySlotLeadsNowhere)
{
    // "Beta" becomes "B\nt\x01"; the second function's address 0 leaves its ordinal empty.
    const uint8_t name[] = {'B', '\n', 't', 1};
    const uint8_t none[4] = {};
    // Both edits go through the document, and the wait shows that the view rereads the image after
    // a change to its data.
    ASSERT_TRUE(Doc()->ReplaceAt(m_image.namePositions[1], 4, name, 4));
    ASSERT_TRUE(Doc()->ReplaceAt(m_image.functionsPosition + 4, 4, none, 4));
    ASSERT_TRUE(WaitUntil([this] { return View()->GetCellText(0, 0) != "Beta"; }));
    EXPECT_EQ(View()->GetCellText(0, 0), wxString::FromUTF8("B\u25D9t\u263A"));
    EXPECT_EQ(View()->GetCellText(1, 3), "");

    // Double clicks as the user gives them: a function's row moves the cursor, the empty
    // slot's does not.
    wxListCtrl* list = View()->GetList();
    // Real clicks go through ClickListRow; waiting for the row to be selected makes sure the
    // double click landed before its effect is checked.
    const auto doubleClick = [&](long row) {
        ClickListRow(View(), list, row, true);
        ASSERT_TRUE(
            WaitUntil([&] { return list->GetItemState(row, wxLIST_STATE_SELECTED) != 0; }));
        PumpEvents();
    };
    doubleClick(2);
    ASSERT_TRUE(WaitUntil([this] { return Active()->State().GetCursor() == 0x420u; }));
    // The cursor is moved away to 7 so the next check can tell that the double click on row 1 left
    // it there.
    Active()->MoveCursor(7, false, 0, 0, 0);
    doubleClick(1);
    EXPECT_EQ(Active()->State().GetCursor(), 7u);
}
