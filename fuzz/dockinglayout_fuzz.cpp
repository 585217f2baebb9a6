// The saved docking layout, checked before the docking manager loads it. Layout: the screen's
// width and height (2 bytes each), then the saved text. A text that passes gives a layout that
// passes again as itself, names only the frame's panes and shows the centre pane.
#include "support.h"
#include "models/perspectivecheck.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    LayoutScreen screen;
    screen.width = int(TakeLE(data, size, 2));
    screen.height = int(TakeLE(data, size, 2));
    static const std::vector<LayoutPane> panes = {{"HexWnd", "", 768},
                                                  {"File map", "File map", 2099196},
                                                  {"Toolbar1", "Caption", 8243},
                                                  {"a|b;c", "x;y|z", 2099196}};
    const PerspectiveCheck check = CheckPerspective(FuzzText(data, size), screen, panes, "HexWnd");
    FUZZ_CHECK(check.Passed() != check.perspective.empty());
    if (!check.Passed())
        return 0;
    FUZZ_CHECK(check.perspective.StartsWith("layout2|name=") &&
               check.perspective.Find("name=HexWnd;") != wxNOT_FOUND);
    const PerspectiveCheck again = CheckPerspective(check.perspective, screen, panes, "HexWnd");
    FUZZ_CHECK(again.Passed() && again.perspective == check.perspective);
    // Without the panes the frame lacks, the same layout remains.
    const std::vector<LayoutPane> centreOnly(panes.begin(), panes.begin() + 1);
    const PerspectiveCheck fewer = CheckPerspective(check.perspective, screen, centreOnly, "HexWnd");
    FUZZ_CHECK(fewer.Passed() && fewer.perspective.Find("File map") == wxNOT_FOUND);
    return 0;
}
