#include "hexview/editcommands.h"

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "document/hexdoc.h"
#include "document/segmentblob.h"
#include "hexview/clipboardmanager.h"
#include "models/displaypane.h"
#include "models/panecells.h"
#include "models/pasteinterpret.h"
#include "platform/beep.h"
#include "util/userprompts.h"

namespace {

bool IsHexByteColumn(const DisplayPane& pane)
{
    return pane.m_type == DisplayPane::Number && !pane.m_bSigned && !pane.m_bFloat &&
           pane.m_base == 16;
}

bool IsUtf16Pane(const DisplayPane* pane)
{
    return pane && pane->m_type == DisplayPane::Utf16Text;
}

PastePane PaneKind(const DisplayPane* pane)
{
    if (!pane)
        return PastePane::Other;
    if (IsHexByteColumn(*pane))
        return PastePane::HexByteColumn;
    if (pane->m_type == DisplayPane::CodePageText)
        return PastePane::CodePageText;
    if (IsUtf16Pane(pane))
        return PastePane::Utf16Text;
    return PastePane::Other;
}

PaneCells CellsOf(const EditSettings& settings, int bytesPerCell)
{
    return PaneCells(settings.lineBytes, settings.lineStartShift, bytesPerCell);
}

PaneCells ActivePaneCells(const EditSettings& settings)
{
    return CellsOf(settings, settings.pane ? settings.pane->m_bytesPerCell : 1);
}

// The bytes a selection made in the active pane stands for: the whole cells it touches, as
// the pane draws them. Copy, cut and delete all take these.
void PaneSelection(const Selection& selection, const EditSettings& settings, uint64_t docSize,
                   uint64_t& start, uint64_t& end)
{
    start = selection.GetStart();
    end = std::min(selection.GetEnd(), docSize);
    if (start < end)
        ActivePaneCells(settings).Widen(start, end, docSize);
}

// "Same as current pane": the pane's selection, rendered the way the pane shows it.
void FollowPane(CopyFormat& format, const EditSettings& settings)
{
    const DisplayPane* pane = settings.pane;
    format.utf16 = false;
    if (IsUtf16Pane(pane)) {
        format.format = CopyFormat::RawString;
        format.utf16 = true;
    } else if (pane && pane->m_type == DisplayPane::Number) {
        format.format = pane->m_bFloat ? CopyFormat::Floats : CopyFormat::Integers;
        format.base = pane->m_base;
        format.wordSize = pane->m_bytesPerCell;
        format.wordsPerLine = 0;
    } else {
        format.format = CopyFormat::RawString;
    }
}

// Where a paste writes: the selection's start and, in insert mode, its length. The UTF-16
// pane writes from the start of the cell the selection begins in and replaces the cells it
// touches.
void PasteRange(const Selection& selection, const EditSettings& settings, uint64_t docSize,
                uint64_t& start, uint64_t& replaced)
{
    start = selection.GetStart();
    uint64_t end = selection.GetEnd();
    if (IsUtf16Pane(settings.pane))
        CellsOf(settings, 2).Widen(start, end, docSize);
    replaced = end - start;
}

// The cells a paste fills: the UTF-16 pane's, one byte each elsewhere.
PaneCells PasteCells(const EditSettings& settings)
{
    return CellsOf(settings, IsUtf16Pane(settings.pane) ? 2 : 1);
}

// The cursor goes to the cell after the last byte pasted, at a line's end to the next line's
// first cell.
Selection CursorAfter(HexDoc& doc, const EditSettings& settings, uint64_t start,
                      uint64_t pasted, int32_t pane)
{
    doc.AddChangedRange({start, start + pasted});
    uint64_t next = std::min(PasteCells(settings).NextCell(start + pasted - 1), doc.GetSize());
    return Selection(next, next, pane, 0);
}

// Text pasted into the UTF-16 pane lands in its cells as drawn, each byte without a cell on
// the way passed over as typing passes over it: in overwrite mode it keeps its byte, in insert
// mode it takes the next of the bytes that follow the replaced range (and a zero byte past the
// document's end), just as typing the units one by one moves them there. `replaced` grows by
// the bytes so taken. False when one of those bytes does not read.
bool LayIntoPaneCells(HexDoc& doc, const EditSettings& settings, uint64_t start,
                      uint64_t& replaced, const ByteBuffer& bytes, std::vector<uint8_t>& run)
{
    const uint64_t size = doc.GetSize();
    bool read = true;
    auto byteAt = [&](uint64_t at) {
        uint8_t value = 0;
        if (at < size)
            read = doc.Read(at, 1, &value) && read;
        return value;
    };
    const uint64_t end = start + replaced;
    uint64_t following = end;
    run = CellsOf(settings, 2).LayIntoCells(
        start, bytes.GetData(), bytes.GetCount(), [&](uint64_t at) {
            return settings.insertMode ? byteAt(following++) : byteAt(at);
        });
    if (settings.insertMode)
        replaced = std::max(end, std::min(following, size)) - start;
    return read;
}

std::optional<Selection> PasteContent(const ClipboardContent& content, int mode, HexDoc& doc,
                                      const Selection& selection, const EditSettings& settings)
{
    if (content.kind != ClipboardContent::Data)
        return std::nullopt;
    wxString error;
    PasteTarget target;
    target.pane = PaneKind(settings.pane);
    target.codePage = settings.codePage;
    target.bigEndian = settings.byteOrder != 0;
    ByteBuffer bytes = InterpretPaste(content.data.data(), content.data.size(), content.format,
                                      mode, target, &error);
    if (!error.empty()) {
        Prompts().ShowMessage(error, "Message");
        return std::nullopt;
    }
    return PasteBytes(doc, selection, settings, bytes);
}

} // namespace

bool EditCopy(ClipboardManager& clipboard, HexDoc& doc, const Selection& selection,
              CopyFormat format, const EditSettings& settings)
{
    uint64_t start = selection.GetStart();
    uint64_t end = std::min(selection.GetEnd(), doc.GetSize());
    if (start >= end)
        return false;
    if (format.format == CopyFormat::SameAsCurrentPane) {
        PaneSelection(selection, settings, doc.GetSize(), start, end);
        FollowPane(format, settings);
    }
    if (format.format == CopyFormat::Integers)
        format.utf16 = false;
    // UTF-16 text is the UTF-16 pane's cells, whichever pane is active.
    if (format.format == CopyFormat::RawString && format.utf16)
        CellsOf(settings, 2).Widen(start, end, doc.GetSize());
    format.lineBytes = settings.lineBytes;
    format.lineStartShift = settings.lineStartShift;
    // Numbers are read in the byte order the view shows, whichever way the copy was asked for.
    format.byteOrder = settings.byteOrder;
    format.codePage = settings.codePage;
    format.zeroChar = settings.zeroChar;
    format.document = &doc;
    format.start = start;
    format.length = end - start;
    std::string blob = doc.SerializeRange(start, end - start);
    if (blob.empty())
        return false;
    int paneType = settings.pane ? settings.pane->m_type : DisplayPane::Empty;
    return clipboard.Copy(blob, paneType, format);
}

Selection EditDelete(HexDoc& doc, const Selection& selection, const EditSettings& settings)
{
    uint64_t start = selection.GetStart();
    uint64_t length = 1;
    if (selection.GetSize() > 0) {
        uint64_t end = 0;
        PaneSelection(selection, settings, doc.GetSize(), start, end);
        length = std::max<uint64_t>(end - start, 1);
    }
    if (settings.insertMode) {
        doc.DeleteRange(start, length);
    } else {
        const uint8_t zero = 0;
        doc.ReplaceAt(start, length, &zero, 1, length);
    }
    return Selection(start, start, selection.pane, 0);
}

Selection EditCut(ClipboardManager& clipboard, HexDoc& doc, const Selection& selection,
                  const EditSettings& settings)
{
    if (selection.GetSize() > 0)
        EditCopy(clipboard, doc, selection, CopyFormat(CopyFormat::SameAsCurrentPane), settings);
    return EditDelete(doc, selection, settings);
}

std::optional<Selection> EditPaste(ClipboardManager& clipboard, HexDoc& doc,
                                   const Selection& selection, const EditSettings& settings)
{
    ClipboardContent content = clipboard.ReadClipboard(true);
    if (content.kind == ClipboardContent::OwnCopy) {
        std::string blob;
        if (!clipboard.GetBlob(blob))
            return std::nullopt;
        return PasteBlob(doc, selection, settings, blob);
    }
    return PasteContent(content, PasteAuto, doc, selection, settings);
}

std::optional<Selection> EditPasteAs(ClipboardManager& clipboard, HexDoc& doc,
                                     const Selection& selection, const EditSettings& settings,
                                     const PasteModeChooser& chooseMode)
{
    // Read first: the clipboard must not stay open while a dialog asks for the mode.
    ClipboardContent content = clipboard.ReadClipboard(false);
    int mode = PasteAuto;
    if (chooseMode && !chooseMode(mode))
        return std::nullopt;
    if (mode == PasteRaw && content.hasBytes)
        return PasteBytes(doc, selection, settings,
                          ByteBuffer(content.bytes.data(), content.bytes.size()));
    return PasteContent(content, mode, doc, selection, settings);
}

std::optional<Selection> PasteBytes(HexDoc& doc, const Selection& selection,
                                    const EditSettings& settings, const ByteBuffer& bytes)
{
    uint64_t start = 0, replaced = 0;
    PasteRange(selection, settings, doc.GetSize(), start, replaced);
    const uint8_t* data = bytes.GetData();
    uint64_t pasted = bytes.GetCount();
    std::vector<uint8_t> laid;
    bool laidOut = true;
    if (IsUtf16Pane(settings.pane) && pasted > 0) {
        laidOut = LayIntoPaneCells(doc, settings, start, replaced, bytes, laid);
        data = laid.data();
        pasted = laid.size();
    }
    if (!settings.insertMode)
        replaced = pasted;
    if (!laidOut || pasted == 0 || pasted > std::numeric_limits<uint32_t>::max() ||
        !doc.CanReplace(start, replaced, pasted) ||
        !doc.ReplaceAt(start, replaced, data, uint32_t(pasted))) {
        Beep();
        return std::nullopt;
    }
    return CursorAfter(doc, settings, start, pasted, selection.pane);
}

std::optional<Selection> PasteBlob(HexDoc& doc, const Selection& selection,
                                   const EditSettings& settings, const std::string& blob)
{
    SegmentBlob parsed(blob);
    uint64_t start = 0, replaced = 0;
    PasteRange(selection, settings, doc.GetSize(), start, replaced);
    uint64_t pasted = parsed.GetTotalLength();
    if (!settings.insertMode)
        replaced = pasted;
    if (!parsed.IsValid() || pasted == 0 || !doc.CanReplace(start, replaced, pasted) ||
        !doc.ReplaceSegments(start, replaced, blob, false)) {
        Beep();
        return std::nullopt;
    }
    return CursorAfter(doc, settings, start, pasted, selection.pane);
}

Selection EditSelectAll(const HexDoc& doc, const Selection& selection)
{
    return Selection(0, doc.GetSize(), selection.pane, 0);
}

bool EditUndo(HexDoc& doc)
{
    if (doc.Undo())
        return true;
    Beep();
    return false;
}

bool EditRedo(HexDoc& doc)
{
    if (doc.Redo())
        return true;
    Beep();
    return false;
}
