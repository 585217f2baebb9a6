// The warning sound. The core cannot ring the display's bell itself: the GUI installs the
// hook at start-up (wxBell), and tests install one that counts.
#pragma once

using BeepHook = void (*)();

// Calls the installed hook; silent until one is installed.
void Beep();
// Installs `hook` (nullptr for silence) and returns the previous one.
BeepHook SetBeepHook(BeepHook hook);
