// The hex view's navigation keys: the arrows and pages in the key chain, the ends of the line
// and of the document and the steps between panes as commands of a handler pushed on the
// view; Return inside a link moves the cursor to its target, and Ctrl+Tab leaves the view.
// Where a key takes the cursor is display-free (models/keynavigation.h); this part makes the
// move. It reads what the parts share of the view from its state (hexview/viewstate.h) and
// works on the view through its public interface only.
#pragma once

#include <wx/event.h>

#include "hexview/keypart.h"
#include "models/keynavigation.h"

class HexWnd;
class ViewState;

class NavigationInput : public wxEvtHandler, public KeyPart, private NavigationView {
public:
    explicit NavigationInput(HexWnd& view);

    bool OnKeyDown(const wxKeyEvent& event) override;

private:
    // What the navigation keys read of the view.
    uint64_t GetDocSize() const override;
    int GetLineBytes() const override;
    uint64_t OffsetToLine(uint64_t offset, int* column) const override;
    uint64_t LineColToOffset(uint64_t line, int column) const override;
    uint64_t StepCell(int direction, uint64_t offset, int* digitCounter) const override;
    uint64_t GetTopLine() const override;
    int GetVisibleLines() const override;

    // Makes the move of a navigation key.
    void Navigate(NavigationKey key, bool shift);
    void StepPane(int direction);
    void FollowLink();
    void OnLineStart(wxCommandEvent& event);
    void OnLineEnd(wxCommandEvent& event);
    void OnDocStart(wxCommandEvent& event);
    void OnDocEnd(wxCommandEvent& event);
    void OnNextPane(wxCommandEvent& event);
    void OnPrevPane(wxCommandEvent& event);

    HexWnd& m_view;
    const ViewState& m_state;

    wxDECLARE_EVENT_TABLE();
};
