// The hex view's edit commands: cut, copy, copy as, paste, paste as, delete, undo, redo and
// select all. They hand the view's state to the edit operations (hexview/editcommands.h) and
// show the selection those return. They are bound on the view itself, where the view's own
// event table would take them: behind the handlers pushed on it and behind whatever is bound
// on it later.
#pragma once

#include <wx/event.h>

class HexWnd;
struct CopyFormat;

class EditCommandHandler : public wxEvtHandler {
public:
    explicit EditCommandHandler(HexWnd& view);

private:
    void OnCut(wxCommandEvent& event);
    void OnCopy(wxCommandEvent& event);
    void OnPaste(wxCommandEvent& event);
    void OnPasteAs(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnUndo(wxCommandEvent& event);
    void OnRedo(wxCommandEvent& event);
    void OnSelectAll(wxCommandEvent& event);
    void OnUndoAll(wxCommandEvent& event);
    void OnRedoAll(wxCommandEvent& event);

    HexWnd& m_view;
};

// Copies the view's selection rendered as `format` says (copy as); false when nothing was
// copied.
bool CopySelectionAs(HexWnd& view, const CopyFormat& format);
