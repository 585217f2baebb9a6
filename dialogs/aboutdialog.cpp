/*
 * Shows a fixed dialog whose text AboutText builds from the executable's folder and the current
 * working directory, with one OK button that ends it.
 */
#include "dialogs/aboutdialog.h"

#include <wx/button.h>
#include <wx/filefn.h>
#include <wx/filename.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>

#include "models/abouttext.h"

AboutDialog::AboutDialog(wxWindow* parent) : wxDialog(parent, wxID_ANY, "About O.Hex")
{
    // The folder is the executable's full path with the file name dropped.
    const wxString folder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    auto* text = new wxStaticText(this, wxID_ANY, AboutText(folder, wxGetCwd()));
    auto* groovy = new wxButton(this, wxID_OK, "&Groovy!");
    groovy->SetDefault();

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(text, 0, wxALL, 5);
    sizer->Add(groovy, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(sizer);
}
