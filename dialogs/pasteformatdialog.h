// "Paste Format": how paste as reads the clipboard's text, one of the paste modes.
#pragma once

#include <wx/dialog.h>

class wxRadioBox;

class PasteFormatDialog : public wxDialog {
public:
    explicit PasteFormatDialog(wxWindow* parent);

    // The chosen paste mode (models/pasteinterpret.h); "&Auto" until another is chosen.
    int GetMode() const;
    wxRadioBox* GetFormatBox() const { return m_format; }

private:
    wxRadioBox* m_format;
};
