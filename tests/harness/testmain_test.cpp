// What the headless test main makes of the toolkit's assertions.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>
#include <wx/fileconf.h>
#include <wx/mstream.h>

namespace {

TEST(CoreTestMain, AToolkitAssertionFailsTheTestWithItsCondition)
{
    // An entry without a name, which the toolkit's own settings reader asserts on.
    EXPECT_NONFATAL_FAILURE(
        {
            wxMemoryInputStream in("=x\n", 3);
            wxFileConfig config(in);
        },
        "!strName.empty()");
}

} // namespace
