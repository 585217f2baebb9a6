#include "widgets/focusreturn_gui.h"

#include <algorithm>

#include <wx/frame.h>

#include "widgets/consolewindow_gui.h"

namespace {

std::vector<FocusReturn*> g_keepers;
// Modal windows without a modal loop of their own that are up.
int g_marked = 0;
unsigned g_opened = 0;

} // namespace

FocusReturn::FocusReturn(wxFrame& frame, Chooser choose)
    : m_frame(frame), m_choose(std::move(choose))
{
    g_keepers.push_back(this);
    Register();
    m_frame.Bind(wxEVT_CHILD_FOCUS, &FocusReturn::OnChildFocus, this);
    m_frame.Bind(wxEVT_ACTIVATE, &FocusReturn::OnActivate, this);
}

FocusReturn::~FocusReturn()
{
    m_frame.Unbind(wxEVT_CHILD_FOCUS, &FocusReturn::OnChildFocus, this);
    m_frame.Unbind(wxEVT_ACTIVATE, &FocusReturn::OnActivate, this);
    Unregister();
    g_keepers.erase(std::remove(g_keepers.begin(), g_keepers.end(), this), g_keepers.end());
}

void FocusReturn::MarkOpened()
{
    for (FocusReturn* keeper : g_keepers)
        keeper->BeforeOpening();
    ++g_marked;
    ++g_opened;
}

void FocusReturn::MarkClosed()
{
    --g_marked;
    for (FocusReturn* keeper : g_keepers)
        keeper->AfterClosing();
}

bool FocusReturn::ModalWindowUp()
{
    return g_marked > 0 || std::any_of(g_keepers.begin(), g_keepers.end(), [](FocusReturn* keeper) {
               return keeper->AnyModalWindowUp();
           });
}

unsigned FocusReturn::ModalWindowsOpened() { return g_opened; }

int FocusReturn::Enter(wxDialog* dialog)
{
    ++g_opened;
    BeforeOpening();
    m_modalDialogs.emplace_back(dialog);
    return wxID_NONE;
}

void FocusReturn::Exit(wxDialog* dialog)
{
    const auto it = std::find_if(m_modalDialogs.begin(), m_modalDialogs.end(),
                                 [dialog](const wxWeakRef<wxDialog>& d) { return d == dialog; });
    if (it != m_modalDialogs.end())
        m_modalDialogs.erase(it);
    AfterClosing();
}

bool FocusReturn::AnyModalWindowUp()
{
    m_modalDialogs.erase(std::remove_if(m_modalDialogs.begin(), m_modalDialogs.end(),
                                        [](const wxWeakRef<wxDialog>& d) { return !d; }),
                         m_modalDialogs.end());
    return g_marked > 0 || !m_modalDialogs.empty();
}

void FocusReturn::BeforeOpening()
{
    if (AnyModalWindowUp())
        return;
    m_hadFocus = m_lastFocus.get();
    m_focusBefore = wxWindow::FindFocus();
    m_pending = false;
}

void FocusReturn::AfterClosing()
{
    if (AnyModalWindowUp())
        return;
    m_pending = true;
    // Once the toolkit has put away the window that closed and enabled the others again.
    m_frame.CallAfter([this] { ReturnWhenActive(); });
}

bool FocusReturn::OtherWindowOfOursShown() const
{
    for (wxWindow* window : wxTopLevelWindows) {
        if (window != &m_frame && window->IsShown() &&
            !dynamic_cast<oxConsoleWindow*>(window))
            return true;
    }
    return false;
}

void FocusReturn::ReturnWhenActive()
{
    if (!m_pending || AnyModalWindowUp())
        return;
    const bool active = m_frame.IsActive();
    // A tool window of ours (the histogram, the string collector) has the keys. GTK forgot
    // the focus of the windows it disabled: the tool window gets back its own, or else the
    // frame its own, behind the tool window; the frame takes the keys once the user comes
    // back to it.
    if (!active && OtherWindowOfOursShown()) {
        wxWindow* before = m_focusBefore.get();
        if (!before || wxGetTopLevelParent(before) == &m_frame)
            before = m_choose(m_hadFocus.get());
        if (before && before->IsShownOnScreen() && before->IsEnabled())
            before->SetFocus();
        return;
    }
    // The window manager may give the keyboard to no window when the last one went (one it
    // picked declined it, or there is no window manager): none of ours has it then, and the
    // frame asks for it back.
    if (!active && wxWindow::FindFocus())
        return;
    wxWindow* target = m_choose(m_hadFocus.get());
    if (target && target->IsShownOnScreen() && target->IsEnabled() && !target->HasFocus())
        target->SetFocus();
    if (!active) {
        m_frame.Raise();
        return;
    }
    m_pending = false;
    RaiseRevealedConsoleWindow();
}

void FocusReturn::OnChildFocus(wxChildFocusEvent& event)
{
    event.Skip();
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus != &m_frame && wxGetTopLevelParent(focus) == &m_frame)
        m_lastFocus = focus;
}

void FocusReturn::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (event.GetActive() && m_pending)
        m_frame.CallAfter([this] { ReturnWhenActive(); });
}
