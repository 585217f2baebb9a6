// The commands that change how the view shows its document: byte order, address mode and
// base, fitting the columns, the ruler, the sticky address column, the line-start shift; the
// context menu; copying an address.
#include <algorithm>

#include <wx/frame.h>
#include <wx/menu.h>

#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "settings/appsettings.h"
#include "widgets/cliptext_gui.h"

namespace {

// Checks the menu-bar item of the frame around the view, when there is one with that id.
void CheckFrameMenuItem(wxWindow* view, int id, bool check)
{
    auto* frame = wxDynamicCast(wxGetTopLevelParent(view), wxFrame);
    wxMenuBar* bar = frame ? frame->GetMenuBar() : nullptr;
    if (bar && bar->FindItem(id))
        bar->Check(id, check);
}

void PutAddressOnClipboard(const HexWnd& view, uint64_t offset)
{
    wchar_t text[101];
    const int length = view.FormatAddress(offset, text, sizeof text / sizeof text[0]);
    if (length > 0)
        PutTextOnClipboard(wxString(text, size_t(length)));
}

} // namespace

void HexWnd::OnToggleEndian(wxCommandEvent&)
{
    SetByteOrder(m_settings.iByteOrder ? 0 : 1);
    Redraw();
    NotifyChange(CF_ALL);
}

void HexWnd::OnAbsoluteAddresses(wxCommandEvent&)
{
    SetAbsoluteAddresses(true);
}

void HexWnd::OnRelativeAddresses(wxCommandEvent&)
{
    SetAbsoluteAddresses(false);
}

void HexWnd::SetAbsoluteAddresses(bool absolute)
{
    if (m_settings.bAbsoluteAddresses == absolute)
        return;
    m_settings.bAbsoluteAddresses = absolute;
    UpdateLayout();
    NotifyChange(CF_ALL);
}

void HexWnd::ToggleAddressBase()
{
    // The status bar's numbers follow the addresses: decimal with decimal, else hexadecimal.
    const bool toDecimal = m_settings.iAddressBase == 16;
    m_settings.iAddressBase = toDecimal ? 10 : 16;
    AppSettings& app = GetAppSettings();
    app.iStatusOffsetBase = app.iStatusValueBase = app.iStatusSizeBase = toDecimal ? 0 : 1;
    UpdateLayout();
    NotifyChange(CF_ALL);
}

void HexWnd::OnAdjustColumns(wxCommandEvent&)
{
    m_settings.bAdjustLineBytes = !m_settings.bAdjustLineBytes;
    UpdateLayout();
}

void HexWnd::OnRuler(wxCommandEvent&)
{
    m_settings.bShowRuler = !m_settings.bShowRuler;
    CheckFrameMenuItem(this, IDM_RULER, m_settings.bShowRuler);
    UpdateLayout();
}

void HexWnd::OnStickyAddress(wxCommandEvent&)
{
    m_settings.bStickyAddr = !m_settings.bStickyAddr;
    CheckFrameMenuItem(this, IDM_STICKY_ADDRESS, m_settings.bStickyAddr);
    UpdateLayout();
}

void HexWnd::OnLineShiftLeft(wxCommandEvent&)
{
    const int lineBytes = std::max(m_settings.iLineBytes, 1);
    SetLineStartShift(m_nLineStartShift == 0 ? lineBytes - 1 : m_nLineStartShift - 1);
}

void HexWnd::OnLineShiftRight(wxCommandEvent&)
{
    const int lineBytes = std::max(m_settings.iLineBytes, 1);
    SetLineStartShift(m_nLineStartShift + 1 >= lineBytes ? 0 : m_nLineStartShift + 1);
}

void HexWnd::OnCopyAddress(wxCommandEvent&)
{
    // A pointer last seen below the last line copies the last line's address.
    const uint64_t lineCount = GetLineCount();
    const uint64_t line = std::min(GetHoverLine(), lineCount ? lineCount - 1 : 0);
    PutAddressOnClipboard(*this, std::min(LineColToOffset(line, 0), GetDocSize()));
}

void HexWnd::OnCopyCursorAddress(wxCommandEvent&)
{
    PutAddressOnClipboard(*this, GetCursor());
}

std::unique_ptr<wxMenu> HexWnd::MakeContextMenu(const wxPoint& point) const
{
    int area = ViewGeometry::HitAddress;
    if (point != wxDefaultPosition) {
        uint64_t offset = 0, line = 0;
        int digit = 0, half = 0;
        area = HitTest(point, offset, line, digit, half);
    }
    auto menu = std::make_unique<wxMenu>();
    if (area == ViewGeometry::HitAddress) {
        menu->Append(IDM_COPY_ADDRESS, "Copy Address");
        menu->AppendSeparator();
        menu->AppendCheckItem(IDM_ABSOLUTE_ADDRESSES, "Absolute addresses")
            ->Check(m_settings.bAbsoluteAddresses);
        menu->AppendCheckItem(IDM_RELATIVE_ADDRESSES, "Relative addresses")
            ->Check(!m_settings.bAbsoluteAddresses);
    } else if (area == ViewGeometry::HitRuler) {
        menu->AppendCheckItem(IDM_RULER, "Show &Ruler")->Check(m_settings.bShowRuler);
    } else {
        menu->Append(wxID_ANY, "Nothing");
    }
    return menu;
}

void HexWnd::OnContextMenu(wxContextMenuEvent& event)
{
    // From the keyboard there is no pointer position: the address menu opens at the caret.
    wxPoint point = event.GetPosition();
    if (point != wxDefaultPosition)
        point = ScreenToClient(point);
    std::unique_ptr<wxMenu> menu = MakeContextMenu(point);
    PopupMenu(menu.get(), point == wxDefaultPosition ? m_caret.GetRect().GetPosition() : point);
}
