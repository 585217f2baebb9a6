// The argument vector of an external command that the special output pipes into. The user's
// text reaches a shell only when the user asked for the default shell; otherwise it is split
// into words the way a Unix shell splits them, but nothing is expanded or run by a shell.
#pragma once

#include <vector>

#include <wx/string.h>

// $SHELL when it is set and not empty, else "/bin/sh".
wxString DefaultShell();

// The words of `text`: split at blanks, with single and double quotes and backslashes
// working as in a Unix shell (quotes removed, escaped characters kept).
std::vector<wxString> SplitCommandWords(const wxString& text);

// The words as one line that SplitCommandWords splits back into them: a word that is empty or
// holds a blank, a quote, a backslash or another character a shell treats specially is put in
// double quotes.
wxString JoinCommandWords(const std::vector<wxString>& words);

// The vector to run. With `useShell`: `shell`, "-c" and the whole `arguments` text as one
// argument. Otherwise `target` as the program, then the words of `arguments`. Empty when
// there is no program to run.
std::vector<wxString> BuildCommandVector(const wxString& target, const wxString& arguments,
                                         bool useShell, const wxString& shell);
