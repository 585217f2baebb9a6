#include "support/guiutil_gui.h"

#include <chrono>

#include <wx/app.h>
#include <wx/eventfilter.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

namespace {

class KeyReleaseCounter : public wxEventFilter {
public:
    int FilterEvent(wxEvent& event) override
    {
        if (event.GetEventType() == wxEVT_KEY_UP)
            ++releases;
        return Event_Skip;
    }
    unsigned releases = 0;
};

KeyReleaseCounter* g_keyReleases = nullptr;

} // namespace

void InstallKeyReleaseCounter()
{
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
    return g_keyReleases ? g_keyReleases->releases : 0;
}

bool WaitForKeyReleases(unsigned before, unsigned count)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (KeyReleasesSeen() - before < count) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpEvents();
        wxMilliSleep(2);
    }
    PumpEvents();
    return true;
}

void PumpEvents()
{
    for (int round = 0; round < 10; ++round) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    wxTheApp->ProcessIdle();
}

wxImage CaptureWindow(wxWindow* window)
{
    wxClientDC source(window);
    wxSize size = window->GetClientSize();
    wxBitmap bitmap(size);
    wxMemoryDC target(bitmap);
    target.Blit(0, 0, size.x, size.y, &source, 0, 0);
    target.SelectObject(wxNullBitmap);
    return bitmap.ConvertToImage();
}

int BlendedPixels(const wxImage& image, const wxRect& rect, const wxColour& first,
                  const wxColour& second)
{
    const auto is = [&image](int x, int y, const wxColour& colour) {
        return image.GetRed(x, y) == colour.Red() && image.GetGreen(x, y) == colour.Green() &&
               image.GetBlue(x, y) == colour.Blue();
    };
    const wxRect shown = rect.Intersect(wxRect(image.GetSize()));
    int blended = 0;
    for (int y = shown.y; y <= shown.GetBottom(); ++y)
        for (int x = shown.x; x <= shown.GetRight(); ++x)
            if (!is(x, y, first) && !is(x, y, second))
                ++blended;
    return blended;
}
