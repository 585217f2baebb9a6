/*
 * Checks how oxPipeOutDialog turns the target and argument boxes into an argument vector, and what
 * it leaves in AppSettings. Without the default shell the target becomes the first word and the
 * argument text is split into words, with single quotes grouping text; with the default shell box
 * ticked, the target box is disabled and shows the shell with -c, and the whole argument text
 * becomes a single argument. The first test checks the settings' history lists only after the
 * dialog has been destroyed.
 */
#include <vector>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>

#include "dialogs/pipeoutdialog.h"
#include "dialogs/recentchoice.h"
#include "settings/appsettings.h"
#include "support/modaldrive_gui.h"

namespace {

using Words = std::vector<wxString>;

TEST(SpecialOutput, CommandWithoutTheShellIsSplitIntoWords)
{
    AppSettings settings;
    {
        // The inner scope destroys the dialog before the settings lists are read below.
        oxPipeOutDialog dialog(nullptr, settings);
        // UseSelection sets the answer of IsSelectionOnly, checked here both before and after the
        // modal run.
        dialog.UseSelection(false);
        EXPECT_FALSE(dialog.IsSelectionOnly());
        dialog.UseSelection(true);
        int result = RunModalWith(dialog, [&] {
            dialog.GetTargetBox()->SetValue("grep");
            // The single-quoted part must come back as one word, "two words", with its quotes
            // removed.
            dialog.GetArgumentsBox()->SetValue("-n 'two words'");
            dialog.GetDirectoryBox()->SetValue("/tmp");
            ClickButton(&dialog, wxID_OK);
        });
        EXPECT_EQ(result, wxID_OK);
        EXPECT_TRUE(dialog.IsSelectionOnly());
        EXPECT_TRUE(dialog.IsPipe());
        EXPECT_EQ(dialog.GetTarget(), "grep");
        EXPECT_EQ(dialog.GetCommandVector(), (Words{"grep", "-n", "two words"}));
        EXPECT_EQ(dialog.GetDirectory(), "/tmp");
    }
    // Index 0 of each history list holds the text typed in its box, and the arguments are kept
    // exactly as typed, quotes included.
    ASSERT_FALSE(settings.asSpawnArgs.empty());
    EXPECT_EQ(settings.asSpawnCmd[0], "grep");
    EXPECT_EQ(settings.asSpawnArgs[0], "-n 'two words'");
    EXPECT_EQ(settings.asSpawnPath[0], "/tmp");
}

TEST(SpecialOutput, DefaultShellTakesTheTextAsOneArgument)
{
    AppSettings settings;
    // The command history already holds one entry before the dialog opens.
    settings.asSpawnCmd.push_back("old");
    oxPipeOutDialog dialog(nullptr, settings);
    ToggleCheckBox(dialog.GetDefaultShellBox(), true);
    EXPECT_FALSE(dialog.GetTargetBox()->IsEnabled());
    // While the default shell is ticked, the target box reads the shell followed by " -c".
    EXPECT_EQ(dialog.GetTargetBox()->GetValue(), dialog.GetDefaultShell() + " -c");
    dialog.GetArgumentsBox()->SetValue("ls -l");
    EXPECT_EQ(dialog.GetTarget(), dialog.GetDefaultShell());
    // The shell, -c and the whole argument text as a single word.
    EXPECT_EQ(dialog.GetCommandVector(), (Words{dialog.GetDefaultShell(), "-c", "ls -l"}));

    ToggleCheckBox(dialog.GetDefaultShellBox(), false);
    EXPECT_TRUE(dialog.GetTargetBox()->IsEnabled());
    // Unticking the shell leaves the target box empty with no entries, the history with its one
    // earlier entry, and a command vector with no words at all.
    EXPECT_EQ(dialog.GetTargetBox()->GetValue(), "");
    EXPECT_EQ(dialog.GetTargetBox()->GetCount(), 0u);
    EXPECT_EQ(settings.asSpawnCmd.size(), 1u);
    EXPECT_TRUE(dialog.GetCommandVector().empty());
}

} // namespace
