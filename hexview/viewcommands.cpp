// The commands that change how the view shows its document: byte order, address mode,
// fitting the columns, the ruler, the sticky address column, the line-start shift, the font
// size and the region shown; the context menu; copying an address.
#include "hexview/viewcommands.h"

#include <algorithm>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "widgets/cliptext_gui.h"

namespace {

// Checks the menu-bar item of the frame around the view, when there is one with that id.
void CheckFrameMenuItem(wxWindow* view, int id, bool check)
{
    // The view may sit in a top-level window that is not a wxFrame, or in a frame without a menu
    // bar; then nothing is checked. The FindItem test means Check is only asked of an item that is
    // on the bar.
    auto* frame = wxDynamicCast(wxGetTopLevelParent(view), wxFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (bar && bar->FindItem(id))
        bar->Check(id, check);
}

// The buffer size is passed in characters (101), not bytes. A length of zero or less puts nothing
// on the clipboard.
void PutAddressOnClipboard(const HexWnd& view, uint64_t offset)
{
    wchar_t text[101];
    const int length = view.State().FormatAddress(offset, text, sizeof text / sizeof text[0]);
    if (length > 0)
        PutTextOnClipboard(wxString(text, size_t(length)));
}

} // namespace

// Binding on the view itself means these handlers see the view's menu events, whether they come
// from the frame's menu bar or from the context menu built below. The context menu event is bound
// without an id, so every one reaches OnContextMenu.
ViewCommands::ViewCommands(HexWnd& view) : m_view(view)
{
    view.Bind(wxEVT_MENU, &ViewCommands::OnFontBigger, this, IDM_FONT_BIGGER);
    view.Bind(wxEVT_MENU, &ViewCommands::OnFontSmaller, this, IDM_FONT_SMALLER);
    view.Bind(wxEVT_MENU, &ViewCommands::OnToggleEndian, this, IDM_TOGGLE_ENDIAN);
    view.Bind(wxEVT_MENU, &ViewCommands::OnAbsoluteAddresses, this, IDM_ABSOLUTE_ADDRESSES);
    view.Bind(wxEVT_MENU, &ViewCommands::OnRelativeAddresses, this, IDM_RELATIVE_ADDRESSES);
    view.Bind(wxEVT_MENU, &ViewCommands::OnCopyAddress, this, IDM_COPY_ADDRESS);
    view.Bind(wxEVT_MENU, &ViewCommands::OnCopyCursorAddress, this, IDM_COPY_CURSOR_ADDRESS);
    view.Bind(wxEVT_MENU, &ViewCommands::OnAdjustColumns, this, IDM_ADJUST_COLUMNS);
    view.Bind(wxEVT_MENU, &ViewCommands::OnLineShiftLeft, this, IDM_LINE_SHIFT_LEFT);
    view.Bind(wxEVT_MENU, &ViewCommands::OnLineShiftRight, this, IDM_LINE_SHIFT_RIGHT);
    view.Bind(wxEVT_MENU, &ViewCommands::OnRuler, this, IDM_RULER);
    view.Bind(wxEVT_MENU, &ViewCommands::OnStickyAddress, this, IDM_STICKY_ADDRESS);
    view.Bind(wxEVT_MENU, &ViewCommands::OnPrevRegion, this, IDM_PREV_REGION);
    view.Bind(wxEVT_MENU, &ViewCommands::OnNextRegion, this, IDM_NEXT_REGION);
    view.Bind(wxEVT_CONTEXT_MENU, &ViewCommands::OnContextMenu, this);
}

void ViewCommands::OnToggleEndian(wxCommandEvent&)
{
    // Any non-zero byte order becomes 0 and 0 becomes 1, so repeated toggles alternate between two
    // values.
    m_view.SetByteOrder(m_view.State().GetSettings().iByteOrder ? 0 : 1);
    m_view.Redraw();
    m_view.NotifyChange(CF_ALL);
}

void ViewCommands::OnAbsoluteAddresses(wxCommandEvent&)
{
    SetAbsoluteAddresses(true);
}

void ViewCommands::OnRelativeAddresses(wxCommandEvent&)
{
    SetAbsoluteAddresses(false);
}

void ViewCommands::SetAbsoluteAddresses(bool absolute)
{
    ViewSettings& settings = m_view.GetSettings();
    // Choosing the mode that is already set returns here, so it causes no layout and no change
    // notification.
    if (settings.bAbsoluteAddresses == absolute)
        return;
    settings.bAbsoluteAddresses = absolute;
    m_view.UpdateLayout();
    m_view.NotifyChange(CF_ALL);
}

void ViewCommands::OnAdjustColumns(wxCommandEvent&)
{
    ViewSettings& settings = m_view.GetSettings();
    // Only the layout is redone here; the column count follows from the flipped flag inside
    // UpdateLayout.
    settings.bAdjustLineBytes = !settings.bAdjustLineBytes;
    m_view.UpdateLayout();
}

void ViewCommands::OnRuler(wxCommandEvent&)
{
    ViewSettings& settings = m_view.GetSettings();
    settings.bShowRuler = !settings.bShowRuler;
    // The menu bar's checkmark is kept in step by hand; the context menu reads bShowRuler afresh
    // each time it is built.
    CheckFrameMenuItem(&m_view, IDM_RULER, settings.bShowRuler);
    m_view.UpdateLayout();
}

void ViewCommands::OnStickyAddress(wxCommandEvent&)
{
    ViewSettings& settings = m_view.GetSettings();
    settings.bStickyAddr = !settings.bStickyAddr;
    CheckFrameMenuItem(&m_view, IDM_STICKY_ADDRESS, settings.bStickyAddr);
    m_view.UpdateLayout();
}

void ViewCommands::OnLineShiftLeft(wxCommandEvent&)
{
    // The shift wraps within one line: with 16 bytes per line, shifting left from 0 gives 15. The
    // max keeps a zero line width from making the wrapped value -1.
    const int lineBytes = std::max(m_view.State().GetSettings().iLineBytes, 1);
    const int shift = m_view.State().GetLineStartShift();
    m_view.SetLineStartShift(shift == 0 ? lineBytes - 1 : shift - 1);
}

void ViewCommands::OnLineShiftRight(wxCommandEvent&)
{
    const int lineBytes = std::max(m_view.State().GetSettings().iLineBytes, 1);
    const int shift = m_view.State().GetLineStartShift();
    // Shifting right from the last position wraps to 0: with 16 bytes per line, 15 becomes 0. With
    // one byte per line the shift stays 0.
    m_view.SetLineStartShift(shift + 1 >= lineBytes ? 0 : shift + 1);
}

void ViewCommands::OnCopyAddress(wxCommandEvent&)
{
    // A pointer last seen below the last line copies the last line's address.
    const uint64_t lineCount = m_view.State().GetLineCount();
    const uint64_t line = std::min(m_view.GetMarks().GetHoverLine(), lineCount ? lineCount - 1 : 0);
    PutAddressOnClipboard(
        m_view, std::min(m_view.State().LineColToOffset(line, 0), m_view.State().GetDocSize()));
}

void ViewCommands::OnCopyCursorAddress(wxCommandEvent&)
{
    PutAddressOnClipboard(m_view, m_view.State().GetCursor());
}

void ViewCommands::OnFontBigger(wxCommandEvent&)
{
    m_view.StepFont(true);
}

void ViewCommands::OnFontSmaller(wxCommandEvent&)
{
    m_view.StepFont(false);
}

void ViewCommands::OnPrevRegion(wxCommandEvent&)
{
    // Regions are the state's document list in order; stepping back stops at the first entry
    // without wrapping, and a shown document not in the list does nothing.
    const std::vector<HexDoc*>& docs = m_view.State().GetDocuments();
    auto shown = std::find(docs.begin(), docs.end(), m_view.State().GetDocument());
    if (shown != docs.end() && shown != docs.begin())
        m_view.SetDocument(*(shown - 1));
}

void ViewCommands::OnNextRegion(wxCommandEvent&)
{
    const std::vector<HexDoc*>& docs = m_view.State().GetDocuments();
    auto shown = std::find(docs.begin(), docs.end(), m_view.State().GetDocument());
    // Stepping forward stops at the last entry without wrapping.
    if (shown != docs.end() && shown + 1 != docs.end())
        m_view.SetDocument(*(shown + 1));
}

std::unique_ptr<wxMenu> MakeContextMenu(const HexWnd& view, const wxPoint& point)
{
    // Starting from HitAddress makes a keyboard request, which has no position, get the address
    // menu. HitTest's offset, line, digit and half outputs are not used here.
    int area = ViewGeometry::HitAddress;
    if (point != wxDefaultPosition) {
        uint64_t offset = 0, line = 0;
        int digit = 0, half = 0;
        area = view.State().HitTest(point, offset, line, digit, half);
    }
    const ViewSettings& settings = view.State().GetSettings();
    auto menu = std::make_unique<wxMenu>();
    if (area == ViewGeometry::HitAddress) {
        menu->Append(IDM_COPY_ADDRESS, "Copy Address");
        menu->AppendSeparator();
        menu->AppendCheckItem(IDM_ABSOLUTE_ADDRESSES, "Absolute addresses")
            ->Check(settings.bAbsoluteAddresses);
        menu->AppendCheckItem(IDM_RELATIVE_ADDRESSES, "Relative addresses")
            ->Check(!settings.bAbsoluteAddresses);
    } else if (area == ViewGeometry::HitRuler) {
        menu->AppendCheckItem(IDM_RULER, "Show &Ruler")->Check(settings.bShowRuler);
    } else {
        // Clicks on data cells and other areas get a menu with a single placeholder item.
        menu->Append(wxID_ANY, "Nothing");
    }
    return menu;
}

void ViewCommands::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard there is no pointer position: the address menu opens at the caret.
    wxPoint point = event.GetPosition();
    // Only a real pointer position is converted to client coordinates; wxDefaultPosition is passed
    // on unchanged so MakeContextMenu and the popup placement below can still recognise the
    // keyboard case.
    if (point != wxDefaultPosition)
        point = m_view.ScreenToClient(point);
    std::unique_ptr<wxMenu> menu = MakeContextMenu(m_view, point);
    m_view.PopupMenu(menu.get(), point == wxDefaultPosition
                                     ? m_view.GetCaretState().GetRect().GetPosition()
                                     : point);
}
