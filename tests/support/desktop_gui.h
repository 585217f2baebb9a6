// A window manager on the test's own display, as a user's desktop runs one: it places and
// activates windows. openbox, with margins, also keeps part of the screen for panels, so that
// the screen's work area is smaller than the screen; xfwm4 is one that activates a window
// itself when another goes (a dialog's owner when the dialog closes).
#pragma once

#include <string>
#include <vector>

#include <sys/types.h>
#include <wx/gdicmn.h>

class wxWindow;

class Desktop {
public:
    enum class Manager { Openbox, Xfwm4 };

    Desktop() = default;
    Desktop(const Desktop&) = delete;
    Desktop& operator=(const Desktop&) = delete;
    ~Desktop();

    // Starts openbox with a work area of `workArea` at the screen's top left (the whole
    // screen for wxDefaultSize) and waits until it manages the screen and has published that
    // work area. False when openbox is not installed or did not come up.
    bool Start(const wxSize& workArea = wxDefaultSize);
    // The same with the work area anywhere on the screen. openbox keeps at least half of the
    // screen's width and height for it, less in height when panels are above and below.
    bool Start(const wxRect& workArea);
    // The same with `manager`, over the whole screen.
    bool Start(Manager manager);

    static const char* Name(Manager manager);
    // The screen's work area as the toolkit reads it.
    static wxRect WorkArea();
    // Where a shown top-level window is on the screen, with the frame the window manager
    // draws around it.
    static wxRect FrameRect(wxWindow* window);

private:
    bool Run(std::vector<std::string> command, const wxRect& workArea);

    pid_t m_pid = 0;
    std::string m_configFile;
};
