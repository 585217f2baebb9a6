#include "app/oxapp.h"

#include <clocale>

#include <wx/frame.h>

#include "platform/startup.h"
#include "util/guihooks.h"
#include "util/sysutil.h"
#include "util/wxprompts.h"

bool oxApp::OnInit()
{
    PrepareProcessStart();
    // Character classification follows the user; document bytes never go through the locale.
    std::setlocale(LC_CTYPE, "");
    OpenConsole("OX Console");
    InstallGuiSystemHooks();
    InstallWxPrompts();

    auto* frame = new wxFrame(nullptr, wxID_ANY, "Oxbow Hex", wxDefaultPosition, wxSize(800, 600));
    frame->Show();
    return true;
}
