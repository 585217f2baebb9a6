/*
 * Builds the argument vector of a command. Either the shell (SHELL, or /bin/sh when that is unset
 * or empty) gets the whole argument text after -c, or the target is followed by the argument text
 * split by Unix quoting rules.
 */
#include "util/commandargs.h"

#include <wx/cmdline.h>
#include <wx/utils.h>

wxString DefaultShell()
{
    wxString shell;
    if (!wxGetEnv("SHELL", &shell) || shell.empty())
        shell = "/bin/sh";
    return shell;
}

std::vector<wxString> SplitCommandWords(const wxString& text)
{
    const wxArrayString words = wxCmdLineParser::ConvertStringToArgs(text, wxCMD_LINE_SPLIT_UNIX);
    return std::vector<wxString>(words.begin(), words.end());
}

std::vector<wxString> BuildCommandVector(const wxString& target, const wxString& arguments,
                                         bool useShell, const wxString& shell)
{
    // An empty shell or an empty target yields an empty vector.
    if (useShell)
        return shell.empty() ? std::vector<wxString>() : std::vector<wxString>{shell, "-c", arguments};
    if (target.empty())
        return {};
    std::vector<wxString> command{target};
    // A target "ls" with arguments "-l 'a b'" gives {"ls", "-l", "a b"}.
    for (const wxString& word : SplitCommandWords(arguments))
        command.push_back(word);
    return command;
}
