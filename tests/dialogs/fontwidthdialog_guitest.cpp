/*
 * Tests the dialog that offers pixel sizes for a font. The list is sorted with duplicates removed.
 * Selecting a size changes only the sample, and OK writes that height into the caller's font.
 * Cancel and an empty list leave the font alone. Sizes are compared as em pixels measured through
 * FontFace.
 */
#include "dialogs/fontwidthdialog.h"

#include <gtest/gtest.h>
#include <wx/font.h>
#include <wx/listbox.h>
#include <wx/stattext.h>

#include "support/modaldrive_gui.h"
#include "toolkit/fontface_gui.h"

namespace {

using Sizes = std::vector<std::pair<int, int>>; // (width, height)

wxFont AtPixels(int pixels)
{
    // The same face, resized so that its em is the given number of pixels.
    return FontFace::WithEmPixels(wxFont(wxFontInfo(10).FaceName("DejaVu Sans Mono")), pixels);
}

int EmPixels(const wxFont& font)
{
    return FontFace(font).GetEmPixels();
}

void SelectSize(wxListBox* list, int index)
{
    // SetSelection sends no event, so the listbox event is raised by hand for the dialog to update
    // its sample.
    list->SetSelection(index);
    wxCommandEvent selected(wxEVT_LISTBOX, list->GetId());
    selected.SetInt(index);
    selected.SetEventObject(list);
    list->GetEventHandler()->ProcessEvent(selected);
}

TEST(FontWidthChooser, ListsEachSizeOnceAndOkWritesTheChosenHeight)
{
    wxFont font = AtPixels(14);
    // Four pairs with 8 x 16 twice give three rows, smallest first. The 14-pixel font preselects 7
    // x 14 at index 1.
    FontWidthChooserDialog dialog(nullptr, &font, Sizes{{8, 16}, {6, 12}, {7, 14}, {8, 16}});
    EXPECT_EQ(dialog.GetTitle(), "DejaVu Sans Mono Font");
    wxListBox* list = dialog.GetSizeList();
    ASSERT_EQ(list->GetCount(), 3u);
    EXPECT_EQ(list->GetString(0), "6 x 12");
    EXPECT_EQ(list->GetString(1), "7 x 14");
    EXPECT_EQ(list->GetString(2), "8 x 16");
    EXPECT_EQ(list->GetSelection(), 1);

    int sampleBeforeOk = 0, fontBeforeOk = 0;
    int result = RunModalWith(dialog, [&] {
        SelectSize(list, 2);
        sampleBeforeOk = EmPixels(dialog.GetSample()->GetFont());
        fontBeforeOk = EmPixels(font);
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    // Before OK, the sample already has 16 pixels while the font still has 14; OK copies the 16
    // into the font.
    EXPECT_EQ(sampleBeforeOk, 16);
    EXPECT_EQ(fontBeforeOk, 14);
    EXPECT_EQ(EmPixels(font), 16);
    EXPECT_EQ(font.GetFaceName(), "DejaVu Sans Mono");
}

TEST(FontWidthChooser, CancelAndOkOverNoSizesLeaveTheFont)
{
    wxFont font = AtPixels(14);
    {
        FontWidthChooserDialog dialog(nullptr, &font, Sizes{{6, 12}, {8, 16}});
        int result = RunModalWith(dialog, [&] {
            SelectSize(dialog.GetSizeList(), 1);
            ClickButton(&dialog, wxID_CANCEL);
        });
        EXPECT_EQ(result, wxID_CANCEL);
        EXPECT_EQ(EmPixels(font), 14);
    }
    // With no sizes nothing can be chosen, so OK ends the dialog without touching the font.
    FontWidthChooserDialog dialog(nullptr, &font, Sizes{});
    EXPECT_EQ(dialog.GetSizeList()->GetCount(), 0u);
    EXPECT_EQ(RunModalWith(dialog, [&] { ClickButton(&dialog, wxID_OK); }), wxID_OK);
    EXPECT_EQ(EmPixels(font), 14);
}

} // namespace
