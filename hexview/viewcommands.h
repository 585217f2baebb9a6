// The commands that change how a hex view shows its document: byte order, address mode,
// fitting the columns, the ruler, the sticky address column, the line-start shift, the font
// size steps and the steps between regions; the context menu; copying an address. They are
// bound on the view itself, where the view's own event table would take them: behind the
// handlers pushed on it and behind whatever is bound on it later. Each applies its change
// through the view's public state changes.
#pragma once

#include <memory>

#include <wx/event.h>
#include <wx/gdicmn.h>

class HexWnd;
class wxMenu;

class ViewCommands : public wxEvtHandler {
public:
    explicit ViewCommands(HexWnd& view);

private:
    void OnToggleEndian(wxCommandEvent& event);
    void OnAbsoluteAddresses(wxCommandEvent& event);
    void OnRelativeAddresses(wxCommandEvent& event);
    void SetAbsoluteAddresses(bool absolute);
    void OnCopyAddress(wxCommandEvent& event);
    void OnCopyCursorAddress(wxCommandEvent& event);
    void OnAdjustColumns(wxCommandEvent& event);
    void OnLineShiftLeft(wxCommandEvent& event);
    void OnLineShiftRight(wxCommandEvent& event);
    void OnRuler(wxCommandEvent& event);
    void OnStickyAddress(wxCommandEvent& event);
    void OnFontBigger(wxCommandEvent& event);
    void OnFontSmaller(wxCommandEvent& event);
    void OnPrevRegion(wxCommandEvent& event);
    void OnNextRegion(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);

    HexWnd& m_view;
};

// The context menu for a window point of `view`: the address menu on the address column (and
// for wxDefaultPosition, the keyboard's menu), the ruler's on the ruler, else an empty one.
std::unique_ptr<wxMenu> MakeContextMenu(const HexWnd& view, const wxPoint& point);
