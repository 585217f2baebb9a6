// The questions and notices that the document model and the utilities put to the user.
// The model never opens a window itself: it calls the installed UserPrompts. The GUI installs
// the real one at start-up; tests install a scripted one that answers and records.
#pragma once

#include <cstdint>
#include <memory>

#include <wx/string.h>

// One running progress display over a 64-bit range.
class ProgressSink {
public:
    virtual ~ProgressSink() = default;
    // Reports the position reached; with `withRate` the text also shows the transfer rate.
    // Returns true to go on, false when the user asked to stop.
    virtual bool UpdateProgress(uint64_t position, bool withRate = false,
                                const wxString& extra = wxString()) = 0;
};

// The answer to a question with Yes, No and Cancel.
enum class YesNoCancel { Yes, No, Cancel };

// The icon a question shows beside its text.
enum class PromptIcon { Question, Information, Error };

class UserPrompts {
public:
    virtual ~UserPrompts() = default;

    // A message box with an OK button.
    virtual void ShowMessage(const wxString& text, const wxString& caption) = 0;
    // A question with Yes and No; true for Yes.
    virtual bool AskYesNo(const wxString& question, const wxString& caption) = 0;
    // The same with another icon; without one of its own, as AskYesNo.
    virtual bool AskYesNoWithIcon(const wxString& question, const wxString& caption, PromptIcon)
    {
        return AskYesNo(question, caption);
    }
    // A question with Yes, No and Cancel; without one of its own, AskYesNo's answer.
    virtual YesNoCancel AskYesNoCancel(const wxString& question, const wxString& caption)
    {
        return AskYesNo(question, caption) ? YesNoCancel::Yes : YesNoCancel::No;
    }
    // The "Save File" chooser. Returns false when the user cancelled; otherwise `path`
    // holds the chosen file.
    virtual bool AskSaveFileName(const wxString& title, const wxString& defaultPath,
                                 wxString& path) = 0;
    // Shows the properties of a file (its name, kind, size, times, mode).
    virtual void ShowFileProperties(const wxString& path) = 0;
    // Starts a modal progress display over [0, maximum]; it ends when the sink is destroyed.
    // `intervalMs` is the least time between two changes of its text.
    virtual std::unique_ptr<ProgressSink> StartProgress(uint64_t maximum, const wxString& message,
                                                        const wxString& title,
                                                        unsigned intervalMs = 1000) = 0;
};

// The question of a long operation whose progress display reported a stop:
// "Are you sure you want to abort?" captioned "O. Hex". True to abort, false to go on.
bool AskAbort();

// A message box captioned "Message", the caption of the program's ordinary notices.
void ShowMessage(const wxString& text);

// The installed prompts. Until something is installed, a console stand-in answers: it prints
// messages to standard error, says No, cancels file choices and never stops a progress.
UserPrompts& Prompts();
// Installs `prompts` (not owned; nullptr restores the console stand-in) and returns the
// previous one.
UserPrompts* InstallPrompts(UserPrompts* prompts);

// While it lives, the installed prompts: it counts the messages shown and passes every prompt
// on to the prompts installed before it, so that a command can tell whether what it called
// already said why it failed.
class MessageCounter : public UserPrompts {
public:
    MessageCounter();
    ~MessageCounter() override;
    MessageCounter(const MessageCounter&) = delete;
    MessageCounter& operator=(const MessageCounter&) = delete;

    unsigned Count() const { return m_count; }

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
    UserPrompts* m_pNext;
    unsigned m_count = 0;
};
