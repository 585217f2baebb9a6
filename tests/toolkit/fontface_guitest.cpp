// The bitmap sizes of a family, over test fonts added to the application's font set:
// fonts/oxtestcell.otb holds strikes of 12 and 16 pixels (made with
// "fonttosfnt -o oxtestcell.otb oxtestcell-12.bdf oxtestcell-16.bdf"), and
// fonts/oxtestcell-20.bdf is a face of the same family that Pango cannot draw.
#include "toolkit/fontface_gui.h"

#include <algorithm>
#include <string>

#include <fontconfig/fontconfig.h>
#include <gtest/gtest.h>
#include <wx/filename.h>

namespace {

TEST(FontFace, BitmapSizesAreTheDrawableStrikesOfTheFamily)
{
    const wxString folder = wxFileName(__FILE__).GetPath() + "/fonts/";
    for (const char* name : {"oxtestcell.otb", "oxtestcell-20.bdf"}) {
        const std::string path = (folder + name).utf8_string();
        ASSERT_TRUE(FcConfigAppFontAddFile(nullptr, reinterpret_cast<const FcChar8*>(path.c_str())))
            << path;
    }
    std::vector<int> heights;
    for (const auto& [width, height] :
         ListBitmapSizes(wxFont(wxFontInfo(12).FaceName("OxTestCell")))) {
        EXPECT_GT(width, 0) << height;
        heights.push_back(height);
    }
    std::sort(heights.begin(), heights.end());
    EXPECT_EQ(heights, (std::vector<int>{12, 16}));

    // A family of scalable faces only has none.
    EXPECT_TRUE(ListBitmapSizes(wxFont(wxFontInfo(12).FaceName("DejaVu Sans Mono"))).empty());
    FcConfigAppFontClear(nullptr);
}

} // namespace
