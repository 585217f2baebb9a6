#include "platform/console.h"

#include <cstdio>
#include <unistd.h>

void OpenDebugConsole(const std::string& title)
{
    std::setvbuf(stdin, nullptr, _IONBF, 0);
    std::setvbuf(stdout, nullptr, _IONBF, 0);
    std::setvbuf(stderr, nullptr, _IONBF, 0);
    std::string shown;
    for (char c : title) // control characters would end the terminal's title sequence early
        shown += static_cast<unsigned char>(c) < 0x20 || c == 0x7F ? ' ' : c;
    if (isatty(STDOUT_FILENO))
        std::printf("\033]0;%s\007", shown.c_str());
    std::printf("%s\n", shown.c_str());
}
