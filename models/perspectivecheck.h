// The saved docking layout ("Perspective" in the settings file) checked before the docking
// manager sees it. The manager takes that text on trust: a size it cannot draw stops the
// program in the toolkit, a key it does not know is an assertion, and a centre pane saved
// hidden or left out leaves an empty frame that is saved again. Display-free.
#pragma once

#include <vector>

#include <wx/string.h>

// The pane state bits that a layout decides, as the docking manager stores them; the other
// bits say what a pane is (a tool bar, its buttons, whether closing destroys it) and stay as
// the code made the pane.
constexpr unsigned kLayoutPaneFloating = 1u << 0;
constexpr unsigned kLayoutPaneHidden = 1u << 1;

// A pane the frame has: its name, its caption and its state as built in code.
struct LayoutPane {
    wxString name;
    wxString caption;
    unsigned state = 0;
};

struct LayoutScreen {
    int width = 0;
    int height = 0;
};

struct PerspectiveCheck {
    // The layout to load, in the docking manager's own form, when the saved text passed.
    wxString perspective;
    // Why the saved text did not pass; empty when it did.
    wxString problem;

    bool Passed() const { return problem.empty(); }
};

// Checks a saved layout text against the frame's panes. It passes when it is the docking
// manager's layout form throughout ("layout2" then panes and dock sizes), every number is a
// whole decimal within its bounds (sizes and dock sizes within `screen`, -1 where the manager
// means "not set", a few dock layers and rows), every known pane is given once with every
// key, side panes dock at a side, and `centre` is present, shown, docked and in the centre.
// The result leaves out panes the frame does not have (panes of views not made this time),
// takes the captions and the state bits other than the layout's own from `panes`.
PerspectiveCheck CheckPerspective(const wxString& saved, LayoutScreen screen,
                                  const std::vector<LayoutPane>& panes, const wxString& centre);
