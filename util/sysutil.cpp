/*
 * Implements the operating-system services over platform helpers, with three hooks the GUI may
 * install: how a fatal error is shown, how a console window is opened and how it is brought
 * forward. Each hook is a plain function pointer, null until set. Each setter returns the previous
 * hook so a caller can restore it.
 */
#include "util/sysutil.h"

#include <cstdio>
#include <cstdlib>

#include <wx/filename.h>

#include "platform/console.h"
#include "platform/errors.h"
#include "platform/fdname.h"
#include "platform/privilege.h"
#include "platform/procfs.h"

namespace {

FatalErrorDisplay g_fatalErrorDisplay = nullptr;
ConsoleWindowOpener g_consoleWindowOpener = nullptr;
ConsoleRevealer g_consoleRevealer = nullptr;

} // namespace

wxString GetErrorText(int code)
{
    if (code == 0)
        code = LastErrorCode();
    // With no code given and none pending, there is nothing to report.
    if (code == 0)
        return wxString();
    std::string text = SystemErrorText(code);
    wxString result = text.empty() ? wxString::Format("UNKNOWN_EXCEPTION(%d)\n", code)
                                   : wxString::Format("Code %d: ", code) +
                                         wxString::FromUTF8(text.c_str());
    if (!result.EndsWith("\n"))
        result += "\n";
    return result;
}

void FatalError(const wxString& text)
{
    // Standard error gets the text before the display hook runs.
    std::fprintf(stderr, "%s\n", text.utf8_str().data());
    if (g_fatalErrorDisplay)
        g_fatalErrorDisplay(text);
    std::exit(EXIT_FAILURE);
}

FatalErrorDisplay SetFatalErrorDisplay(FatalErrorDisplay display)
{
    FatalErrorDisplay previous = g_fatalErrorDisplay;
    g_fatalErrorDisplay = display;
    return previous;
}

void OpenConsole(const wxString& title)
{
    // The opener is used only when standard output is not a terminal; OpenDebugConsole runs in
    // both cases.
    if (g_consoleWindowOpener && !StandardOutputIsTerminal())
        g_consoleWindowOpener(title);
    OpenDebugConsole(title.utf8_string());
}

ConsoleWindowOpener SetConsoleWindowOpener(ConsoleWindowOpener opener)
{
    ConsoleWindowOpener previous = g_consoleWindowOpener;
    g_consoleWindowOpener = opener;
    return previous;
}

void RevealConsole()
{
    if (g_consoleRevealer)
        g_consoleRevealer();
}

ConsoleRevealer SetConsoleRevealer(ConsoleRevealer revealer)
{
    ConsoleRevealer previous = g_consoleRevealer;
    g_consoleRevealer = revealer;
    return previous;
}

bool EnableDebugPriv() { return HasPtraceAccess(); }

wchar_t DevicePathToDriveLetter(const wxString&, wxString&) { return 0; }

wxString GetMappedFileDosName(const wxString& defaultPath, int pid, uint64_t address)
{
    if (!defaultPath.empty() && wxFileName::FileExists(defaultPath))
        return defaultPath;
    std::vector<MapRecord> records;
    if (!ProcFs().ReadMaps(pid, records))
        return defaultPath;
    // The first record whose half-open range [start, end) holds the address decides. Only an
    // absolute path is returned; other names fall back to defaultPath.
    for (const MapRecord& record : records)
        if (address >= record.start && address < record.end)
            return !record.path.empty() && record.path[0] == '/'
                       ? wxString::FromUTF8(record.path.c_str())
                       : defaultPath;
    return defaultPath;
}

wxString GetFileNameFromHandle(int fd)
{
    DescriptorName name;
    if (!GetDescriptorName(fd, name))
        return wxString();
    if (name.isEmptyFile)
        return "length=0";
    return wxString::FromUTF8(name.path.c_str());
}

wxString GetFileDescription(const wxString&) { return wxString(); }

int CountBits(uint64_t value)
{
    int count = 0;
    // Each pass clears the lowest set bit, so the loop runs once per set bit; e.g. 0b1011 takes
    // three passes.
    for (; value != 0; value &= value - 1)
        ++count;
    return count;
}

wxString Plural(int64_t count, bool forcePlural, const wxString& singular, const wxString& plural)
{
    if (count == 1 && !forcePlural)
        return singular;
    if (!plural.empty())
        return plural;
    return singular + "s";
}
