/*
 * Checks CheckPerspective, which takes a saved docking layout against a screen size, the panes the
 * code makes and the centre pane's name. The layout is a text beginning "layout2|", followed by
 * pane entries and dock sizes. A passing check returns a perspective rebuilt from the text and an
 * empty problem. A refused one returns an empty perspective and a problem that says why. Saved
 * builds the layout and swaps one piece of it to make each bad variant, and Check fixes the other
 * inputs.
 */
#include "models/perspectivecheck.h"

#include <string>

#include <gtest/gtest.h>

namespace {

// Width entries are judged against 1920 and height entries against 1080, as the refused cases
// show.
const LayoutScreen kScreen{1920, 1080};
// A docked side pane's code state: resizable, caption, border, close button and so on.
const unsigned kSideState = 2099196;
// The panes the code makes, each with its name, caption and state. The third pane's name holds '|'
// and ';', which a saved text must escape with a backslash.
const std::vector<LayoutPane> kPanes = {
    {"HexWnd", "", 768}, {"File map", "File map", kSideState}, {"A|B;C", "A|B;C", kSideState}};

// The centre pane's saved entry: dir=5 places it in the centre, and -1 marks an unset size or
// position.
const char kCentre[] = "name=HexWnd;caption=;state=768;dir=5;layer=0;row=0;pos=0;prop=100000;"
                       "bestw=20;besth=20;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1;floaty=-1;"
                       "floatw=-1;floath=-1|";
const char kFileMap[] = "name=File map;caption=File map;state=2099196;dir=2;layer=1;row=0;pos=0;"
                        "prop=100000;bestw=250;besth=400;minw=120;minh=60;maxw=-1;maxh=-1;"
                        "floatx=-1;floaty=-1;floatw=-1;floath=-1|";
// Dock sizes are keyed by side, layer and row.
const char kDocks[] = "dock_size(5,0,0)=22|dock_size(2,1,0)=252|";

// The saved layout with `from` replaced by `to` (once, where it first appears).
wxString Saved(const std::string& from = "", const std::string& to = "")
{
    // An empty `from` keeps the text whole. Only the first match is replaced, so "dir=2" or
    // "bestw=250" hit the File map entry, while "state=768" hits the centre entry, which comes
    // first.
    std::string text = std::string("layout2|") + kCentre + kFileMap + kDocks;
    if (!from.empty()) {
        const size_t at = text.find(from);
        EXPECT_NE(at, std::string::npos) << from;
        text.replace(at, from.size(), to);
    }
    return wxString::FromUTF8(text);
}

PerspectiveCheck Check(const wxString& text)
{
    return CheckPerspective(text, kScreen, kPanes, "HexWnd");
}

TEST(PerspectiveCheck, TheLayoutTheManagerSavedPassesAsItStands)
{
    // The text built with no change is the layout that must pass.
    const PerspectiveCheck check = Check(Saved());
    EXPECT_TRUE(check.Passed()) << check.problem;
    // A passing text comes back as it went in.
    EXPECT_EQ(check.perspective, Saved());
    // Checking the output again changes nothing.
    EXPECT_EQ(Check(check.perspective).perspective, check.perspective);
}

TEST(PerspectiveCheck, ATextThatDoesNotPassIsRefusedAndSaysWhy)
{
    // Sides must be 1 to 5, layers 0 to 64, and best or minimum sizes -1 up to the screen's width
    // or height. A float x of -1921 fails, while -1920 passes in the next test, so a float
    // position may reach the screen's size to the negative side. Duplicate panes, duplicate
    // entries and a dock size given twice are each refused. So are unknown or missing entries and
    // control characters.
    const struct {
        std::string from;
        std::string to;
        const char* problem;
    } cases[] = {
        {"layout2", "layout1", "does not begin with \"layout2\""},
        {kCentre, "", "the centre pane \"HexWnd\" is missing"},
        {"state=768", "state=770", "the centre pane \"HexWnd\" is hidden"},
        {"state=768", "state=769", "the centre pane \"HexWnd\" is not in the centre"},
        {"state=768;dir=5", "state=768;dir=4", "the centre pane \"HexWnd\" is not in the centre"},
        {"dir=2", "dir=5", "pane \"File map\" is in the centre"},
        {"dir=2", "dir=0", "pane \"File map\"'s side 0 is outside 1 to 5"},
        {"bestw=250", "bestw=2147483647", "pane \"File map\"'s bestw 2147483647 is outside -1 to 1920"},
        {"besth=400", "besth=1081", "besth 1081 is outside -1 to 1080"},
        {"minw=120", "minw=-2", "minw -2 is outside -1 to 1920"},
        {"floatw=-1", "floatw=99999999999999", "floatw is not a number"},
        {"floatx=-1", "floatx=-1921", "floatx -1921 is outside"},
        {"layer=1", "layer=2147483647", "pane \"File map\"'s layer 2147483647 is outside 0 to 64"},
        {"prop=100000;bestw=250", "prop=-1;bestw=250", "proportion -1 is outside"},
        {"row=0;pos=0;prop=100000;bestw=250", "row=1x;pos=0;prop=100000;bestw=250",
         "row is not a number: \"1x\""},
        {"state=2099196", "state=", "state is not a number"},
        {"dock_size(2,1,0)=252", "dock_size(2,1,0)=2147483647", "a dock size 2147483647 is outside 0 to 1920"},
        {"dock_size(5,0,0)=22", "dock_size(5,0,0)=-3", "a dock size -3 is outside"},
        {"dock_size(2,1,0)", "dock_size(2,1)", "a dock size is malformed"},
        {"dock_size(2,1,0)", "dock_size(7,1,0)", "a dock's side 7 is outside"},
        {"dock_size(2,1,0)=252", "dock_size(5,0,0)=30", "a dock's size is given twice"},
        {"floath=-1|dock", "floath=-1|" + std::string(kFileMap) + "dock", "pane \"File map\" is given twice"},
        {";floath=-1|dock", ";floath=-1;float=2|dock", "pane \"File map\" has an unknown entry \"float\""},
        {";floath=-1|dock", "|dock", "pane \"File map\" has no \"floath\""},
        {"pos=0;prop=100000;bestw=250", "pos=0;pos=1;prop=100000;bestw=250", "gives \"pos\" twice"},
        {"caption=File map", "caption File map", "a pane's entry is malformed"},
        {"caption=File map", "caption=File\bmap", "control characters"},
    };
    for (const auto& c : cases) {
        const PerspectiveCheck check = Check(Saved(c.from, c.to));
        EXPECT_FALSE(check.Passed()) << c.to;
        EXPECT_NE(check.problem.find(c.problem), wxString::npos) << check.problem;
        // A refused text never yields a partial perspective.
        EXPECT_TRUE(check.perspective.empty()) << c.to;
    }
    // Empty text and text without the layout header are refused too.
    EXPECT_FALSE(Check("").Passed());
    EXPECT_FALSE(Check("not a layout").Passed());
}

TEST(PerspectiveCheck, UnknownPanesGoAndWhatAPaneIsComesFromTheCode)
{
    // A pane of a view not made this time; the saved caption and the state bits other than
    // floating and hidden (here: destroy on close, maximised) give way to the code's.
    const wxString saved = Saved("caption=File map;state=2099196",
                                 "caption=Other;state=" + std::to_string(2099196 | 1 << 12 | 1 << 16 | 3)) +
                           "name=Gone\\|view;caption=x;state=abc;dir=99|" +
                           "name=A\\|B\\;C;caption=;state=0;dir=4;layer=0;row=2;pos=0;prop=5;"
                           "bestw=-1;besth=-1;minw=-1;minh=-1;maxw=-1;maxh=-1;floatx=-1920;"
                           "floaty=1080;floatw=1920;floath=1080";
    const PerspectiveCheck check = Check(saved);
    ASSERT_TRUE(check.Passed()) << check.problem;
    const wxString& out = check.perspective;
    // The unknown pane leaves no trace in the output.
    EXPECT_EQ(out.Find("Gone"), wxNOT_FOUND);
    EXPECT_NE(out.Find("name=File map;caption=File map;state=" + std::to_string(kSideState | 3) + ";"),
              wxNOT_FOUND)
        << out;
    EXPECT_NE(out.Find("name=A\\|B\\;C;caption=A\\|B\\;C;state=" + std::to_string(kSideState) +
                       ";dir=4;layer=0;row=2;"),
              wxNOT_FOUND)
        << out;
    // The dock sizes stay at the end of the output unchanged.
    EXPECT_TRUE(out.EndsWith(kDocks)) << out;
    EXPECT_EQ(Check(out).perspective, out);
}

} // namespace
