// The application object.
#pragma once

#include <wx/app.h>

class oxApp : public wxApp {
public:
    bool OnInit() override;
};

wxDECLARE_APP(oxApp);
