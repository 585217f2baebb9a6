#include <clocale>
#include <cstdio>
#include <cstdlib>

#include "app/oxapp.h"
#include "models/cmdline.h"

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
    // Without a display the toolkit refuses to start, so help and a bad option, which need
    // no window, are answered here. With one, the application answers them as it always did
    // (a running instance, if any, answers a start's command line).
    if (!HasDisplay()) {
        std::setlocale(LC_CTYPE, "");
        wxArrayString items;
        for (int i = 0; i < argc; ++i)
            items.Add(wxString(argv[i]));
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
    return wxEntry(argc, argv);
}
