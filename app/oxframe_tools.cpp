// The frame's tools over whole documents: the comparison of two tabs (the views' F9), ZIP
// recovery, the compressibility test, the steps to the next and previous binary character and
// the byte-order swaps. Their engines are display-free (tools/).
#include "app/oxframe.h"
#include "app/oxstatusbar.h"

#include <algorithm>
#include <cstdint>
#include <cstdio>

#include <wx/choicdlg.h>
#include <wx/filename.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "models/displaypane.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "tools/buffercompare.h"
#include "tools/bytetools.h"
#include "tools/compressibility.h"
#include "tools/ziprecovery.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/sysutil.h"
#include "util/userprompts.h"

namespace {

const char kToolCaption[] = "O. Hex";
const char kCompareCaption[] = "O.Hex Buffer Comparison";
const char kReportFile[] = "diffs.txt";
// The recovery's box names this many files and this many skipped entries; the console all.
constexpr size_t kRecoveredNamesShown = 50;
constexpr size_t kSkippedReasonsShown = 5;
// The size of both choice dialogs of the comparison.
constexpr int kChoiceWidth = 200;
constexpr int kChoiceHeight = 150;

// A side covers the view's selection, or the whole document when nothing is selected, as a start
// and a length.
CompareSide SideOf(HexWnd* view)
{
    CompareSide side;
    side.doc = view->State().GetDocument();
    const Selection range = view->State().GetSelectionOrAll();
    side.start = range.GetStart();
    side.length = range.GetSize();
    side.title = view->GetTitle();
    return side;
}

} // namespace

// The active tab and its right neighbour are preselected, or its left neighbour when it is the
// last tab. For example, with three tabs and tab 2 active, tabs 2 and 1 are preselected. A missing
// active view counts as tab 0.
bool oxFrame::ChooseCompareDocs(int count, int* indexes)
{
    const std::vector<HexWnd*> views = GetHexWnds();
    const int tabs = int(views.size());
    wxArrayString titles;
    for (HexWnd* view : views)
        titles.Add(view->GetTitle());
    const auto active = std::find(views.begin(), views.end(), m_pActiveHexWnd);
    const int current = active == views.end() ? 0 : int(active - views.begin());
    wxArrayInt selections;
    selections.Add(current);
    selections.Add(current + 1 < tabs ? current + 1 : current - 1);
    // A result of zero or less means the dialog was cancelled or nothing was picked.
    if (wxGetSelectedChoices(selections, "Select two documents to compare.", kToolCaption, titles,
                             this, wxDefaultCoord, wxDefaultCoord, true, kChoiceWidth,
                             kChoiceHeight) <= 0)
        return false;
    // Sorting ascending makes the first index the leftmost chosen tab.
    selections.Sort([](int* a, int* b) { return *a - *b; });
    // When more than count tabs are picked, the first count in tab order are kept.
    if (int(selections.size()) >= count) {
        std::copy_n(selections.begin(), count, indexes);
        return true;
    }
    // With a single pick, the second document comes from a list of every other tab. otherIndexes
    // maps the dialog's choice back to a tab. For example, with tabs 0 to 3 and tab 1 first, the
    // list holds 0, 2 and 3, so choice 1 means tab 2.
    indexes[0] = selections[0];
    wxArrayString others;
    std::vector<int> otherIndexes;
    for (int i = 0; i < tabs; ++i) {
        if (i != indexes[0]) {
            others.Add(titles[size_t(i)]);
            otherIndexes.push_back(i);
        }
    }
    const int picked =
        wxGetSingleChoiceIndex("Select the second document to compare.", kToolCaption, others, this,
                               wxDefaultCoord, wxDefaultCoord, true, kChoiceWidth, kChoiceHeight);
    if (picked < 0)
        return false;
    indexes[1] = otherIndexes[size_t(picked)];
    return true;
}

void oxFrame::SetHelpText(const wxString& text)
{
    // Help text is written only to a status bar that exists and is shown.
    if (m_pStatusBar && m_pStatusBar->IsShown())
        m_pStatusBar->SetFieldText(text, oxStatusBar::kHelpField, false);
}

void oxFrame::CompareBuffers()
{
    const std::vector<HexWnd*> views = GetHexWnds();
    if (views.size() < 2) {
        Prompts().ShowMessage("Need at least two buffers open.", "CompareBuffers");
        return;
    }
    int indexes[2] = {0, 1};
    // With exactly two tabs, both are compared without asking.
    if (views.size() > 2 && !ChooseCompareDocs(2, indexes))
        return;
    HexWnd* const compared[2] = {views[size_t(indexes[0])], views[size_t(indexes[1])]};
    if (!compared[0]->State().GetDocument() || !compared[1]->State().GetDocument())
        return;
    const CompareSide left = SideOf(compared[0]);
    const CompareSide right = SideOf(compared[1]);
    // Only the common length is compared. For example, 100 and 60 bytes give 60.
    const uint64_t n = std::min(left.length, right.length);

    // A setting of zero or less turns the quick check off. Otherwise it runs only for ranges
    // longer than the setting, and the user then decides whether the full comparison follows.
    const int quickCheckAbove = GetAppSettings().nSmartCompareSize;
    if (quickCheckAbove > 0 && n > uint64_t(quickCheckAbove)) {
        const QuickCheck result = RunQuickCheck(left, right, n);
        // NoResult ends the comparison without asking anything.
        if (result == QuickCheck::NoResult)
            return;
        const PromptIcon icon =
            result == QuickCheck::ChecksumsMatch ? PromptIcon::Information : PromptIcon::Error;
        if (!Prompts().AskYesNoWithIcon(QuickCheckQuestion(result, left, right), kCompareCaption,
                                        icon))
            return;
    }

    // Report addresses get as many hex digits as the larger of the two views' highest addresses
    // needs.
    const uint64_t maxAddress =
        std::max(compared[0]->State().GetMaxAddress(), compared[1]->State().GetMaxAddress());
    const CompareResult result =
        CompareRanges(left, right, CountDigits(maxAddress, 16), kReportFile);
    if (result.outcome != CompareResult::Completed)
        return;
    // firstDifference is relative to each side's start. For example, starts at 0x100 and 0x0 with
    // a difference at 0x10 scroll the views to 0x110 and 0x10.
    if (result.blocks > 0) {
        for (HexWnd* view : compared) {
            const uint64_t at = SideOf(view).start + result.firstDifference;
            view->ScrollToRange(at, at, ScrollMath::kScrollToCursor, -1);
        }
    }
    Prompts().ShowMessage(result.summary + ".", "Message");
}

void oxFrame::OnZipRecovery(wxCommandEvent&)
{
    HexDoc* doc = m_pActiveHexWnd ? m_pActiveHexWnd->State().GetDocument() : nullptr;
    // Recovery needs a file-backed source. The entries it extracts go to that file's folder.
    if (!doc || !doc->GetSource() || !doc->GetSource()->IsFile()) {
        ShowMessage("This only works on files.");
        return;
    }
    const ZipRecoveryResult result =
        RecoverZipEntries(*doc, wxFileName(doc->GetSource()->GetFileName()).GetPath());
    // Its notes and the list of what it extracted are on the console.
    RevealConsole();
    // A cancelled run still leaves the console revealed.
    if (result.cancelled)
        return;
    // Passing the full counts as limits prints every name and skip reason to the console. The
    // message box below is capped.
    std::printf(
        "%s\n",
        RecoveryListText(result, result.extracted.size(), result.skipped.size()).utf8_str().data());
    Prompts().ShowMessage(RecoveryListText(result, kRecoveredNamesShown, kSkippedReasonsShown),
                          kToolCaption);
}

void oxFrame::OnCompressability(wxCommandEvent&)
{
    HexDoc* doc = m_pActiveHexWnd ? m_pActiveHexWnd->State().GetDocument() : nullptr;
    if (!doc)
        return;
    const Selection range = m_pActiveHexWnd->State().GetSelectionOrAll();
    // An empty document or range, or a failed test, shows nothing.
    if (range.GetSize() == 0)
        return;
    CompressibilityResult result;
    if (TestCompressibility(*doc, range.GetStart(), range.GetSize(), result))
        Prompts().ShowMessage(CompressibilityReport(result, range.GetSize()), kToolCaption);
}

// result holds a StepResult. Values other than Found and NotFound leave the help text as it is.
void oxFrame::ShowBinaryCharResult(int result)
{
    // A step that found something leaves no "EOF" of an earlier one behind.
    if (result == int(StepResult::Found)) {
        SetHelpText(wxString());
    } else if (result == int(StepResult::NotFound)) {
        SetHelpText("EOF");
        Beep();
    }
}

void oxFrame::OnNextBinaryChar(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument())
        return;
    const int pane = view->State().GetActivePane();
    // In a UTF-16 text pane the search steps by characters in the view's byte order, and a found
    // character is selected as its two bytes. Otherwise only the cursor moves.
    const bool unicode = pane >= 0 && view->GetPane(pane).m_type == DisplayPane::Utf16Text;
    uint64_t found = 0;
    const StepResult result =
        FindNextBinaryChar(*view->State().GetDocument(), view->State().GetAnchor(), unicode,
                           view->State().GetSettings().iByteOrder, found);
    if (result == StepResult::Found) {
        if (unicode)
            view->Select(found, found + 2, 0, 0, ScrollMath::kScrollToCursor);
        else
            view->MoveCursor(found, false, 0, 0, ScrollMath::kScrollToCursor);
    }
    ShowBinaryCharResult(int(result));
}

void oxFrame::OnPrevBinaryChar(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument())
        return;
    uint64_t found = 0;
    // The backward step has no UTF-16 mode and always lands the cursor on a single byte.
    const StepResult result =
        FindPrevBinaryChar(*view->State().GetDocument(), view->State().GetAnchor(), found);
    if (result == StepResult::Found)
        view->MoveCursor(found, false, 0, 0, ScrollMath::kScrollToCursor);
    ShowBinaryCharResult(int(result));
}

void oxFrame::SwapSelection(int groupSize)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument())
        return;
    // The plain selection is used, not the whole document, so nothing selected gives Empty and a
    // message.
    const Selection selection = view->GetSelection();
    switch (SwapByteGroups(*view->State().GetDocument(), selection.GetStart(), selection.GetSize(),
                           groupSize)) {
    case SwapResult::Empty:
        Prompts().ShowMessage("Select some bytes first.", "Oxbow Hex");
        break;
    case SwapResult::TooLarge:
        Prompts().ShowMessage("Select at most 1 GiB to swap.", "Oxbow Hex");
        break;
    // A refusal or a read failure only beeps. A stopped swap ends silently, like a finished one.
    case SwapResult::Refused:
    case SwapResult::ReadFailed:
        Beep();
        break;
    case SwapResult::Swapped:
    case SwapResult::Stopped:
        break;
    }
}

void oxFrame::OnSwapBytes2(wxCommandEvent&)
{
    SwapSelection(2);
}

void oxFrame::OnSwapBytes4(wxCommandEvent&)
{
    SwapSelection(4);
}
