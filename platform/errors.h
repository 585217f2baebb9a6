// Error codes of system calls: the errno value, captured right after the failing call (later
// calls may change errno), and the system's text for it.
#pragma once

#include <cerrno>
#include <string>

// The errno value of the calling thread.
inline int LastErrorCode() { return errno; }

// The system's text for an error code, or empty when the system knows no such code.
std::string SystemErrorText(int code);
