#include "platform/startup.h"

#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

bool EnsureStandardDescriptorsOpen()
{
    for (int fd = 0; fd <= 2; ++fd) {
        if (fcntl(fd, F_GETFD) != -1 || errno != EBADF)
            continue;
        // open returns the lowest free descriptor, which is `fd`: the lower ones are open.
        int opened = open("/dev/null", fd == 0 ? O_RDONLY : O_WRONLY);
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
