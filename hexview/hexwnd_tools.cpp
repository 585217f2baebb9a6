// The hex view's tool commands and diagnostic keys: each asks what it needs, runs its engine
// (tools/hextools.h, formats/fatvolume.h) and shows the outcome.
#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include <wx/filename.h>
#include <wx/textdlg.h>
#include <wx/utils.h>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"
#include "hexview/keystate.h"
#include "hexview/viewprompts.h"
#include "platform/beep.h"
#include "tools/hextools.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/stopwatch.h"
#include "util/userprompts.h"
#include "widgets/cliptext_gui.h"

using ScrollMath::kScrollToCursor;

namespace {

// The most entries each recent-entry prompt is asked to keep.
constexpr int kHistoryCount = 20;

// Process-wide prompt histories.
wxArrayString& SectorHistory()
{
    // A function-local static, built on first use and shared by every view in the process.
    static wxArrayString history;
    return history;
}

wxArrayString& Add32History()
{
    static wxArrayString history;
    // The two sample entries are added whenever the history is empty, so the prompt never opens
    // with an empty list.
    if (history.empty()) {
        history.Add("00 00 00 00 h");
        history.Add("-0xBD");
    }
    return history;
}

// The entered text, or false on Cancel.
bool AskRecent(wxWindow* parent, const wxString& title, const wxString& prompt,
               wxArrayString& history, wxString& text)
{
    // Returns false on Cancel, in which case every caller here returns without acting.
    return GetViewPrompts().AskRecentEntry(parent, title, prompt, history, kHistoryCount, text);
}

// A progress display that shows only once the work has taken half a second, so that short
// searches do not flash a dialog.
class DeferredProgress : public ProgressSink {
public:
    // The half-second delay is measured by m_watch, a member built with this object, so construct
    // it just before the work starts.
    DeferredProgress(uint64_t maximum, const wxString& message, const wxString& title)
        : m_maximum(maximum), m_message(message), m_title(title)
    {
    }
    bool UpdateProgress(uint64_t position, bool withRate, const wxString& extra) override
    {
        // Each call checks the elapsed time until a display exists. If StartProgress gives back
        // nothing, m_shown stays empty and the next call tries again.
        if (!m_shown && m_watch.StopSeconds() >= 0.5)
            m_shown = Prompts().StartProgress(m_maximum, m_message, m_title);
        // Until a display is shown the work is never cancelled. After that, the shown sink's
        // answer is returned.
        return !m_shown || m_shown->UpdateProgress(position, withRate, extra);
    }

private:
    uint64_t m_maximum;
    wxString m_message, m_title;
    Stopwatch m_watch;
    // This owns the real display, which closes when this object is destroyed. That is why callers
    // put the object in its own block, so the dialog is gone before any result is shown.
    std::unique_ptr<ProgressSink> m_shown;
};

// True for either FAT copy and for the data area, the regions where an index names a cluster. The
// root directory and every other region are excluded.
bool IsFatRegion(int region)
{
    return region == kFatRegionFirstFat || region == kFatRegionSecondFat ||
           region == kFatRegionData;
}

} // namespace

void HexWnd::MoveToFatIndex(int region, uint64_t index)
{
    // The index is turned back into the offset of that entry or cluster in the same region. If
    // Shift is held, the selection is extended instead of moved.
    MoveCursor(m_fatVolume.GetRegionOffset(region, index), IsShiftDown(), GetActivePane(), 0,
               kScrollToCursor);
}

void HexWnd::OnFatNext(wxCommandEvent& event)
{
    uint64_t index = 0;
    const int region = m_fatVolume.GetRegion(GetCursor(), index);
    if (!IsFatRegion(region))
        return;
    // With IDM_FAT_NEXT_IN_CHAIN the next cluster of the file is followed; any other id takes the
    // next cluster number. A negative or invalid answer leaves the cursor where it is.
    const int64_t next = m_fatVolume.GetNextCluster(index, event.GetId() == IDM_FAT_NEXT_IN_CHAIN);
    if (next >= 0 && m_fatVolume.IsValidCluster(uint64_t(next)))
        MoveToFatIndex(region, uint64_t(next));
}

void HexWnd::OnFatPrev(wxCommandEvent& event)
{
    uint64_t index = 0;
    const int region = m_fatVolume.GetRegion(GetCursor(), index);
    if (!IsFatRegion(region))
        return;
    // A cursor in the middle of an entry first goes back to that entry's start. Only from the
    // start does a second press step to the previous cluster.
    if (GetCursor() != m_fatVolume.GetRegionOffset(region, index)) {
        MoveToFatIndex(region, index);
        return;
    }
    const bool alongChain = event.GetId() == IDM_FAT_PREV_IN_CHAIN;
    const int64_t prev = m_fatVolume.GetPrevCluster(index, alongChain);
    // When a step along the chain finds nothing, SayIfMapStale gets a chance to tell the user.
    if (prev >= 0 && m_fatVolume.IsValidCluster(uint64_t(prev)))
        MoveToFatIndex(region, uint64_t(prev));
    else if (alongChain)
        m_fatVolume.SayIfMapStale();
}

void HexWnd::OnGoToCluster(wxCommandEvent&)
{
    wxString text;
    // The history is a member, so each view keeps its own cluster history.
    if (!AskRecent(this, "O.Hex", "Go to cluster", m_asClusterHistory, text))
        return;
    uint64_t cluster = 0;
    if (!ParseUInt64(text, cluster)) {
        Prompts().ShowMessage("I didn't understand \"" + text + "\"", "O.Hex");
        return;
    }
    // A volume that did not parse, or a cluster number outside the volume, gets a beep instead of
    // a message. The target is always the data region.
    if (!m_fatVolume.IsValid() || !m_fatVolume.IsValidCluster(cluster)) {
        Beep();
        return;
    }
    MoveCursor(m_fatVolume.GetRegionOffset(kFatRegionData, cluster), false, GetActivePane(), 0,
               kScrollToCursor);
}

void HexWnd::OnGoToFatEntry(wxCommandEvent&)
{
    uint64_t index = 0;
    const int region = m_fatVolume.GetRegion(GetCursor(), index);
    // The index found is reused in the other region: a data cluster goes to its entry in the first
    // FAT, and an entry in either FAT goes to its data cluster. Any other region picks
    // kFatRegionNone, and the cursor stays put.
    const int target = region == kFatRegionData ? kFatRegionFirstFat
                       : region == kFatRegionFirstFat || region == kFatRegionSecondFat
                           ? kFatRegionData
                           : kFatRegionNone;
    if (target != kFatRegionNone)
        MoveCursor(m_fatVolume.GetRegionOffset(target, index), false, GetActivePane(), 0,
                   kScrollToCursor);
}

// This serves both IDM_FIRST_CLUSTER and the last-cluster command, telling them apart by event id.
// The mask requests only the end of the chain that is needed.
void HexWnd::OnFirstCluster(wxCommandEvent& event)
{
    uint64_t index = 0;
    const int region = m_fatVolume.GetRegion(GetCursor(), index);
    if (!m_fatVolume.IsClusterRegion(region))
        return;
    const bool first = event.GetId() == IDM_FIRST_CLUSTER;
    FatChainInfo info;
    info.mask = first ? kChainFirst : kChainLast;
    // For the first cluster, a true answer from SayIfMapStale also stops the move. The cursor
    // stays in the region it was in, FAT or data.
    if (!m_fatVolume.GetChainInfo(index, &info) || (first && m_fatVolume.SayIfMapStale()))
        return;
    const uint32_t cluster = first ? info.first : info.last;
    if (m_fatVolume.IsValidCluster(cluster))
        MoveCursor(m_fatVolume.GetRegionOffset(region, cluster), false, GetActivePane(), 0,
                   kScrollToCursor);
}

void HexWnd::OnLastCluster(wxCommandEvent& event)
{
    // Goes through OnFirstCluster, which reads the event id to pick the last cluster.
    OnFirstCluster(event);
}

void HexWnd::OnGoToPath(wxCommandEvent&)
{
    const wxString path = wxGetTextFromUser("Enter a path, relative to the root of this drive.",
                                            "Fatty O.Hex", wxEmptyString, this);
    // Cancel gives an empty string too, so an empty path and a cancelled prompt both do nothing.
    if (path.empty())
        return;
    // A negative result means the path was not found.
    const int64_t cluster = m_fatVolume.FindPath(path);
    if (cluster >= 0 && m_fatVolume.IsValidCluster(uint64_t(cluster)))
        MoveCursor(m_fatVolume.GetRegionOffset(kFatRegionData, uint64_t(cluster)), false,
                   GetActivePane(), 0, kScrollToCursor);
}

void HexWnd::OnFatAutoSave(wxCommandEvent&)
{
    FatSavePlan plan;
    const FatSaveStatus status = PlanFatSave(m_fatVolume, GetCursor(), plan);
    // Only CantTell is reported. Every other status that is not Ready returns silently.
    if (status == FatSaveStatus::CantTell)
        ShowMessage("Can't tell where this file ends.");
    if (status != FatSaveStatus::Ready)
        return;
    // The chooser starts beside the opened file, else at home.
    wxString folder = wxGetHomeDir();
    if (GetSource() && GetSource()->IsFile())
        folder = wxFileName(GetSource()->GetFileName()).GetPath();
    wxString path;
    if (!Prompts().AskSaveFileName("Save File", wxFileName(folder, plan.name).GetFullPath(), path))
        return;
    // The planned ranges are written from the volume's own document. Timestamps and the final
    // message follow only a write that returns Saved.
    if (m_fatVolume.GetDocument()->WriteRanges(path, plan.ranges) != SaveResult::Saved)
        return;
    SetFileTimesFromEntry(path, plan.entry);
    ShowMessage(FatSaveMessage(plan));
}

void HexWnd::OnCopySector(wxCommandEvent&)
{
    if (!m_pDoc)
        return;
    uint8_t sector[512];
    // A sector is 512 bytes. A document shorter than that has no valid start to offer.
    if (m_pDoc->GetSize() < sizeof sector) {
        ShowMessage("The document is shorter than a sector.");
        return;
    }
    // The last offset from which a whole sector lies inside the document.
    const uint64_t last = m_pDoc->GetSize() - sizeof sector;
    wxString text;
    // The range in the prompt is printed in hexadecimal.
    if (!AskRecent(this, "Read sector",
                   wxString::Format("Starting address, (0 - %" PRIX64 ")", last),
                   SectorHistory(), text))
        return;
    uint64_t offset = 0;
    if (!ParseUInt64(text, offset)) {
        ShowMessage("Couldn't read number");
        return;
    }
    // The typed offset counts from the document's start; the bytes come from the source itself.
    const uint64_t at = m_pDoc->GetStartInSource() + offset;
    // The test at < offset catches an addition that wrapped past 2^64. In that case, and on a
    // failed read, nothing goes to the clipboard.
    if (at < offset || !m_pDoc->GetSource()->Read(at, sizeof sector, sector)) {
        ShowMessage("Read failed.");
        return;
    }
    // The clipboard receives the sector as hex text.
    PutTextOnClipboard(HexDigits(sector, sizeof sector));
}

void HexWnd::OnAdd32(wxCommandEvent&)
{
    if (!m_pDoc)
        return;
    uint64_t start = 0, end = 0;
    GetSelectionRange(start, end);
    // An empty selection is refused with a message before any prompt appears.
    if (start == end) {
        Prompts().ShowMessage("Select a range of bytes to use this operation.", "Add32");
        return;
    }
    wxString text;
    int32_t addend = 0;
    if (!AskRecent(this, "Add32", "Enter the offset to add:", Add32History(), text))
        return;
    // The text must parse as a signed 32-bit value, so negative addends are accepted.
    if (!ParseInt32(text, addend)) {
        Prompts().ShowMessage(wxString::Format("I don't understand %s.", text), "Add32");
        return;
    }
    Add32Result result;
    {
        // The progress display is scoped so that it closes before the beep and redraw below.
        DeferredProgress progress(end - start, "Adding...", "Add32");
        result = AddToWords(*m_pDoc, start, end, addend, &progress);
    }
    // The view is redrawn whatever the result. A write that is refused additionally beeps.
    if (result.status == Add32Status::WriteRefused)
        Beep();
    Redraw();
}

void HexWnd::OnReadPalette(wxCommandEvent&)
{
    uint64_t start = 0, end = 0;
    GetSelectionRange(start, end);
    std::vector<uint32_t> colours;
    // Beeps when there is no document or the selected bytes do not read as a palette.
    if (!m_pDoc || !ReadPaletteColours(*m_pDoc, start, end, colours)) {
        Beep();
        return;
    }
    oxPalette palette;
    for (size_t j = 0; j < colours.size(); ++j)
        palette.AddEntry(int(j), colours[j], -1, colours[j]);
    palette.Rebuild();
    // The new palette replaces the text palette in the settings. TakeColoursFromSettings then
    // applies it to the view.
    m_settings.palText = palette;
    TakeColoursFromSettings();
    Redraw();
}

void HexWnd::OnCopyFontCodePoints(wxCommandEvent&)
{
    const FontFace face(GetFontState().GetFont());
    // The coverage is asked for code points 1 through 0x10FFFF, which excludes 0.
    PutTextOnClipboard(CodePointsText(face.GetCoveredRanges(1, 0x10FFFF)));
}

void HexWnd::OnFindNextDiff(wxCommandEvent&)
{
    FindDifference(false);
}

void HexWnd::OnFindPrevDiff(wxCommandEvent&)
{
    FindDifference(true);
}

void HexWnd::FindDifference(bool backward)
{
    if (!m_pDoc)
        return;
    uint64_t start = 0, end = 0;
    GetSelectionRange(start, end);
    // The reported time covers the whole search, including any progress dialog.
    Stopwatch watch;
    DiffResult result;
    {
        // The progress maximum is the bytes before the selection start when searching backward,
        // and from the start to the end of the document when searching forward.
        DeferredProgress progress(backward ? start : m_pDoc->GetSize() - start, "Searching...",
                                  "Find difference");
        result = backward ? FindPrevDifference(*m_pDoc, start, end, &progress)
                          : FindNextDifference(*m_pDoc, start, end, &progress);
    }
    // A find selects the difference found and clears the help text. Reaching the end beeps and
    // shows the elapsed time. Any other status changes nothing.
    if (result.status == DiffStatus::Found) {
        Select(result.anchor, result.cursor, GetActivePane(), 0, kScrollToCursor);
        // A step that found something leaves no "Reached end" or "EOF" of an earlier one.
        if (m_pOwner)
            m_pOwner->SetHelpText(wxString());
    } else if (result.status == DiffStatus::End) {
        Beep();
        if (m_pOwner)
            m_pOwner->SetHelpText(wxString::Format(backward
                                                       ? "Reached beginning of file in %0.3f seconds"
                                                       : "Reached end of file in %0.3f seconds",
                                                   watch.StopSeconds()));
    }
}

void HexWnd::NextMpegFrame()
{
    if (!m_pDoc)
        return;
    // Byte order is switched to 1 first, with a redraw and change notice, before any frame is
    // read.
    if (m_settings.iByteOrder != 1) {
        SetByteOrder(1);
        Redraw();
        NotifyChange(CF_ALL);
    }
    MpegWalkResult result;
    {
        // The cursor is capped at the document size, so the progress maximum cannot wrap when the
        // cursor is past the end.
        DeferredProgress progress(m_pDoc->GetSize() - std::min(GetCursor(), m_pDoc->GetSize()),
                                  "Walking frames...", "MPEG-1");
        result = WalkMpegFrames(*m_pDoc, GetCursor(), &progress);
    }
    switch (result.status) {
    case MpegStatus::EndOfFile:
        ShowMessage("End of file.");
        break;
    case MpegStatus::BadHeader:
        Select(result.anchor, result.cursor, GetActivePane(), 0, kScrollToCursor);
        ShowMessage("Bad MPEG-1 header.");
        break;
    case MpegStatus::Gap:
        Select(result.anchor, result.cursor, GetActivePane(), 0, kScrollToCursor);
        // The highlight starts at gapStart and is gapEnd - gapStart bytes long.
        SetHighlight(result.gapStart, result.gapEnd - result.gapStart, this);
        break;
    default:
        break;
    }
}

// Keys F5 to F10 each run one diagnostic; any other key does nothing. F5 clears the document's
// cache and redraws. F6 prints the segment list and, when the volume is valid, rebuilds the
// backward FAT. F7 dumps a directory, F8 the cache, F9 asks the owner to compare views, and F10
// walks MPEG frames.
void HexWnd::RunDiagnostic(int key)
{
    switch (key) {
    case WXK_F5:
        std::printf("Refreshing HexWnd area\n");
        if (m_pDoc)
            m_pDoc->ClearCache();
        Redraw();
        break;
    case WXK_F6:
        if (m_pDoc) {
            uint64_t offset = 0;
            // The head and tail act as bounds: the walk starts after the head and stops at the
            // tail or a null link. The first printed offset is 0, and each segment adds its
            // length.
            for (const Segment* s = m_pDoc->GetHead()->m_pNext; s && s != m_pDoc->GetTail();
                 s = s->m_pNext) {
                std::printf("%8" PRIX64 ": %p size=%8" PRIX64 " next=%p\n", offset,
                            static_cast<const void*>(s), s->m_nLength,
                            static_cast<const void*>(s->m_pNext));
                offset += s->m_nLength;
            }
        }
        if (m_fatVolume.IsValid())
            m_fatVolume.BuildBackwardFat();
        break;
    case WXK_F7: {
        uint64_t index = 0;
        const int region = m_fatVolume.GetRegion(GetCursor(), index);
        // The root directory is dumped as directory 0. In the data region the cluster under the
        // cursor is dumped.
        if (region == kFatRegionRootDirectory)
            m_fatVolume.DumpDirectory(0);
        else if (region == kFatRegionData)
            m_fatVolume.DumpDirectory(index);
        break;
    }
    case WXK_F8:
        if (m_pDoc)
            m_pDoc->DumpCache();
        break;
    case WXK_F9:
        if (m_pOwner)
            m_pOwner->CompareBuffers();
        break;
    case WXK_F10:
        NextMpegFrame();
        break;
    }
}
