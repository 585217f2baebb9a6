/*
 * Fills the frame's status bar fields from the shown hex view and handles the bar's mouse and menu
 * events. UpdateStatus turns a set of change flags into calls to the per-field updaters. Each
 * updater formats its text with a Status*Text helper. The mode, size and byte order fields are
 * then fitted to that text at once, while the position and value fields let m_widths adapt their
 * width. ApplyWidths hands the result to the toolkit, giving the help field whatever is left. A
 * context menu remembers the clicked field and a pointer to that field's base setting, which the
 * menu handlers later change and redisplay.
 */
#include "app/oxstatusbar.h"

#include <algorithm>
#include <vector>

#include <wx/frame.h>
#include <wx/menu.h>

#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "settings/appsettings.h"

namespace {

// Starting widths by field index; -1 marks the help field as the variable one, which ApplyWidths
// recomputes anyway. Index 4 has no Field name and no updater here writes it.
const std::vector<int> kInitialWidths = {-1, 150, 150, 60, 60, 100, 60};
// Slack added to every measured text width in NeededWidth.
constexpr int kTextMargin = 5;
// The toolkit's bar insets each field's rectangle by its border on either side, draws the text
// this far inside the rectangle and clips it at the rectangle's right edge.
constexpr int kFieldTextInset = 4;
// Longest selection, in bytes, whose bytes UpdatePosition reads for the value field; a longer one
// passes no bytes, only its length.
constexpr uint64_t kMaxValueBytes = 8;

} // namespace

// A size change re-spreads the widths, and double clicks and the context menu act on the field
// under the pointer. The menu ids go to the two setting handlers; all four base ids share
// OnNumberBase, which tells them apart by id.
wxBEGIN_EVENT_TABLE(oxStatusBar, wxStatusBar)
    EVT_SIZE(oxStatusBar::OnSize)
    EVT_LEFT_DCLICK(oxStatusBar::OnLeftDClick)
    EVT_CONTEXT_MENU(oxStatusBar::OnContextMenu)
    EVT_MENU(IDM_EXACT_FILE_SIZE, oxStatusBar::OnExactFileSize)
    EVT_MENU(IDM_BASE_DEC, oxStatusBar::OnNumberBase)
    EVT_MENU(IDM_BASE_HEX, oxStatusBar::OnNumberBase)
    EVT_MENU(IDM_BASE_DEC_HEX, oxStatusBar::OnNumberBase)
    EVT_MENU(IDM_BASE_DEC_HEX_BIN, oxStatusBar::OnNumberBase)
wxEND_EVENT_TABLE()

oxStatusBar::oxStatusBar(wxFrame* frame, HexWnd* view, AdaptiveFieldWidths::Clock clock)
    // No ellipsis: a field that lags behind its text while it narrows shows it cut.
    : wxStatusBar(frame, wxID_ANY, wxSTB_SIZEGRIP, "statusBar"), m_pFrame(frame),
      m_widths(kInitialWidths, std::move(clock))
{
    // The fields must exist before any width or text is set.
    SetFieldsCount(kFieldCount);
    ApplyWidths();
    m_pHexWnd = view;
    // m_pHexWnd already equals view, so the view-change branch does not fire; -1 has every flag
    // bit set and so counts as CF_ALL.
    UpdateStatus(view, -1);
    frame->SetStatusBar(this);
}

void oxStatusBar::UpdateStatus(HexWnd* view, int flags)
{
    // A different view, or a change to or from none, refreshes every field whatever the flags say.
    if (view != m_pHexWnd) {
        flags = CF_ALL;
        m_pHexWnd = view;
    }
    // all needs every CF_ALL bit, so mode and byte order are refreshed only on a full update,
    // never for a partial flag set.
    const bool all = (flags & CF_ALL) == CF_ALL;
    if (all)
        UpdateMode();
    // An edit, undo or redo changes the value at a cursor that may not move.
    if (flags & (CF_SELECTION | CF_DATA))
        UpdatePosition();
    if (flags & CF_DOC_SIZE)
        UpdateFileSize();
    if (all)
        UpdateByteOrder();
}

void oxStatusBar::UpdateMode()
{
    // With no view or no document the mode text is built with readOnly false.
    const HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    const bool readOnly = doc && doc->IsReadOnly();
    SetStatusText(StatusModeText(m_pHexWnd != nullptr, readOnly, GetAppSettings().bInsertMode),
                  kModeField);
    FitField(kModeField);
}

void oxStatusBar::UpdatePosition()
{
    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    // No document: the position and value fields are both emptied, and their widths adapt to the
    // empty text like any other.
    if (!doc) {
        SetFieldText(wxString(), kPositionField, false);
        SetFieldText(wxString(), kValueField, false);
        return;
    }
    const AppSettings& settings = GetAppSettings();
    const uint64_t anchor = m_pHexWnd->State().GetAnchor();
    const uint64_t cursor = m_pHexWnd->State().GetCursor();
    // widened records whether the position field's width changed; it becomes the value field's
    // force, so the widths are applied after that call too.
    const bool widened = SetFieldText(
        StatusPositionText(anchor, cursor, m_pHexWnd->GetDocStart(), settings.iStatusOffsetBase),
        kPositionField, false);

    // The selection starts at the smaller of anchor and cursor and selected is its length: anchor
    // 10, cursor 4 gives start 4 and 6 bytes.
    const uint64_t start = std::min(anchor, cursor);
    const uint64_t selected = std::max(anchor, cursor) - start;
    std::vector<uint8_t> bytes;
    // Nothing selected: the value is the one byte at the cursor. Over 8 bytes selected: bytes
    // stays empty and StatusValueText gets only the length.
    if (selected == 0) {
        bytes.push_back(doc->GetAt(cursor));
    } else if (selected <= kMaxValueBytes) {
        bytes.assign(size_t(selected), 0);
        // A failed read shows zeros rather than partial bytes.
        if (!doc->Read(start, uint32_t(selected), bytes.data()))
            std::fill(bytes.begin(), bytes.end(), 0);
    }
    // The byte order comes from the view's own settings, any nonzero value taken as the other
    // order; the number base is the app-wide value setting.
    SetFieldText(StatusValueText(selected, bytes, m_pHexWnd->State().GetSettings().iByteOrder != 0,
                                 settings.iStatusValueBase),
                 kValueField, widened);
}

void oxStatusBar::UpdateFileSize()
{
    const HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    const AppSettings& settings = GetAppSettings();
    // Without a document the size passed is 0, together with the false flag.
    SetStatusText(StatusSizeText(doc != nullptr, doc ? doc->GetSize() : 0,
                                 settings.bStatusExactSize, settings.iStatusSizeBase),
                  kSizeField);
    FitField(kSizeField);
}

void oxStatusBar::UpdateByteOrder()
{
    SetStatusText(
        StatusByteOrderText(m_pHexWnd != nullptr,
                            m_pHexWnd && m_pHexWnd->State().GetSettings().iByteOrder != 0),
        kByteOrderField);
    FitField(kByteOrderField);
}

int oxStatusBar::NeededWidth(const wxString& text, int field) const
{
    const wxFont font = GetFont();
    int textWidth = 0;
    GetTextExtent(text, &textWidth, nullptr, nullptr, nullptr, &font);
    // Example: text 100 px wide, border 2: 100 + 5 + 2 * (2 + 4) = 117; the mode field adds the
    // client height on top.
    int width = textWidth + kTextMargin + 2 * (GetBorderX() + kFieldTextInset);
    if (field == kModeField)
        width += GetClientSize().y;
    return width;
}

void oxStatusBar::FitField(int field)
{
    // Unlike SetFieldText, the widths are applied every time.
    m_widths.Set(size_t(field), NeededWidth(GetStatusText(field), field));
    ApplyWidths();
}

bool oxStatusBar::SetFieldText(const wxString& text, int field, bool force)
{
    SetStatusText(text, field);
    // Adapt's answer, with the clock, decides whether the width changes now; the toolkit is told
    // only then or when forced.
    const bool changed = m_widths.Adapt(size_t(field), NeededWidth(text, field));
    if (changed || force)
        ApplyWidths();
    return changed;
}

void oxStatusBar::ApplyWidths()
{
    // The toolkit would let the variable field fill the bar up to a few pixels inside the size
    // grip: it gets what is left of the grip instead.
    std::vector<int> widths = m_widths.Widths();
    // The space ends at the grip's left edge when a grip shows, else at the client width.
    const int room = ShowsSizeGrip() ? GetSizeGripRect().x : GetClientSize().x;
    int fixed = 0;
    for (int field = kHelpField + 1; field < kFieldCount; ++field)
        fixed += widths[size_t(field)];
    // Example: grip at x 800, fixed fields 150+150+60+60+100+60 = 580, so the help field gets 220;
    // a bar narrower than the fixed fields gives it 0 rather than a negative width.
    widths[kHelpField] = std::max(0, room - fixed);
    SetStatusWidths(kFieldCount, widths.data());
}

void oxStatusBar::OnSize(wxSizeEvent& event)
{
    // Skip lets the base class handle the size event as well.
    ApplyWidths();
    event.Skip();
}

int oxStatusBar::HitTestField(const wxPoint& point) const
{
    // A point outside the bar gives -1, for which MakeFieldMenu builds a menu with no base
    // setting.
    if (!GetClientRect().Contains(point))
        return -1;
    // A field reaches over the bar's whole height, from its left edge to the next field's:
    // the borders around its rectangle and the gap after it are part of it (and the size grip
    // of the last one).
    int found = 0;
    wxRect rect;
    // Field 0 is the default; each later field whose rectangle starts at or left of the point
    // takes over, so the rightmost such field wins. A field whose rectangle cannot be got is
    // passed over.
    for (int field = 1; field < kFieldCount; ++field)
        if (GetFieldRect(field, rect) && point.x >= rect.x)
            found = field;
    return found;
}

std::unique_ptr<wxMenu> oxStatusBar::MakeFieldMenu(int field)
{
    AppSettings& settings = GetAppSettings();
    // Both members are read back by OnNumberBase, so the menu must be built by this call before
    // any of its items fires.
    m_nClickedField = field;
    m_pBaseSetting = nullptr;
    // Only these three fields have a base setting; any other field, -1 included, gets just the
    // show item, and the size field also gets its exact item.
    if (field == kPositionField)
        m_pBaseSetting = &settings.iStatusOffsetBase;
    else if (field == kValueField)
        m_pBaseSetting = &settings.iStatusValueBase;
    else if (field == kSizeField)
        m_pBaseSetting = &settings.iStatusSizeBase;

    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(IDM_VIEW_STATUS_BAR, "Show status bar")->Check(settings.bStatusBar);
    if (field == kSizeField) {
        menu->AppendSeparator();
        menu->AppendCheckItem(IDM_EXACT_FILE_SIZE, "E&xact File Size")
            ->Check(settings.bStatusExactSize);
    }
    if (m_pBaseSetting) {
        menu->AppendSeparator();
        menu->AppendRadioItem(IDM_BASE_DEC, "&Dec");
        menu->AppendRadioItem(IDM_BASE_HEX, "&Hex");
        menu->AppendRadioItem(IDM_BASE_DEC_HEX, "Dec + Hex");
        if (field == kValueField)
            menu->AppendRadioItem(IDM_BASE_DEC_HEX_BIN, "Dec + Hex + Bin");
        // The radio ids are taken as consecutive from IDM_BASE_DEC, with the setting's value as
        // the offset; a value with no item on this menu checks none.
        if (wxMenuItem* current = menu->FindItem(IDM_BASE_DEC + *m_pBaseSetting))
            current->Check();
    }
    return menu;
}

void oxStatusBar::OnContextMenu(wxContextMenuEvent& event)
{
    wxPoint point = event.GetPosition();
    // A menu opened from the keyboard carries wxDefaultPosition; it opens at the bar's top left
    // and is hit-tested there.
    point = point == wxDefaultPosition ? wxPoint(0, 0) : ScreenToClient(point);
    std::unique_ptr<wxMenu> menu = MakeFieldMenu(HitTestField(point));
    // PopupMenu returns once the menu is dismissed, so the unique_ptr frees it afterwards.
    PopupMenu(menu.get(), point);
}

void oxStatusBar::OnExactFileSize(wxCommandEvent&)
{
    AppSettings& settings = GetAppSettings();
    // Toggles the setting and refreshes only the size field.
    settings.bStatusExactSize = !settings.bStatusExactSize;
    UpdateFileSize();
}

void oxStatusBar::OnNumberBase(wxCommandEvent& event)
{
    // Bin is offered only on the value field's menu; the id is ignored for any other field.
    if (event.GetId() == IDM_BASE_DEC_HEX_BIN && m_nClickedField != kValueField)
        return;
    if (!m_pBaseSetting)
        return;
    *m_pBaseSetting = event.GetId() - IDM_BASE_DEC;
    // Position and value share UpdatePosition, which redraws both.
    if (m_nClickedField == kPositionField || m_nClickedField == kValueField) {
        UpdatePosition();
    } else if (m_nClickedField == kSizeField) {
        // The bases show only in the exact display.
        GetAppSettings().bStatusExactSize = true;
        UpdateFileSize();
    }
}

void oxStatusBar::OnLeftDClick(wxMouseEvent& event)
{
    // Queued: the toggles run after the click is done with.
    const int field = HitTestField(event.GetPosition());
    // Only the byte order and mode fields react; every other field, and -1, does nothing.
    if (field == kByteOrderField)
        wxQueueEvent(m_pFrame, new wxCommandEvent(wxEVT_MENU, IDM_TOGGLE_ENDIAN));
    else if (field == kModeField)
        wxQueueEvent(m_pFrame, new wxCommandEvent(wxEVT_MENU, IDM_TOGGLE_INSERT_MODE));
}
