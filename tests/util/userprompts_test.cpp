/*
 * Checks that a ScriptedPrompts object replaces what Prompts() returns while it lives, and that it
 * answers each kind of question from its own list in order. A yes/no question past the scripted
 * answers gets false, and an empty scripted file name counts as a refusal. Once the object is
 * destroyed, the previous prompts come back, and those refuse a save.
 */
#include <gtest/gtest.h>

#include "support/scripted_prompts.h"

TEST(UserPrompts, ScriptedPromptsAnswerInOrderAndRestoreTheStandIn)
{
    UserPrompts* standIn = &Prompts();
    {
        ScriptedPrompts scripted;
        EXPECT_EQ(&Prompts(), &scripted);
        scripted.yesNoAnswers = {true};
        scripted.saveFileNames = {"/tmp/out.bin", ""};
        EXPECT_TRUE(Prompts().AskYesNo("Go on?", "Message"));
        EXPECT_FALSE(Prompts().AskYesNo("Again?", "Message"));
        wxString path;
        EXPECT_TRUE(Prompts().AskSaveFileName("Save File", "", path));
        EXPECT_EQ(path, "/tmp/out.bin");
        EXPECT_FALSE(Prompts().AskSaveFileName("Save File", "", path));
        // Updates are counted from zero, so with 2 the first two updates go on and the third
        // reports a cancel.
        scripted.cancelProgressAtUpdate = 2;
        auto progress = Prompts().StartProgress(100, "Saving", "O. Hex");
        EXPECT_TRUE(progress->UpdateProgress(10));
        EXPECT_TRUE(progress->UpdateProgress(20));
        EXPECT_FALSE(progress->UpdateProgress(30));
        EXPECT_EQ(scripted.Texts("question").size(), 2u);
    }
    EXPECT_EQ(&Prompts(), standIn);
    wxString path;
    EXPECT_FALSE(Prompts().AskSaveFileName("Save File", "", path));
}
