// A text control that tells its parents when its selection changes: GTK's text control
// reports no such change, so the control reads its selection back after each key release,
// button release and drag motion, and at idle time, and sends
// wxEVT_COMMAND_TEXT_SELECTION_CHANGED when it differs from the last one reported. The event's
// integer is the first selected position, its extra long the position after the last (both
// the caret's position when nothing is selected).
#pragma once

#include <string>

#include <wx/textctrl.h>

wxDECLARE_EVENT(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, wxCommandEvent);

class SelectionTextCtrl : public wxTextCtrl {
public:
    SelectionTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      long style = 0, const wxString& name = wxTextCtrlNameStr);

    // A new text comes with its own selection, which counts as reported.
    void SetValue(const wxString& value) override;
    void ChangeValue(const wxString& value) override;
    void Clear() override;
    // ChangeValue for a text known to differ from the one shown: the old text is not read
    // back to compare, and its UTF-8 form is built in a buffer the control keeps.
    void ReplaceValue(const wxString& value);

    void OnInternalIdle() override;

private:
    // Sends the event when the selection differs from the last one reported.
    void CheckSelection();
    void TakeSelectionAsReported();
    void OnMouseOrKey(wxEvent& event);

    std::string m_utf8;
    long m_nReportedFrom = 0;
    long m_nReportedTo = 0;
};
