// Main of the headless test programs: wxBase initialised, no display.
#include <clocale>

#include <gtest/gtest.h>
#include <wx/init.h>

#include "support/failonassert.h"

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    ::testing::InitGoogleTest(&argc, argv);
    InstallAssertFailure();
    wxInitializer initializer;
    if (!initializer.IsOk())
        return 2;
    return RUN_ALL_TESTS();
}
