// The file map: a narrow bar docked beside the hex views that pictures the active document
// from its first to its last byte, coloured by where each stretch's bytes come from, with the
// selection and the shown part marked. A click or drag on the bar scrolls the view there.
// Unlike the other side views it redraws as soon as it is told of a change.
#pragma once

#include <wx/dcmemory.h>
#include <wx/menu.h>
#include <wx/window.h>

#include "models/filemapgeometry.h"
#include "views/dataview.h"
#include "widgets/dblbufwindow_gui.h"

class wxImage;

class FileMap : public wxWindow, public DataView, public DblBufWindow {
public:
    // The flag of the map's own resize (never sent by a hex view).
    static constexpr int kResized = 0x20;
    // Context-menu commands, local to the map.
    enum MenuId {
        ID_SEL_START = 100,
        ID_SEL_END = 101,
        ID_BLOCK_START = 102,
        ID_BLOCK_END = 103,
        ID_SELECT_BLOCK = 104,
        ID_ALIGN_AUTO = 105,
        ID_ALIGN_VERTICAL = 106,
        ID_ALIGN_HORIZONTAL = 107,
        ID_CLOSE = 108,
    };

    // `frame` gets the toggle command of "Close", wherever the pane floats.
    explicit FileMap(wxWindow* frame, const wxSize& size = wxDefaultSize);
    ~FileMap() override;

    wxString GetTitle() const override { return "Map"; }
    int GetDefaultDirection() const override { return kLeft; }
    void Invalidate(HexWnd* hexWnd, int flags) override;

    // 0 automatic, else FileMapGeometry's orientation.
    int GetAlignMode() const { return m_alignMode; }
    const FileMapGeometry& GetGeometry() const { return m_geometry; }
    // Rectangles the last redraw filled, bar and bands (the white ground not counted).
    int GetRectanglesDrawn() const { return m_rectanglesDrawn; }
    // The back buffer's picture, as the window shows it.
    wxImage GetPicture();
    wxMenu& GetContextMenu() { return m_menu; }
    // Where the last context menu opened, in window coordinates.
    void SetClickPoint(const wxPoint& point) { m_clickPoint = point; }

private:
    void Redraw(int flags);
    // The bands again when the document or what it holds changed since they were made.
    void UpdateBands(HexDoc* doc, int flags);
    // A hit on the map: scrolls there.
    void ScrollToHit(const wxPoint& point);

    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    void OnLeftDown(wxMouseEvent& event);
    void OnMotion(wxMouseEvent& event);
    void OnLeftUp(wxMouseEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnCommand(wxCommandEvent& event);
    void OnCaptureLost(wxMouseCaptureLostEvent& event);

    wxWindow* m_pFrame;
    wxMemoryDC m_dc;
    FileMapGeometry m_geometry;
    int m_alignMode = 0;
    wxMenu m_menu;
    wxPoint m_clickPoint;
    // The bands of the document last walked, and what it was then.
    MapBands m_bands;
    const HexDoc* m_pBandsDoc = nullptr;
    uint64_t m_nBandsSize = 0;
    uint32_t m_nBandsChangeCount = 0;
    int m_nBandsAlong = -1;
    int m_rectanglesDrawn = 0;

    wxDECLARE_EVENT_TABLE();
};
