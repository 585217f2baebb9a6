/*
 * Picks a font through a face list, a size spinner and a style choice, showing the result on a
 * sample line, and routes requests for a font through a replaceable FontChooser. The constructor
 * seeds the controls from the starting font. After that, each face, size or style change rebuilds
 * the font through GetChosenFont and shows it on the sample, and the fixed-width box refills the
 * face list. m_face holds the chosen face apart from the list, so it outlives refills that drop
 * it. FontChoosers hands out the installed chooser, which is the dialog-backed one unless
 * InstallFontChooser put another in its place.
 */
#include "dialogs/fontdialog.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/choice.h>
#include <wx/fontenum.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/spinctrl.h>
#include <wx/stattext.h>

namespace {

// The order is a bit code that the constructor and GetChosenFont both rely on: bit 0 means bold
// and bit 1 means italic, so index 3 is both.
const wxString kStyles[] = {"Regular", "Bold", "Italic", "Bold Italic"};

class DialogFontChooser : public FontChooser {
public:
    bool ChooseFont(wxWindow* parent, wxFont& font) override
    {
        // The caller's font is written only on OK, so a cancelled call leaves it as it was.
        FontDialog dialog(parent, font);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        font = dialog.GetChosenFont();
        return true;
    }
};

// Lives for the whole program, so g_chooser always has somewhere to point and never holds nullptr.
DialogFontChooser g_dialogChooser;
FontChooser* g_chooser = &g_dialogChooser;

} // namespace

FontChooser& FontChoosers()
{
    return *g_chooser;
}

FontChooser* InstallFontChooser(FontChooser* chooser)
{
    // The built-in chooser is reported as nullptr, so passing the returned value back to
    // InstallFontChooser restores exactly what was installed before, the default included.
    FontChooser* previous = g_chooser == &g_dialogChooser ? nullptr : g_chooser;
    g_chooser = chooser ? chooser : &g_dialogChooser;
    return previous;
}

FontDialog::FontDialog(wxWindow* parent, const wxFont& font)
    : wxDialog(parent, wxID_ANY, "Font"), m_face(font.GetFaceName())
{
    m_faces = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxSize(220, 200), 0, nullptr,
                            wxLB_SINGLE | wxLB_SORT);
    // The spinner runs from 4 to 96 points; an invalid starting font opens at 10.
    m_size = new wxSpinCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                            wxSP_ARROW_KEYS, 4, 96, font.IsOk() ? font.GetPointSize() : 10);
    m_style = new wxChoice(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                           WXSIZEOF(kStyles), kStyles);
    // Any weight at or above bold counts as bold; a bold italic font gives 1 + 2 = 3, the fourth
    // entry.
    const bool bold = font.IsOk() && font.GetWeight() >= wxFONTWEIGHT_BOLD;
    const bool italic = font.IsOk() && font.GetStyle() == wxFONTSTYLE_ITALIC;
    m_style->SetSelection((bold ? 1 : 0) + (italic ? 2 : 0));
    m_fixedOnly = new wxCheckBox(this, wxID_ANY, "Fixed-&width only");
    m_sample = new wxStaticText(this, wxID_ANY, "AaBbYyZz 0123456789 ABCDEF",
                                wxDefaultPosition, wxSize(-1, 48), wxST_NO_AUTORESIZE);

    auto* right = new wxBoxSizer(wxVERTICAL);
    right->Add(new wxStaticText(this, wxID_ANY, "&Size:"));
    right->Add(m_size, 0, wxEXPAND | wxBOTTOM, 8);
    right->Add(new wxStaticText(this, wxID_ANY, "St&yle:"));
    right->Add(m_style, 0, wxEXPAND | wxBOTTOM, 8);
    right->Add(m_fixedOnly);
    auto* top = new wxBoxSizer(wxHORIZONTAL);
    top->Add(m_faces, 1, wxEXPAND | wxRIGHT, 8);
    top->Add(right);
    auto* all = new wxBoxSizer(wxVERTICAL);
    all->Add(top, 1, wxEXPAND | wxALL, 8);
    all->Add(m_sample, 0, wxEXPAND | wxLEFT | wxRIGHT, 8);
    all->Add(CreateButtonSizer(wxOK | wxCANCEL), 0, wxEXPAND | wxALL, 8);
    SetSizerAndFit(all);

    // The first fill and sample come after every control exists, and the handlers are bound only
    // after them.
    FillFaces();
    UpdateSample();
    m_faces->SetFocus();
    m_faces->Bind(wxEVT_LISTBOX, [this](wxCommandEvent&) {
        // Only a pick by the user changes m_face; refills never do, so clearing the filter brings
        // the earlier face back into selection.
        m_face = m_faces->GetStringSelection();
        UpdateSample();
    });
    m_size->Bind(wxEVT_SPINCTRL, [this](wxCommandEvent&) { UpdateSample(); });
    m_style->Bind(wxEVT_CHOICE, [this](wxCommandEvent&) { UpdateSample(); });
    m_fixedOnly->Bind(wxEVT_CHECKBOX, [this](wxCommandEvent&) { FillFaces(); });
}

void FontDialog::FillFaces()
{
    const wxArrayString faces =
        wxFontEnumerator::GetFacenames(wxFONTENCODING_SYSTEM, m_fixedOnly->GetValue());
    m_faces->Set(faces);
    // When the face is missing from the new list nothing is selected, but m_face and the sample
    // keep it.
    const int chosen = m_faces->FindString(m_face);
    if (chosen != wxNOT_FOUND)
        m_faces->SetSelection(chosen);
}

wxFont FontDialog::GetChosenFont() const
{
    // Decodes the style index: 1 and 3 are bold, 2 and 3 are italic.
    const int style = m_style->GetSelection();
    wxFontInfo info(m_size->GetValue());
    info.FaceName(m_face).Bold(style == 1 || style == 3).Italic(style >= 2);
    return wxFont(info);
}

void FontDialog::UpdateSample()
{
    m_sample->SetFont(GetChosenFont());
    m_sample->Refresh();
}
