// Waiting in a GUI test for something the toolkit delivers in its own time (another
// process, the X server): a limit that only a fault reaches, never a measurement.
#pragma once

#include <chrono>
#include <functional>

#include <wx/utils.h>

#include "support/guiutil_gui.h"

// Pumps events until `done` holds; false when the limit passes first.
inline bool WaitUntil(const std::function<bool()>& done, int limitSeconds = 30)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(limitSeconds);
    while (!done()) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        PumpEvents();
        wxMilliSleep(2);
    }
    return true;
}
