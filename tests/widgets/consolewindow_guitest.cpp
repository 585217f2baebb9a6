// The debug console's own window: where it opens, what it shows of standard output and error,
// that it takes no focus when it opens and that closing it only hides it.
#include <cstdio>
#include <string>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/textctrl.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include "app/waituntil.h"
#include "toolkit/x11windows_gui.h"
#include "widgets/consolewindow_gui.h"

namespace {

oxConsoleWindow* FindConsoleWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* console = dynamic_cast<oxConsoleWindow*>(window))
            return console;
    return nullptr;
}

// The window's _NET_WM_USER_TIME on the X server, -1 when it has none: 0 tells the window
// manager not to give the window the focus when it maps.
long ServerUserTime(unsigned long id)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return -1;
    long time = -1;
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const Atom property = XInternAtom(display, "_NET_WM_USER_TIME", False);
    if (XGetWindowProperty(display, id, property, 0, 1, False, XA_CARDINAL, &type, &format, &count,
                           &after, &data) == Success &&
        data && count == 1 && format == 32)
        time = long(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    XCloseDisplay(display);
    return time;
}

// Whether the window asks the window manager for the position it was given (without one a
// window manager places it where it likes).
bool ServerHasProgramPosition(unsigned long id)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return false;
    XSizeHints hints{};
    long supplied = 0;
    const bool has = XGetWMNormalHints(display, id, &hints, &supplied) &&
                     (hints.flags & (PPosition | USPosition)) != 0;
    XCloseDisplay(display);
    return has;
}

std::string Shown(oxConsoleWindow* console)
{
    return console->GetTextCtrl()->GetValue().utf8_string();
}

} // namespace

// Started as from a desktop: the streams lead into the window, which opens at the top-left
// without the focus, and the program's main window keeps the program running.
TEST(ConsoleWindow, OpensAtTheTopLeftWithoutTheFocusAndShowsBothStreams)
{
    struct stat before {};
    ASSERT_EQ(fstat(1, &before), 0);
    auto* frame = new wxFrame(nullptr, wxID_ANY, "main");
    OpenConsoleWindow("OX Console");
    oxConsoleWindow* console = FindConsoleWindow();
    ASSERT_TRUE(console);
    frame->Show();
    std::printf("on standard output\n");
    std::fflush(stdout);
    std::fprintf(stderr, "on standard error\n");
    ASSERT_EQ(write(1, "caf\xC3\xA9\n", 6), 6);

    // Each stream in its order; the two are read apart, so one may overtake the other.
    const std::string output = "on standard output\ncaf\xC3\xA9\n", error = "on standard error\n";
    EXPECT_TRUE(WaitUntil([&] {
        return Shown(console).size() == output.size() + error.size() &&
               (Shown(console) == output + error || Shown(console) == error + output ||
                Shown(console) == "on standard output\n" + error + "caf\xC3\xA9\n");
    })) << Shown(console);
    EXPECT_EQ(console->GetTitle(), "OX Console");
    EXPECT_TRUE(console->IsShown());
    EXPECT_TRUE(WaitUntil([&] {
        return X11WindowId(*console) != 0 && ServerUserTime(X11WindowId(*console)) == 0;
    })) << "mapped without taking the focus";
    EXPECT_EQ(console->GetScreenPosition(), wxDisplay().GetClientArea().GetTopLeft());
    EXPECT_TRUE(ServerHasProgramPosition(X11WindowId(*console)));
    EXPECT_FALSE(console->GetTextCtrl()->IsEditable());
    EXPECT_TRUE(console->GetTextCtrl()->GetFont().IsFixedWidth());
    EXPECT_GE(console->GetTextCtrl()->GetClientSize().y,
              10 * console->GetTextCtrl()->GetCharHeight());

    // Closing it hides it while the main window is open.
    EXPECT_FALSE(console->Close());
    PumpEvents();
    EXPECT_EQ(FindConsoleWindow(), console);
    EXPECT_FALSE(console->IsShown());

    // With the main window gone the toolkit closes it for good, and the streams lead where
    // they did before. (The toolkit does so once its main loop has run, which tests skip.)
    wxTheApp->SetExitOnFrameDelete(true);
    frame->Destroy();
    PumpEvents();
    EXPECT_TRUE(WaitUntil([] { return FindConsoleWindow() == nullptr; }));
    wxTheApp->SetExitOnFrameDelete(false);
    struct stat after {};
    ASSERT_EQ(fstat(1, &after), 0);
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_dev, before.st_dev);
}

TEST(ConsoleWindow, KeepsTheLastMebibyteOfWhatAnyThreadWrites)
{
    auto* console = new oxConsoleWindow("OX Console");
    const std::string line = std::string(99, '-') + "\n";
    std::thread writer([&] {
        for (int i = 0; i < 12000; ++i) {
            const std::string numbered = std::to_string(i % 10) + line;
            console->Post(numbered.data(), numbered.size());
        }
        console->Post("end\n", 4);
    });
    const bool ended =
        WaitUntil([&] { return console->GetTextCtrl()->GetValue().EndsWith("end\n"); });
    writer.join();
    PumpEvents();
    const std::string shown = Shown(console);
    console->Destroy();
    PumpEvents();

    ASSERT_TRUE(ended);
    EXPECT_LE(shown.size(), kConsoleTextLimit);
    EXPECT_GT(shown.size(), kConsoleTextLimit - 2 * line.size());
    EXPECT_EQ(shown.substr(shown.size() - 105), "9" + line + "end\n");
    EXPECT_EQ(shown.find('\n') + 1, line.size() + 1) << "starts at a line";
}
