// The desktop's font smoothing as GTK's font options and Xft settings give it.
#pragma once

#include "platform/fontsmoothing.h"

// Asks the desktop; Unknown without a display or when it does not say.
FontSmoothing QueryDesktopFontSmoothing();
