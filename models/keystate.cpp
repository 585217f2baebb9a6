/*
 * Holds the Shift state commands read: an installed hook answers IsShiftDown, and otherwise the
 * value lent by the latest living CommandShiftState does.
 */
#include "models/keystate.h"

namespace {

ShiftStateHook g_shiftHook = nullptr;
bool g_commandShift = false;

} // namespace

bool IsShiftDown()
{
    return g_shiftHook ? g_shiftHook() : g_commandShift;
}

ShiftStateHook SetShiftStateHook(ShiftStateHook hook)
{
    ShiftStateHook previous = g_shiftHook;
    g_shiftHook = hook;
    return previous;
}

// Saving and then restoring the prior value lets nested instances unwind in reverse order.
CommandShiftState::CommandShiftState(bool down) : m_previous(g_commandShift)
{
    g_commandShift = down;
}

CommandShiftState::~CommandShiftState()
{
    g_commandShift = m_previous;
}
