// A read-only text view that tells its parents when its selection changes, drawn by itself:
// it lays out only the lines it shows, where GTK's text view shapes every line of a new text
// to know its size. The mouse and the keyboard select as in a read-only text control (Shift
// extends, Ctrl moves by words, a double click selects a word, Ctrl+A all of it), Ctrl+C
// copies the selection as text, a selection is offered as X's primary selection, and the
// view scrolls over long lines instead of wrapping them. It takes the focus only when clicked
// or tabbed into.
//
// wxEVT_COMMAND_TEXT_SELECTION_CHANGED is sent when the selection differs from the last one
// reported, whether the user or SetSelection changed it; its integer is the first selected
// position, its extra long the position after the last (both the caret's position when
// nothing is selected). Positions count the text's characters.
#pragma once

#include <cstddef>

#include <wx/scrolwin.h>

#include "models/textlines.h"

wxDECLARE_EVENT(wxEVT_COMMAND_TEXT_SELECTION_CHANGED, wxCommandEvent);

class SelectionTextCtrl : public wxScrolledCanvas {
public:
    SelectionTextCtrl(wxWindow* parent, wxWindowID id, const wxString& value = wxString(),
                      const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                      const wxString& name = "text");

    // A new text comes with the caret at its start and the view at its top, which counts as
    // reported. The text's room is kept for the next one.
    void SetValue(const wxString& value);
    void Clear() { SetValue(wxString()); }
    const wxString& GetValue() const { return m_text; }

    // As wxTextCtrl's: the caret goes to `to`; (-1, -1) selects everything.
    void SetSelection(long from, long to);
    void GetSelection(long* from, long* to) const;
    void SetInsertionPoint(long pos) { SetSelection(pos, pos); }
    wxString GetStringSelection() const;
    // The top left corner of the character at `pos` in client coordinates, as wxTextCtrl's.
    wxPoint PositionToCoords(long pos) const;

    bool SetFont(const wxFont& font) override;

protected:
    void OnDraw(wxDC& dc) override;

private:
    // One piece of a line as it is measured and drawn: a tab, or up to a few hundred other
    // characters, [start, end), from `x` (in the view's own coordinates) `width` wide.
    struct Run {
        size_t start, end;
        int x, width;
        bool tab;
    };
    // Calls fn(run) for the line's runs from its start until fn returns false; true when it
    // went through them all.
    template <class Fn>
    bool WalkLine(const wxDC& dc, size_t line, Fn&& fn) const;
    // The characters' right edges in the run, from its x.
    void RunExtents(const wxDC& dc, const Run& run, wxArrayInt& extents) const;

    void TakeFontMetrics();
    void UpdateVirtualSize();
    void DrawLine(wxDC& dc, size_t line, int y, int left, int right) const;

    // The position nearest to a point of the view's own coordinates.
    size_t HitTest(wxPoint point) const;
    size_t HitTestLine(size_t line, int x) const;
    int XOf(size_t pos) const;
    int XOf(const wxDC& dc, size_t pos) const;
    // The caret to `pos`, the anchor with it unless `extend`; scrolled to, redrawn, reported.
    void MoveCaret(size_t pos, bool extend);
    void ScrollToCaret();
    void ReportSelection();
    void Copy() const;
    // One step of the caret as the keys move it, CR LF passed over as one break.
    size_t CharBefore(size_t pos) const;
    size_t CharAfter(size_t pos) const;

    void OnKeyDown(wxKeyEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeftDClick(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);
    void OnFocusChange(wxFocusEvent& event);

    wxString m_text;
    TextLines m_lines;
    size_t m_anchor = 0;
    size_t m_caret = 0;
    long m_nReportedFrom = 0;
    long m_nReportedTo = 0;
    // Where Up and Down keep the caret, across lines shorter than it.
    int m_nWantedX = -1;
    int m_nLineHeight = 1;
    int m_nCharWidth = 1;
    int m_nTabWidth = 8;
    // The widest line drawn so far; lines not yet drawn count by their characters.
    int m_nWidestSeen = 0;
};
