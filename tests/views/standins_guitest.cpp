// The stand-ins of control characters, in the fonts of the views that show them.
#include <cstdint>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "app/frame_fixture.h"
#include "toolkit/fontface_gui.h"
#include "util/visibletext.h"
#include "views/exportview.h"
#include "views/fatview.h"
#include "views/stringview.h"
#include "views/structureview.h"

namespace {

// Every character VisibleText puts in place of another.
std::vector<uint32_t> StandIns()
{
    // The 32 codes below 0x20, then 0x7F and 0x85, are each passed to VisibleChar with line breaks
    // replaced, so the list holds 34 entries, one for each code asked.
    std::vector<uint32_t> standIns;
    for (uint32_t c = 0; c < 0x20; ++c)
        standIns.push_back(VisibleChar(c, LineBreaks::Replace));
    standIns.push_back(VisibleChar(0x7F, LineBreaks::Replace));
    standIns.push_back(VisibleChar(0x85, LineBreaks::Replace));
    return standIns;
}

using StandInTest = FrameFixture;

TEST_F(StandInTest, TheFontOfEveryViewThatShowsThemHasAGlyphForEachStandIn)
{
    WriteSettings("bStringView=1\nbStructureView=1\nbFatView=1\nbExportView=1\n");
    Start({File("t.bin")});
    // These two are checked before the table is built because its entries call GetMemberList and
    // GetList through them; the string and FAT views are checked entry by entry below.
    ASSERT_NE(m_frame->GetStructureView(), nullptr);
    ASSERT_NE(m_frame->GetExportView(), nullptr);
    const std::pair<const char*, wxWindow*> views[] = {
        {"string view", m_frame->GetStringView()},
        {"FAT view", m_frame->GetFatView()},
        {"structure view", m_frame->GetStructureView()->GetMemberList()},
        {"export view", m_frame->GetExportView()->GetList()},
    };
    const std::vector<uint32_t> standIns = StandIns();
    for (const auto& [name, window] : views) {
        ASSERT_NE(window, nullptr) << name;
        // The check runs on the font the window actually uses, so a missing glyph is reported with
        // the view's name, its native font description and the code point in hex.
        const FontFace face(window->GetFont());
        ASSERT_TRUE(face.IsOk()) << name;
        for (uint32_t c : standIns)
            EXPECT_TRUE(face.Covers(c))
                << "the " << name << "'s font " << window->GetFont().GetNativeFontInfoDesc()
                << " has no glyph for U+" << std::hex << std::uppercase << c;
    }
}

} // namespace
