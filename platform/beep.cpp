/*
 * Beep calls the one process-wide hook, if set; SetBeepHook swaps it.
 */
#include "platform/beep.h"

namespace {

BeepHook g_beepHook = nullptr;

} // namespace

void Beep()
{
    if (g_beepHook)
        g_beepHook();
}

BeepHook SetBeepHook(BeepHook hook)
{
    BeepHook previous = g_beepHook;
    g_beepHook = hook;
    return previous;
}
