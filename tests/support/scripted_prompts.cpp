/*
 * Stands in for the application's UserPrompts while it exists: the constructor installs it and
 * keeps whatever InstallPrompts hands back, and the destructor reinstalls that. Every prompt
 * appends a Shown record, so tests read what was asked from shown or through Texts. Questions and
 * save dialogs take the front of their own queue and fall back to No or cancel once it is empty.
 * Each progress sink it hands out logs every position into progressPositions and decides whether
 * to go on through onProgress or else through the cancelProgressAtUpdate value read when that
 * progress started.
 */
#include "support/scripted_prompts.h"

namespace {

std::string Utf8(const wxString& s)
{
    return std::string(s.utf8_str().data());
}

class ScriptedProgress : public ProgressSink {
public:
    ScriptedProgress(ScriptedPrompts& owner, int cancelAt) : m_owner(owner), m_cancelAt(cancelAt) {}
    bool UpdateProgress(uint64_t position, bool, const wxString&) override
    {
        m_owner.progressPositions.push_back(position);
        if (m_owner.onProgress)
            return m_owner.onProgress();
        // Post-increment makes update number cancelAt the first to stop: with cancelAt 2, updates
        // 0 and 1 return true and update 2 returns false; a negative cancelAt never stops. While
        // onProgress is set this line is not reached and m_updates does not advance.
        return m_cancelAt < 0 || m_updates++ < m_cancelAt;
    }

private:
    ScriptedPrompts& m_owner;
    int m_cancelAt;
    int m_updates = 0;
};

} // namespace

ScriptedPrompts::ScriptedPrompts() : m_previous(InstallPrompts(this)) {}

ScriptedPrompts::~ScriptedPrompts()
{
    InstallPrompts(m_previous);
}

std::vector<std::string> ScriptedPrompts::Texts(const std::string& kind) const
{
    std::vector<std::string> texts;
    for (const Shown& s : shown)
        if (s.kind == kind)
            texts.push_back(s.text);
    return texts;
}

void ScriptedPrompts::ShowMessage(const wxString& text, const wxString& caption)
{
    shown.push_back({"message", Utf8(text), Utf8(caption)});
}

bool ScriptedPrompts::AskYesNo(const wxString& question, const wxString& caption)
{
    shown.push_back({"question", Utf8(question), Utf8(caption)});
    if (yesNoAnswers.empty())
        return false;
    bool answer = yesNoAnswers.front();
    yesNoAnswers.pop_front();
    return answer;
}

bool ScriptedPrompts::AskYesNoWithIcon(const wxString& question, const wxString& caption,
                                       PromptIcon icon)
{
    const bool answer = AskYesNo(question, caption);
    // AskYesNo has just pushed this question's record, so back() is that record; its icon replaces
    // the default Question.
    shown.back().icon = icon;
    return answer;
}

YesNoCancel ScriptedPrompts::AskYesNoCancel(const wxString& question, const wxString& caption)
{
    shown.push_back({"question3", Utf8(question), Utf8(caption)});
    if (yesNoCancelAnswers.empty())
        return YesNoCancel::No;
    const YesNoCancel answer = yesNoCancelAnswers.front();
    yesNoCancelAnswers.pop_front();
    return answer;
}

bool ScriptedPrompts::AskSaveFileName(const wxString& title, const wxString&, wxString& path)
{
    shown.push_back({"save", Utf8(title), ""});
    if (saveFileNames.empty())
        return false;
    std::string name = saveFileNames.front();
    saveFileNames.pop_front();
    // A queued empty name is how a test scripts Cancel; an exhausted queue also returns false, and
    // in both cases path is left as it was.
    if (name.empty())
        return false;
    path = wxString::FromUTF8(name);
    return true;
}

void ScriptedPrompts::ShowFileProperties(const wxString& path)
{
    shown.push_back({"properties", Utf8(path), ""});
}

std::unique_ptr<ProgressSink> ScriptedPrompts::StartProgress(uint64_t, const wxString& message,
                                                             const wxString& title, unsigned)
{
    shown.push_back({"progress", Utf8(message), Utf8(title)});
    // cancelProgressAtUpdate is read here, so changing it later affects only progresses started
    // afterwards.
    return std::make_unique<ScriptedProgress>(*this, cancelProgressAtUpdate);
}
