// openbox on the test's own display, as a user's desktop runs a window manager: it places and
// activates windows and, with margins, keeps part of the screen for panels, so that the
// screen's work area is smaller than the screen.
#pragma once

#include <string>

#include <sys/types.h>
#include <wx/gdicmn.h>

class wxWindow;

class Desktop {
public:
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

    // The screen's work area as the toolkit reads it.
    static wxRect WorkArea();
    // Where a shown top-level window is on the screen, with the frame the window manager
    // draws around it.
    static wxRect FrameRect(wxWindow* window);

private:
    pid_t m_pid = 0;
    std::string m_configFile;
};
