#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "app/oxapp.h"
#include "models/cmdline.h"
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

    // Without a display the toolkit refuses to start, so help and a bad option, which need
    // no window, are answered here. With one, the application answers them as it always did
    // (a running instance, if any, answers a start's command line).
    if (!HasDisplay()) {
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
