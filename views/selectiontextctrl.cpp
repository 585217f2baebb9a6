#include "views/selectiontextctrl.h"

wxDEFINE_EVENT(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, wxCommandEvent);

SelectionTextCtrl::SelectionTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value,
                                     const wxPoint& pos, const wxSize& size, long style,
                                     const wxString& name)
    : wxTextCtrl(parent, id, value, pos, size, style, wxDefaultValidator, name)
{
    TakeSelectionAsReported();
    Bind(wxEVT_KEY_UP, &SelectionTextCtrl::OnMouseOrKey, this);
    Bind(wxEVT_LEFT_UP, &SelectionTextCtrl::OnMouseOrKey, this);
    Bind(wxEVT_MOTION, &SelectionTextCtrl::OnMouseOrKey, this);
}

void SelectionTextCtrl::SetValue(const wxString& value)
{
    wxTextCtrl::SetValue(value);
    TakeSelectionAsReported();
}

void SelectionTextCtrl::ChangeValue(const wxString& value)
{
    wxTextCtrl::ChangeValue(value);
    TakeSelectionAsReported();
}

void SelectionTextCtrl::Clear()
{
    wxTextCtrl::Clear();
    TakeSelectionAsReported();
}

void SelectionTextCtrl::OnInternalIdle()
{
    CheckSelection();
    wxTextCtrl::OnInternalIdle();
}

void SelectionTextCtrl::OnMouseOrKey(wxEvent& event)
{
    // The control handles the event first: the selection it reads back is the new one.
    event.Skip();
    if (event.GetEventType() != wxEVT_MOTION || static_cast<wxMouseEvent&>(event).Dragging())
        CallAfter(&SelectionTextCtrl::CheckSelection);
}

void SelectionTextCtrl::CheckSelection()
{
    long from = 0, to = 0;
    GetSelection(&from, &to);
    if (from == m_nReportedFrom && to == m_nReportedTo)
        return;
    m_nReportedFrom = from;
    m_nReportedTo = to;
    wxCommandEvent event(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, GetId());
    event.SetEventObject(this);
    event.SetInt(int(from));
    event.SetExtraLong(to);
    GetEventHandler()->ProcessEvent(event);
}

void SelectionTextCtrl::TakeSelectionAsReported()
{
    GetSelection(&m_nReportedFrom, &m_nReportedTo);
}
