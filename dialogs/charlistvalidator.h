// A text box's validator that lets only the characters of a list be typed, but passes on every
// key pressed with Alt or Ctrl: the toolkit offers a key to the focused box before the dialog's
// label mnemonics, and a refused key would never reach them.
#pragma once

#include <wx/validate.h>

class CharListValidator : public wxValidator {
public:
    explicit CharListValidator(const wxString& allowed);
    CharListValidator(const CharListValidator& other) = default;

    wxObject* Clone() const override { return new CharListValidator(*this); }
    bool Validate(wxWindow*) override { return true; }
    bool TransferToWindow() override { return true; }
    bool TransferFromWindow() override { return true; }

private:
    void OnChar(wxKeyEvent& event);

    wxString m_allowed;

    wxDECLARE_EVENT_TABLE();
};
