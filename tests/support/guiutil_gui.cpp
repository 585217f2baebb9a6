#include "support/guiutil_gui.h"

#include <wx/app.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/utils.h>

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
