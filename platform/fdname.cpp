/*
 * Fills a DescriptorName by calling fstat on the descriptor and reading its link under /proc,
 * keeping the link only when it is an absolute path.
 */
#include "platform/fdname.h"

#include <cerrno>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/procfs.h"

bool GetDescriptorName(int fd, DescriptorName& name, int* error)
{
    struct stat info;
    if (fstat(fd, &info) != 0) {
        if (error)
            *error = errno;
        return false;
    }
    // Reset only after fstat succeeds, so a failure leaves the caller's name untouched.
    name = DescriptorName();
    name.isEmptyFile = S_ISREG(info.st_mode) && info.st_size == 0;
    std::string target;
    // Pipes and sockets link to "pipe:[N]"-style names, which are no paths.
    if (ProcFs().ReadFdLink(getpid(), fd, target, error) && !target.empty() && target[0] == '/')
        name.path = target;
    return true;
}
