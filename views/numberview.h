// The number view: the bytes at the start of the selection as signed and unsigned integers
// of 8 to 64 bits and as floating-point numbers, in the document's byte order.
#pragma once

#include <wx/textctrl.h>

#include "models/numberlines.h"
#include "views/dataview.h"

class NumberView : public DataViewWindow<wxTextCtrl> {
public:
    explicit NumberView(wxWindow* parent);

    wxString GetTitle() const override { return "Numbers"; }
    // All its lines, and a few of them.
    wxSize GetPaneContentSize() const override { return TextPaneSize(this, kNumberLineChars, kNumberLines); }
    wxSize GetPaneLeastSize() const override { return TextPaneSize(this, 16, 3); }
    // Follows `hexWnd` without refreshing in full for it: only the flags say what changed.
    void Invalidate(HexWnd* hexWnd, int flags) override;
    void UpdateView() override;

    int GetRefreshCount() const { return m_nRefreshes; }

private:
    int m_nRefreshes = 0;
};
