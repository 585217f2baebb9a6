#include "util/userprompts.h"

#include <cstdio>

namespace {

class ConsoleProgress : public ProgressSink {
public:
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
    g_prompts = prompts ? prompts : &g_consolePrompts;
    return previous;
}
