#include "widgets/guihooks_gui.h"

#include <wx/log.h>
#include <wx/utils.h>

#include "platform/beep.h"
#include "util/sysutil.h"
#include "widgets/consolewindow_gui.h"
#include "widgets/processlist_gui.h"

namespace {

// A message box without an owner; it works before the main window exists and without a
// running event loop.
void ShowFatalErrorBox(const wxString& text) { wxSafeShowMessage("Oxbow Hex", text); }

} // namespace

void InstallGuiSystemHooks()
{
    SetFatalErrorDisplay(&ShowFatalErrorBox);
    SetBeepHook(&wxBell);
    InstallProcessWindowTitles(&DisplayProcessWindowTitles());
    SetConsoleWindowOpener(&OpenConsoleWindow);
    SetConsoleRevealer(&RevealConsoleWindow);
}
