/*
 * Supplies the default FileChoosers, which answer with the toolkit's file dialogs, and one
 * process-wide pointer through which callers reach whichever choosers are installed. The open
 * chooser attaches a customize hook, so the dialog carries a read-only check box that starts from
 * the caller's flag and, after OK, writes its state back. The save choosers ask before an existing
 * file is replaced. Choosers() and InstallChoosers() share a pointer that starts at the toolkit
 * choosers, so a test can swap in its own and later put them back.
 */
#include "app/filechoosers.h"

#include <wx/filedlg.h>
#include <wx/filedlgcustomize.h>

#include "toolkit/filechooser_gui.h"

namespace {

// Every file: on GTK a pattern of "*.*" would hide the names without a dot.
const wxString kAllFiles = wxFileSelectorDefaultWildcardStr;

// The read-only box inside the toolkit's open dialog.
class ReadOnlyBoxHook : public wxFileDialogCustomizeHook {
public:
    explicit ReadOnlyBoxHook(bool readOnly) : m_bReadOnly(readOnly) {}

    void AddCustomControls(wxFileDialogCustomize& customizer) override
    {
        m_pBox = customizer.AddCheckBox("Open as &read-only");
        m_pBox->SetValue(m_bReadOnly);
    }
    // Called when the dialog is accepted, before ShowModal returns, so IsReadOnly afterwards gives
    // the box's last state.
    void TransferDataFromCustomControls() override { m_bReadOnly = m_pBox->GetValue(); }

    bool IsReadOnly() const { return m_bReadOnly; }

private:
    bool m_bReadOnly;
    wxFileDialogCheckBox* m_pBox = nullptr;
};

class ToolkitChoosers : public FileChoosers {
public:
    bool ChooseFilesToOpen(wxWindow* parent, const wxString& folder, bool& readOnly,
                           wxArrayString& paths) override
    {
        wxFileDialog dialog(parent, "Open File", folder, wxString(), kAllFiles,
                            wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST, wxDefaultPosition,
                            wxDefaultSize, "filedlg");
        ReadOnlyBoxHook hook(readOnly);
        dialog.SetCustomizeHook(hook);
        if (dialog.ShowModal() != wxID_OK)
            return false;
        // Only reached after OK; on Cancel the caller's flag and paths are left as they were.
        readOnly = hook.IsReadOnly();
        paths = ChosenFileNames(dialog);
        return true;
    }

    bool ChooseFileToSave(wxWindow* parent, wxString& path) override
    {
        return ChooseFileToSave(parent, "Save File", kAllFiles, path);
    }
    bool ChooseFileToSave(wxWindow* parent, const wxString& message, const wxString& wildcard,
                          wxString& path) override
    {
        wxFileDialog dialog(parent, message, wxString(), wxString(), wildcard,
                            wxFD_SAVE | wxFD_OVERWRITE_PROMPT, wxDefaultPosition, wxDefaultSize,
                            "filedlg");
        if (dialog.ShowModal() != wxID_OK)
            return false;
        const wxArrayString chosen = ChosenFileNames(dialog);
        // Even after OK, the chosen names may be empty; the path is then empty and the result is
        // still true.
        path = chosen.empty() ? wxString() : chosen[0];
        return true;
    }
};

ToolkitChoosers g_toolkitChoosers;
FileChoosers* g_choosers = &g_toolkitChoosers;

} // namespace

FileChoosers& Choosers()
{
    return *g_choosers;
}

FileChoosers* InstallChoosers(FileChoosers* choosers)
{
    FileChoosers* previous = g_choosers;
    // Passing nullptr puts the toolkit choosers back instead of leaving the pointer empty, so
    // Choosers() can always dereference it.
    g_choosers = choosers ? choosers : &g_toolkitChoosers;
    return previous;
}
