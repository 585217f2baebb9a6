/*
 * Implements the program's user prompts with wx dialogs. Each box and dialog here takes its parent
 * from DialogParent, which prefers the newest shown progress window or modal dialog, so a new box
 * stacks over whatever is already up. Questions go through ShowMessageBox and map the pressed
 * button's id to the caller's answer. StartProgress wraps an oxProgressDialog in a ProgressSink
 * whose destruction closes it, and InstallWxPrompts registers one static instance.
 */
#include "widgets/wxprompts_gui.h"

#include <wx/app.h>
#include <wx/datetime.h>
#include <wx/dialog.h>
#include <wx/filedlg.h>
#include <wx/filename.h>
#include <wx/msgdlg.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/toplevel.h>

#include "platform/errors.h"
#include "platform/filestatus.h"
#include "util/messagetext.h"
#include "util/numformat.h"
#include "widgets/focusreturn_gui.h"
#include "widgets/progressdialog_gui.h"

namespace {

class DialogProgress : public ProgressSink {
public:
    // The dialog is created, and so shown and painted, as soon as the sink is made.
    DialogProgress(uint64_t maximum, wxWindow* parent, const wxString& message,
                   const wxString& title, unsigned intervalMs)
        : m_dialog(
              std::make_unique<oxProgressDialog>(maximum, parent, message, title, intervalMs))
    {
    }
    ~DialogProgress() override
    {
        // Deleted at once, not at idle time, so that the windows it disabled work again.
        m_dialog.reset();
    }
    DialogProgress(const DialogProgress&) = delete;
    DialogProgress& operator=(const DialogProgress&) = delete;

    bool UpdateProgress(uint64_t position, bool withRate, const wxString& extra) override
    {
        return m_dialog->UpdateProgress(position, withRate, extra);
    }

private:
    std::unique_ptr<oxProgressDialog> m_dialog;
};

wxString TimeText(int64_t seconds)
{
    // Seconds since the epoch, formatted in local time as year-month-day hour:minute:second.
    return wxDateTime(time_t(seconds)).Format("%Y-%m-%d %H:%M:%S");
}

wxString ModeText(uint32_t mode)
{
    wxString letters;
    const char* rwx = "rwxrwxrwx";
    // Bit 0400, owner read, pairs with the first letter, and each step moves one bit down, so mode
    // 0754 gives rwxr-xr--.
    for (int bit = 0; bit < 9; ++bit)
        letters += (mode & (0400u >> bit)) ? rwx[bit] : '-';
    // The octal number keeps any bits above the nine permission bits, which the letters do not
    // show.
    return wxString::Format("%04o (%s)", mode, letters);
}

wxString IdText(const std::string& name, uint32_t id)
{
    // Without a name only the number is shown, as "1000"; with a name, as "name (1000)".
    return name.empty() ? wxString::Format("%u", id)
                        : wxString::Format("%s (%u)", wxString::FromUTF8(name), id);
}

} // namespace

wxWindow* DialogParent(wxWindow* asker)
{
    // Windows are listed in the order they were made: one shown over another came later.
    for (auto node = wxTopLevelWindows.GetLast(); node; node = node->GetPrevious()) {
        wxWindow* window = node->GetData();
        // Hidden windows and those waiting for deletion cannot carry a box.
        if (!window->IsShown() || (wxTheApp && wxTheApp->IsScheduledForDestruction(window)))
            continue;
        auto* dialog = dynamic_cast<wxDialog*>(window);
        // A progress dialog counts even though it runs no modal loop, since it disables the other
        // windows while it is up.
        if (dynamic_cast<oxProgressDialog*>(window) || (dialog && dialog->IsModal()))
            return window;
    }
    if (asker)
        return wxGetTopLevelParent(asker);
    // The window that started the run, so that the window manager gives it the keyboard back
    // when the progress window or box goes.
    if (wxWindow* inUse = FocusReturn::WindowInUse())
        return inUse;
    // Without an application object there is no parent at all.
    return wxTheApp ? wxTheApp->GetTopWindow() : nullptr;
}

namespace {

// The title of a box that its caller gave no caption.
constexpr const char kProgramTitle[] = "O. Hex";

} // namespace

int ShowMessageBox(const wxString& text, const wxString& caption, long style, wxWindow* asker)
{
    // An empty caption is replaced by the program's title.
    const wxString title = caption.empty() ? wxString(kProgramTitle) : caption;
    wxMessageDialog dialog(DialogParent(asker), FitMessageText(text), title, style);
    // wxGTK leaves the title bar empty for its default caption, "Message", and makes the
    // window only inside ShowModal: the title goes on once the window is there.
    dialog.CallAfter([&dialog, title] {
        if (dialog.GetHandle())
            dialog.wxDialog::SetTitle(title);
    });
    return dialog.ShowModal();
}

void WxPrompts::ShowMessage(const wxString& text, const wxString& caption)
{
    ShowMessageBox(text, caption, wxOK, nullptr);
}

bool WxPrompts::AskYesNo(const wxString& question, const wxString& caption)
{
    return ShowMessageBox(question, caption, wxYES_NO | wxICON_QUESTION, nullptr) == wxID_YES;
}

bool WxPrompts::AskYesNoWithIcon(const wxString& question, const wxString& caption, PromptIcon icon)
{
    // Any icon other than Information or Error falls back to the question icon.
    const long iconStyle = icon == PromptIcon::Information ? wxICON_INFORMATION
                           : icon == PromptIcon::Error     ? wxICON_ERROR
                                                           : wxICON_QUESTION;
    return ShowMessageBox(question, caption, wxYES_NO | iconStyle, nullptr) == wxID_YES;
}

YesNoCancel WxPrompts::AskYesNoCancel(const wxString& question, const wxString& caption)
{
    switch (ShowMessageBox(question, caption, wxYES_NO | wxCANCEL | wxICON_QUESTION, nullptr)) {
    case wxID_YES: return YesNoCancel::Yes;
    case wxID_NO: return YesNoCancel::No;
    // Any id other than Yes or No maps to Cancel.
    default: return YesNoCancel::Cancel;
    }
}

bool WxPrompts::AskSaveFileName(const wxString& title, const wxString& defaultPath,
                                wxString& path)
{
    wxFileName name(defaultPath);
    // The default path is split into a starting directory and a suggested name.
    // wxFD_OVERWRITE_PROMPT makes the chooser confirm before replacing an existing file.
    wxFileDialog dialog(DialogParent(), title, name.GetPath(), name.GetFullName(),
                        wxFileSelectorDefaultWildcardStr, wxFD_SAVE | wxFD_OVERWRITE_PROMPT);
    if (dialog.ShowModal() != wxID_OK)
        return false;
    // `path` is written only on OK; on cancel it keeps the caller's value.
    path = dialog.GetPath();
    return true;
}

void WxPrompts::ShowFileProperties(const wxString& path)
{
    FileStatus status;
    int errorCode = 0;
    // On failure the system's text for errorCode is shown and no properties dialog opens.
    if (!ReadFileStatus(path, status, errorCode)) {
        ShowMessage(wxString::Format("Couldn't read the properties of \"%s\".\n%s", path,
                                     wxString::FromUTF8(SystemErrorText(errorCode))),
                    "Message");
        return;
    }
    // Each pair is a caption and its value, laid out as one row of the two-column grid below.
    const std::pair<wxString, wxString> rows[] = {
        {"Name", path},
        {"Kind", DescribeFileKind(status.kind)},
        {"Size", FormatDecimalGrouped(status.size) + " bytes"},
        {"Modified", TimeText(status.modified)},
        {"Accessed", TimeText(status.accessed)},
        {"Changed", TimeText(status.changed)},
        {"Mode", ModeText(status.mode)},
        {"Owner", IdText(status.ownerName, status.ownerId) + ", group " +
                      IdText(status.groupName, status.groupId)},
    };

    wxDialog dialog(DialogParent(), wxID_ANY, "Properties of " + wxFileName(path).GetFullName());
    // Two columns, with 12 px between them and 4 px between rows.
    auto* grid = new wxFlexGridSizer(2, wxSize(12, 4));
    for (const auto& row : rows) {
        grid->Add(new wxStaticText(&dialog, wxID_ANY, row.first + ":"));
        grid->Add(new wxStaticText(&dialog, wxID_ANY, row.second));
    }
    auto* column = new wxBoxSizer(wxVERTICAL);
    column->Add(grid, 1, wxALL | wxEXPAND, 12);
    column->Add(dialog.CreateButtonSizer(wxOK), 0, wxALL | wxEXPAND, 8);
    // Sizes the dialog to the grid plus the row holding the OK button.
    dialog.SetSizerAndFit(column);
    dialog.ShowModal();
}

std::unique_ptr<ProgressSink> WxPrompts::StartProgress(uint64_t maximum, const wxString& message,
                                                       const wxString& title, unsigned intervalMs)
{
    // The parent is chosen when the progress starts, so a progress window started over a modal
    // dialog goes above it.
    return std::make_unique<DialogProgress>(maximum, DialogParent(), message, title, intervalMs);
}

void InstallWxPrompts()
{
    // Static so that the pointer handed to InstallPrompts stays valid for the whole process.
    static WxPrompts prompts;
    InstallPrompts(&prompts);
}
