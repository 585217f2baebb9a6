/*
 * Turns a character typed into the hex view into a document change at the cursor, and handles
 * Backspace. OnChar turns away keys with Ctrl or Alt, read-only views and characters that
 * IsTypedCharacter rejects. TypeChar packs the cursor, the active pane's layout and the insert
 * mode into values for TypeIntoPane, which decides the bytes; this code only checks and applies
 * the change it returns, then moves the cursor. Backspace either sends the view its delete command
 * for a selection, or removes or zeroes one byte itself.
 */
#include "hexview/paneinput.h"

#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/viewstate.h"
#include "models/panetyping.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "util/scrollmath.h"
#include "util/userprompts.h"

namespace {

TypingPane TypingPaneOf(const DisplayPane& pane, const ViewSettings& settings)
{
    TypingPane typing;
    // Pane types other than these three leave kind as TypingPane is built with.
    switch (pane.m_type) {
    case DisplayPane::Number:
        typing.kind = TypingPane::Number;
        break;
    case DisplayPane::CodePageText:
        typing.kind = TypingPane::CodePageText;
        break;
    case DisplayPane::Utf16Text:
        typing.kind = TypingPane::Utf16Text;
        break;
    default:
        break;
    }
    typing.base = pane.m_base;
    typing.charsPerCell = pane.m_charsPerCell;
    typing.bytesPerCell = pane.m_bytesPerCell;
    typing.isFloat = pane.m_bFloat;
    typing.codePage = settings.iCodePage;
    // Any byte order setting other than 0 counts as big-endian.
    typing.bigEndian = settings.iByteOrder != 0;
    return typing;
}

} // namespace

PaneInput::PaneInput(HexWnd& view) : m_view(view), m_state(view.State()) {}

bool PaneInput::OnChar(const wxKeyEvent& event)
{
    const wchar_t ch = wchar_t(event.GetUnicodeKey());
    if (event.ControlDown() || event.AltDown() || m_state.IsReadOnly() || ch == WXK_NONE ||
        !IsTypedCharacter(ch))
        return false;
    // The key counts as handled even when it is refused: the beep is the only feedback, and the
    // view scrolls to the cursor in both cases.
    if (!TypeChar(ch))
        Beep();
    m_view.ScrollToCursor();
    return true;
}

bool PaneInput::TypeChar(wchar_t ch)
{
    // Character 8 is taken as backspace, so calling TypeChar directly can also delete.
    if (ch == 8) {
        Backspace();
        return true;
    }
    HexDoc* doc = m_state.GetDocument();
    if (!doc || m_state.IsReadOnly())
        return false;
    const int active = m_state.GetActivePane();
    TypingCursor cursor;
    cursor.anchor = m_state.GetAnchor();
    cursor.cursor = m_state.GetCursor();
    cursor.digit = m_state.GetDigit();
    cursor.insertMode = GetAppSettings().bInsertMode;
    cursor.docSize = m_state.GetDocSize();
    // At the end of the document there is no byte under the cursor, so cursorByte keeps its
    // default.
    if (cursor.cursor < cursor.docSize)
        cursor.cursorByte = doc->GetAt(cursor.cursor);
    const TypedChange change =
        TypeIntoPane(TypingPaneOf(m_state.GetPane(active), m_state.GetSettings()),
                     m_state.GetPaneCells(active), cursor, ch);
    // An unsupported change shows the message and then, not being a Write, also returns false, so
    // OnChar beeps as well.
    if (change.outcome == TypedChange::Unsupported)
        Prompts().ShowMessage("Not yet implemented for more than one byte per column.",
                              "Message");
    if (change.outcome != TypedChange::Write)
        return false;
    const uint32_t length = uint32_t(change.bytes.size());
    // CanReplace is asked first, so a replacement it refuses returns false before ReplaceAt runs.
    if (!doc->CanReplace(change.start, change.oldLength, length) ||
        !doc->ReplaceAt(change.start, change.oldLength, change.bytes.data(), length))
        return false;
    doc->AddChangedRange({change.start, change.start + length});
    // The cursor goes to the position the typing model chose, with no range and with the model's
    // digit.
    m_view.SetSelection(change.next, change.next, 0, change.digit);
    return true;
}

void PaneInput::Backspace()
{
    uint64_t start = 0, end = 0;
    m_state.GetSelectionRange(start, end);
    // With a selection, the view's IDM_DELETE menu command is sent to the view, so the selection
    // is removed the same way the command removes it.
    if (start != end) {
        wxCommandEvent event(wxEVT_MENU, IDM_DELETE);
        event.SetEventObject(&m_view);
        m_view.HandleWindowEvent(event);
        return;
    }
    const uint64_t cursor = m_state.GetCursor();
    HexDoc* doc = m_state.GetDocument();
    if (cursor == 0 || !doc) {
        Beep();
        return;
    }
    // Insert mode removes the byte before the cursor; overwrite mode writes 0 over it and keeps
    // the size.
    const bool done = GetAppSettings().bInsertMode ? doc->DeleteRange(cursor - 1, 1)
                                                   : doc->PutByte(cursor - 1, 0);
    // A refused change is a refusal like any other: the cursor stays where it was.
    if (!done) {
        Beep();
        return;
    }
    // Either way the cursor steps back one byte, with no range left.
    m_view.MoveCursor(cursor - 1, false, 0, 0, ScrollMath::kScrollToCursor);
}
