// The frame's status bar: for the active hex view the cursor or the selection, the value
// there, the byte order, the document's size and the editing mode. Its menu chooses the
// number bases and the exact size; double clicks toggle the byte order and the insert mode.
#pragma once

#include <memory>

#include <wx/statusbr.h>

#include "models/statusfields.h"

class HexWnd;
class wxFrame;
class wxMenu;

class oxStatusBar : public wxStatusBar {
public:
    enum Field {
        kHelpField = 0,
        kPositionField = 1,
        kValueField = 2,
        kByteOrderField = 3,
        kSizeField = 5,
        kModeField = 6,
        kFieldCount = 7,
    };

    // Fills every field for `view` (may be null) and becomes `frame`'s status bar. The clock
    // times the narrowing of fields; tests give their own.
    oxStatusBar(wxFrame* frame, HexWnd* view,
                AdaptiveFieldWidths::Clock clock = &AdaptiveFieldWidths::SteadyMilliseconds);

    // After a change in `view` (a set of ChangeFlags; another view than the last refreshes
    // everything).
    void UpdateStatus(HexWnd* view, int flags);
    void UpdateMode();
    void UpdatePosition();
    void UpdateFileSize();
    void UpdateByteOrder();

    // Sets the field's width to its text's.
    void FitField(int field);
    // Sets the text and adapts the field's width; true when the width changed.
    bool SetFieldText(const wxString& text, int field, bool force);
    // The field at a point of the bar: 0..6, or -1 outside the bar.
    int HitTestField(const wxPoint& point) const;

    // The menu for a click on `field`: remembers the field and the base setting it shows.
    std::unique_ptr<wxMenu> MakeFieldMenu(int field);

    HexWnd* GetShownView() const { return m_pHexWnd; }
    const std::vector<int>& GetFieldWidths() const { return m_widths.Widths(); }
    // Where the size grip is drawn; empty when the bar shows none.
    wxRect GetSizeGrip() const { return ShowsSizeGrip() ? GetSizeGripRect() : wxRect(); }

    void OnSize(wxSizeEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnExactFileSize(wxCommandEvent& event);
    void OnNumberBase(wxCommandEvent& event);

private:
    // The text's width in the bar's font, with room for the size grip in the last field.
    int NeededWidth(const wxString& text, int field) const;
    void ApplyWidths();

    wxFrame* m_pFrame;
    HexWnd* m_pHexWnd = nullptr;
    AdaptiveFieldWidths m_widths;
    int m_nClickedField = -1;
    int* m_pBaseSetting = nullptr;

    wxDECLARE_EVENT_TABLE();
};
