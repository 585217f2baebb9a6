// Main of the test programs that need a display: a wx application is initialised on the
// display ($DISPLAY, Xvfb in CI) and every test runs on its GUI thread. A warning or critical
// message of GTK or GLib, a bug report of pixman on standard error, like a failed assertion of
// wx, fails the test that caused it: the toolkits carry on after one, so a refused text or a
// misused widget would pass unseen.
#include <clocale>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include <glib.h>
#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/init.h>

#include "support/failonassert.h"
#include "support/guiutil_gui.h"
#include "support/stderrwatch.h"

namespace {

class TestApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

std::string LogField(const GLogField* fields, gsize count, const char* key)
{
    for (gsize i = 0; i < count; ++i) {
        if (std::strcmp(fields[i].key, key) != 0)
            continue;
        const char* value = static_cast<const char*>(fields[i].value);
        return fields[i].length < 0 ? std::string(value) : std::string(value, fields[i].length);
    }
    return std::string();
}

// The parts of the messages that tolerances alive now let pass.
std::vector<std::string> g_tolerated;

// Every message still reaches standard error as usual. wxGTK installs no writer of its own
// unless the program allows it, which these tests never do.
GLogWriterOutput FailOnWarnings(GLogLevelFlags level, const GLogField* fields, gsize count,
                                gpointer)
{
    const std::string message = LogField(fields, count, "MESSAGE");
    const bool tolerated =
        std::any_of(g_tolerated.begin(), g_tolerated.end(), [&](const std::string& part) {
            return message.find(part) != std::string::npos;
        });
    if (!tolerated && (level & (G_LOG_LEVEL_ERROR | G_LOG_LEVEL_CRITICAL | G_LOG_LEVEL_WARNING)))
        ADD_FAILURE() << LogField(fields, count, "GLIB_DOMAIN") << " "
                      << (level & G_LOG_LEVEL_WARNING ? "warning" : "critical") << ": "
                      << message;
    return g_log_writer_default(level, fields, count, nullptr);
}

StandardErrorWatch g_standardError;

// Looks at standard error once a test is over, its own output included.
class BugReportCheck : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo&) override { FailForBugReportsOnStandardError(); }
};

bool OnlyListing(int argc, char** argv)
{
    for (int i = 1; i < argc; ++i)
        if (std::strcmp(argv[i], "--gtest_list_tests") == 0)
            return true;
    return false;
}

} // namespace

ToleratedToolkitMessage::ToleratedToolkitMessage(const std::string& part) : m_part(part)
{
    g_tolerated.push_back(part);
}

ToleratedToolkitMessage::~ToleratedToolkitMessage()
{
    g_tolerated.erase(std::find(g_tolerated.begin(), g_tolerated.end(), m_part));
}

void FailForBugReportsOnStandardError()
{
    for (const std::string& report : g_standardError.TakeBugReports())
        ADD_FAILURE() << "bug report on standard error: " << report;
}

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    // Listing the tests needs no display (InitGoogleTest consumes the flag, so look first).
    bool listing = OnlyListing(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    if (listing)
        return RUN_ALL_TESTS();

    g_log_set_writer_func(FailOnWarnings, nullptr, nullptr);
    if (!g_standardError.Start())
        std::fprintf(stderr, "Standard error is not watched for bug reports: no pipe.\n");
    // Appended after the printer, which hears of a test's end after it.
    ::testing::UnitTest::GetInstance()->listeners().Append(new BugReportCheck);
    InstallAssertFailure();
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
