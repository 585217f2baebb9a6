#include "widgets/consolewindow_gui.h"

#include <cstdio>

#include <wx/app.h>
#include <wx/display.h>
#include <wx/textctrl.h>

#include "platform/console.h"
#include "toolkit/windowfocus_gui.h"
#include "widgets/focusreturn_gui.h"

namespace {

const int kShownColumns = 100;
const int kShownLines = 25;

// Whether another top-level window still keeps the program running: the console only hides
// then. When the last of them has gone, the toolkit closes the console to end the program.
bool OtherWindowKeepsRunning(const wxWindow* console)
{
    for (const wxWindow* window : wxTopLevelWindows) {
        const auto* topLevel = static_cast<const wxTopLevelWindow*>(window);
        if (topLevel != console && topLevel->ShouldPreventAppExit() &&
            !topLevel->IsBeingDeleted() && !wxPendingDelete.Member(topLevel))
            return true;
    }
    return false;
}

} // namespace

oxConsoleWindow::oxConsoleWindow(const wxString& title)
    : wxFrame(nullptr, wxID_ANY, title, wxDisplay().GetClientArea().GetTopLeft())
{
    m_textCtrl = new wxTextCtrl(this, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    m_textCtrl->SetFont(wxFontInfo(wxNORMAL_FONT->GetPointSize()).Family(wxFONTFAMILY_TELETYPE));
    const wxSize text = m_textCtrl->GetTextExtent(wxString('M', kShownColumns));
    SetClientSize(text.x, text.y * kShownLines);
    // Nor when the window manager looks for a window to focus while the main frame is
    // disabled under a progress window or a box.
    RefuseFocus(*this);
    Bind(wxEVT_CLOSE_WINDOW, &oxConsoleWindow::OnClose, this);
    Bind(wxEVT_THREAD, &oxConsoleWindow::OnPosted, this);
}

oxConsoleWindow::~oxConsoleWindow()
{
    // Its reader posts to this window until it has stopped.
    m_capture.reset();
}

void oxConsoleWindow::Write(const char* data, size_t size)
{
    const ConsoleText::Change change = m_text.Append(data, size);
    if (change.removed > 0)
        m_textCtrl->Remove(0, long(change.removed));
    if (!change.added.empty())
        m_textCtrl->AppendText(wxString::FromUTF8(change.added));
}

void oxConsoleWindow::Post(const char* data, size_t size)
{
    if (m_inbox.Put(data, size))
        wxQueueEvent(this, new wxThreadEvent);
}

bool oxConsoleWindow::CaptureStandardStreams(std::string& error)
{
    auto capture = std::make_unique<StandardStreamCapture>();
    if (!capture->Start([this](const char* data, size_t size) { Post(data, size); }, error))
        return false;
    m_capture = std::move(capture);
    return true;
}

void oxConsoleWindow::Reveal()
{
    m_revealWaits = true;
    if (!IsShown())
        ShowWithoutActivating();
    // Never over a progress window or a box, which must stay in sight.
    else if (!FocusReturn::ModalWindowUp())
        RaiseWithoutFocus(*this);
    // A command that reveals the console and then reports in a box: the window manager
    // brings the frame up with its box, over the console. With no modal window since, the
    // reveal is done.
    const unsigned opened = FocusReturn::ModalWindowsOpened();
    CallAfter([this, opened] {
        if (!FocusReturn::ModalWindowUp() && FocusReturn::ModalWindowsOpened() == opened)
            m_revealWaits = false;
    });
}

void oxConsoleWindow::RaiseWhenRevealed()
{
    if (!m_revealWaits)
        return;
    m_revealWaits = false;
    if (IsShown())
        RaiseWithoutFocus(*this);
}

void oxConsoleWindow::OnClose(wxCloseEvent& event)
{
    if (event.CanVeto() && OtherWindowKeepsRunning(this)) {
        Hide();
        event.Veto();
        return;
    }
    Destroy();
}

void oxConsoleWindow::OnPosted(wxThreadEvent&)
{
    const std::string bytes = m_inbox.Take();
    Write(bytes.data(), bytes.size());
}

void OpenConsoleWindow(const wxString& title)
{
    auto* window = new oxConsoleWindow(title);
    std::string error;
    if (!window->CaptureStandardStreams(error)) {
        std::fprintf(stderr, "%s\n", error.c_str());
        window->Destroy();
        return;
    }
    window->ShowWithoutActivating();
}

void RevealConsoleWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* console = dynamic_cast<oxConsoleWindow*>(window);
            console && !console->IsBeingDeleted())
            console->Reveal();
}

void RaiseRevealedConsoleWindow()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (auto* console = dynamic_cast<oxConsoleWindow*>(window);
            console && !console->IsBeingDeleted())
            console->RaiseWhenRevealed();
}
