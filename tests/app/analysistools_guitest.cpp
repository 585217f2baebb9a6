// The histogram (159) and string collector (160) commands: a new window per use for the
// active view, the histogram's column sort, and a collector run whose rows select their bytes
// and which forgets its document when the view closes.
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/bookctrl.h>
#include <wx/checkbox.h>
#include <wx/control.h>
#include <wx/listctrl.h>
#include <wx/notebook.h>
#include <wx/toplevel.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "dialogs/histogramdialog.h"
#include "dialogs/stringcollectdialog.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/desktop_gui.h"

namespace {

std::string WideText(const std::string& text)
{
    std::string bytes;
    for (char c : text) {
        bytes += c;
        bytes += '\0';
    }
    return bytes;
}

// The windows inside `parent` that show and take the keyboard focus themselves. A control is
// one such window (a list's own parts are not); a window that is no control and holds some
// is a container, which passes the focus on.
void CollectFocusable(wxWindow* parent, std::vector<wxWindow*>& found)
{
    for (wxWindow* child : parent->GetChildren()) {
        if (!child->IsShownOnScreen())
            continue;
        if (auto* control = dynamic_cast<wxControl*>(child)) {
            if (control->CanAcceptFocus())
                found.push_back(control);
            if (auto* book = dynamic_cast<wxBookCtrlBase*>(control))
                CollectFocusable(book->GetCurrentPage(), found);
            continue;
        }
        const size_t before = found.size();
        CollectFocusable(child, found);
        if (found.size() == before && child->CanAcceptFocus())
            found.push_back(child);
    }
}

std::string Describe(wxWindow* window)
{
    return (wxString(window->GetClassInfo()->GetClassName()) + " \"" + window->GetLabel() + "\"")
        .utf8_string();
}

class AnalysisToolsTest : public FrameFixture {
protected:
    void StartWith(const std::string& bytes)
    {
        Start({File("data.bin", bytes)});
        m_view = m_frame->GetActiveHexWnd();
        ASSERT_NE(m_view, nullptr);
    }

    static void SendListEvent(wxListCtrl* list, wxEventType type, long item, int column)
    {
        wxListEvent event(type, list->GetId());
        event.SetEventObject(list);
        event.m_itemIndex = item;
        event.m_col = column;
        list->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    // Presses a key (with `modifiers`) as a user would and waits until it is handled.
    static void Press(int key, int modifiers = wxMOD_NONE)
    {
        const unsigned before = KeyReleasesSeen();
        wxUIActionSimulator().Char(key, modifiers);
        ASSERT_TRUE(WaitForKeyReleases(before));
    }

    // Escape, whose release the closed window never sees; true when the collector went.
    static bool EscapeClosesTheCollector()
    {
        wxUIActionSimulator().Char(WXK_ESCAPE);
        return WaitUntil([] { return OpenWindows<StringCollectDialog>().empty(); }, 5);
    }

    template <class Dialog>
    Dialog* OpenTool(int command)
    {
        // As a user opens it, from the frame once the window manager has given it the keys, or
        // once the user has brought the frame up.
        if (m_onDesktop && !WaitUntil([this] { return m_frame->IsActive(); }, 5)) {
            m_frame->Raise();
            if (!WaitUntil([this] { return m_frame->IsActive(); }))
                return nullptr;
        }
        SendCommand(command);
        std::vector<Dialog*> open = OpenWindows<Dialog>();
        if (open.size() != 1)
            return nullptr;
        // A window manager gives a window that opens the keyboard itself.
        if (!m_onDesktop)
            open.back()->Raise();
        WaitUntil([&] { return open.back()->IsActive(); }, 5);
        return open.back();
    }

    // With the focus where a fresh `Dialog` puts it, and then for each window of one that
    // takes the focus, on each of its pages (`showPage` shows page `page` of a window and is
    // false when there is none): Escape closes the window.
    template <class Dialog>
    void ExpectEscapeClosesFromEveryControl(int command,
                                            const std::function<bool(Dialog&, int)>& showPage)
    {
        for (int page = 0;; ++page) {
            for (size_t index = 0;; ++index) {
                Dialog* dialog = OpenTool<Dialog>(command);
                ASSERT_NE(dialog, nullptr);
                if (!showPage(*dialog, page)) {
                    dialog->Destroy();
                    return;
                }
                PumpEvents();
                std::vector<wxWindow*> controls = {nullptr};
                CollectFocusable(dialog, controls);
                if (index >= controls.size()) {
                    dialog->Destroy();
                    break;
                }
                wxWindow* control = controls[index];
                if (control) {
                    control->SetFocus();
                    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == control; }, 5))
                        << Describe(control);
                }
                const std::string where = control ? Describe(control) : "where it opened";
                wxUIActionSimulator().Char(WXK_ESCAPE);
                if (!WaitUntil([] { return OpenWindows<Dialog>().empty(); }, 5)) {
                    ADD_FAILURE() << "Escape did not close it from " << where << " on page "
                                  << page;
                    dialog->Destroy();
                }

                PumpEvents();
            }
        }
    }

    StringCollectDialog* RunCollector(bool ansi, bool unicode)
    {
        SendCommand(IDM_COLLECT_STRINGS);
        std::vector<StringCollectDialog*> open = OpenWindows<StringCollectDialog>();
        if (open.empty())
            return nullptr;
        StringCollectDialog* dialog = open.back();
        auto box = [&](const char* label) {
            return dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByLabel(label, dialog));
        };
        box("&ANSI")->SetValue(ansi);
        box("&Unicode")->SetValue(unicode);
        wxCommandEvent go(wxEVT_BUTTON, wxID_OK);
        go.SetEventObject(dialog);
        dialog->GetEventHandler()->ProcessEvent(go);
        PumpEvents();
        return dialog;
    }

    HexWnd* m_view = nullptr;
    bool m_onDesktop = false;
};

// Without a window manager, and under each of two: openbox, and xfwm4, which itself activates
// the frame when a progress window that belongs to it closes.
class ToolKeysTest : public AnalysisToolsTest,
                     public ::testing::WithParamInterface<std::optional<Desktop::Manager>> {
protected:
    void SetUp() override
    {
        AnalysisToolsTest::SetUp();
        if (!GetParam())
            return;
        if (!m_desktop.Start(*GetParam()))
            GTEST_SKIP() << Desktop::Name(*GetParam())
                         << " is not installed (scripts/install-deps.sh installs it) or did not "
                            "start";
        m_onDesktop = true;
    }

    Desktop m_desktop;
};

TEST_F(AnalysisToolsTest, HistogramOpensANewWindowPerUseAndSortsByColumn)
{
    StartWith(std::string(5, 'a') + std::string(2, 'b') + std::string(9, 'c'));
    SendCommand(IDM_HISTOGRAM);
    SendCommand(IDM_HISTOGRAM);
    ASSERT_TRUE(WaitUntil([] { return OpenWindows<HistogramDialog>().size() == 2; }));
    HistogramDialog* dialog = OpenWindows<HistogramDialog>().back();
    EXPECT_EQ(dialog->GetTitle(), m_view->GetTitle() + " - Histogram");
    EXPECT_EQ(dialog->GetData().counts['c'], 9u);
    wxListCtrl* list = dialog->GetList();
    EXPECT_EQ(list->GetItemText('a', 2), "5");
    EXPECT_EQ(list->GetItemText('a', 4), "2");
    EXPECT_EQ(list->GetItemText('z', 3), "");

    // "Rank" first sorts by descending counts.
    SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 4);
    EXPECT_EQ(dialog->GetData().order[0], 'c');
    EXPECT_EQ(dialog->GetData().order[1], 'a');
    EXPECT_EQ(dialog->GetData().order[2], 'b');
    EXPECT_EQ(list->GetItemText(0, 0), "63");
    // "Count" twice: ascending, then descending (ties by descending value).
    SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 2);
    EXPECT_EQ(dialog->GetData().order[255], 'c');
    SendListEvent(list, wxEVT_LIST_COL_CLICK, -1, 2);
    EXPECT_EQ(dialog->GetData().order[0], 'c');
    EXPECT_EQ(dialog->GetData().order[3], 0xFF);

    // A bar event of -1 clears the list's selection.
    list->SetItemState(1, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
    wxCommandEvent none(oxEVT_BAR_SELECTED);
    none.SetInt(-1);
    dialog->GetEventHandler()->ProcessEvent(none);
    EXPECT_EQ(list->GetSelectedItemCount(), 0);

    dialog->Close();
    ASSERT_TRUE(WaitUntil([] { return OpenWindows<HistogramDialog>().size() == 1; }));
}

TEST_F(AnalysisToolsTest, CollectorRowSelectsTheStringsBytes)
{
    StartWith("\x01\x01" + WideText("hello") + std::string(6, '\0') + "plain text\x01");
    StringCollectDialog* dialog = RunCollector(false, true);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetStrings().GetCount(), 1u);
    EXPECT_EQ(dialog->GetNotebook()->GetSelection(), 1);
    EXPECT_EQ(dialog->CellText(0, 1), "2");
    EXPECT_EQ(dialog->CellText(0, 2), "5");
    EXPECT_EQ(dialog->CellText(0, 3), "hello");
    SendListEvent(dialog->GetList(), wxEVT_LIST_ITEM_SELECTED, 0, 0);
    const Selection selection = m_view->GetSelection();
    EXPECT_EQ(selection.GetStart(), 2u);
    EXPECT_EQ(selection.GetSize(), 10u);
    EXPECT_NE(dialog->GetDebugText().Find("1 16-bit strings"), wxNOT_FOUND);

    // A second command opens a second window.
    StringCollectDialog* second = RunCollector(true, false);
    ASSERT_NE(second, dialog);
    ASSERT_EQ(second->GetStrings().GetCount(), 1u);
    EXPECT_EQ(second->CellText(0, 3), "plain text");
}

TEST_F(AnalysisToolsTest, CollectorForgetsTheDocumentOfAClosedView)
{
    StartWith("words and more\x01");
    StringCollectDialog* dialog = RunCollector(true, false);
    ASSERT_NE(dialog, nullptr);
    ASSERT_EQ(dialog->GetStrings().GetCount(), 1u);
    EXPECT_EQ(dialog->CellText(0, 3), "words and more");
    wxWeakRef<StringCollectDialog> alive(dialog);
    CloseTab();
    ASSERT_TRUE(alive);
    EXPECT_EQ(dialog->CellText(0, 3), "");
    EXPECT_EQ(dialog->CellText(0, 2), "14");
    // Selecting a row and running again now do nothing, and nothing breaks.
    SendListEvent(dialog->GetList(), wxEVT_LIST_ITEM_SELECTED, 0, 0);
    wxCommandEvent go(wxEVT_BUTTON, wxID_OK);
    dialog->GetEventHandler()->ProcessEvent(go);
    EXPECT_EQ(dialog->GetStrings().GetCount(), 1u);
    dialog->Close();
    ASSERT_TRUE(WaitUntil([&] { return !alive; }));
}

TEST_F(AnalysisToolsTest, TheCollectorsMnemonicsReturnAndEscapeWorkByKeys)
{
    StartWith(std::string("first string\0second string\0", 28));
    auto* dialog = OpenTool<StringCollectDialog>(IDM_COLLECT_STRINGS);
    ASSERT_NE(dialog, nullptr);
    // Each label's mnemonic moves the focus to its box.
    for (const char* label : {"Mi&n. Size", "Ma&x. Size", "String count &Limit"}) {
        wxWindow* text = wxWindow::FindWindowByLabel(label, dialog);
        ASSERT_NE(text, nullptr) << label;
        const wxString shown(label);
        const int key = wxToupper(shown[shown.Find('&') + 1]);
        Press(key, wxMOD_ALT);
        EXPECT_TRUE(WaitUntil(
            [&] {
                wxWindow* focus = wxWindow::FindFocus();
                return focus && focus != text && focus == text->GetNextSibling();
            },
            5))
            << label;
    }
    // Return in a box presses "&Go": the results show.
    Press(WXK_RETURN);
    EXPECT_TRUE(WaitUntil([&] { return dialog->GetNotebook()->GetSelection() == 1; }, 5));
    EXPECT_EQ(dialog->GetStrings().GetCount(), 2u);

    // Escape closes it from a tick box too.
    dialog->GetNotebook()->ChangeSelection(0);
    auto* box = dynamic_cast<wxCheckBox*>(wxWindow::FindWindowByLabel("&ANSI", dialog));
    ASSERT_NE(box, nullptr);
    box->SetFocus();
    ASSERT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == box; }, 5));
    EXPECT_TRUE(EscapeClosesTheCollector());
}

TEST_F(AnalysisToolsTest, TheCollectorsStringColumnFitsTheLongestString)
{
    const std::string longest = "a string far longer than the header of its column";
    StartWith("short\0" + longest + std::string(1, '\0') + "other");
    StringCollectDialog* dialog = RunCollector(true, false);
    ASSERT_NE(dialog, nullptr);
    ASSERT_GE(dialog->GetStrings().GetCount(), 2u);
    wxListCtrl* list = dialog->GetList();
    EXPECT_GT(list->GetColumnWidth(3), list->GetTextExtent(longest).x);
}

TEST_F(AnalysisToolsTest, TheHistogramsChartGrowsWithItsWindowAndItsListShowsEveryColumn)
{
    StartWith("abcabc");
    auto* dialog = OpenTool<HistogramDialog>(IDM_HISTOGRAM);
    ASSERT_NE(dialog, nullptr);
    wxWindow* chart = dialog->GetChart();
    wxListCtrl* list = dialog->GetList();
    ASSERT_TRUE(WaitUntil([&] { return list->GetColumnCount() == 5 && list->IsShownOnScreen(); }));
    PumpEvents();
    EXPECT_GE(chart->GetSize().y, 100);
    int right = 0;
    for (int c = 0; c < 5; ++c)
        right += list->GetColumnWidth(c);
    EXPECT_LE(right, list->GetClientSize().x);

    const int before = chart->GetSize().y;
    dialog->SetSize(dialog->GetSize() + wxSize(0, 200));
    EXPECT_TRUE(WaitUntil([&] { return chart->GetSize().y >= before + 50; }, 5))
        << before << " " << chart->GetSize().y;
}

TEST_P(ToolKeysTest, EscapeClosesTheCollectorWhereverItsFocusIs)
{
    StartWith(std::string("first string\0", 13));
    ExpectEscapeClosesFromEveryControl<StringCollectDialog>(
        IDM_COLLECT_STRINGS, [](StringCollectDialog& dialog, int page) {
            if (page >= int(dialog.GetNotebook()->GetPageCount()))
                return false;
            dialog.GetNotebook()->ChangeSelection(page);
            return true;
        });
}

TEST_P(ToolKeysTest, EscapeClosesTheHistogramWhereverItsFocusIs)
{
    StartWith("abcabc");
    ExpectEscapeClosesFromEveryControl<HistogramDialog>(
        IDM_HISTOGRAM, [](HistogramDialog&, int page) { return page == 0; });
}

INSTANTIATE_TEST_SUITE_P(, ToolKeysTest,
                         ::testing::Values(std::nullopt, Desktop::Manager::Openbox,
                                           Desktop::Manager::Xfwm4),
                         [](const auto& info) {
                             return std::string(info.param ? Desktop::Name(*info.param)
                                                           : "no_window_manager");
                         });

} // namespace
