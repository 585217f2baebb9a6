// The hex view's edit commands: they hand the view's state to the edit operations and show
// the selection those return.
#include <algorithm>

#include "document/hexdoc.h"
#include "hexview/clipboardmanager.h"
#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"
#include "hexview/viewprompts.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "util/scrollmath.h"

using ScrollMath::kScrollToCursor;

// Gathers what the edit operations read of the view: the insert mode from the application
// settings, the code page, byte order, line length and line start shift of the view, the character
// the font maps byte 0 to, and a pointer to the active pane itself rather than a copy.
EditSettings HexWnd::GetEditSettings() const
{
    EditSettings settings;
    settings.insertMode = GetAppSettings().bInsertMode;
    settings.codePage = m_settings.iCodePage;
    settings.byteOrder = m_settings.iByteOrder;
    settings.zeroChar = m_fontState.MapByte(0);
    settings.lineBytes = m_settings.iLineBytes;
    settings.lineStartShift = m_nLineStartShift;
    settings.pane = &m_panes[size_t(GetActivePane())];
    return settings;
}

ClipboardManager* HexWnd::EditClipboard() const
{
    // Null without a document or an owner; the callers below stop on null, so wherever they go on
    // to use the document, there is one.
    return m_pDoc && m_pOwner ? m_pOwner->GetViewClipboard() : nullptr;
}

ClipboardManager* HexWnd::PasteClipboard()
{
    // Only an existing clipboard on a read-only view beeps; with no clipboard this returns null
    // silently.
    ClipboardManager* clipboard = EditClipboard();
    if (clipboard && IsReadOnly()) {
        Beep();
        return nullptr;
    }
    return clipboard;
}

void HexWnd::OnSelectAll(wxCommandEvent&)
{
    if (!m_pDoc)
        return;
    // The selection the edit operation returns is shown, with its cursor scrolled into view.
    Selection all = EditSelectAll(*m_pDoc, GetSelection());
    Select(all.anchor, all.cursor, all.pane, all.digit, kScrollToCursor);
}

bool HexWnd::CopyAs(const CopyFormat& format)
{
    ClipboardManager* clipboard = EditClipboard();
    if (!clipboard)
        return false;
    CopyFormat copy = format;
    if (copy.format == CopyFormat::AsShownOnScreen) {
        // Made here, since only the view knows how it draws; a failed read leaves the text
        // empty, so the copy places no text.
        uint64_t start = 0, end = 0;
        GetSelectionRange(start, end);
        // Capped at the document's end and at the render limit past start: a selection from 100 to
        // 400 in a 150-byte document yields 150 when the limit exceeds 50.
        end = std::min({end, m_pDoc->GetSize(), start + CopyFormat::kMaxRenderLength});
        copy.shownText = ShownLinesText(start, end);
    }
    return EditCopy(*clipboard, *m_pDoc, GetSelection(), copy, GetEditSettings());
}

void HexWnd::OnCopy(wxCommandEvent&)
{
    CopyAs(CopyFormat(CopyFormat::SameAsCurrentPane));
}

void HexWnd::OnCut(wxCommandEvent& event)
{
    ClipboardManager* clipboard = EditClipboard();
    if (!clipboard)
        return;
    // A read-only view still copies what the cut would take; only the delete is refused.
    if (IsReadOnly()) {
        OnCopy(event);
        Beep();
        return;
    }
    Selection after = EditCut(*clipboard, *m_pDoc, GetSelection(), GetEditSettings());
    // The cut leaves only a cursor: no extension, first digit, scrolled into view.
    MoveCursor(after.cursor, false, after.pane, 0, kScrollToCursor);
}

void HexWnd::OnDelete(wxCommandEvent&)
{
    if (IsReadOnly())
        return;
    Selection after = EditDelete(*m_pDoc, GetSelection(), GetEditSettings());
    MoveCursor(after.cursor, false, after.pane, 0, kScrollToCursor);
}

void HexWnd::OnPaste(wxCommandEvent&)
{
    ClipboardManager* clipboard = PasteClipboard();
    if (!clipboard)
        return;
    std::optional<Selection> after =
        EditPaste(*clipboard, *m_pDoc, GetSelection(), GetEditSettings());
    // Without a returned selection the view's selection is left as it was.
    if (after)
        Select(after->anchor, after->cursor, after->pane, after->digit, kScrollToCursor);
}

void HexWnd::OnPasteAs(wxCommandEvent&)
{
    ClipboardManager* clipboard = PasteClipboard();
    if (!clipboard)
        return;
    // The paste-as operation asks through this for a mode, written into `mode`, with the view as
    // the prompt's parent; it returns what the prompt returns.
    auto askMode = [this](int& mode) { return GetViewPrompts().AskPasteMode(this, mode); };
    std::optional<Selection> after =
        EditPasteAs(*clipboard, *m_pDoc, GetSelection(), GetEditSettings(), askMode);
    if (after)
        Select(after->anchor, after->cursor, after->pane, after->digit, kScrollToCursor);
}

void HexWnd::OnUndo(wxCommandEvent&)
{
    // Undo and redo move no cursor here.
    if (m_pDoc)
        EditUndo(*m_pDoc);
}

void HexWnd::OnRedo(wxCommandEvent&)
{
    if (m_pDoc)
        EditRedo(*m_pDoc);
}
