/*
 * Keeps one global pointer to the installed UserPrompts, which starts at a console fallback that
 * cannot be null. The free functions route every prompt through that pointer. InstallPrompts swaps
 * it and hands back the previous one. A MessageCounter installs itself when constructed and
 * reinstalls whatever it found when destroyed, so counters nest. They must end in the reverse
 * order they began, or a stale pointer is put back.
 */
#include "util/userprompts.h"

#include <cstdio>

namespace {

class ConsoleProgress : public ProgressSink {
public:
    // It never reports a stop, so long operations under the console fallback run to the end.
    bool UpdateProgress(uint64_t, bool, const wxString&) override { return true; }
};

class ConsolePrompts : public UserPrompts {
public:
    void ShowMessage(const wxString& text, const wxString& caption) override
    {
        std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
    }
    bool AskYesNo(const wxString& question, const wxString& caption) override
    {
        std::fprintf(stderr, "%s: %s [answered No]\n", caption.utf8_str().data(),
                     question.utf8_str().data());
        // Always answering No means AskAbort under the console fallback lets operations go on.
        return false;
    }
    bool AskSaveFileName(const wxString&, const wxString&, wxString&) override { return false; }
    void ShowFileProperties(const wxString& path) override
    {
        std::fprintf(stderr, "Properties of %s\n", path.utf8_str().data());
    }
    std::unique_ptr<ProgressSink> StartProgress(uint64_t, const wxString&, const wxString&,
                                                unsigned) override
    {
        return std::make_unique<ConsoleProgress>();
    }
};

ConsolePrompts g_consolePrompts;
UserPrompts* g_prompts = &g_consolePrompts;

} // namespace

bool AskAbort()
{
    return Prompts().AskYesNo("Are you sure you want to abort?", "O. Hex");
}

UserPrompts& Prompts()
{
    return *g_prompts;
}

void ShowMessage(const wxString& text)
{
    g_prompts->ShowMessage(text, "Message");
}

UserPrompts* InstallPrompts(UserPrompts* prompts)
{
    UserPrompts* previous = g_prompts;
    // Since null maps to the console fallback, the returned pointer and the counters' m_pNext are
    // never null.
    g_prompts = prompts ? prompts : &g_consolePrompts;
    return previous;
}

// Installing happens in the member initialiser, so from construction on, every prompt routed
// through Prompts() reaches this object.
MessageCounter::MessageCounter() : m_pNext(InstallPrompts(this)) {}

MessageCounter::~MessageCounter()
{
    InstallPrompts(m_pNext);
}

void MessageCounter::ShowMessage(const wxString& text, const wxString& caption)
{
    // Only ShowMessage is counted; questions, file choosers and progress displays pass through
    // uncounted.
    ++m_count;
    m_pNext->ShowMessage(text, caption);
}

bool MessageCounter::AskYesNo(const wxString& question, const wxString& caption)
{
    return m_pNext->AskYesNo(question, caption);
}

bool MessageCounter::AskYesNoWithIcon(const wxString& question, const wxString& caption,
                                      PromptIcon icon)
{
    // This override forwards the icon itself. The base default would instead call this class's
    // AskYesNo, and the next prompts would receive the question without the icon.
    return m_pNext->AskYesNoWithIcon(question, caption, icon);
}

YesNoCancel MessageCounter::AskYesNoCancel(const wxString& question, const wxString& caption)
{
    return m_pNext->AskYesNoCancel(question, caption);
}

bool MessageCounter::AskSaveFileName(const wxString& title, const wxString& defaultPath,
                                     wxString& path)
{
    return m_pNext->AskSaveFileName(title, defaultPath, path);
}

void MessageCounter::ShowFileProperties(const wxString& path)
{
    m_pNext->ShowFileProperties(path);
}

std::unique_ptr<ProgressSink> MessageCounter::StartProgress(uint64_t maximum,
                                                            const wxString& message,
                                                            const wxString& title,
                                                            unsigned intervalMs)
{
    return m_pNext->StartProgress(maximum, message, title, intervalMs);
}
