// What every docked side view is besides its window: the frame docks it by its title and side,
// tells it of each change of the active hex view, and the view brings itself up to date at
// the next idle time, so that a burst of changes costs one refresh.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/gdicmn.h>
#include <wx/string.h>

#include "toolkit/scrollbarroom_gui.h"

class HexDoc;
class HexWnd;
class wxFocusEvent;
class wxWindow;

class DataView {
public:
    // The docking sides, as the docking manager numbers them.
    enum Side { kTop = 1, kRight = 2, kBottom = 3, kLeft = 4 };

    explicit DataView(wxWindow* window) : m_pWindow(window) {}
    virtual ~DataView() = default;
    DataView(const DataView&) = delete;
    DataView& operator=(const DataView&) = delete;

    // The pane's name and caption: unique among the views.
    virtual wxString GetTitle() const = 0;
    virtual int GetDefaultDirection() const { return kRight; }
    // The size of the view's pane that shows what the view is for, and the least size below
    // which its controls no longer fit; wxDefaultSize where the frame decides.
    virtual wxSize GetPaneContentSize() const { return wxDefaultSize; }
    virtual wxSize GetPaneLeastSize() const { return wxDefaultSize; }
    // Brings the view up to date from the pending flags; runs at idle time.
    virtual void UpdateView() {}
    // Records a change of `hexWnd` (a set of ChangeFlags; -1 all). A view adopted anew
    // refreshes in full, whatever the flags.
    virtual void Invalidate(HexWnd* hexWnd, int flags);

    // `hexWnd` is being destroyed: a view following it follows none from now on.
    virtual void ForgetHexWnd(HexWnd* hexWnd);
    // The view is about to delete these documents; a view that names one must drop it.
    virtual void DocumentsClosing(HexWnd*, const std::vector<HexDoc*>&) {}
    // The frame hid the view's pane: the highlight the view gave the followed hex view goes.
    virtual void Hidden();

    wxWindow* GetWindow() const { return m_pWindow; }
    HexWnd* GetHexWnd() const { return m_pHexWnd; }
    int GetPendingFlags() const { return m_nPendingFlags; }

protected:
    // The pane size of a text or list window `window` that shows `lines` lines of `columns`
    // characters in its font, with both scroll bars and the border.
    static wxSize TextPaneSize(const wxWindow* window, int columns, int lines);
    // The idle step: UpdateView, then nothing is pending.
    void RunPendingUpdate();
    // The followed hex view gives up its highlight to this view. The event goes on.
    void OnSetFocus(wxFocusEvent& event);
    // Highlights bytes of the followed hex view (`owned`: with this view as the highlight's
    // owner) or a link there, and remembers them as this view's, for Hidden.
    void HighlightInHexWnd(uint64_t start, uint64_t length, bool owned);
    void LinkInHexWnd(uint64_t start, uint64_t length, uint64_t target);

    wxWindow* m_pWindow;
    HexWnd* m_pHexWnd = nullptr;
    uint64_t m_nLastStart = ~uint64_t(0);
    uint64_t m_nLastSize = ~uint64_t(0);
    // An int, so that "never refreshed" (-1) differs from every real count.
    int64_t m_nLastChangeCount = -1;
    // Set while the view moves the hex view itself, so that its rule ignores the echo.
    bool m_bBusy = false;
    // The ChangeFlags gathered since the last refresh; an int, so that all bits (-1) differ
    // from CF_ALL.
    int m_nPendingFlags = 0;

private:
    void RememberHighlight();

    // The highlight this view set last, and the hex view it is in.
    HexWnd* m_pHighlightWnd = nullptr;
    uint64_t m_nHighlightStart = 0;
    uint64_t m_nHighlightEnd = 0;
};

// A side view's window: the toolkit's window class `Window` that brings the view up to date
// at every idle cycle, also while hidden (the pending flags stay empty then).
template <class Window>
class DataViewWindow : public Window, public DataView {
public:
    template <class... Args>
    explicit DataViewWindow(Args&&... args)
        : Window(std::forward<Args>(args)...), DataView(this)
    {
    }

    void OnInternalIdle() override
    {
        RunPendingUpdate();
        Window::OnInternalIdle();
    }

protected:
    // Never less than its scroll bars' least size, however the docks squeeze it: GTK
    // complains of a bar that gets less than its least length.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override
    {
        RaiseToScrollBarsRoom(*this, width, height);
        Window::DoSetSize(x, y, width, height, sizeFlags);
    }
};
