/*
 * Builds the go-to-address panel and the dialog that hosts it. On "&Go" the panel parses the typed
 * text with ParseUInt64, then hands the value, the chosen origin and the place captured at
 * construction to ComputeGotoOffset. If both succeed it stores the value and target and ends a
 * modal parent dialog with wxID_OK; if either fails it shows a message and the dialog stays open.
 * GotoDlg2 only wraps the panel and turns Escape and the close box into wxID_CANCEL. GetValue and
 * GetTargetOffset stay 0 until a successful "&Go", so callers read them after a wxID_OK result.
 */
#include "dialogs/gotodlg.h"

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/radiobox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/dialogkeys.h"
#include "dialogs/recentchoice.h"
#include "settings/appsettings.h"
#include "util/numformat.h"
#include "widgets/wxprompts_gui.h"

namespace {

// Ids that the event table routes by; the address box must keep ID_ADDRESS for OnAddressChanged to
// get its text events.
enum { ID_ADDRESS_LABEL = 100, ID_ADDRESS = 101, ID_GET_CURSOR = 102 };

} // namespace

wxBEGIN_EVENT_TABLE(GotoDlgPanel, wxPanel)
    EVT_TEXT(ID_ADDRESS, GotoDlgPanel::OnAddressChanged)
    EVT_BUTTON(ID_GET_CURSOR, GotoDlgPanel::OnGetCursorPosition)
    EVT_BUTTON(wxID_OK, GotoDlgPanel::OnGo)
wxEND_EVENT_TABLE()

GotoDlgPanel::GotoDlgPanel(wxWindow* parent, const GotoPlace& place, AppSettings& settings,
                           wxWindowID id, const wxPoint& pos, const wxSize& size)
    : wxPanel(parent, id, pos, size, wxTAB_TRAVERSAL), m_place(place)
{
    auto* label = new wxStaticText(this, ID_ADDRESS_LABEL, "&Address");
    // The address box draws on the go-to history kept in settings.asGoto.
    m_address = new oxRecentChoice(this, ID_ADDRESS, settings.asGoto, wxString(), -1);
    auto* hint = new wxStaticText(this, wxID_ANY, "Prefix with \"+\", \"-\", or \"x\"");
    auto* getCursor = new wxButton(this, ID_GET_CURSOR, "Get &Cursor Position");
    m_extend = new wxCheckBox(this, wxID_ANY, "E&xtend Selection");
    // Each entry's index is the origin handed to ComputeGotoOffset, so the order must follow
    // origin constants such as kGotoAbsolute.
    const wxString origins[] = {"Ab&solute address", "&Beginning of file", "Cursor (&forward)",
                                "Cursor (bac&kward)", "&End of file"};
    m_origin = new wxRadioBox(this, wxID_ANY, "&Origin", wxDefaultPosition, wxDefaultSize,
                              WXSIZEOF(origins), origins, 1, wxRA_SPECIFY_COLS);
    m_origin->SetSelection(kGotoAbsolute);
    ChooseByArrowKeys(*m_origin);
    auto* go = new wxButton(this, wxID_OK, "&Go");
    go->SetDefault();

    auto* left = new wxBoxSizer(wxVERTICAL);
    left->Add(label, 0, wxBOTTOM, 10);
    left->Add(m_address, 0, wxEXPAND | wxBOTTOM, 10);
    left->Add(hint, 0, wxBOTTOM, 10);
    left->Add(getCursor, 0, wxBOTTOM, 10);
    left->Add(m_extend, 0);
    auto* row = new wxBoxSizer(wxHORIZONTAL);
    row->Add(left, 1, wxEXPAND | wxALL, 10);
    row->Add(m_origin, 0, wxALL, 10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(row, 1, wxEXPAND);
    sizer->Add(go, 0, wxALIGN_CENTER_HORIZONTAL | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(sizer);
}

int GotoDlgPanel::GetOrigin() const
{
    return m_origin->GetSelection();
}

bool GotoDlgPanel::IsExtendSelection() const
{
    return m_extend->GetValue();
}

void GotoDlgPanel::OnAddressChanged(wxCommandEvent& event)
{
    // Skips so the text event goes on propagating; nothing else is done with it.
    event.Skip();
}

void GotoDlgPanel::OnGetCursorPosition(wxCommandEvent&)
{
    // Uses the cursor captured in m_place when the panel was built, not the view's live cursor.
    m_address->SetValue(FormatGotoCursor(m_place.cursor));
}

void GotoDlgPanel::OnGo(wxCommandEvent&)
{
    const wxString text = m_address->GetValue();
    uint64_t value = 0;
    // An address that does not parse keeps the dialog open, with m_value and m_target unchanged.
    if (!ParseUInt64(text, value)) {
        ShowMessageBox(wxString::Format("I don't understand %s.", text), "Message",
                       wxOK | wxCENTRE, this);
        return;
    }
    uint64_t target = 0;
    // A value that parses but cannot be reached from the chosen origin also keeps the dialog open
    // and the stored results unchanged.
    if (!ComputeGotoOffset(value, GetOrigin(), m_place, target)) {
        ShowMessageBox(wxString::Format("Couldn't seek to %s.", text), "Message",
                       wxOK | wxCENTRE, this);
        return;
    }
    m_value = value;
    m_target = target;
    // Ends the dialog only when the parent is a modal wxDialog; under any other parent the panel
    // just stores the result.
    if (auto* dialog = wxDynamicCast(GetParent(), wxDialog); dialog && dialog->IsModal())
        dialog->EndModal(wxID_OK);
}

GotoDlg2::GotoDlg2(wxWindow* parent, const GotoPlace& place, AppSettings& settings)
    : wxDialog(parent, wxID_ANY, "Go to address")
{
    m_panel = new GotoDlgPanel(this, place, settings);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_panel, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // Escape and the close box cancel. Without a Cancel button the toolkit would map them to
    // "&Go" and move the cursor.
    SetEscapeId(wxID_NONE);
    // With no escape id, Escape reaches this hook, which decides what it does.
    Bind(wxEVT_CHAR_HOOK, &GotoDlg2::OnCharHook, this);
    ReturnClicksAtOnce(*this);
    Bind(wxEVT_CLOSE_WINDOW, &GotoDlg2::OnCloseBox, this);
}

void GotoDlg2::OnCharHook(wxKeyEvent& event)
{
    // Escape cancels only while modal; any other key, or Escape on a modeless dialog, goes on as
    // usual.
    if (event.GetKeyCode() == WXK_ESCAPE && IsModal())
        EndModal(wxID_CANCEL);
    else
        event.Skip();
}

void GotoDlg2::OnCloseBox(wxCloseEvent&)
{
    // A modeless dialog is hidden rather than destroyed.
    if (IsModal())
        EndModal(wxID_CANCEL);
    else
        Hide();
}
