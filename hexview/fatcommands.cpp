// The FAT navigation commands and FAT auto-save over the view's FAT volume (formats/fatvolume.h).
#include "hexview/fatcommands.h"

#include <cinttypes>

#include <wx/filename.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "formats/fatvolume.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/viewprompts.h"
#include "hexview/viewstate.h"
#include "models/keystate.h"
#include "platform/beep.h"
#include "tools/hextools.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/userprompts.h"

using ScrollMath::kScrollToCursor;

namespace {

// These are the regions where GetRegion yields a cluster or entry index that next and previous can
// step from: both FAT copies and the data area.
bool IsFatRegion(int region)
{
    return region == kFatRegionFirstFat || region == kFatRegionSecondFat ||
           region == kFatRegionData;
}

} // namespace

// The in-chain commands share the plain next and previous handlers, and the first and last cluster
// commands share one handler. Each handler tells them apart by the event id.
wxBEGIN_EVENT_TABLE(FatCommands, wxEvtHandler)
    EVT_MENU(IDM_GO_TO_CLUSTER, FatCommands::OnGoToCluster)
    EVT_MENU(IDM_GO_TO_FAT_ENTRY, FatCommands::OnGoToFatEntry)
    EVT_MENU(IDM_GO_TO_PATH, FatCommands::OnGoToPath)
    EVT_MENU(IDM_FAT_NEXT, FatCommands::OnFatNext)
    EVT_MENU(IDM_FAT_PREV, FatCommands::OnFatPrev)
    EVT_MENU(IDM_FAT_NEXT_IN_CHAIN, FatCommands::OnFatNext)
    EVT_MENU(IDM_FAT_PREV_IN_CHAIN, FatCommands::OnFatPrev)
    EVT_MENU(IDM_FIRST_CLUSTER, FatCommands::OnChainEnd)
    EVT_MENU(IDM_LAST_CLUSTER, FatCommands::OnChainEnd)
    EVT_MENU(IDM_FAT_AUTO_SAVE, FatCommands::OnFatAutoSave)
wxEND_EVENT_TABLE()

FatCommands::FatCommands(HexWnd& view) : m_view(view), m_state(view.State()) {}

// The index is turned back into an offset in the same region, so the cursor stays in the FAT copy
// or data area it started in.
void FatCommands::MoveToFatIndex(int region, uint64_t index)
{
    m_view.MoveCursor(m_view.GetFatVolume().GetRegionOffset(region, index), IsShiftDown(),
                      m_state.GetActivePane(), 0, kScrollToCursor);
}

// Passing false for extend drops any selection, even with Shift held.
void FatCommands::GoTo(uint64_t offset)
{
    m_view.MoveCursor(offset, false, m_state.GetActivePane(), 0, kScrollToCursor);
}

void FatCommands::OnFatNext(wxCommandEvent& event)
{
    FatVolume& volume = m_view.GetFatVolume();
    uint64_t index = 0;
    // GetRegion fills index with the cluster or entry under the cursor.
    const int region = volume.GetRegion(m_state.GetCursor(), index);
    if (!IsFatRegion(region))
        return;
    // The flag is true only for the in-chain command. A negative or invalid result leaves the
    // cursor where it is.
    const int64_t next = volume.GetNextCluster(index, event.GetId() == IDM_FAT_NEXT_IN_CHAIN);
    if (next >= 0 && volume.IsValidCluster(uint64_t(next)))
        MoveToFatIndex(region, uint64_t(next));
}

void FatCommands::OnFatPrev(wxCommandEvent& event)
{
    FatVolume& volume = m_view.GetFatVolume();
    uint64_t index = 0;
    const int region = volume.GetRegion(m_state.GetCursor(), index);
    if (!IsFatRegion(region))
        return;
    // From inside an entry or cluster, the first press goes to its start. For example, from the
    // middle of cluster 5 it goes to the start of 5, and only the next press moves on to the
    // previous one.
    if (m_state.GetCursor() != volume.GetRegionOffset(region, index)) {
        MoveToFatIndex(region, index);
        return;
    }
    const bool alongChain = event.GetId() == IDM_FAT_PREV_IN_CHAIN;
    const int64_t prev = volume.GetPrevCluster(index, alongChain);
    if (prev >= 0 && volume.IsValidCluster(uint64_t(prev)))
        MoveToFatIndex(region, uint64_t(prev));
    else if (alongChain)
        volume.SayIfMapStale();
}

void FatCommands::OnGoToCluster(wxCommandEvent&)
{
    wxString text;
    if (!AskRecent(&m_view, "O.Hex", "Go to cluster", m_clusterHistory, text))
        return;
    uint64_t cluster = 0;
    // Text that does not parse gets a message, while a number that is not a valid cluster only
    // beeps.
    if (!ParseUInt64(text, cluster)) {
        Prompts().ShowMessage("I didn't understand \"" + text + "\"", "O.Hex");
        return;
    }
    const FatVolume& volume = m_view.GetFatVolume();
    if (!volume.IsValid() || !volume.IsValidCluster(cluster)) {
        Beep();
        return;
    }
    GoTo(volume.GetRegionOffset(kFatRegionData, cluster));
}

void FatCommands::OnGoToFatEntry(wxCommandEvent&)
{
    const FatVolume& volume = m_view.GetFatVolume();
    uint64_t index = 0;
    const int region = volume.GetRegion(m_state.GetCursor(), index);
    // The cursor toggles between a cluster's data and its entry in the first FAT, keeping the same
    // index. From either FAT copy it goes to the data, and from any other region it does nothing.
    const int target = region == kFatRegionData ? kFatRegionFirstFat
                       : region == kFatRegionFirstFat || region == kFatRegionSecondFat
                           ? kFatRegionData
                           : kFatRegionNone;
    if (target != kFatRegionNone)
        GoTo(volume.GetRegionOffset(target, index));
}

void FatCommands::OnChainEnd(wxCommandEvent& event)
{
    FatVolume& volume = m_view.GetFatVolume();
    uint64_t index = 0;
    const int region = volume.GetRegion(m_state.GetCursor(), index);
    if (!volume.IsClusterRegion(region))
        return;
    const bool first = event.GetId() == IDM_FIRST_CLUSTER;
    FatChainInfo info;
    // The mask asks GetChainInfo only for the end this command needs.
    info.mask = first ? kChainFirst : kChainLast;
    // A stale map stops the first-cluster command only. The last-cluster command goes on
    // regardless.
    if (!volume.GetChainInfo(index, &info) || (first && volume.SayIfMapStale()))
        return;
    const uint32_t cluster = first ? info.first : info.last;
    // The region is kept, so from a FAT the cursor lands on the end cluster's entry, and from the
    // data area on the cluster itself.
    if (volume.IsValidCluster(cluster))
        GoTo(volume.GetRegionOffset(region, cluster));
}

void FatCommands::OnGoToPath(wxCommandEvent&)
{
    const wxString path = wxGetTextFromUser("Enter a path, relative to the root of this drive.",
                                            "Fatty O.Hex", wxEmptyString, &m_view);
    // Cancelling the prompt also gives empty text.
    if (path.empty())
        return;
    FatVolume& volume = m_view.GetFatVolume();
    // A negative result means the path was not found.
    const int64_t cluster = volume.FindPath(path);
    if (cluster >= 0 && volume.IsValidCluster(uint64_t(cluster)))
        GoTo(volume.GetRegionOffset(kFatRegionData, uint64_t(cluster)));
}

void FatCommands::OnFatAutoSave(wxCommandEvent&)
{
    FatVolume& volume = m_view.GetFatVolume();
    FatSavePlan plan;
    // Only CantTell explains itself. Any other status that is not Ready returns silently.
    const FatSaveStatus status = PlanFatSave(volume, m_state.GetCursor(), plan);
    if (status == FatSaveStatus::CantTell)
        ShowMessage("Can't tell where this file ends.");
    if (status != FatSaveStatus::Ready)
        return;
    // The chooser starts beside the opened file, else at home.
    wxString folder = wxGetHomeDir();
    const DataSource* source = m_state.GetShown().Source();
    if (source && source->IsFile())
        folder = wxFileName(source->GetFileName()).GetPath();
    wxString path;
    if (!Prompts().AskSaveFileName("Save File", wxFileName(folder, plan.name).GetFullPath(), path))
        return;
    // File times are set and the summary is shown only after the ranges were saved.
    if (volume.GetDocument()->WriteRanges(path, plan.ranges) != SaveResult::Saved)
        return;
    SetFileTimesFromEntry(path, plan.entry);
    ShowMessage(FatSaveMessage(plan));
}
