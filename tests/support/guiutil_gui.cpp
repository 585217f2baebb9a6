/*
 * Backs the helpers for tests that drive real windows. A global wxEventFilter counts key releases
 * between InstallKeyReleaseCounter and RemoveKeyReleaseCounter, so WaitForKeyReleases can pump the
 * loop until a simulated press is over. IsLaidOut compares GTK's allocation of the underlying
 * widget with the size wx holds. The capture functions read pixels back either through a wx device
 * context or straight from the X root window, and the pixel counters judge those captures.
 */
#include "support/guiutil_gui.h"

#include <chrono>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace {

class KeyReleaseCounter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_UP)
            ++releases;
        // Event_Skip lets every event go on to its handlers unchanged, so counting never alters
        // what the application does.
        return Event_Skip;
    }
    unsigned releases = 0;
};

KeyReleaseCounter* g_keyReleases = nullptr;

} // namespace

void InstallKeyReleaseCounter()
{
    // Heap-allocated because wx keeps the pointer until RemoveFilter; removal comes before delete
    // so no event reaches a freed filter.
    g_keyReleases = new KeyReleaseCounter;
    wxEvtHandler::AddFilter(g_keyReleases);
}

void RemoveKeyReleaseCounter()
{
    wxEvtHandler::RemoveFilter(g_keyReleases);
    delete g_keyReleases;
    g_keyReleases = nullptr;
}

unsigned KeyReleasesSeen()
{
    // Before installation or after removal this reads 0.
    return g_keyReleases ? g_keyReleases->releases : 0;
}

bool WaitForKeyReleases(unsigned before, unsigned count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    // The unsigned difference stays right even if the counter wraps; with before = 5 and count = 1
    // the loop ends once 6 releases were seen.
    while (KeyReleasesSeen() - before < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpEvents();
        wxMilliSleep(2);
    }
    // One more pump so that handlers queued by the last release have run before the test looks.
    PumpEvents();
    return true;
}

void PumpEvents()
{
    // Repeated because handling one event may post others, which a single pass would leave
    // waiting.
    for (int round = 0; round < 10; ++round) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    // Idle handlers run once the queues have been drained.
    wxTheApp->ProcessIdle();
}

namespace {

wxSize AllocationOf(GtkWidget* widget)
{
    GtkAllocation allocation;
    gtk_widget_get_allocation(widget, &allocation);
    return wxSize(allocation.width, allocation.height);
}

} // namespace

bool IsLaidOut(const wxWindow* window)
{
    // A top-level window's client area is its inner widget m_wxwindow, matched against the client
    // size; any other window is matched through its outer widget m_widget against its whole size.
    if (window->IsTopLevel())
        return AllocationOf(window->m_wxwindow) == window->GetClientSize();
    return AllocationOf(window->m_widget) == window->GetSize();
}

wxImage CaptureWindow(wxWindow* window)
{
    wxClientDC source(window);
    wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    // The bitmap is deselected before ConvertToImage, since a bitmap still selected into a DC
    // should not be used elsewhere.
    target.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

wxImage CaptureScreen(const wxRect& rect)
{
    Display* display = gdk_x11_get_default_xdisplay();
    // Reads the root window in screen coordinates, so any window overlapping the rectangle shows
    // up; on failure the image is returned as the wxImage constructor left it.
    XImage* shot = XGetImage(display, DefaultRootWindow(display), rect.x, rect.y,
                             unsigned(rect.width), unsigned(rect.height), AllPlanes, ZPixmap);
    wxImage image(rect.GetSize());
    if (!shot)
        return image;
    // Scales a masked field to 0..255. With mask 0xF800, shift is 11 and the field's maximum is
    // 31: 31 gives 255 and 16 gives 131. A zero mask returns 0 before ctzl and the division could
    // misbehave.
    const auto channel = [](unsigned long pixel, unsigned long mask) {
        if (mask == 0)
            return 0ul;
        const int shift = __builtin_ctzl(mask);
        return ((pixel & mask) >> shift) * 255 / (mask >> shift);
    };
    for (int y = 0; y < rect.height; ++y)
        for (int x = 0; x < rect.width; ++x) {
            const unsigned long pixel = XGetPixel(shot, x, y);
            image.SetRGB(x, y, channel(pixel, shot->red_mask), channel(pixel, shot->green_mask),
                         channel(pixel, shot->blue_mask));
        }
    XDestroyImage(shot);
    return image;
}

bool ShowsItsBackground(wxWindow* window)
{
    const wxImage image =
        CaptureScreen(wxRect(window->ClientToScreen(wxPoint(0, 0)), window->GetClientSize()));
    const wxColour background = window->GetBackgroundColour();
    int plain = 0;
    for (int y = 0; y < image.GetHeight(); ++y)
        for (int x = 0; x < image.GetWidth(); ++x)
            plain += image.GetRed(x, y) == background.Red() &&
                     image.GetGreen(x, y) == background.Green() &&
                     image.GetBlue(x, y) == background.Blue();
    // Strictly more than half: a 100 x 50 area needs over 2500 matching pixels, and an empty
    // capture gives false.
    return plain > image.GetWidth() * image.GetHeight() / 2;
}

int BlendedPixels(const wxImage& image, const wxRect& rect, const wxColour& first,
                  const wxColour& second)
{
    const auto is = [&image](int x, int y, const wxColour& colour) {
        return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
               image.GetBlue(x, y) == colour.Blue();
    };
    // Clipping keeps every read inside the image; GetRight and GetBottom are inclusive, hence <=,
    // and an empty intersection runs no loop.
    const wxRect shown = rect.Intersect(wxRect(image.GetSize()));
    int blended = 0;
    for (int y = shown.y; y <= shown.GetBottom(); ++y)
        for (int x = shown.x; x <= shown.GetRight(); ++x)
            if (!is(x, y, first) && !is(x, y, second))
                ++blended;
    return blended;
}
