// The X11 id of a window of ours names that window on the display.
#include <string>

#include <gtest/gtest.h>
#include <wx/frame.h>
#include <X11/Xlib.h>

#include "app/waituntil.h"
#include "toolkit/x11windows_gui.h"

namespace {

// The WM_NAME the X server holds for a window, read over a connection of the test's own.
std::string ServerWindowName(unsigned long id)
{
    Display* display = XOpenDisplay(nullptr);
    if (!display)
        return {};
    std::string name;
    char* text = nullptr;
    if (XFetchName(display, id, &text) && text)
        name = text;
    if (text)
        XFree(text);
    XCloseDisplay(display);
    return name;
}

} // namespace

TEST(X11WindowId, NamesEachShownWindowOnTheDisplay)
{
    auto* first = new wxFrame(nullptr, wxID_ANY, "first frame");
    auto* second = new wxFrame(nullptr, wxID_ANY, "second frame");
    first->Show();
    second->Show();
    EXPECT_TRUE(WaitUntil([&] {
        return ServerWindowName(X11WindowId(*first)) == "first frame" &&
               ServerWindowName(X11WindowId(*second)) == "second frame";
    }));
    first->Destroy();
    second->Destroy();
}
