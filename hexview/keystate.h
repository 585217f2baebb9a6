// Whether Shift is held right now. Cursor commands ask this instead of their event, so one
// command id serves a key with and without Shift; tests install their own answer.
#pragma once

using ShiftStateHook = bool (*)();

bool IsShiftDown();
// Installs `hook` (nullptr for the keyboard's own state) and returns the previous one.
ShiftStateHook SetShiftStateHook(ShiftStateHook hook);
