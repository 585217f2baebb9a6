/*
 * Builds the "Special Output" dialog: two radio boxes for what to send and where, a default-shell
 * box, and three entry boxes backed by the settings' histories. The caller reads the choice
 * through the getters once the dialog closes. Ticking the shell box locks the target box on a
 * display of the shell and its switch. GetTarget and GetCommandVector still take the shell from
 * m_defaultShell, never from that displayed text.
 */
#include "dialogs/pipeoutdialog.h"

#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/recentchoice.h"
#include "settings/appsettings.h"
#include "tools/commandargs.h"

namespace {

// The only control whose events the table routes, so this id only has to differ from the ids the
// dialog's other controls use.
enum { ID_DEFAULT_SHELL = 6000 };
// What the target box shows after the shell while "Default &shell" is ticked.
const char kShellSwitch[] = "-c";

} // namespace

wxBEGIN_EVENT_TABLE(oxPipeOutDialog, wxDialog)
    EVT_CHECKBOX(ID_DEFAULT_SHELL, oxPipeOutDialog::OnDefaultShell)
wxEND_EVENT_TABLE()

oxPipeOutDialog::oxPipeOutDialog(wxWindow* parent, AppSettings& settings)
    : wxDialog(parent, wxID_ANY, "Special Output", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_defaultShell(DefaultShell())
{
    const wxString what[] = {"&Whole document", "Selection &only"};
    m_what = new wxRadioBox(this, wxID_ANY, "Send What", wxDefaultPosition, wxDefaultSize,
                            WXSIZEOF(what), what, 1, wxRA_SPECIFY_COLS);
    const wxString whither[] = {"&Pipe to process", "Special &file"};
    m_whither = new wxRadioBox(this, wxID_ANY, "Send Whither", wxDefaultPosition, wxDefaultSize,
                               WXSIZEOF(whither), whither, 1, wxRA_SPECIFY_COLS);
    m_useShell = new wxCheckBox(this, ID_DEFAULT_SHELL, "Default &shell");

    const wxSize boxSize(200, 20);
    // Two columns hold a label and a box; column 1 grows, so the boxes widen as the dialog is
    // resized.
    auto* grid = new wxFlexGridSizer(2, 10, 10);
    grid->AddGrowableCol(1);
    auto addBox = [this, grid, &boxSize](const wxString& label, wxArrayString& history) {
        grid->Add(new wxStaticText(this, wxID_ANY, label), 0, wxALIGN_CENTER_VERTICAL);
        // A maximum count of -1 never cuts the history. Auto-save stays on, so each box saves its
        // text into its settings history when it is destroyed.
        auto* box = new oxRecentChoice(this, wxID_ANY, history, wxString(), -1);
        box->SetMinSize(boxSize);
        grid->Add(box, 1, wxEXPAND);
        return box;
    };
    m_target = addBox("&Target file or command", settings.asSpawnCmd);
    m_arguments = addBox("&Arguments", settings.asSpawnArgs);
    m_directory = addBox("Working &directory", settings.asSpawnPath);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_what, 0, wxEXPAND | wxALL, 10);
    sizer->Add(m_whither, 0, wxEXPAND | wxALL, 10);
    sizer->Add(m_useShell, 0, wxALL, 10);
    sizer->Add(grid, 0, wxEXPAND | wxALL, 10);
    sizer->Add(CreateStdDialogButtonSizer(wxOK | wxCANCEL), 0, wxALIGN_CENTER_HORIZONTAL | wxALL, 10);
    SetSizerAndFit(sizer);
}

void oxPipeOutDialog::UseSelection(bool selectionHoldsBytes)
{
    // Index 1 is "Selection &only" and index 0 is "&Whole document", in the order of the what
    // labels.
    m_what->SetSelection(selectionHoldsBytes ? 1 : 0);
}

bool oxPipeOutDialog::IsPipe() const
{
    return m_whither->GetSelection() == 0;
}

bool oxPipeOutDialog::IsSelectionOnly() const
{
    return m_what->GetSelection() == 1;
}

wxString oxPipeOutDialog::GetTarget() const
{
    // While the box is ticked, the target box's text is only a display, so the shell path comes
    // from m_defaultShell.
    return m_useShell->GetValue() ? m_defaultShell : m_target->GetValue();
}

std::vector<wxString> oxPipeOutDialog::GetCommandVector() const
{
    // The raw target text goes along with the tick and the shell, so BuildCommandVector alone
    // decides how the shell and the user's text combine.
    return BuildCommandVector(m_target->GetValue(), m_arguments->GetValue(),
                              m_useShell->GetValue(), m_defaultShell);
}

wxString oxPipeOutDialog::GetDirectory() const
{
    return m_directory->GetValue();
}

void oxPipeOutDialog::OnDefaultShell(wxCommandEvent& event)
{
    if (event.IsChecked()) {
        m_target->Disable();
        // For a shell at /bin/sh, for example, the disabled box reads "/bin/sh -c".
        m_target->SetValue(m_defaultShell + " " + kShellSwitch);
    } else {
        m_target->Enable();
        // Unticking enables the box again and empties it, so the shell display is not taken as a
        // typed target.
        m_target->Clear();
        m_target->SetValue(wxString());
    }
}
