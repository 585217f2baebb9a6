#include "platform/fifooutput.h"

#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

int OpenFifoForWriting(const wxString& path, int& error, bool& noReader)
{
    noReader = false;
    // Without O_NONBLOCK the open would wait for a reader, perhaps for ever; with it, no
    // reader gives ENXIO at once.
    int fd = open(path.fn_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
        error = errno;
        noReader = error == ENXIO;
        return -1;
    }
    auto fail = [fd, &error](int code) {
        error = code;
        close(fd);
        return -1;
    };
    struct stat st;
    if (fstat(fd, &st) != 0)
        return fail(errno);
    if (!S_ISFIFO(st.st_mode))
        return fail(EINVAL);
    // A full pipe then makes the writer wait for the reader instead of failing.
    int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0)
        return fail(errno);
    return fd;
}
