// Small services taken from the operating system: error texts, the fatal-error exit, the
// debug console, the debug privilege, the file behind a descriptor or a mapped address, and
// two text helpers.
#pragma once

#include <cstdint>

#include <wx/string.h>

// "Code %d: <the system's text>\n" for an errno value; "UNKNOWN_EXCEPTION(%d)\n" for a code the
// system has no text for. 0 stands for the calling thread's current errno; empty when that is
// 0 too. Callers should pass the code they captured right after the failing call.
wxString GetErrorText(int code);

// Prints the text to standard error, shows it in a message box captioned "Oxbow Hex" when the
// GUI has installed one (see widgets/guihooks_gui.h), and ends the process with exit code 1.
[[noreturn]] void FatalError(const wxString& text);
// How FatalError shows its text; nullptr restores the plain standard-error form. Returns the
// previous one.
using FatalErrorDisplay = void (*)(const wxString& text);
FatalErrorDisplay SetFatalErrorDisplay(FatalErrorDisplay display);

// Makes the standard streams the debug console: unbuffered, the title printed as the first
// line and, when standard output is a terminal, set as the terminal's title. When it is not
// one (a start from a desktop), the installed opener first leads both streams into a console
// window titled so (see widgets/consolewindow_gui.h). The application passes "OX Console".
void OpenConsole(const wxString& title);
// How OpenConsole makes a console of the program's own; nullptr for none. Returns the previous
// one.
using ConsoleWindowOpener = void (*)(const wxString& title);
ConsoleWindowOpener SetConsoleWindowOpener(ConsoleWindowOpener opener);
// For output of a command the user ran (GUI thread): brings the console window, when there is
// one, back on the screen above the other windows, without giving it the focus. Nothing for a
// terminal.
void RevealConsole();
// How RevealConsole brings it up; nullptr for nothing. Returns the previous one.
using ConsoleRevealer = void (*)();
ConsoleRevealer SetConsoleRevealer(ConsoleRevealer revealer);

// There is no privilege to enable: true when this process may trace other processes of its
// user (the ptrace capability, root, or no ptrace restriction).
bool EnableDebugPriv();

// There are no drive letters here: always 0, and `rest` is left untouched.
wchar_t DevicePathToDriveLetter(const wxString& devicePath, wxString& rest);

// `defaultPath` when it names an existing file (not a folder); otherwise the path of the file
// that process `pid` has mapped at `address` (from its memory map); otherwise `defaultPath`.
wxString GetMappedFileDosName(const wxString& defaultPath, int pid, uint64_t address);

// The path of the file open on descriptor `fd`; "length=0" for an empty regular file; empty
// when it cannot be found.
wxString GetFileNameFromHandle(int fd);

// Executables here carry no version resource with a description: always empty.
wxString GetFileDescription(const wxString& path);

// The number of set bits.
int CountBits(uint64_t value);

// The word to put after a count: for 1 without `forcePlural` the singular (empty when none);
// otherwise the plural when given, else the singular followed by "s", else "s" alone.
wxString Plural(int64_t count, bool forcePlural = false, const wxString& singular = wxString(),
                const wxString& plural = wxString());
