#include "support/desktop_gui.h"

#include <csignal>
#include <cstdio>
#include <fstream>
#include <vector>

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <wx/display.h>
#include <wx/utils.h>
#include <wx/window.h>

#include "support/guiutil_gui.h"

extern char** environ;

namespace {

bool WindowManagerRuns()
{
    Display* x = gdk_x11_get_default_xdisplay();
    return XGetSelectionOwner(x, XInternAtom(x, "WM_S0", False)) != None;
}

// openbox's configuration with nothing but the margins that make the work area.
std::string WriteConfig(const wxSize& screen, const wxRect& workArea)
{
    char name[] = "/tmp/ohex-openbox-XXXXXX";
    const int fd = mkstemp(name);
    if (fd < 0)
        return std::string();
    close(fd);
    std::ofstream(name) << "<?xml version=\"1.0\"?>\n"
                           "<openbox_config xmlns=\"http://openbox.org/3.4/rc\">\n"
                           "<margins><top>"
                        << workArea.y << "</top><left>" << workArea.x << "</left><right>"
                        << screen.x - workArea.GetRight() - 1 << "</right><bottom>"
                        << screen.y - workArea.GetBottom() - 1
                        << "</bottom></margins>\n</openbox_config>\n";
    return name;
}

} // namespace

Desktop::~Desktop()
{
    // The whole group: xfwm4 runs under a D-Bus session of its own.
    if (m_pid > 0) {
        kill(-m_pid, SIGTERM);
        waitpid(m_pid, nullptr, 0);
    }
    if (!m_configFile.empty())
        std::remove(m_configFile.c_str());
}

bool Desktop::Start(const wxSize& workArea)
{
    const wxSize screen = wxDisplay(0u).GetGeometry().GetSize();
    return Start(wxRect(wxPoint(0, 0), workArea == wxDefaultSize ? screen : workArea));
}

bool Desktop::Start(const wxRect& wanted)
{
    const wxSize screen = wxDisplay(0u).GetGeometry().GetSize();
    m_configFile = WriteConfig(screen, wanted);
    if (m_configFile.empty())
        return false;
    return Run({"openbox", "--config-file", m_configFile}, wanted);
}

bool Desktop::Start(Manager manager)
{
    if (manager == Manager::Openbox)
        return Start();
    // xfwm4 reads its settings over D-Bus and finds no session bus on a bare display; the
    // accessibility bridge would start a bus of its own.
    return Run({"dbus-run-session", "--", "env", "NO_AT_BRIDGE=1", "xfwm4", "--replace",
                "--compositor=off"},
               wxDisplay(0u).GetGeometry());
}

const char* Desktop::Name(Manager manager)
{
    return manager == Manager::Openbox ? "openbox" : "xfwm4";
}

bool Desktop::Run(std::vector<std::string> command, const wxRect& workArea)
{
    std::vector<char*> argv;
    for (std::string& word : command)
        argv.push_back(word.data());
    argv.push_back(nullptr);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    posix_spawnattr_setpgroup(&attributes, 0);
    const int failed = posix_spawnp(&m_pid, argv[0], nullptr, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    if (failed) {
        m_pid = 0;
        return false;
    }
    // Bounded only against a fault: a window manager comes up in well under a second (xfwm4
    // with its bus in about one).
    for (int i = 0; i < 15000; ++i) {
        PumpEvents();
        if (waitpid(m_pid, nullptr, WNOHANG) == m_pid) {
            m_pid = 0;
            return false;
        }
        if (WindowManagerRuns() && WorkArea() == workArea)
            return true;
        wxMilliSleep(2);
    }
    return false;
}

wxRect Desktop::WorkArea()
{
    return wxDisplay(0u).GetClientArea();
}

wxRect Desktop::FrameRect(wxWindow* window)
{
    GdkWindow* gdk = window->GetHandle() ? gtk_widget_get_window(window->GetHandle()) : nullptr;
    if (!gdk)
        return wxRect();
    GdkRectangle frame;
    gdk_window_get_frame_extents(gdk, &frame);
    return wxRect(frame.x, frame.y, frame.width, frame.height);
}
