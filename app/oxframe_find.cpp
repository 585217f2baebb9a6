// The frame's find, find next and previous, and go-to commands on the active view.
#include <algorithm>
#include <cstdio>
#include <vector>

#include "app/oxframe.h"
#include "dialogs/finddialog.h"
#include "dialogs/gotodlg.h"
#include "document/hexdoc.h"
#include "document/search.h"
#include "hexview/commandids.h"
#include "hexview/findinview.h"
#include "hexview/hexwnd.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "util/stopwatch.h"

// Without an active view or a document there is nothing to search, so the key only beeps.
void oxFrame::OnFind(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument()) {
        Beep();
        return;
    }
    // The selection's own bytes fill the dialog's boxes; only as many as it takes.
    uint64_t start = 0, end = 0;
    view->State().GetSelectionRange(start, end);
    // The seed is at most FindDialog::kMaxSeedBytes long: an empty selection gives none, a 5-byte
    // selection gives 5, and a longer one gives only its first kMaxSeedBytes. A failed read leaves
    // the dialog with no seed.
    std::vector<uint8_t> selected(size_t(std::min<uint64_t>(end - start, FindDialog::kMaxSeedBytes)));
    if (!selected.empty() &&
        !view->State().GetDocument()->Read(start, uint32_t(selected.size()), selected.data()))
        selected.clear();

    const ViewSettings& settings = view->State().GetSettings();
    // Text typed in the dialog is encoded with the view's code page and byte order; any non-zero
    // iByteOrder counts as big-endian.
    FindTextCodec codec;
    codec.codePage = settings.iCodePage;
    codec.bigEndian = settings.iByteOrder != 0;
    FindDialog dialog(this, GetAppSettings(), codec, selected);
    // The handler searches the captured view while the dialog is open and reports 1 for a match, 0
    // for none.
    dialog.SetSearchHandler([view](const std::vector<uint8_t>& pattern, int flags) {
        return FindInView(*view, pattern.data(), uint32_t(pattern.size()), flags) ? 1 : 0;
    });
    dialog.ShowModal();
}

void oxFrame::OnFindNext(wxCommandEvent& event)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view) {
        Beep();
        return;
    }
    AppSettings& settings = GetAppSettings();
    // With no stored pattern, the find dialog opens instead.
    if (settings.findPattern.empty()) {
        OnFind(event);
        return;
    }
    // kSkipCurrent keeps the search from finding the match at the cursor again. IDM_FIND_PREVIOUS
    // shares this handler and differs only by kBackward.
    int flags = settings.GetSearchFlags() | SearchFlags::kSkipCurrent;
    if (event.GetId() == IDM_FIND_PREVIOUS)
        flags |= SearchFlags::kBackward;
    Stopwatch stopwatch;
    // A copy: the search's message boxes run events that may start another search.
    const std::vector<uint8_t> pattern = settings.findPattern;
    FindInView(*view, pattern.data(), uint32_t(pattern.size()), flags);
    std::printf("Find took %0.3f ms\n", stopwatch.StopSeconds() * 1000.0);
}

void oxFrame::OnGotoAddress(wxCommandEvent&)
{
    HexWnd* view = m_pActiveHexWnd;
    if (!view || !view->State().GetDocument()) {
        Beep();
        return;
    }
    // The dialog reads the cursor, the size and the document start to resolve relative or bounded
    // answers.
    GotoPlace place;
    place.cursor = view->State().GetCursor();
    place.size = view->State().GetDocSize();
    place.docStart = view->GetDocStart();
    GotoDlg2 dialog(this, place, GetAppSettings());
    if (dialog.ShowModal() != wxID_OK)
        return;
    const GotoDlgPanel* panel = dialog.GetPanel();
    view->GoTo(panel->GetValue(), panel->IsExtendSelection(), panel->GetOrigin());
}
