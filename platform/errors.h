// Error codes of system calls: the errno value, captured right after the failing call (later
// calls may change errno), and the system's text for it.
#pragma once

#include <cerrno>
#include <string>

// The errno value of the calling thread.
inline int LastErrorCode() { return errno; }

// The system's text for an error code, or empty when the system knows no such code.
std::string SystemErrorText(int code);

// An error code with its text, taken at one moment.
struct SystemError {
    int code = 0;
    std::string text; // empty when the system knows no text for the code

    // The calling thread's current error (errno) and its text.
    static SystemError Capture() { return FromCode(errno); }
    static SystemError FromCode(int code) { return SystemError{code, SystemErrorText(code)}; }
    bool IsError() const { return code != 0; }
};
