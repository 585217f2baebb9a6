// A UserPrompts for tests: answers from queues set up by the test and records what it was asked.
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <string>
#include <vector>

#include "util/userprompts.h"

class ScriptedPrompts : public UserPrompts {
public:
    struct Shown {
        // "message", "question", "question3" (Yes, No, Cancel), "save", "properties",
        // "progress"
        std::string kind;
        std::string text;    // message, question, title or path (UTF-8)
        std::string caption; // caption or progress title (UTF-8)
        PromptIcon icon = PromptIcon::Question;
    };

    // Installs itself for its lifetime.
    ScriptedPrompts();
    ~ScriptedPrompts() override;

    // Answers, taken in order; when a queue is empty, questions get No and save choices cancel.
    std::deque<bool> yesNoAnswers;
    std::deque<YesNoCancel> yesNoCancelAnswers; // empty: No
    std::deque<std::string> saveFileNames; // an empty string answers Cancel
    // A progress started while this is >= 0 asks to stop at that update (0 = the first one).
    int cancelProgressAtUpdate = -1;
    // When set, every progress update runs it (as a real display lets other events run there)
    // and goes on while it returns true, in place of cancelProgressAtUpdate.
    std::function<bool()> onProgress;

    std::vector<Shown> shown;
    std::vector<uint64_t> progressPositions; // every position reported, in order

    // The texts of everything of one kind that was shown.
    std::vector<std::string> Texts(const std::string& kind) const;

    void ShowMessage(const wxString& text, const wxString& caption) override;
    bool AskYesNo(const wxString& question, const wxString& caption) override;
    bool AskYesNoWithIcon(const wxString& question, const wxString& caption,
                          PromptIcon icon) override;
    YesNoCancel AskYesNoCancel(const wxString& question, const wxString& caption) override;
    bool AskSaveFileName(const wxString& title, const wxString& defaultPath,
                         wxString& path) override;
    void ShowFileProperties(const wxString& path) override;
    std::unique_ptr<ProgressSink> StartProgress(uint64_t maximum, const wxString& message,
                                                const wxString& title,
                                                unsigned intervalMs) override;

private:
    UserPrompts* m_previous;
};
