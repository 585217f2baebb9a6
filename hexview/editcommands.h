// The hex view's edit commands over a document and a selection: copy, cut, paste, paste as,
// delete, select all, undo and redo. Each takes what it needs of the view and returns the
// selection the view moves to (none when nothing changed), so the view's handlers only pass
// their state in and apply the result with scroll modes 17. Refusals beep.
#pragma once

#include <functional>
#include <optional>
#include <string>

#include "document/selection.h"
#include "models/copyformat.h"
#include "util/bytebuffer.h"

class ClipboardManager;
class DisplayPane;
class HexDoc;

// The view's state that the commands depend on.
struct EditSettings {
    bool insertMode = true;
    int codePage = 0;  // of the code-page text pane
    int byteOrder = 0; // 0 little-endian, else big-endian
    wchar_t zeroChar = L' '; // what the text panes show for a zero byte
    // The view's lines, whose starts the cells of its panes begin at (0: no lines, cells
    // from offset 0).
    int lineBytes = 0;
    int lineStartShift = 0;
    // The active pane; without one a copy is raw 8-bit text and Auto goes by the data.
    const DisplayPane* pane = nullptr;
};

// Copy (format SameAsCurrentPane) and copy as: the selected range rendered as the format says
// (SameAsCurrentPane follows the active pane and widens the range to its whole cells).
// Nothing happens with an empty selection. True when the clipboard took the copy.
bool EditCopy(ClipboardManager& clipboard, HexDoc& doc, const Selection& selection,
              CopyFormat format, const EditSettings& settings);

// Removes the range (insert mode) or fills it with one repeated zero byte (overwrite mode):
// the selection widened to the active pane's whole cells, the very bytes a copy takes, or the
// byte at the cursor when nothing is selected. The cursor goes to the range's start; a refusal
// changes nothing and does not beep.
Selection EditDelete(HexDoc& doc, const Selection& selection, const EditSettings& settings);
// Copy (only with a selection), then delete.
Selection EditCut(ClipboardManager& clipboard, HexDoc& doc, const Selection& selection,
                  const EditSettings& settings);

// Paste: this instance's own copy as its segments, any other clipboard content as text in
// Auto mode. Nothing on the clipboard does nothing.
std::optional<Selection> EditPaste(ClipboardManager& clipboard, HexDoc& doc,
                                   const Selection& selection, const EditSettings& settings);
// Asks for the paste mode once the clipboard is read and closed again; false cancels.
using PasteModeChooser = std::function<bool(int& mode)>;
// Paste as: the clipboard's text (never the private data) in the chosen mode; without a
// chooser in Auto mode. Raw takes a raw copy's bytes where the clipboard offers them.
std::optional<Selection> EditPasteAs(ClipboardManager& clipboard, HexDoc& doc,
                                     const Selection& selection, const EditSettings& settings,
                                     const PasteModeChooser& chooseMode = nullptr);

// Writes bytes, or a blob's segments, over the selection (insert mode) or from its start
// (overwrite mode) as one undo step, and records the pasted range as modified. In the UTF-16
// pane the selection is first widened to the cells it touches, pasted bytes land in the cells
// as drawn, passing over each byte without a cell as typing does (a blob, this program's own
// copy, keeps its bytes as they are), and the cursor goes to the cell after the last byte
// pasted. Nothing to paste, or a refusal, beeps and changes nothing.
std::optional<Selection> PasteBytes(HexDoc& doc, const Selection& selection,
                                    const EditSettings& settings, const ByteBuffer& bytes);
std::optional<Selection> PasteBlob(HexDoc& doc, const Selection& selection,
                                   const EditSettings& settings, const std::string& blob);

// Anchor 0, cursor at the end, pane kept, digit 0.
Selection EditSelectAll(const HexDoc& doc, const Selection& selection);
// Beep when there is nothing to undo or redo.
bool EditUndo(HexDoc& doc);
bool EditRedo(HexDoc& doc);
