// Where the keyboard focus goes once the program's modal windows are gone. A window disabled
// under a modal one loses its focus on GTK, and the control that had it may belong to a dialog
// that is gone by then; and the window manager may activate another window when the modal one
// closes (its owner, the frame). So one rule for all of them: when the last of the modal
// windows (a dialog shown modally, a progress window, a message box) has closed, the window
// the user was in when the first of them opened (the frame, or a tool window that started a
// run or has just opened) is brought up again with the focus on the control that had it, or
// one that its owner chooses in its place. A window kept so that is brought up from outside
// with no focus in it also focuses a control of its own.
#pragma once

#include <functional>
#include <type_traits> // wx/weakref.h needs it and does not include it

#include <wx/toplevel.h>
#include <wx/weakref.h>

class wxActivateEvent;
class wxChildFocusEvent;
class wxShowEvent;

class FocusReturn {
public:
    // `choose` gets the control of the window that had the focus (none when it is gone or
    // hidden) and returns the one to focus; none leaves the focus alone.
    using Chooser = std::function<wxWindow*(wxWindow* hadFocus)>;

    FocusReturn(wxTopLevelWindow& window, Chooser choose);
    ~FocusReturn();
    FocusReturn(const FocusReturn&) = delete;
    FocusReturn& operator=(const FocusReturn&) = delete;

    // The kept window the user is in: the one activated last, or one that has just opened;
    // none when it is gone or hidden.
    static wxTopLevelWindow* WindowInUse();
    // Whether a modal window of the program is up.
    static bool ModalWindowUp();
    // Grows each time a modal window opens.
    static unsigned ModalWindowsOpened();

private:
    friend class ModalWindowMark;
    friend class ModalWindows;
    // The first modal window opens, or the last one has closed.
    static void FirstOpening();
    static void LastClosed();
    // A modal window without a modal loop of its own opens or closes.
    static void MarkOpened();
    static void MarkClosed();

    bool Usable() const;
    // The control to focus in the window, if any.
    wxWindow* Choose(wxWindow* hadFocus) const;
    // Focuses the chosen control of every kept window, this one's last.
    void FocusEachOwnControl();
    // The window that the focus returns to: brought up with its control focused, asking the
    // window manager at least once when `windowJustWent` (the last modal window has).
    void ReturnWhenActive(bool windowJustWent);
    void FocusOwnControlIfNone();
    void OnChildFocus(wxChildFocusEvent& event);
    void OnActivate(wxActivateEvent& event);
    void OnShow(wxShowEvent& event);

    wxTopLevelWindow& m_window;
    Chooser m_choose;
    // The window's control that has the focus, or had it last.
    wxWeakRef<wxWindow> m_lastFocus;
    // The one that had it when the first modal window opened.
    wxWeakRef<wxWindow> m_hadFocus;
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
