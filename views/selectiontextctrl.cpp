#include "views/selectiontextctrl.h"

#include <cstdint>

#include "platform/textappend_gui.h"

wxDEFINE_EVENT(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, wxCommandEvent);

namespace {

// A surrogate or a value past U+10FFFF becomes U+FFFD.
void ToUtf8(const wxString& text, std::string& out)
{
    const wchar_t* chars = text.wc_str();
    const size_t count = text.length();
    out.resize(count * 4);
    char* p = out.data();
    for (size_t i = 0; i < count; ++i) {
        uint32_t c = uint32_t(chars[i]);
        if ((c >= 0xD800 && c <= 0xDFFF) || c > 0x10FFFF)
            c = 0xFFFD;
        if (c < 0x80) {
            *p++ = char(c);
            continue;
        }
        if (c < 0x800) {
            *p++ = char(0xC0 | c >> 6);
        } else {
            if (c < 0x10000) {
                *p++ = char(0xE0 | c >> 12);
            } else {
                *p++ = char(0xF0 | c >> 18);
                *p++ = char(0x80 | (c >> 12 & 0x3F));
            }
            *p++ = char(0x80 | (c >> 6 & 0x3F));
        }
        *p++ = char(0x80 | (c & 0x3F));
    }
    out.resize(size_t(p - out.data()));
}

} // namespace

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

void SelectionTextCtrl::ReplaceValue(const wxString& value)
{
    ToUtf8(value, m_utf8);
    {
        EventsSuppressor noEvents(this);
        ReplaceTextCtrlText(*this, m_utf8.data(), m_utf8.size());
    }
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
