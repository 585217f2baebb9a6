#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/oxapp.h"
#include "models/cmdline.h"
#include "platform/console.h"
#include "platform/startup.h"

wxIMPLEMENT_APP_NO_MAIN(oxApp);

namespace {

bool HasDisplay()
{
    for (const char* name : {"DISPLAY", "WAYLAND_DISPLAY"}) {
        const char* value = std::getenv(name);
        if (value && *value)
            return true;
    }
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    std::setlocale(LC_CTYPE, "");
    std::vector<std::string> arguments = ArgumentsForToolkit(argc, argv);
    std::vector<char*> toolkitArgv;
    for (std::string& argument : arguments)
        toolkitArgv.push_back(argument.data());
    toolkitArgv.push_back(nullptr);

    // Help and a bad option need no window: a start from a terminal answers them there, before
    // any window opens or a running instance is handed anything, and so does a start without
    // a display, where the toolkit would refuse to start. Only a start with neither (from a
    // desktop) leaves them to the application, which shows them in a box.
    if (!HasDisplay() || StandardErrorIsTerminal()) {
        wxArrayString items;
        for (const std::string& argument : arguments)
            items.Add(wxString(argument));
        const CommandLineRequest request = InterpretCommandLine(RebuildCommandLine(items));
        if (request.kind == CommandLineRequest::Kind::Help) {
            std::fputs(request.message.utf8_str(), stdout);
            return 0;
        }
        if (request.kind == CommandLineRequest::Kind::Error) {
            std::fputs(request.message.utf8_str(), stderr);
            return 2;
        }
    }
    return wxEntry(argc, toolkitArgv.data());
}
