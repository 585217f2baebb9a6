// The hex view's life cycle and the wiring of its parts, what showing a document does to the
// window, its settings and font, and its change notifications.
#include "hexview/hexwnd.h"

#include <cstdio>

#include <wx/dcclient.h>

#include "document/hexdoc.h"
#include "hexview/editcommandhandler.h"
#include "hexview/fatcommands.h"
#include "hexview/hexwndowner.h"
#include "hexview/layout.h"
#include "hexview/toolcommands.h"
#include "hexview/viewcommands.h"
#include "models/formataddress.h"
#include "settings/appsettings.h"
#include "toolkit/scrollbarroom_gui.h"

namespace {

// As many as the byte column shows: the digits of 255 in the base.
int DigitsPerByte(int base)
{
    return NumberColumnChars(1, false, false, base);
}

} // namespace

HexWnd::HexWnd(wxWindow* parent, HexWndOwner* owner) : m_pOwner(owner), m_state(*this)
{
    // Painting covers every pixel, so nothing may erase underneath it.
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    // Both bars from the start: GTK adds none on demand.
    m_bCreated = Create(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                        wxWANTS_CHARS | wxVSCROLL | wxHSCROLL, "HexWnd");
    if (m_bCreated)
        m_state.SetWindow(this);
    InstallAccelerators();
    Init();
    // The toolkit's first size is less than the scroll bars need (DoSetSize).
    SetSize(GetSize());
    m_commandGroups.push_back(std::make_unique<FatCommands>(*this));
    m_commandGroups.push_back(std::make_unique<ToolCommands>(*this));
    m_ownCommandGroups.push_back(std::make_unique<EditCommandHandler>(*this));
    m_ownCommandGroups.push_back(std::make_unique<ViewCommands>(*this));
    PushEventHandler(&m_mouse);
    PushEventHandler(&m_navigation);
    for (const auto& group : m_commandGroups)
        PushEventHandler(group.get());
}

HexWnd::~HexWnd()
{
    // The window may not go with handlers still pushed on it.
    for (const auto& group : m_commandGroups)
        RemoveEventHandler(group.get());
    RemoveEventHandler(&m_navigation);
    RemoveEventHandler(&m_mouse);
    if (m_pOwner)
        m_pOwner->HexWndClosing(this);
    m_sources.LetGoOfSource();
    LastUsedViewSettings() = GetSettings();
}

void HexWnd::Init()
{
    m_state.SetTopLine(0);
    m_scroller.Reset();
    m_state.SetScrollLineCount(0);
    m_state.SetVisibleLines(1);
    m_state.SetHorizontalPosition(0);
    m_state.GetSelectionModel().Reset();
    m_state.SetLineStartShift(0);
    m_marks.ForgetHover();
    m_caret.Reset();
    m_state.SetSubLineOffset(0);
    m_marks.ClearHighlight(nullptr);
    m_state.SetDocument(nullptr);

    GetSettings() = LastUsedViewSettings();
    // A record that was never loaded has no palettes yet; text drawn from none is invisible.
    if (!GetSettings().palText.IsOk())
        GetSettings().SetTextPalette(GetSettings().TextPalette);
    for (int& direction : m_anRegionSort)
        direction = 1;
    m_nRegionSortColumn = 1;
    TakeColoursFromSettings();

    wxFont font;
    if (GetSettings().sFont.empty() || !font.SetNativeFontInfo(GetSettings().sFont) || !font.IsOk())
        font = wxFont(14, wxFONTFAMILY_TELETYPE, wxFONTSTYLE_NORMAL, wxFONTWEIGHT_NORMAL);
    ApplyFont(font);
    m_state.GetSelectionModel().Reset();
}

void HexWnd::TakeColoursFromSettings()
{
    m_state.SetDigitsPerByte(DigitsPerByte(GetSettings().iByteBase));
    m_renderer.TakeColoursFromSettings();
    if (m_bCreated)
        SetBackgroundColour(ToColour(GetSettings().GetTextBackground()));
}

void HexWnd::SetTextPalette(const oxPalette& palette)
{
    GetSettings().palText = palette;
    TakeColoursFromSettings();
}

void HexWnd::Refresh(bool, const wxRect* rect)
{
    wxWindow::Refresh(false, rect);
}

void HexWnd::OnPaint(wxPaintEvent&)
{
    wxPaintDC window(this);
    m_renderer.Paint(window, GetUpdateRegion());
}

void HexWnd::SetFocus()
{
    ShowMovedWindowNow(*this);
    wxWindow::SetFocus();
}

void HexWnd::DoSetSize(int x, int y, int width, int height, int sizeFlags)
{
    // A view that small reaches past its slot; it shows nothing useful there anyway.
    RaiseToScrollBarsRoom(*this, width, height);
    wxWindow::DoSetSize(x, y, width, height, sizeFlags);
}

void HexWnd::Redraw()
{
    Refresh(false);
}

// ---- Sources and documents ----

void HexWnd::ShowDocument(const DOC_INFO& entry)
{
    SetByteOrder(m_state.GetSettings().iByteOrder);
    m_state.SetScrollLineCount(m_state.GetLineCount());
    UpdateLayout();
    NotifyChange(CF_DOCUMENT | CF_DATA | CF_DOC_SIZE);

    RestoreSelection(entry.selection);
    ScrollTo(entry.topLine, -1);
    // The top byte later layouts keep is this document's, also when ScrollTo left the top line
    // as the layout above found it from the previous document's.
    m_scroller.KeepTopOffset();
    SetModified(false);
}

// ---- Change notification ----

void HexWnd::NotifyChange(int flags)
{
    // The caret follows the cursor and the scroll position, whatever moved them.
    if (flags & (CF_SCROLLED | CF_SELECTION))
        UpdateCaret();
    if (m_pOwner)
        m_pOwner->UpdateViews(this, flags);
}

void HexWnd::OnDataChanged(uint64_t offset, uint64_t oldLength, uint64_t newLength)
{
    if (oldLength == newLength) {
        uint64_t end = newLength > ~uint64_t(0) - offset ? ~uint64_t(0) : offset + newLength;
        // A view told of the change may update at once (the file map does), and under GTK any
        // update paints all of the frame that waits for it: the band waits for that, so that
        // the frame is painted once.
        const bool shown = RefreshRange(offset, end, false);
        NotifyChange(CF_DATA);
        if (shown)
            Update();
        return;
    }
    if (m_state.GetDocument())
        m_state.SetScrollLineCount(m_state.GetLineCount());
    UpdateLayout();
    NotifyChange(CF_DATA | CF_DOC_SIZE);
}

void HexWnd::SetModified(bool) {}

// ---- Font and settings ----

void HexWnd::ApplyFont(const wxFont& font)
{
    m_fontState.Build(font, GetSettings());
    m_state.SetCharHeight(m_fontState.GetMetrics().height);
    if (m_bCreated)
        SetFont(font);
    LayoutPanes();
    const FontFace::Metrics& metrics = m_fontState.GetMetrics();
    std::printf("New font height=%d IntLead=%d AveWidth=%d MaxWidth=%d w256=%d w16=%d w.all=%d\n",
                metrics.height, metrics.internalLeading, metrics.averageWidth,
                m_fontState.GetAllCharWidth(), m_fontState.GetTextCellWidth(),
                m_fontState.GetDigitWidth(), m_fontState.GetAllCharWidth());
    UpdateCaret();
    UpdateLayout();
}

bool HexWnd::StepFont(bool bigger)
{
    int size = m_fontState.NextFontSize(bigger);
    if (size <= 0)
        return false;
    std::printf("Trying new font size %d\n", size);
    ApplyFont(m_fontState.FontOfSize(size));
    // Repeated steps go on from the size asked for, not from the font's rounded metrics.
    m_fontState.SetRequestedSize(size);
    return true;
}

void HexWnd::ApplySettings(const ViewSettings& settings)
{
    ViewSettings old = GetSettings();
    GetSettings() = settings;
    SetByteOrder(settings.iByteOrder);
    if (!GetSettings().palText.IsOk())
        GetSettings().SetTextPalette(GetSettings().TextPalette);
    TakeColoursFromSettings();
    m_state.SetLineStartShift(
        ClampLineStartShift(m_state.GetLineStartShift(), GetSettings().iLineBytes));
    // The byte map depends on the code page and the blank for zero as much as on the font.
    if (GetSettings().sFont != old.sFont || GetSettings().iCodePage != old.iCodePage ||
        GetSettings().bZeroAsBlank != old.bZeroAsBlank ||
        GetSettings().bFontCharsOnly != old.bFontCharsOnly)
        ApplyFont(m_fontState.GetFont());
    UpdateLayout();
    // A byte base of fewer digits may leave the cursor's digit outside its cell.
    SetSelection(m_state.GetAnchor(), m_state.GetCursor(), m_state.GetActivePane(),
                 m_state.GetDigit());
}

void HexWnd::SetByteOrder(int order)
{
    GetSettings().iByteOrder = order;
    if (m_state.GetDocument())
        m_state.GetDocument()->SetByteOrder(order);
}

void HexWnd::ToggleAddressBase()
{
    // The status bar's numbers follow the addresses: decimal with decimal, else hexadecimal.
    const bool toDecimal = GetSettings().iAddressBase == 16;
    GetSettings().iAddressBase = toDecimal ? 10 : 16;
    AppSettings& app = GetAppSettings();
    app.iStatusOffsetBase = app.iStatusValueBase = app.iStatusSizeBase = toDecimal ? 0 : 1;
    UpdateLayout();
    NotifyChange(CF_ALL);
}

// ---- Focus ----

void HexWnd::OnSetFocus(wxFocusEvent& event)
{
    UpdateCaret();
    ShowCaret(CaretState::NoFocus);
    event.Skip();
}

void HexWnd::OnKillFocus(wxFocusEvent& event)
{
    HideCaret(CaretState::NoFocus);
    event.Skip();
}
