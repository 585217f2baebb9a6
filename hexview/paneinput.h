// Typing and deleting in the hex view's active pane: a typed character goes into the pane's
// cells at the cursor (models/panetyping.h says what it writes), Backspace deletes or zeroes
// the byte before the cursor, or deletes the selection. It reads what the parts share of the
// view from its state (hexview/viewstate.h) and works on the view through its public interface
// only.
#pragma once

#include "hexview/keypart.h"

class HexWnd;
class ViewState;

class PaneInput : public KeyPart {
public:
    explicit PaneInput(HexWnd& view);

    // True for a character to type (typed, or refused with a beep).
    bool OnChar(const wxKeyEvent& event) override;
    // Types one character into the active pane at the cursor (insert or overwrite by the
    // application's insert mode); false when refused, with the document unchanged.
    bool TypeChar(wchar_t ch);
    // Deletes (insert mode) or zeroes the byte before the cursor, or the selection.
    void Backspace();

private:
    HexWnd& m_view;
    const ViewState& m_state;
};
