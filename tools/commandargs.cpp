/*
 * Builds the argument vector of an external command from the user's program and argument text, and
 * turns a word list back into one line of text. The splitting is left to wxCmdLineParser in its
 * Unix mode, and joining quotes only the words that need it.
 */
#include "tools/commandargs.h"

#include <wx/cmdline.h>
#include <wx/utils.h>
#include <wx/wxcrt.h>

wxString DefaultShell()
{
    wxString shell;
    // An unset SHELL and an empty one both fall back to /bin/sh.
    if (!wxGetEnv("SHELL", &shell) || shell.empty())
        shell = "/bin/sh";
    return shell;
}

std::vector<wxString> SplitCommandWords(const wxString& text)
{
    const wxArrayString words = wxCmdLineParser::ConvertStringToArgs(text, wxCMD_LINE_SPLIT_UNIX);
    return std::vector<wxString>(words.begin(), words.end());
}

wxString JoinCommandWords(const std::vector<wxString>& words)
{
    static const wxString kPlain =
        "abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-+=/.,:@%^";
    wxString line;
    for (const wxString& word : words) {
        if (!line.empty())
            line += ' ';
        // An empty word is never plain, so it comes out as "". A non-ASCII character counts as
        // plain unless it is a blank.
        bool plain = !word.empty();
        for (wxUniChar c : word)
            plain = plain && (c.GetValue() >= 0x80 ? !wxIsspace(c) : kPlain.Find(c) != wxNOT_FOUND);
        if (plain) {
            line += word;
            continue;
        }
        // Inside double quotes only these four keep a meaning, and a backslash takes it away.
        wxString quoted;
        // Example: the word say "$x" is written as "say \"\$x\"".
        for (wxUniChar c : word) {
            if (c == '\\' || c == '"' || c == '$' || c == '`')
                quoted += '\\';
            quoted += c;
        }
        line += "\"" + quoted + "\"";
    }
    return line;
}

std::vector<wxString> BuildCommandVector(const wxString& target, const wxString& arguments,
                                         bool useShell, const wxString& shell)
{
    // With a shell, the arguments stay one string for -c. An empty shell gives an empty vector
    // rather than running the text as a program.
    if (useShell)
        return shell.empty() ? std::vector<wxString>() : std::vector<wxString>{shell, "-c", arguments};
    if (target.empty())
        return {};
    std::vector<wxString> command{target};
    for (const wxString& word : SplitCommandWords(arguments))
        command.push_back(word);
    return command;
}
