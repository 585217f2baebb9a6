// Where the keyboard focus of the main frame goes once the program's modal windows are gone.
// A window disabled under a modal one loses its focus on GTK, and the control that had it may
// belong to a dialog that is gone by then; so one rule for all of them: when the last of the
// modal windows (a dialog shown modally, a progress window, a message box) has closed and the
// frame is active again, the focus goes back to the frame's window that had it before the
// first of them opened, or to the one the frame chooses in its place.
#pragma once

#include <functional>
#include <type_traits> // wx/weakref.h needs it and does not include it
#include <vector>

#include <wx/dialog.h>
#include <wx/modalhook.h>
#include <wx/weakref.h>

class wxActivateEvent;
class wxChildFocusEvent;
class wxFrame;

class FocusReturn : private wxModalDialogHook {
public:
    // `choose` gets the window of the frame that had the focus (none when it is gone) and
    // returns the one to focus; none leaves the focus alone.
    using Chooser = std::function<wxWindow*(wxWindow* hadFocus)>;

    FocusReturn(wxFrame& frame, Chooser choose);
    ~FocusReturn() override;
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // Whether a modal window of the program is up.
    static bool ModalWindowUp();
    // Grows each time a modal window opens.
    static unsigned ModalWindowsOpened();

private:
    friend class ModalWindowMark;
    // A modal window without a modal loop of its own opens or closes.
    static void MarkOpened();
    static void MarkClosed();

    int Enter(wxDialog* dialog) override;
    void Exit(wxDialog* dialog) override;
    bool AnyModalWindowUp();
    void BeforeOpening();
    void AfterClosing();
    void ReturnWhenActive();
    // Whether a top-level window of the program but the frame and the console is shown.
    bool OtherWindowOfOursShown() const;
    void OnChildFocus(wxChildFocusEvent& event);
    void OnActivate(wxActivateEvent& event);

    wxFrame& m_frame;
    Chooser m_choose;
    // The dialogs shown modally that are up. One that a later hook answered without showing
    // it never closes here: only those still alive count.
    std::vector<wxWeakRef<wxDialog>> m_modalDialogs;
    // The frame's window that has the focus, or had it last.
    wxWeakRef<wxWindow> m_lastFocus;
    // The one that had it when the first modal window opened.
    wxWeakRef<wxWindow> m_hadFocus;
    // The window of any of ours that had the focus then.
    wxWeakRef<wxWindow> m_focusBefore;
    bool m_pending = false;
};

// Counts a modal window that does not run a modal loop of its own (a progress window that
// disables the others while it is up) from its construction to its destruction. Made a first
// base class, it counts before the window disables the others and after it enabled them again.
class ModalWindowMark {
public:
    ModalWindowMark() { FocusReturn::MarkOpened(); }
    ~ModalWindowMark() { FocusReturn::MarkClosed(); }
    ModalWindowMark(const ModalWindowMark&) = delete;
    ModalWindowMark& operator=(const ModalWindowMark&) = delete;
};
