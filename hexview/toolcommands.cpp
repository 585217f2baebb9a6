// The hex view's tool commands and diagnostic keys.
#include "hexview/toolcommands.h"

#include <algorithm>
#include <cinttypes>
#include <cstdio>
#include <memory>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"
#include "hexview/viewprompts.h"
#include "hexview/viewstate.h"
#include "platform/beep.h"
#include "tools/hextools.h"
#include "util/numformat.h"
#include "util/scrollmath.h"
#include "util/stopwatch.h"
#include "util/userprompts.h"
#include "widgets/cliptext_gui.h"

using ScrollMath::kScrollToCursor;

namespace {

// Process-wide prompt histories.
wxArrayString& SectorHistory()
{
    // A function-local static, so each history is made on first use and shared by every view while
    // the process runs.
    static wxArrayString history;
    return history;
}

wxArrayString& Add32History()
{
    static wxArrayString history;
    // Seeded only while empty, so the two entries are there on first use and later additions are
    // kept.
    if (history.empty()) {
        history.Add("00 00 00 00 h");
        history.Add("-0xBD");
    }
    return history;
}

// A progress display that shows only once the work has taken half a second, so that short
// searches do not flash a dialog.
class DeferredProgress : public ProgressSink {
public:
    DeferredProgress(uint64_t maximum, const wxString& message, const wxString& title)
        : m_maximum(maximum), m_message(message), m_title(title)
    {
    }
    bool UpdateProgress(uint64_t position, bool withRate, const wxString& extra) override
    {
        // The stopwatch starts when the object is built. The first update at or after 0.5 seconds
        // opens the real display; if StartProgress gives nothing, a later update tries again.
        if (!m_shown && m_watch.StopSeconds() >= 0.5)
            m_shown = Prompts().StartProgress(m_maximum, m_message, m_title);
        // Until a display is shown the work goes on; once one is shown, its answer is passed back
        // to the caller.
        return !m_shown || m_shown->UpdateProgress(position, withRate, extra);
    }

private:
    uint64_t m_maximum;
    wxString m_message, m_title;
    Stopwatch m_watch;
    std::unique_ptr<ProgressSink> m_shown;
};

} // namespace

// Key-down goes to the diagnostic keys, and each menu id routes one tool command to this handler.
wxBEGIN_EVENT_TABLE(ToolCommands, wxEvtHandler)
    EVT_KEY_DOWN(ToolCommands::OnKeyDown)
    EVT_MENU(IDM_READ_PALETTE, ToolCommands::OnReadPalette)
    EVT_MENU(IDM_COPY_FONT_CODE_POINTS, ToolCommands::OnCopyFontCodePoints)
    EVT_MENU(IDM_FIND_NEXT_DIFF, ToolCommands::OnFindNextDiff)
    EVT_MENU(IDM_FIND_PREV_DIFF, ToolCommands::OnFindPrevDiff)
    EVT_MENU(IDM_COPY_SECTOR, ToolCommands::OnCopySector)
    EVT_MENU(IDM_ADD32, ToolCommands::OnAdd32)
wxEND_EVENT_TABLE()

ToolCommands::ToolCommands(HexWnd& view) : m_view(view), m_state(view.State()) {}

void ToolCommands::OnCopySector(wxCommandEvent&)
{
    HexDoc* const doc = m_state.GetDocument();
    if (!doc)
        return;
    // A sector is taken as 512 bytes; a shorter document cannot supply a whole one.
    uint8_t sector[512];
    if (doc->GetSize() < sizeof sector) {
        ShowMessage("The document is shorter than a sector.");
        return;
    }
    // The last offset from which a whole sector lies inside the document.
    const uint64_t last = doc->GetSize() - sizeof sector;
    wxString text;
    // For example, a 0x1000-byte document offers 0 - E00 in the prompt.
    if (!AskRecent(&m_view, "Read sector",
                   wxString::Format("Starting address, (0 - %" PRIX64 ")", last),
                   SectorHistory(), text))
        return;
    uint64_t offset = 0;
    if (!ParseUInt64(text, offset)) {
        ShowMessage("Couldn't read number");
        return;
    }
    // The typed offset counts from the document's start; the bytes come from the source itself.
    const uint64_t at = doc->GetStartInSource() + offset;
    // at < offset catches the sum wrapping past 2^64, and the whole sector is read in one call.
    if (at < offset || !doc->GetSource()->Read(at, sizeof sector, sector)) {
        ShowMessage("Read failed.");
        return;
    }
    // The sector goes to the clipboard as hex digit text.
    PutTextOnClipboard(HexDigits(sector, sizeof sector));
}

void ToolCommands::OnAdd32(wxCommandEvent&)
{
    HexDoc* const doc = m_state.GetDocument();
    if (!doc)
        return;
    uint64_t start = 0, end = 0;
    m_state.GetSelectionRange(start, end);
    // Add32 needs a range of bytes; a bare cursor gets a message instead.
    if (start == end) {
        Prompts().ShowMessage("Select a range of bytes to use this operation.", "Add32");
        return;
    }
    wxString text;
    int32_t addend = 0;
    if (!AskRecent(&m_view, "Add32", "Enter the offset to add:", Add32History(), text))
        return;
    if (!ParseInt32(text, addend)) {
        Prompts().ShowMessage(wxString::Format("I don't understand %s.", text), "Add32");
        return;
    }
    Add32Result result;
    {
        // The progress lives inside this block, so any display it opened is destroyed before the
        // redraw.
        DeferredProgress progress(end - start, "Adding...", "Add32");
        result = AddToWords(*doc, start, end, addend, &progress);
    }
    // Only a refused write beeps; every result is followed by a redraw.
    if (result.status == Add32Status::WriteRefused)
        Beep();
    m_view.Redraw();
}

void ToolCommands::OnReadPalette(wxCommandEvent&)
{
    uint64_t start = 0, end = 0;
    m_state.GetSelectionRange(start, end);
    std::vector<uint32_t> colours;
    HexDoc* const doc = m_state.GetDocument();
    // With no document, or when ReadPaletteColours fails, the view beeps and its palette stays as
    // it was.
    if (!doc || !ReadPaletteColours(*doc, start, end, colours)) {
        Beep();
        return;
    }
    oxPalette palette;
    // Entry j takes the j-th colour read, and Rebuild runs once after all entries are added.
    for (size_t j = 0; j < colours.size(); ++j)
        palette.AddEntry(int(j), colours[j], -1, colours[j]);
    palette.Rebuild();
    m_view.SetTextPalette(palette);
    m_view.Redraw();
}

void ToolCommands::OnCopyFontCodePoints(wxCommandEvent&)
{
    const FontFace face(m_view.GetFontState().GetFont());
    // Asks which code points from 1 to 0x10FFFF the font covers, and copies them as text.
    PutTextOnClipboard(CodePointsText(face.GetCoveredRanges(1, 0x10FFFF)));
}

void ToolCommands::OnFindNextDiff(wxCommandEvent&)
{
    FindDifference(false);
}

void ToolCommands::OnFindPrevDiff(wxCommandEvent&)
{
    FindDifference(true);
}

void ToolCommands::FindDifference(bool backward)
{
    HexDoc* const doc = m_state.GetDocument();
    if (!doc)
        return;
    uint64_t start = 0, end = 0;
    m_state.GetSelectionRange(start, end);
    // Started before the search, so the end message reports how long the whole search took.
    Stopwatch watch;
    DiffResult result;
    {
        // Backward searches measure progress over the bytes before start, and forward ones over
        // the bytes from start to the end.
        DeferredProgress progress(backward ? start : doc->GetSize() - start, "Searching...",
                                  "Find difference");
        result = backward ? FindPrevDifference(*doc, start, end, &progress)
                          : FindNextDifference(*doc, start, end, &progress);
    }
    // Found selects the result's anchor..cursor in the active pane; any status other than Found or
    // End changes nothing.
    if (result.status == DiffStatus::Found) {
        m_view.Select(result.anchor, result.cursor, m_state.GetActivePane(), 0, kScrollToCursor);
        // A step that found something leaves no "Reached end" or "EOF" of an earlier one.
        if (HexWndOwner* owner = m_view.GetOwner())
            owner->SetHelpText(wxString());
    } else if (result.status == DiffStatus::End) {
        // Reaching an end beeps and, when the view has an owner, puts the search time in its help
        // text.
        Beep();
        if (HexWndOwner* owner = m_view.GetOwner())
            owner->SetHelpText(wxString::Format(backward
                                                    ? "Reached beginning of file in %0.3f seconds"
                                                    : "Reached end of file in %0.3f seconds",
                                                watch.StopSeconds()));
    }
}

void ToolCommands::NextMpegFrame()
{
    HexDoc* const doc = m_state.GetDocument();
    if (!doc)
        return;
    // A view set to another byte order is switched to 1, redrawn and reported with CF_ALL before
    // the walk starts.
    if (m_state.GetSettings().iByteOrder != 1) {
        m_view.SetByteOrder(1);
        m_view.Redraw();
        m_view.NotifyChange(CF_ALL);
    }
    MpegWalkResult result;
    {
        // The progress range is the bytes from the cursor to the end; min keeps the subtraction
        // from wrapping when the cursor lies past the size.
        DeferredProgress progress(doc->GetSize() - std::min(m_state.GetCursor(), doc->GetSize()),
                                  "Walking frames...", "MPEG-1");
        result = WalkMpegFrames(*doc, m_state.GetCursor(), &progress);
    }
    switch (result.status) {
    case MpegStatus::EndOfFile:
        ShowMessage("End of file.");
        break;
    // A bad header selects the result's anchor..cursor and shows a message; a gap selects it and
    // highlights gapStart..gapEnd with the view as owner.
    case MpegStatus::BadHeader:
        m_view.Select(result.anchor, result.cursor, m_state.GetActivePane(), 0, kScrollToCursor);
        ShowMessage("Bad MPEG-1 header.");
        break;
    case MpegStatus::Gap:
        m_view.Select(result.anchor, result.cursor, m_state.GetActivePane(), 0, kScrollToCursor);
        m_view.SetHighlight(result.gapStart, result.gapEnd - result.gapStart, &m_view);
        break;
    default:
        break;
    }
}

void ToolCommands::OnKeyDown(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Only F5 to F10 with no modifier are taken; every other key is skipped, so later handlers see
    // it.
    if (key >= WXK_F5 && key <= WXK_F10 && event.GetModifiers() == wxMOD_NONE)
        RunDiagnostic(key);
    else
        event.Skip();
}

void ToolCommands::RunDiagnostic(int key)
{
    HexDoc* const doc = m_state.GetDocument();
    FatVolume& volume = m_view.GetFatVolume();
    switch (key) {
    case WXK_F5:
        // F5 clears the document's cache when there is a document, and redraws either way.
        std::printf("Refreshing HexWnd area\n");
        if (doc)
            doc->ClearCache();
        m_view.Redraw();
        break;
    case WXK_F6:
        if (doc) {
            uint64_t offset = 0;
            // F6 prints each segment after the head and before the tail, with the running offset
            // where it starts, then builds the FAT volume's backward table when the volume is
            // valid.
            for (const Segment* s = doc->GetHead()->m_pNext; s && s != doc->GetTail();
                 s = s->m_pNext) {
                std::printf("%8" PRIX64 ": %p size=%8" PRIX64 " next=%p\n", offset,
                            static_cast<const void*>(s), s->m_nLength,
                            static_cast<const void*>(s->m_pNext));
                offset += s->m_nLength;
            }
        }
        if (volume.IsValid())
            volume.BuildBackwardFat();
        break;
    case WXK_F7: {
        uint64_t index = 0;
        // F7 asks which FAT region the cursor is in. The root directory dumps directory 0, the
        // data region dumps the directory at the index GetRegion returned, and other regions dump
        // nothing.
        const int region = volume.GetRegion(m_state.GetCursor(), index);
        if (region == kFatRegionRootDirectory)
            volume.DumpDirectory(0);
        else if (region == kFatRegionData)
            volume.DumpDirectory(index);
        break;
    }
    case WXK_F8:
        if (doc)
            doc->DumpCache();
        break;
    case WXK_F9:
        // F9 runs the owner's buffer comparison, if the view has an owner.
        if (HexWndOwner* owner = m_view.GetOwner())
            owner->CompareBuffers();
        break;
    case WXK_F10:
        NextMpegFrame();
        break;
    }
}
