// Whether Shift is held for the command being handled. A cursor command carries no modifiers,
// so one command id serves a key with and without Shift: the key that produced the command
// lends it its own Shift state while it runs (a command from elsewhere runs without Shift).
// The key's state, not the keyboard's at the time: a press queued while the program was busy
// is handled after its Shift went up. Tests install their own answer.
#pragma once

using ShiftStateHook = bool (*)();

bool IsShiftDown();
// Installs `hook` (nullptr for the state that keys lend) and returns the previous one.
ShiftStateHook SetShiftStateHook(ShiftStateHook hook);

// While it lives, commands see `down` as the Shift state.
class CommandShiftState {
public:
    explicit CommandShiftState(bool down);
    ~CommandShiftState();
    CommandShiftState(const CommandShiftState&) = delete;
    CommandShiftState& operator=(const CommandShiftState&) = delete;

private:
    bool m_previous;
};
