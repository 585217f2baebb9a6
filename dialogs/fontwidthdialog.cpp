/*
 * Lists the cell sizes a bitmap font offers, previews the selected one on a sample and writes it
 * into the caller's font on OK. The constructor passes the (width, height) pairs and the font's
 * current em pixels to BuildCellSizeList. It keeps the resulting entries in m_sizes in list order,
 * so a row index maps straight to its entry, and selects the initial row it reports. Selecting a
 * row and pressing OK both read the entry through GetSelectedSize and rebuild the font from its
 * height alone.
 */
#include "dialogs/fontwidthdialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "models/cellsizes.h"
#include "toolkit/fontface_gui.h"

wxBEGIN_EVENT_TABLE(FontWidthChooserDialog, wxDialog)
    EVT_BUTTON(wxID_OK, FontWidthChooserDialog::OnOK)
    EVT_LISTBOX(wxID_ANY, FontWidthChooserDialog::OnSizeSelected)
wxEND_EVENT_TABLE()

FontWidthChooserDialog::FontWidthChooserDialog(wxWindow* parent, wxFont* font,
                                               const std::vector<std::pair<int, int>>& sizes)
    : wxDialog(parent, wxID_ANY, font->GetFaceName() + " Font"), m_pFont(font)
{
    CellSizeList list = BuildCellSizeList(sizes, FontFace(*font).GetEmPixels());
    m_sizes = list.entries;
    wxArrayString lines;
    int widest = 0, tallest = 0;
    // The widest and tallest cells size the sample at 12 cells across and 3 rows down; 8 x 16
    // cells give a 96 x 48 sample.
    for (uint32_t entry : m_sizes) {
        lines.Add(wxString::Format("%d x %d", CellWidth(entry), CellHeight(entry)));
        widest = std::max(widest, CellWidth(entry));
        tallest = std::max(tallest, CellHeight(entry));
    }
    m_list = new wxListBox(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, lines, wxLB_SINGLE);
    // Any smaller and GTK cannot fit the list's scroll bar in.
    m_list->SetMinSize(wxSize(100, 100));
    // A negative initial row leaves nothing selected, and OK would then leave the font as it is.
    if (list.initial >= 0)
        m_list->SetSelection(list.initial);
    // wxST_NO_AUTORESIZE keeps the sample at this size when its font changes.
    m_sample = new wxStaticText(this, wxID_ANY, "01 23 45 67\n89 AB CD EF", wxDefaultPosition,
                                wxSize(12 * widest, 3 * tallest),
                                wxALIGN_CENTRE_HORIZONTAL | wxST_NO_AUTORESIZE | wxBORDER_SIMPLE);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();

    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(ok, 0, wxALL, 5);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 5);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Character size in pixels"), 0, wxALL, 5);
    sizer->Add(m_list, 1, wxEXPAND | wxALL, 5);
    sizer->Add(new wxStaticText(this, wxID_ANY, "Sample"), 0, wxALL, 5);
    sizer->Add(m_sample, 0, wxALL, 5);
    sizer->Add(buttons, 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 5);
    SetSizerAndFit(sizer);
}

bool FontWidthChooserDialog::GetSelectedSize(uint32_t& entry) const
{
    int selected = m_list->GetSelection();
    // Covers wxNOT_FOUND (-1) when no row is selected, and any index past the entries.
    if (selected < 0 || size_t(selected) >= m_sizes.size())
        return false;
    entry = m_sizes[size_t(selected)];
    return true;
}

void FontWidthChooserDialog::OnOK(wxCommandEvent&)
{
    // Pango sizes a font by its height only; the width is what that height gives.
    uint32_t entry = 0;
    // With no row selected the font is left alone, but the dialog still ends with wxID_OK.
    if (GetSelectedSize(entry))
        *m_pFont = FontFace::WithEmPixels(*m_pFont, CellHeight(entry));
    EndModal(wxID_OK);
}

void FontWidthChooserDialog::OnSizeSelected(wxCommandEvent&)
{
    uint32_t entry = 0;
    // Only the sample's font changes here; m_pFont stays as given until OK.
    if (GetSelectedSize(entry))
        m_sample->SetFont(FontFace::WithEmPixels(*m_pFont, CellHeight(entry)));
}
