// "About O.Hex": the program's description, its build, where it runs from and its credits.
#pragma once

#include <wx/dialog.h>

class AboutDialog : public wxDialog {
public:
    explicit AboutDialog(wxWindow* parent);
};
