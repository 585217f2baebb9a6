#include "widgets/focusreturn_gui.h"

#include <algorithm>
#include <memory>
#include <vector>

#include <wx/app.h>
#include <wx/dialog.h>
#include <wx/modalhook.h>

#include "toolkit/windowfocus_gui.h"
#include "widgets/consolewindow_gui.h"

// The dialogs shown modally that are up, for every kept window at once.
class ModalWindows : public wxModalDialogHook {
public:
    ModalWindows() { Register(); }
    ~ModalWindows() override { Unregister(); }
    ModalWindows(const ModalWindows&) = delete;
    ModalWindows& operator=(const ModalWindows&) = delete;

    bool AnyUp();

private:
    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;

    // One that a later hook answered without showing it never closes here: only those still
    // alive count.
    std::vector<wxWeakRef<wxDialog>> m_dialogs;
};

namespace {

std::vector<FocusReturn*> g_keepers;
std::unique_ptr<ModalWindows> g_modalDialogs;
// Modal windows without a modal loop of their own that are up.
int g_marked = 0;
unsigned g_opened = 0;
// The kept window the user is in: the one activated last, or one that has just opened.
FocusReturn* g_current = nullptr;
// The one the focus goes back to once the modal windows are gone, until it has it.
FocusReturn* g_returnTo = nullptr;
bool g_pending = false;

} // namespace

bool ModalWindows::AnyUp()
{
    m_dialogs.erase(std::remove_if(m_dialogs.begin(), m_dialogs.end(),
                                   [](const wxWeakRef<wxDialog>& d) { return !d; }),
                    m_dialogs.end());
    return !m_dialogs.empty();
}

int ModalWindows::Enter(wxDialog* dialog)
{
    ++g_opened;
    if (!FocusReturn::ModalWindowUp())
        FocusReturn::FirstOpening();
    m_dialogs.emplace_back(dialog);
    return wxID_NONE;
}

void ModalWindows::Exit(wxDialog* dialog)
{
    const auto it = std::find_if(m_dialogs.begin(), m_dialogs.end(),
                                 [dialog](const wxWeakRef<wxDialog>& d) { return d == dialog; });
    if (it != m_dialogs.end())
        m_dialogs.erase(it);
    if (!FocusReturn::ModalWindowUp())
        FocusReturn::LastClosed();
}

FocusReturn::FocusReturn(wxTopLevelWindow& window, Chooser choose)
    : m_window(window), m_choose(std::move(choose))
{
    if (g_keepers.empty())
        g_modalDialogs = std::make_unique<ModalWindows>();
    g_keepers.push_back(this);
    m_window.Bind(wxEVT_CHILD_FOCUS, &FocusReturn::OnChildFocus, this);
    m_window.Bind(wxEVT_ACTIVATE, &FocusReturn::OnActivate, this);
    m_window.Bind(wxEVT_SHOW, &FocusReturn::OnShow, this);
}

FocusReturn::~FocusReturn()
{
    m_window.Unbind(wxEVT_CHILD_FOCUS, &FocusReturn::OnChildFocus, this);
    m_window.Unbind(wxEVT_ACTIVATE, &FocusReturn::OnActivate, this);
    m_window.Unbind(wxEVT_SHOW, &FocusReturn::OnShow, this);
    if (g_current == this)
        g_current = nullptr;
    if (g_returnTo == this)
        g_returnTo = nullptr;
    g_keepers.erase(std::remove(g_keepers.begin(), g_keepers.end(), this), g_keepers.end());
    if (g_keepers.empty())
        g_modalDialogs.reset();
}

wxTopLevelWindow* FocusReturn::WindowInUse()
{
    return g_current && g_current->Usable() ? &g_current->m_window : nullptr;
}

bool FocusReturn::ModalWindowUp()
{
    return g_marked > 0 || (g_modalDialogs && g_modalDialogs->AnyUp());
}

unsigned FocusReturn::ModalWindowsOpened() { return g_opened; }

void FocusReturn::MarkOpened()
{
    ++g_opened;
    if (!ModalWindowUp())
        FirstOpening();
    ++g_marked;
}

void FocusReturn::MarkClosed()
{
    --g_marked;
    if (!ModalWindowUp())
        LastClosed();
}

void FocusReturn::FirstOpening()
{
    for (FocusReturn* keeper : g_keepers)
        keeper->m_hadFocus = keeper->m_lastFocus.get();
    g_returnTo = g_current && g_current->Usable() ? g_current : nullptr;
    g_pending = false;
}

void FocusReturn::LastClosed()
{
    if (!g_returnTo || !g_returnTo->Usable()) {
        const auto usable = std::find_if(g_keepers.begin(), g_keepers.end(),
                                         [](FocusReturn* keeper) { return keeper->Usable(); });
        g_returnTo = usable == g_keepers.end() ? nullptr : *usable;
    }
    if (!g_returnTo)
        return;
    g_pending = true;
    // At once too: a key may come before the toolkit is done.
    g_returnTo->FocusEachOwnControl();
    FocusReturn* keeper = g_returnTo;
    // Once the toolkit has put away the window that closed and enabled the others again.
    keeper->m_window.CallAfter([keeper] { keeper->ReturnWhenActive(true); });
}

bool FocusReturn::Usable() const
{
    return m_window.IsShown() && !m_window.IsBeingDeleted() &&
           !(wxTheApp && wxTheApp->IsScheduledForDestruction(&m_window));
}

wxWindow* FocusReturn::Choose(wxWindow* hadFocus) const
{
    const auto focusable = [](wxWindow* window) {
        return window && window->IsShownOnScreen() && window->IsEnabled();
    };
    wxWindow* chosen = m_choose(focusable(hadFocus) ? hadFocus : nullptr);
    return focusable(chosen) ? chosen : nullptr;
}

void FocusReturn::FocusEachOwnControl()
{
    // GTK forgot the focus of the windows it disabled: the others get theirs back behind this
    // one, for when the user goes back to them; this one's last, so that it counts as the focus.
    for (FocusReturn* keeper : g_keepers) {
        if (keeper == this || !keeper->Usable())
            continue;
        if (wxWindow* own = keeper->Choose(keeper->m_hadFocus.get()); own && !own->HasFocus())
            own->SetFocus();
    }
    if (wxWindow* own = Choose(m_hadFocus.get()); own && !own->HasFocus())
        own->SetFocus();
}

void FocusReturn::ReturnWhenActive(bool windowJustWent)
{
    if (!g_pending || g_returnTo != this || ModalWindowUp())
        return;
    if (!Usable()) {
        g_pending = false;
        return;
    }
    if (wxWindow* own = Choose(m_hadFocus.get()); own && !own->HasFocus())
        own->SetFocus();
    // Whatever the window manager activated when the modal window went, or none: this one
    // asks for the keyboard until it has it. Just after the window went the toolkit may still
    // have this one active while a window manager slower than the program has yet to handle
    // the going, and then activates another window: asked now, it handles this request after.
    if (windowJustWent || !m_window.IsActive())
        BringUpWithFocus(m_window);
    if (!m_window.IsActive())
        return;
    g_pending = false;
    RaiseRevealedConsoleWindow();
}

void FocusReturn::FocusOwnControlIfNone()
{
    if (ModalWindowUp() || !m_window.IsActive())
        return;
    if (g_pending && g_returnTo == this) {
        ReturnWhenActive(false);
        return;
    }
    // GTK forgot the focus of a window that was disabled under a modal one.
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && wxGetTopLevelParent(focus) == &m_window)
        return;
    if (wxWindow* target = Choose(m_lastFocus.get()))
        target->SetFocus();
}

void FocusReturn::OnChildFocus(wxChildFocusEvent& event)
{
    event.Skip();
    wxWindow* focus = wxWindow::FindFocus();
    if (focus && focus != &m_window && wxGetTopLevelParent(focus) == &m_window)
        m_lastFocus = focus;
}

void FocusReturn::OnActivate(wxActivateEvent& event)
{
    event.Skip();
    if (!event.GetActive())
        return;
    g_current = this;
    m_window.CallAfter([this] { FocusOwnControlIfNone(); });
}

void FocusReturn::OnShow(wxShowEvent& event)
{
    event.Skip();
    // A window that opens is where the user goes next, before the window manager activated it.
    if (event.IsShown())
        g_current = this;
}
