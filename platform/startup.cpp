/*
 * Start-up steps for main: reopening any standard descriptor that is closed, ignoring SIGPIPE, and
 * re-encoding arguments that the toolkit would otherwise drop.
 */
#include "platform/startup.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <langinfo.h>
#include <unistd.h>

#include <wx/string.h>
#include <wx/strconv.h>

namespace {

bool EnsureStandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        // F_GETFD fails with EBADF only for a closed descriptor; an open one, or any other error,
        // is left alone.
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open returns the lowest free descriptor, which is `fd`: the lower ones are open.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
        // On a failed or misplaced open the remaining descriptors are not checked.
        if (opened != fd) {
            if (opened >= 0)
                close(opened);
            return false;
        }
    }
    return true;
}

} // namespace

bool PrepareProcessStart()
{
    bool descriptorsOpen = EnsureStandardDescriptorsOpen();
    std::signal(SIGPIPE, SIG_IGN);
    return descriptorsOpen;
}

std::vector<std::string> ArgumentsForToolkit(int argc, char** argv)
{
    const wxMBConvUTF8 bytesAsPrivateUse(wxMBConvUTF8::MAP_INVALID_UTF8_TO_PUA);
    const bool utf8Locale = std::strcmp(nl_langinfo(CODESET), "UTF-8") == 0;
    std::vector<std::string> arguments;
    for (int i = 0; i < argc; ++i) {
        const std::string argument(argv[i]);
        // FromUTF8 gives an empty string for bytes that are not valid UTF-8, which marks the
        // arguments to re-encode; outside a UTF-8 locale every argument is passed through as it
        // is.
        if (utf8Locale && !argument.empty() && wxString::FromUTF8(argument).empty())
            arguments.emplace_back(wxString(argv[i], bytesAsPrivateUse).utf8_str());
        else
            arguments.push_back(argument);
    }
    return arguments;
}
