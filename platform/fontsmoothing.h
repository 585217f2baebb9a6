// The desktop's font smoothing, which decides the default quality of the view fonts.
#pragma once

enum class FontSmoothing {
    Unknown,   // no desktop, or it does not say
    Off,       // no antialiasing
    Grey,      // greyscale antialiasing
    Subpixel,  // subpixel (coloured) antialiasing
};

// Asks the desktop (GTK's font options; needs the display, so it lives in the GUI library).
FontSmoothing QueryDesktopFontSmoothing();
