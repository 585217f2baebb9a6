#include "platform/errors.h"

#include <cstring>

std::string SystemErrorText(int code)
{
    // strerror_r invents "Unknown error N" for codes it has no name for; those have no text.
    if (code == 0 || strerrorname_np(code) == nullptr)
        return std::string();
    char buffer[256];
    return strerror_r(code, buffer, sizeof buffer); // the GNU form returns the text
}
