// The cell-size chooser of a bitmap font: one line per size the font's bitmap faces offer, a
// sample in the selected size, and OK, which gives the font the selected height.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/dialog.h>

class wxFont;
class wxListBox;
class wxStaticText;

class FontWidthChooserDialog : public wxDialog {
public:
    // `font`: changed on OK only. `sizes`: (width, height) of each size found for it
    // (ListBitmapSizes), in any order, repeats allowed.
    FontWidthChooserDialog(wxWindow* parent, wxFont* font,
                           const std::vector<std::pair<int, int>>& sizes);

    wxListBox* GetSizeList() const { return m_list; }
    wxStaticText* GetSample() const { return m_sample; }

private:
    void OnOK(wxCommandEvent& event);
    void OnSizeSelected(wxCommandEvent& event);
    // The selected entry; false when none is.
    bool GetSelectedSize(uint32_t& entry) const;

    wxFont* m_pFont;
    std::vector<uint32_t> m_sizes;
    wxListBox* m_list;
    wxStaticText* m_sample;

    wxDECLARE_EVENT_TABLE();
};
