// The GUI's forms of the core's system hooks: FatalError's message box, the beep through the
// display's bell, the process list's window titles and the debug console's own window. The
// application installs them once, after the toolkit has started.
#pragma once

void InstallGuiSystemHooks();
