// The desktop's font smoothing, which decides the default quality of the view fonts.
#pragma once

enum class FontSmoothing {
    Unknown,   // no desktop, or it does not say
    Off,       // no antialiasing
    Grey,      // greyscale antialiasing
    Subpixel,  // subpixel (coloured) antialiasing
};

// The desktop answers through toolkit/fontsmoothing_gui, which needs the display.
