// "FAT32": where the cursor of the active view lies, as the partition table of a master boot
// record or as a place in the FAT volume of the shown document. It gives the view the
// highlight of the run of FAT entries around the cursor and the link from a directory entry
// to its first cluster (Return follows it).
#pragma once

#include <cstdint>

#include <wx/textctrl.h>

#include "views/dataview.h"

class FatView : public DataViewWindow<wxTextCtrl> {
public:
    explicit FatView(wxWindow* parent);

    wxString GetTitle() const override { return "FAT32"; }
    wxSize GetPaneContentSize() const override { return TextPaneSize(this, 40, 10); }
    wxSize GetPaneLeastSize() const override { return TextPaneSize(this, 16, 3); }
    // Any change counts, but the text is made again only when the document, its change
    // count, the cursor or the volume's reverse map differ from the last time: scrolling
    // alone costs nothing.
    void UpdateView() override;
    void DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>& docs) override;
    void Hidden() override;

private:
    // What the text was made from.
    struct Source {
        const HexWnd* hexWnd = nullptr;
        const HexDoc* doc = nullptr;
        uint32_t changeCount = 0;
        uint64_t cursor = 0;
        uint64_t volumeState = 0;

        bool operator==(const Source& other) const
        {
            return hexWnd == other.hexWnd && doc == other.doc &&
                   changeCount == other.changeCount && cursor == other.cursor &&
                   volumeState == other.volumeState;
        }
    };

    Source m_shown;
};
