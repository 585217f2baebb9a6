/*
 * Tests the splitting of a command line into words by shell quoting rules and the inverse join
 * that quotes words where needed. It also covers the building of an argument vector with or
 * without a shell, and the choice of a default shell from SHELL.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "tools/commandargs.h"

namespace {

using Words = std::vector<wxString>;

// Quotes group words and are removed, a backslash escapes a space, and quoted pieces next to
// unquoted text join into one word; $ and ; stay plain characters, with no expansion and no
// splitting of commands.
TEST(CommandArgs, SplitsAsAUnixShellSplitsWords)
{
    struct Case {
        const char* text;
        Words words;
    };
    const Case cases[] = {
        {"ls -l", {"ls", "-l"}},
        {"", {}},
        {"   \t ", {}},
        {"  a   b  ", {"a", "b"}},
        {"grep \"two words\" 'single quoted'", {"grep", "two words", "single quoted"}},
        {"a\\ b \"it's\" 'say \"hi\"'", {"a b", "it's", "say \"hi\""}},
        {"x\"y z\"w", {"xy zw"}},
        {"echo $HOME;rm", {"echo", "$HOME;rm"}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(SplitCommandWords(c.text), c.words) << c.text;
}

// Each joined line must split back into exactly the words given. Where a line is given, it also
// fixes the quoting: a word with special characters goes in double quotes, with a backslash before
// \, ", $ and `, and an empty word becomes "". The UTF-8 words are checked by the round trip
// alone.
TEST(CommandArgs, JoinedWordsAreQuotedWhereNeededAndSplitBackUnchanged)
{
    struct Case {
        Words words;
        const char* line;
    };
    const Case cases[] = {
        {{"sha256sum"}, "sha256sum"},
        {{"/usr/bin/head", "-c", "100"}, "/usr/bin/head -c 100"},
        {{"sh", "-c", "cat > \"$1\""}, "sh -c \"cat > \\\"\\$1\\\"\""},
        {{"it's", ""}, "\"it's\" \"\""},
        {{"a\\b", "*", "tab\there", "`x`;y"}, "\"a\\\\b\" \"*\" \"tab\there\" \"\\`x\\`;y\""},
        {{wxString::FromUTF8("gr\xC3\xBC\xC3\x9F"), wxString::FromUTF8("x\xC2\xA0y")}, nullptr},
        {{}, ""},
    };
    for (const Case& c : cases) {
        const wxString line = JoinCommandWords(c.words);
        if (c.line) {
            EXPECT_EQ(line, c.line);
        }
        EXPECT_EQ(SplitCommandWords(line), c.words) << line;
    }
}

// Without the shell the target stays one word even with a space in it, the arguments are split by
// the quoting rules, and an empty target gives an empty vector.
TEST(CommandArgs, VectorWithoutTheShellKeepsTheTargetWhole)
{
    EXPECT_EQ(BuildCommandVector("/usr/bin/my tool", "-l 'a b'", false, "/bin/sh"),
              (Words{"/usr/bin/my tool", "-l", "a b"}));
    EXPECT_EQ(BuildCommandVector("cat", "", false, "/bin/sh"), (Words{"cat"}));
    EXPECT_TRUE(BuildCommandVector("", "-l", false, "/bin/sh").empty());
}

// With the shell the vector is the shell, -c and the whole text, and the target is not used.
TEST(CommandArgs, VectorWithTheShellPassesTheTextAsOneArgument)
{
    EXPECT_EQ(BuildCommandVector("ignored", "ls -l | wc", true, "/bin/bash"),
              (Words{"/bin/bash", "-c", "ls -l | wc"}));
    EXPECT_EQ(BuildCommandVector("", "ls", true, "/bin/sh"), (Words{"/bin/sh", "-c", "ls"}));
}

// An empty SHELL and an unset one both fall back to /bin/sh; a value that was set before the test
// is put back at the end.
TEST(CommandArgs, DefaultShellFallsBackOnBinSh)
{
    wxString saved;
    bool had = wxGetEnv("SHELL", &saved);
    wxSetEnv("SHELL", "/bin/zsh");
    EXPECT_EQ(DefaultShell(), "/bin/zsh");
    wxSetEnv("SHELL", "");
    EXPECT_EQ(DefaultShell(), "/bin/sh");
    wxUnsetEnv("SHELL");
    EXPECT_EQ(DefaultShell(), "/bin/sh");
    if (had)
        wxSetEnv("SHELL", saved);
}

} // namespace
