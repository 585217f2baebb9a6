// The debug console: the process's own standard streams, where every diagnostic goes.
#pragma once

#include <string>

// Makes standard output and standard error unbuffered (standard input too), prints `title`
// (UTF-8) as the first line and, when standard output is a terminal, sets it as the
// terminal's title.
void OpenDebugConsole(const std::string& title);
