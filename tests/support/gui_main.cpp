// Main of the test programs that need a display: a wx application is initialised on the
// display ($DISPLAY, Xvfb in CI) and every test runs on its GUI thread.
#include <clocale>
#include <cstdio>
#include <cstring>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/guiutil_gui.h"

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

bool OnlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    // Listing the tests needs no display (InitGoogleTest consumes the flag, so look first).
    bool listing = OnlyListing(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    wxApp::SetInstance(new TestApp);
    if (!wxEntryStart(argc, argv)) {
        std::fprintf(stderr, "Cannot initialise the display for the GUI tests.\n");
        return 2;
    }
    int result = 2;
    if (wxTheApp->CallOnInit()) {
        InstallKeyReleaseCounter();
        result = RUN_ALL_TESTS();
        RemoveKeyReleaseCounter();
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
