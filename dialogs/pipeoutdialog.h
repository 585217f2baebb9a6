// "Special Output": whether the whole document or the selection goes to a file, a pipe or a
// device, or into an external command. The dialog only collects the choice; the command is an
// argument vector, so the user's text reaches a shell only when "Default &shell" is ticked.
#pragma once

#include <vector>

#include <wx/dialog.h>

class AppSettings;
class oxRecentChoice;
class wxCheckBox;
class wxRadioBox;

class oxPipeOutDialog : public wxDialog {
public:
    // The three boxes remember their texts in the settings' spawn histories; `settings` must
    // outlive the dialog.
    oxPipeOutDialog(wxWindow* parent, AppSettings& settings);

    // Preselects "Selection &only" when the selection holds at least one byte, else "&Whole
    // document".
    void UseSelection(bool selectionHoldsBytes);

    // "&Pipe to process" is chosen.
    bool IsPipe() const;
    bool IsSelectionOnly() const;
    // The file to write, or the program to run: the default shell when it is ticked.
    wxString GetTarget() const;
    // The program and its arguments (see BuildCommandVector); empty when there is no program.
    std::vector<wxString> GetCommandVector() const;
    wxString GetDirectory() const;

    const wxString& GetDefaultShell() const { return m_defaultShell; }
    wxRadioBox* GetWhatBox() const { return m_what; }
    wxRadioBox* GetWhitherBox() const { return m_whither; }
    wxCheckBox* GetDefaultShellBox() const { return m_useShell; }
    oxRecentChoice* GetTargetBox() const { return m_target; }
    oxRecentChoice* GetArgumentsBox() const { return m_arguments; }
    oxRecentChoice* GetDirectoryBox() const { return m_directory; }

    void OnDefaultShell(wxCommandEvent& event);

private:
    wxString m_defaultShell;
    wxRadioBox* m_what;
    wxRadioBox* m_whither;
    wxCheckBox* m_useShell;
    oxRecentChoice* m_target;
    oxRecentChoice* m_arguments;
    oxRecentChoice* m_directory;

    wxDECLARE_EVENT_TABLE();
};
