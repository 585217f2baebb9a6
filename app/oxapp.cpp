#include "app/oxapp.h"

#include <clocale>

#include <wx/frame.h>

bool oxApp::OnInit()
{
    std::setlocale(LC_CTYPE, "");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "Oxbow Hex", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    return true;
}
