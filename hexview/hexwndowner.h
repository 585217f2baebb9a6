// What a hex view calls on the window that owns it (the main frame; tests record the calls).
#pragma once

#include <vector>

#include <wx/string.h>

class ClipboardManager;
class HexDoc;
class HexWnd;

// An owner destroyed before its views must first call SetOwner(nullptr) on each of them.
class HexWndOwner {
public:
    virtual ~HexWndOwner() = default;

    // After a change of scroll position, size, cursor, selection, data or shown document;
    // `changeFlags` is a set of ChangeFlags.
    virtual void UpdateViews(HexWnd* view, int changeFlags) = 0;

    // The view is about to delete these documents (it lets go of their source or closes).
    // Whatever names one of them without a reference (a stored copy's document, a side view,
    // a worker reading it) must forget it or stop before this returns.
    virtual void DocumentsClosing(HexWnd* view, const std::vector<HexDoc*>& docs) = 0;

    // First thing as the view is destroyed: whatever follows it must let go.
    virtual void HexWndClosing(HexWnd*) {}

    // The clipboard that the view's edit commands use; without one they do nothing. (Named
    // apart from the frame's own accessor, which returns a reference.)
    virtual ClipboardManager* GetViewClipboard() { return nullptr; }

    // The view's F9: compares two of the owner's views.
    virtual void CompareBuffers() {}

    // Shows `text` in the help field of the status bar, when there is one.
    virtual void SetHelpText(const wxString&) {}
};
