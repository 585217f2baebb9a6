// A row of vertical bars that the user points at and selects. What the bars mean (how many,
// how tall, their colours, which lies under a point) is left to subclasses. Everything is
// drawn into a back buffer first; painting only copies it.
#pragma once

#include <wx/brush.h>
#include <wx/colour.h>
#include <wx/event.h>
#include <wx/pen.h>
#include <wx/window.h>

#include "models/bargeometry.h"
#include "widgets/dblbufwindow_gui.h"

// Sent to the parent when the mouse selects another bar; the integer is the new bar, -1 when
// the pointer was dragged off every bar.
wxDECLARE_EVENT(oxEVT_BAR_SELECTED, wxCommandEvent);

class oxBarViewCtrl : public wxWindow {
public:
    oxBarViewCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                  const wxSize& size = wxDefaultSize);

    // Rebuilds the back buffer and refreshes the window; the owner calls it when the data
    // behind the bars changed. Forgets the marker, the selection and the hover bar.
    virtual void Redraw(bool eraseBackground);
    // Moves the marker (the inverted column and the two triangles) to a bar; -1 removes it.
    virtual void MarkBar(int bar);
    virtual int GetBarAt(int x, int y) const;
    virtual int GetBarX(int bar, int& width) const;
    virtual int GetBarMiddle(int left, int width) const;
    virtual int GetBarHeight(int bar) const;
    virtual int GetBarCount() const;
    virtual wxColour GetBarColour(int bar) const;
    virtual wxPen GetBarPen(int bar) const;
    virtual wxBrush GetBarBrush(int bar) const;
    virtual bool GetBarFlag(int bar) const;
    // Computes what a redraw needs; false when there is nothing to draw.
    virtual bool PrepareBars();
    virtual void DrawBars(wxDC& dc);
    virtual wxString GetTitle() const { return m_title; }
    virtual wxRect GetPlotRect() const;

    // Marks the bar and makes it the selected one, without telling the parent.
    void SetSelection(int bar);
    int GetSelection() const { return m_nSelectedBar; }

protected:
    // Tells the parent that the hover bar is now the selected one.
    void Select();
    void EraseMark(wxDC& dc);
    void DrawMark(wxDC& dc, int bar);
    BarGeometry Geometry() const;

    DblBufWindow m_backBuffer;
    int m_nMarkedBar = -1;
    int m_nSelectedBar = -1;
    int m_nHoverBar = -1;
    wxRect m_clientRect;
    wxRect m_plotRect;
    wxString m_title;

private:
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnLeaveWindow(wxMouseEvent& event);

    wxDECLARE_EVENT_TABLE();
};
