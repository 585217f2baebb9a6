/*
 * Answers whether Shift is held, from an installed hook when one is set, else from wxGetKeyState.
 */
#include "hexview/keystate.h"

#include <wx/utils.h>

namespace {

ShiftStateHook g_shiftHook = nullptr;

} // namespace

bool IsShiftDown()
{
    return g_shiftHook ? g_shiftHook() : wxGetKeyState(WXK_SHIFT);
}

ShiftStateHook SetShiftStateHook(ShiftStateHook hook)
{
    ShiftStateHook previous = g_shiftHook;
    g_shiftHook = hook;
    return previous;
}
