// The hex view's edit commands: they hand the view's state to the edit operations and show
// the selection those return.
#include "hexview/editcommandhandler.h"

#include <algorithm>

#include "document/hexdoc.h"
#include "hexview/clipboardmanager.h"
#include "hexview/commandids.h"
#include "hexview/editcommands.h"
#include "hexview/hexwnd.h"
#include "hexview/hexwndowner.h"
#include "hexview/viewprompts.h"
#include "platform/beep.h"
#include "settings/appsettings.h"
#include "util/scrollmath.h"

using ScrollMath::kScrollToCursor;

namespace {

// A snapshot for one command: the pane pointer points into the view's panes, so the settings are
// used at once and not kept.
EditSettings GetEditSettings(const HexWnd& view)
{
    EditSettings settings;
    settings.insertMode = GetAppSettings().bInsertMode;
    settings.codePage = view.State().GetSettings().iCodePage;
    settings.byteOrder = view.State().GetSettings().iByteOrder;
    settings.zeroChar = view.GetFontState().MapByte(0);
    settings.lineBytes = view.State().GetSettings().iLineBytes;
    settings.lineStartShift = view.State().GetLineStartShift();
    settings.pane = &view.GetPane(view.State().GetActivePane());
    return settings;
}

// The owner's clipboard; none without an owner or a document to edit.
ClipboardManager* EditClipboard(const HexWnd& view)
{
    return view.State().GetDocument() && view.GetOwner() ? view.GetOwner()->GetViewClipboard()
                                                         : nullptr;
}

// The clipboard to paste from; none, with a beep, in a read-only view.
ClipboardManager* PasteClipboard(const HexWnd& view)
{
    ClipboardManager* clipboard = EditClipboard(view);
    if (clipboard && view.State().IsReadOnly()) {
        Beep();
        return nullptr;
    }
    return clipboard;
}

} // namespace

// Each menu id is routed to one method of this object.
EditCommandHandler::EditCommandHandler(HexWnd& view) : m_view(view)
{
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnCut, this, IDM_CUT);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnCopy, this, IDM_COPY);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnPaste, this, IDM_PASTE);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnPasteAs, this, IDM_PASTE_AS);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnDelete, this, IDM_DELETE);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnUndo, this, IDM_UNDO);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnRedo, this, IDM_REDO);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnSelectAll, this, IDM_SELECT_ALL);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnUndoAll, this, IDM_UNDO_ALL);
    view.Bind(wxEVT_MENU, &EditCommandHandler::OnRedoAll, this, IDM_REDO_ALL);
}

void EditCommandHandler::OnSelectAll(wxCommandEvent&)
{
    HexDoc* doc = m_view.State().GetDocument();
    if (!doc)
        return;
    // Selects the whole document in the active pane, keeping the pane the selection was in.
    Selection all = EditSelectAll(*doc, m_view.GetSelection());
    m_view.Select(all.anchor, all.cursor, all.pane, all.digit, kScrollToCursor);
}

bool CopySelectionAs(HexWnd& view, const CopyFormat& format)
{
    ClipboardManager* clipboard = EditClipboard(view);
    if (!clipboard)
        return false;
    HexDoc& doc = *view.State().GetDocument();
    CopyFormat copy = format;
    if (copy.format == CopyFormat::AsShownOnScreen) {
        // Made here, since only the view knows how it draws; a failed read leaves the text
        // empty, so the copy places no text.
        uint64_t start = 0, end = 0;
        view.State().GetSelectionRange(start, end);
        // The shown text is bounded three ways: a selection end of 5000 in a 3000-byte document
        // stops at 3000, and also at start plus the render limit when that is smaller.
        end = std::min({end, doc.GetSize(), start + CopyFormat::kMaxRenderLength});
        copy.shownText = view.ShownLinesText(start, end);
    }
    // EditCopy still gets the whole selection; the clamp above bounds only the shown text.
    return EditCopy(*clipboard, doc, view.GetSelection(), copy, GetEditSettings(view));
}

void EditCommandHandler::OnCopy(wxCommandEvent&)
{
    // SameAsCurrentPane lets EditCopy choose the rendering from the active pane.
    CopySelectionAs(m_view, CopyFormat(CopyFormat::SameAsCurrentPane));
}

void EditCommandHandler::OnCut(wxCommandEvent& event)
{
    ClipboardManager* clipboard = EditClipboard(m_view);
    if (!clipboard)
        return;
    // A read-only view still copies what the cut would take; only the delete is refused.
    if (m_view.State().IsReadOnly()) {
        OnCopy(event);
        Beep();
        return;
    }
    // With a document present, EditClipboard has already checked it, so dereferencing it here does
    // not meet null.
    Selection after = EditCut(*clipboard, *m_view.State().GetDocument(), m_view.GetSelection(),
                              GetEditSettings(m_view));
    // The cursor goes where the cut left it, with no selection and on digit 0.
    m_view.MoveCursor(after.cursor, false, after.pane, 0, kScrollToCursor);
}

void EditCommandHandler::OnDelete(wxCommandEvent&)
{
    // Returns without a beep, unlike cut and paste in a read-only view.
    if (m_view.State().IsReadOnly())
        return;
    Selection after =
        EditDelete(*m_view.State().GetDocument(), m_view.GetSelection(), GetEditSettings(m_view));
    m_view.MoveCursor(after.cursor, false, after.pane, 0, kScrollToCursor);
}

void EditCommandHandler::OnPaste(wxCommandEvent&)
{
    // Null both without a clipboard and in a read-only view, where PasteClipboard has already
    // beeped.
    ClipboardManager* clipboard = PasteClipboard(m_view);
    if (!clipboard)
        return;
    std::optional<Selection> after = EditPaste(*clipboard, *m_view.State().GetDocument(),
                                               m_view.GetSelection(), GetEditSettings(m_view));
    // Nothing was pasted when this is empty, and the selection stays as it was.
    if (after)
        m_view.Select(after->anchor, after->cursor, after->pane, after->digit, kScrollToCursor);
}

void EditCommandHandler::OnPasteAs(wxCommandEvent&)
{
    ClipboardManager* clipboard = PasteClipboard(m_view);
    if (!clipboard)
        return;
    // EditPasteAs reads the clipboard before calling this, so the dialog never opens while the
    // clipboard is held.
    auto askMode = [this](int& mode) { return GetViewPrompts().AskPasteMode(&m_view, mode); };
    std::optional<Selection> after =
        EditPasteAs(*clipboard, *m_view.State().GetDocument(), m_view.GetSelection(),
                    GetEditSettings(m_view), askMode);
    if (after)
        m_view.Select(after->anchor, after->cursor, after->pane, after->digit, kScrollToCursor);
}

void EditCommandHandler::OnUndo(wxCommandEvent&)
{
    // Undo and redo beep by themselves when there is nothing to take back or do again.
    if (HexDoc* doc = m_view.State().GetDocument())
        EditUndo(*doc);
}

void EditCommandHandler::OnRedo(wxCommandEvent&)
{
    if (HexDoc* doc = m_view.State().GetDocument())
        EditRedo(*doc);
}

// Kept for the commands' menu items; there is nothing to undo or redo all at once.
void EditCommandHandler::OnUndoAll(wxCommandEvent&) {}
void EditCommandHandler::OnRedoAll(wxCommandEvent&) {}
