// The GUI's side of the process list: window titles from the display.
#pragma once

#include "util/processlist.h"

// The titles of the display's top-level windows; installed by InstallGuiSystemHooks.
ProcessWindowTitles& DisplayProcessWindowTitles();
