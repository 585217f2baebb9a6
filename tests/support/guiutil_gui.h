// Helpers for tests that drive real windows.
#pragma once

#include <string>

#include <wx/image.h>
#include <wx/window.h>

// Lets the toolkit handle what is pending: queued events, idle handlers, painting.
void PumpEvents();

// The key releases the application has handled since the counter was installed (the test
// main installs it), so a test can wait for a simulated press to be over before it looks.
void InstallKeyReleaseCounter();
void RemoveKeyReleaseCounter();
unsigned KeyReleasesSeen();
// Pumps events until `count` more releases than `before` arrived; false after a limit that
// only a fault reaches.
bool WaitForKeyReleases(unsigned before, unsigned count = 1);

// Whether the toolkit has laid the window out at the size wx holds for it (a top-level window:
// its client area). wx takes a size it asks for as the window's own at once, while the toolkit
// may lay the window out at its old size once more, and tell wx so, before the X server answers
// with the new one: a test that resizes waits for this together with what the resize is for.
bool IsLaidOut(const wxWindow* window);

// What the window shows on screen, read back from the display.
wxImage CaptureWindow(wxWindow* window);

// What the screen shows in `rect` (screen coordinates), whichever windows are there.
wxImage CaptureScreen(const wxRect& rect);

// Whether the screen over the window's client area shows mostly its background colour: the
// window, or one of ours over it, has been drawn there. A window not drawn yet shows what was
// there before it (black on a fresh display).
bool ShowsItsBackground(wxWindow* window);

// The pixels of the rectangle (the part inside the image) that are neither of two colours:
// what antialiased text blends.
int BlendedPixels(const wxImage& image, const wxRect& rect, const wxColour& first,
                  const wxColour& second);

// Fails the running test for each bug report that reached standard error since the last look
// (pixman's, which bypass GLib's log); the test main looks after every test.
void FailForBugReportsOnStandardError();

// While it lives, a toolkit message holding `part` does not fail the test: for the rare
// message that the toolkit itself raises in a setting a test cannot avoid. Name the cause.
class ToleratedToolkitMessage {
public:
    explicit ToleratedToolkitMessage(const std::string& part);
    ~ToleratedToolkitMessage();
    ToleratedToolkitMessage(const ToleratedToolkitMessage&) = delete;
    ToleratedToolkitMessage& operator=(const ToleratedToolkitMessage&) = delete;

private:
    std::string m_part;
};
