// "Go to address": an address box over the go-to history, an origin and whether to extend the
// selection. The dialog works out the target offset; the caller moves its cursor there.
#pragma once

#include <cstdint>

#include <wx/dialog.h>
#include <wx/panel.h>

#include "models/gotologic.h"

class AppSettings;
class oxRecentChoice;
class wxCheckBox;
class wxRadioBox;

// All of the dialog's controls and behaviour. "&Go" ends the parent dialog with wxID_OK once
// the typed address parses and leads somewhere; otherwise it says why and the dialog stays.
class GotoDlgPanel : public wxPanel {
public:
    GotoDlgPanel(wxWindow* parent, const GotoPlace& place, AppSettings& settings,
                 wxWindowID id = wxID_ANY, const wxPoint& pos = wxDefaultPosition,
                 const wxSize& size = wxDefaultSize);

    // After "&Go": the typed value, the chosen origin and the offset they lead to.
    uint64_t GetValue() const { return m_value; }
    int GetOrigin() const;
    uint64_t GetTargetOffset() const { return m_target; }
    bool IsExtendSelection() const;

    oxRecentChoice* GetAddressBox() const { return m_address; }
    wxRadioBox* GetOriginBox() const { return m_origin; }
    wxCheckBox* GetExtendBox() const { return m_extend; }

    void OnAddressChanged(wxCommandEvent& event);
    void OnGetCursorPosition(wxCommandEvent& event);
    void OnGo(wxCommandEvent& event);

private:
    GotoPlace m_place;
    oxRecentChoice* m_address;
    wxCheckBox* m_extend;
    wxRadioBox* m_origin;
    uint64_t m_value = 0;
    uint64_t m_target = 0;

    wxDECLARE_EVENT_TABLE();
};

class GotoDlg2 : public wxDialog {
public:
    GotoDlg2(wxWindow* parent, const GotoPlace& place, AppSettings& settings);

    GotoDlgPanel* GetPanel() const { return m_panel; }

private:
    void OnCharHook(wxKeyEvent& event);
    void OnCloseBox(wxCloseEvent& event);

    GotoDlgPanel* m_panel;
};
