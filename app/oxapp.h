// The application object: the start-up, and the hand-over of a second start's command line to
// the instance that is already running.
#pragma once

#include <memory>

#include <wx/app.h>

#include "platform/userruntime.h"

class oxApp : public wxApp {
public:
    bool OnInit() override;
    // A start that handed its command line over or printed the usage ends here, successfully,
    // without a window.
    int OnRun() override;

private:
    std::unique_ptr<InstanceMarker> m_pInstanceMarker;
    bool m_bHandedOver = false;
    bool m_bPrintedHelp = false;
};

wxDECLARE_APP(oxApp);
