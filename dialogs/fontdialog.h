// "Font": the view's font chosen from the installed faces, with a size, a style and a sample,
// and "Fixed-&width only", which keeps the fixed-width faces in the list.
#pragma once

#include <wx/dialog.h>
#include <wx/font.h>

class wxCheckBox;
class wxChoice;
class wxListBox;
class wxSpinCtrl;
class wxStaticText;

class FontDialog : public wxDialog {
public:
    // Starts on `font`.
    FontDialog(wxWindow* parent, const wxFont& font);

    // The font as the controls now describe it.
    wxFont GetChosenFont() const;

    wxListBox* GetFaceList() const { return m_faces; }
    wxCheckBox* GetFixedWidthOnly() const { return m_fixedOnly; }
    wxSpinCtrl* GetSizeBox() const { return m_size; }

private:
    // Fills the face list by the filter, keeping the chosen face where it is still listed.
    void FillFaces();
    void UpdateSample();

    wxListBox* m_faces;
    wxSpinCtrl* m_size;
    wxChoice* m_style;
    wxCheckBox* m_fixedOnly;
    wxStaticText* m_sample;
    wxString m_face;
};

// The font dialog behind an interface, so that tests can answer it: true with `font` set on
// OK, false on Cancel.
class FontChooser {
public:
    virtual ~FontChooser() = default;
    virtual bool ChooseFont(wxWindow* parent, wxFont& font) = 0;
};

// The installed chooser; the dialog above until something else is installed.
FontChooser& FontChoosers();
// Installs `chooser` (not owned; nullptr restores the dialog) and returns the previous one.
FontChooser* InstallFontChooser(FontChooser* chooser);
