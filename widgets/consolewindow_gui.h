// The debug console's own window, for a start whose standard output is no terminal (from a
// desktop): a top-level frame at the display's top-left that shows, in a read-only
// fixed-width text, the last 1 MiB written to standard output and error. Closing it hides it;
// it never keeps the program running and never takes the focus.
#pragma once

#include <memory>
#include <string>

#include <wx/frame.h>

#include "models/consoletext.h"

class StandardStreamCapture;
class wxTextCtrl;
class wxThreadEvent;

class oxConsoleWindow : public wxFrame {
public:
    explicit oxConsoleWindow(const wxString& title);
    ~oxConsoleWindow() override;

    // Shows bytes as written (GUI thread only).
    void Write(const char* data, size_t size);
    // Write from any thread: the bytes show when the GUI thread next handles its events.
    void Post(const char* data, size_t size);
    // Leads standard output and error into the window while it lives. False, with the reason
    // in `error`, when they cannot be led there.
    bool CaptureStandardStreams(std::string& error);
    // Shows it again when it was closed and puts it above the other windows, without the
    // focus: at once, and again once the modal windows of the command are gone when one of
    // them is up now or opens before the program is idle again (they, and the frame coming
    // back in front after them, go over it).
    void Reveal();
    // Puts it above the other windows, without the focus, when a reveal waits for the modal
    // windows to go.
    void RaiseWhenRevealed();

    bool ShouldPreventAppExit() const override { return false; }
    wxTextCtrl* GetTextCtrl() const { return m_textCtrl; }

private:
    void OnClose(wxCloseEvent& event);
    void OnPosted(wxThreadEvent& event);

    wxTextCtrl* m_textCtrl;
    ConsoleText m_text;
    ConsoleInbox m_inbox;
    std::unique_ptr<StandardStreamCapture> m_capture;
    bool m_revealWaits = false;
};

// OpenConsole's window opener (util/sysutil.h): shows the window without activating it and
// leads the streams into it. When they cannot be led there, it says why on standard error and
// opens no window.
void OpenConsoleWindow(const wxString& title);
// RevealConsole's form (util/sysutil.h): reveals the console window when there is one.
void RevealConsoleWindow();
// Once the last modal window has gone: brings up a console window whose reveal waited.
void RaiseRevealedConsoleWindow();
