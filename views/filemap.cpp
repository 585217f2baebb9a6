/*
 * Draws a bar picturing the followed document into a back buffer bitmap held by the memory DC
 * m_dc, and blits that buffer when painting. Invalidate leads to Redraw. Redraw paints a white
 * ground, the bar in the base colour, coloured bands over it, and four black triangles for the
 * selection ends and the visible range. The bands are cached by UpdateBands, keyed on document,
 * size, change count and pixel length along the bar. OnSize rebinds the resized buffer and redraws
 * with kResized, the only flag that makes the geometry orient again. Clicks and drags map points
 * through the geometry's HitTest and scroll the hex window. The context menu stores its point so
 * the block commands hit-test that same spot.
 */
#include "views/filemap.h"

#include <wx/dcclient.h>
#include <wx/image.h>

#include "document/hexdoc.h"
#include "document/segment.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "util/scrollmath.h"

namespace {

// Maps a band's brush to its colour; a value outside the listed cases falls back to the in-place
// colour.
const wxColour& BrushColour(MapBrush brush)
{
    // Static, so the references returned stay valid after the call.
    static const wxColour other(255, 128, 128), inPlace(128, 255, 128),
        towardEnd(255, 255, 128), towardStart(128, 128, 255);
    switch (brush) {
    case MapBrush::OtherSource: return other;
    case MapBrush::InPlace: return inPlace;
    case MapBrush::MovedTowardEnd: return towardEnd;
    case MapBrush::MovedTowardStart: return towardStart;
    }
    return inPlace;
}

// Changes after which the bands may differ.
constexpr int kBandFlags = CF_DOC_SIZE | CF_DATA | CF_DOCUMENT | FileMap::kResized;

} // namespace

wxBEGIN_EVENT_TABLE(FileMap, wxWindow)
    EVT_PAINT(FileMap::OnPaint)
    EVT_SIZE(FileMap::OnSize)
    EVT_LEFT_DOWN(FileMap::OnLeftDown)
    EVT_MOTION(FileMap::OnMotion)
    EVT_LEFT_UP(FileMap::OnLeftUp)
    EVT_CONTEXT_MENU(FileMap::OnContextMenu)
    EVT_MENU_RANGE(100, 200, FileMap::OnCommand)
    EVT_MOUSE_CAPTURE_LOST(FileMap::OnCaptureLost)
wxEND_EVENT_TABLE()

FileMap::FileMap(wxWindow* frame, const wxSize& size)
    : DataView(this), m_pFrame(frame)
{
    // Painting covers every pixel.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // The default size is 38 pixels across with the toolkit's default height.
    Create(frame, wxID_ANY, wxDefaultPosition,
           size == wxDefaultSize ? wxSize(38, wxDefaultCoord) : size, 0, "panel");
    // The menu is built once and reused for every popup; its IDs lie in the 100 to 200 range sent
    // to OnCommand.
    m_menu.Append(ID_SELECT_BLOCK, "Select Block");
    m_menu.AppendSeparator();
    m_menu.Append(ID_BLOCK_START, "Start of Block");
    m_menu.Append(ID_BLOCK_END, "End of Block");
    m_menu.Append(ID_SEL_START, "Start of Selection");
    m_menu.Append(ID_SEL_END, "End of Selection");
    m_menu.AppendSeparator();
    m_menu.AppendCheckItem(ID_ALIGN_VERTICAL, "Vertical Alignment");
    m_menu.AppendCheckItem(ID_ALIGN_HORIZONTAL, "Horizontal Alignment");
    m_menu.AppendCheckItem(ID_ALIGN_AUTO, "Automatic Alignment");
    m_menu.AppendSeparator();
    m_menu.AppendCheckItem(ID_CLOSE, "Close");
}

FileMap::~FileMap()
{
    // The buffer is released from the memory DC before the members are destroyed.
    m_dc.SelectObject(wxNullBitmap);
}

void FileMap::Invalidate(HexWnd* hexWnd, int flags)
{
    // A null window is stored too, so later handlers see that nothing is followed.
    m_pHexWnd = hexWnd;
    // Following none keeps the last picture, unless the buffer is new and holds nothing yet.
    if (hexWnd || (flags & kResized))
        Redraw(flags);
}

void FileMap::UpdateBands(HexDoc* doc, int flags)
{
    // The bar's length in pixels along its direction; a new length needs new bands.
    const int along = m_geometry.GetLengthAlong();
    // Scrolling alone carries none of kBandFlags and leaves the document, size and change count as
    // they were, so the old bands are reused.
    if (!(flags & kBandFlags) && doc == m_pBandsDoc && doc->GetSize() == m_nBandsSize &&
        doc->GetChangeCount() == m_nBandsChangeCount && along == m_nBandsAlong)
        return;
    m_bands = FileMapGeometry::ComputeBands(*doc, along);
    m_pBandsDoc = doc;
    m_nBandsSize = doc->GetSize();
    m_nBandsChangeCount = doc->GetChangeCount();
    m_nBandsAlong = along;
}

void FileMap::Redraw(int flags)
{
    // There is no buffer before the first OnSize, so nothing can be drawn.
    if (!m_buffer.IsOk())
        return;
    m_geometry.SetSize(m_buffer.GetWidth(), m_buffer.GetHeight());
    // Only a resize orients the bar again. The alignment commands pass -1, which holds every bit,
    // kResized included.
    if (flags & kResized)
        m_geometry.Orient(m_alignMode);
    // Stays 0 when no bar is drawn, as for an empty or absent document.
    m_rectanglesDrawn = 0;

    m_dc.SetPen(*wxTRANSPARENT_PEN);
    m_dc.SetBrush(*wxWHITE_BRUSH);
    // A transparent pen fills the whole buffer white with no outline.
    m_dc.DrawRectangle(0, 0, m_geometry.GetWidth(), m_geometry.GetHeight());

    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    // Only a non-empty document on a geometry that has room for a bar gets anything beyond the
    // white ground.
    if (doc && doc->GetSize() > 0 && m_geometry.HasBar()) {
        UpdateBands(doc, flags);
        const uint64_t length = doc->GetSize();
        const MapRect bar = m_geometry.GetBarRect();
        m_dc.SetPen(*wxBLACK_PEN);
        // The bar is outlined in black; the bands go over it without outlines so they do not cover
        // the edge.
        m_dc.SetBrush(wxBrush(BrushColour(m_bands.base)));
        m_dc.DrawRectangle(bar.x, bar.y, bar.width, bar.height);
        m_dc.SetPen(*wxTRANSPARENT_PEN);
        for (const MapBand& band : m_bands.bands) {
            const MapRect r = m_geometry.GetBandRect(band);
            m_dc.SetBrush(wxBrush(BrushColour(band.brush)));
            m_dc.DrawRectangle(r.x, r.y, r.width, r.height);
        }
        // The bands plus the bar itself.
        m_rectanglesDrawn = int(m_bands.bands.size()) + 1;

        uint64_t selStart = 0, selEnd = 0;
        m_pHexWnd->State().GetSelectionRange(selStart, selEnd);
        // Each marker is placed by the geometry from its offset scaled against the document
        // length.
        const std::pair<FileMapGeometry::Marker, uint64_t> markers[] = {
            {FileMapGeometry::kSelectionStart, selStart},
            {FileMapGeometry::kSelectionEnd, selEnd},
            {FileMapGeometry::kFirstVisible, m_pHexWnd->GetFirstVisibleOffset()},
            {FileMapGeometry::kViewEnd, m_pHexWnd->State().GetViewEnd()},
        };
        m_dc.SetPen(*wxBLACK_PEN);
        m_dc.SetBrush(*wxBLACK_BRUSH);
        for (const auto& [marker, offset] : markers) {
            const auto corners = m_geometry.GetMarker(marker, offset, length);
            wxPoint points[3];
            for (size_t i = 0; i < 3; ++i)
                points[i] = wxPoint(corners[i].x, corners[i].y);
            // Each marker is a filled black triangle from the three corners the geometry returns.
            m_dc.DrawPolygon(3, points, 0, 0, wxODDEVEN_RULE);
        }
    }
    // Refresh(false) does not erase the window; Update paints at once, so the map shows a change
    // right when it is told of it.
    Refresh(false);
    Update();
}

wxImage FileMap::GetPicture()
{
    if (!m_buffer.IsOk())
        return wxImage();
    // The bitmap is taken out of the DC while it is converted, then selected back so later redraws
    // still work.
    m_dc.SelectObject(wxNullBitmap);
    wxImage picture = m_buffer.ConvertToImage();
    m_dc.SelectObject(m_buffer);
    return picture;
}

void FileMap::OnPaint(wxPaintEvent&)
{
    // A wxPaintDC is made even with no buffer, as a paint handler needs one.
    wxPaintDC dc(this);
    if (m_buffer.IsOk())
        dc.Blit(0, 0, m_buffer.GetWidth(), m_buffer.GetHeight(), &m_dc, 0, 0);
}

void FileMap::OnSize(wxSizeEvent&)
{
    const wxSize size = GetClientSize();
    // The old buffer leaves the DC before resizing and is selected back only if ResizeBuffer
    // reports success.
    m_dc.SelectObject(wxNullBitmap);
    if (ResizeBuffer(size.x, size.y))
        m_dc.SelectObject(m_buffer);
    // The kResized flag makes Invalidate redraw even when no window is followed, so the new buffer
    // never shows unpainted pixels.
    Invalidate(m_pHexWnd, kResized);
}

void FileMap::ScrollToHit(const wxPoint& point)
{
    if (!m_pHexWnd)
        return;
    uint64_t selStart = 0, selEnd = 0, offset = 0;
    m_pHexWnd->State().GetSelectionRange(selStart, selEnd);
    // HitTest fills `offset` from the point, the document size and the selection; a miss leaves
    // the view where it is.
    if (m_geometry.HitTest(point.x, point.y, m_pHexWnd->State().GetDocSize(), selStart, selEnd,
                           offset) != FileMapGeometry::kNothing)
        m_pHexWnd->ScrollToOffset(offset);
}

void FileMap::OnLeftDown(wxMouseEvent& event)
{
    ScrollToHit(event.GetPosition());
    // The capture keeps a drag scrolling while the pointer leaves the narrow bar.
    if (!HasCapture())
        CaptureMouse();
}

void FileMap::OnMotion(wxMouseEvent& event)
{
    // Motion scrolls only during a drag that began on the map.
    if (HasCapture() && event.LeftIsDown())
        ScrollToHit(event.GetPosition());
}

void FileMap::OnLeftUp(wxMouseEvent&)
{
    if (HasCapture())
        ReleaseMouse();
}

// wxWidgets expects this event to be handled whenever the mouse is captured; each motion has
// already scrolled, so there is nothing to undo.
void FileMap::OnCaptureLost(wxMouseCaptureLostEvent&) {}

void FileMap::OnContextMenu(wxContextMenuEvent& event)
{
    const wxPoint position = event.GetPosition();
    // From the keyboard the menu opens at the map's corner.
    m_clickPoint = position == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(position);
    // Mode 0 is automatic; the three check items mirror m_alignMode each time the menu opens.
    m_menu.Check(ID_ALIGN_AUTO, m_alignMode == 0);
    m_menu.Check(ID_ALIGN_VERTICAL, m_alignMode == FileMapGeometry::kVertical);
    m_menu.Check(ID_ALIGN_HORIZONTAL, m_alignMode == FileMapGeometry::kHorizontal);
    // GTK ticks a check item when it is chosen; this one never shows ticked.
    m_menu.Check(ID_CLOSE, false);
    PopupMenu(&m_menu, m_clickPoint);
}

void FileMap::OnCommand(wxCommandEvent& event)
{
    const int id = event.GetId();
    if (id == ID_CLOSE) {
        // The frame's own toggle command hides the map; it is posted, so it runs after this
        // handler returns.
        wxCommandEvent toggle(wxEVT_MENU, IDM_VIEW_FILE_MAP);
        wxPostEvent(m_pFrame, toggle);
        return;
    }
    if (id == ID_ALIGN_AUTO || id == ID_ALIGN_VERTICAL || id == ID_ALIGN_HORIZONTAL) {
        // Automatic maps to 0, the others to the geometry's orientation values.
        m_alignMode = id == ID_ALIGN_AUTO ? 0
                      : id == ID_ALIGN_VERTICAL ? int(FileMapGeometry::kVertical)
                                                : int(FileMapGeometry::kHorizontal);
        // Passing -1 sets every flag, so Redraw orients again and UpdateBands recomputes.
        Invalidate(m_pHexWnd, -1);
        return;
    }
    // Every command below needs a followed hex window.
    if (!m_pHexWnd)
        return;
    if (id == ID_SEL_START || id == ID_SEL_END) {
        const Selection selection = m_pHexWnd->GetSelection();
        m_pHexWnd->ScrollToOffset(id == ID_SEL_START ? selection.GetStart() : selection.GetEnd());
        return;
    }
    if (id != ID_BLOCK_START && id != ID_BLOCK_END && id != ID_SELECT_BLOCK)
        return;
    HexDoc* doc = m_pHexWnd->State().GetDocument();
    uint64_t selStart = 0, selEnd = 0, offset = 0, segmentStart = 0;
    m_pHexWnd->State().GetSelectionRange(selStart, selEnd);
    // The block commands use the point where the menu opened, not the current mouse position.
    if (!doc || m_geometry.HitTest(m_clickPoint.x, m_clickPoint.y, doc->GetSize(), selStart,
                                   selEnd, offset) == FileMapGeometry::kNothing)
        return;
    // GetSegmentAt returns the segment holding `offset` and writes its first offset to
    // segmentStart.
    const Segment* segment = doc->GetSegmentAt(offset, segmentStart);
    if (!segment)
        return;
    // For a segment at 0x1000 that is 0x200 long, start scrolls to 0x1000, end to its last byte
    // 0x11FF, and select covers 0x1000 to 0x1200.
    if (id == ID_BLOCK_START)
        m_pHexWnd->ScrollToOffset(segmentStart);
    else if (id == ID_BLOCK_END)
        m_pHexWnd->ScrollToOffset(segmentStart + segment->m_nLength - 1);
    else
        // Pane 0 keeps the active pane.
        m_pHexWnd->Select(segmentStart, segmentStart + segment->m_nLength, 0, 0,
                          ScrollMath::kScrollToCursor);
}
