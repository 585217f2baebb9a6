// Life cycle of the hex view, the sources and documents it shows, and its notifications.
#include "hexview/hexwnd.h"

#include <cstdio>

#include <wx/caret.h>
#include <wx/dcclient.h>

#include "document/cachedfile.h"
#include "document/datasource.h"
#include "document/diskdatasource.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/procmemdatasource.h"
#include "document/unsaveddatasource.h"
#include "hexview/editcommandhandler.h"
#include "hexview/fatcommands.h"
#include "hexview/formataddress.h"
#include "hexview/hexwndowner.h"
#include "hexview/layout.h"
#include "hexview/toolcommands.h"
#include "hexview/viewcommands.h"
#include "settings/appsettings.h"
#include "toolkit/scrollbarroom_gui.h"
#include "util/userprompts.h"

namespace {

// As many as the byte column shows: the digits of 255 in the base.
int DigitsPerByte(int base)
{
    return NumberColumnChars(1, false, false, base);
}

} // namespace

HexWnd::HexWnd(wxWindow* parent, HexWndOwner* owner)
    : m_pOwner(owner), m_state(*this), m_caretTimer(this, kCaretTimerId)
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
    LetGoOfSource();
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

bool HexWnd::TakeNewSource(DataSource* source)
{
    if (source->IsOpen())
        return SetDataSource(source);
    // A source that failed part-way may have listed documents; nobody else owns them.
    ShownSource::DeleteSourceDocuments(source, nullptr);
    source->Release();
    return false;
}

bool HexWnd::OpenFile(const wxString& path, bool readOnly)
{
    return TakeNewSource(new FileDataSource(path, readOnly));
}

bool HexWnd::OpenDrive(const wxString& devicePath, bool readOnly)
{
    return TakeNewSource(new DiskDataSource(devicePath, readOnly));
}

bool HexWnd::OpenProcess(int processId, const wxString& name, bool readOnly)
{
    return TakeNewSource(new ProcMemDataSource(processId, name, readOnly));
}

bool HexWnd::OpenCachedFile(const wxString& path)
{
    return TakeNewSource(new CachedFile(path));
}

bool HexWnd::NewDocument()
{
    return TakeNewSource(new UnsavedDataSource());
}

bool HexWnd::OpenVectorMemory(const wxString&)
{
    Prompts().ShowMessage("KV-3 vector memory support disabled in this build.", "O. Hex");
    return false;
}

bool HexWnd::AttachSource(DataSource* source)
{
    if (!source || !source->IsOpen() || IsShownElsewhere(source))
        return false;
    source->AddRef();
    return SetDataSource(source);
}

ShownSource::ClosingFn HexWnd::DocumentsClosingFn()
{
    return [this](const std::vector<HexDoc*>& docs) {
        if (m_pOwner)
            m_pOwner->DocumentsClosing(this, docs);
    };
}

void HexWnd::LetGoOfSource()
{
    m_state.SetDocument(nullptr);
    m_fatVolume.Attach(nullptr);
    m_state.GetShown().LetGo(DocumentsClosingFn());
}

bool HexWnd::IsShownElsewhere(const DataSource* source) const
{
    for (HexDoc* doc : source->GetDocs())
        if (doc->GetView() && doc->GetView() != static_cast<const DocView*>(this))
            return true;
    return false;
}

bool HexWnd::SetDataSource(DataSource* source)
{
    // Two views over one source would each delete the documents the other shows.
    if (source && source != GetSource() && IsShownElsewhere(source)) {
        source->Release();
        return false;
    }
    LetGoOfSource();
    if (!source)
        return false;
    if (!source->IsOpen() || source->GetDocs().empty()) {
        ShownSource::DeleteSourceDocuments(source, nullptr);
        source->Release();
        return false;
    }
    m_state.GetShown().Take(source);
    for (HexDoc* doc : m_state.GetShown().Docs())
        doc->SetView(this);
    return SetDocument(m_state.GetShown().Docs().front());
}

bool HexWnd::SetDocument(HexDoc* doc)
{
    if (!doc || !m_state.GetShown().Holds(doc))
        return false;
    int index = m_state.GetShown().EntryOf(doc);
    if (DOC_INFO* left = m_state.GetShown().CurrentEntry()) {
        StoreSelection(left->selection);
        left->topLine = GetTopLine();
    }
    m_state.SetDocument(doc);
    doc->SetView(this);
    SetByteOrder(GetSettings().iByteOrder);
    m_state.SetScrollLineCount(GetLineCount());
    UpdateLayout();
    NotifyChange(CF_DOCUMENT | CF_DATA | CF_DOC_SIZE);

    const DOC_INFO& entry = m_state.GetShown().Entry(index);
    RestoreSelection(entry.selection);
    ScrollTo(entry.topLine, -1);
    // The top byte later layouts keep is this document's, also when ScrollTo left the top line
    // as the layout above found it from the previous document's.
    m_scroller.KeepTopOffset();
    SetModified(false);
    m_state.GetShown().SetCurrent(index);
    m_fatVolume.Attach(doc);
    return true;
}

void HexWnd::DeleteDocuments()
{
    m_state.SetDocument(nullptr);
    m_fatVolume.Attach(nullptr);
    m_state.GetShown().DeleteDocuments(DocumentsClosingFn());
}

wxString HexWnd::GetTitle() const
{
    return GetSource() ? GetSource()->GetTitle() : wxString("[No file]");
}

bool HexWnd::IsSourceOpen() const
{
    return GetSource() && GetSource()->IsOpen();
}

bool HexWnd::IsReadOnly() const
{
    return m_state.IsReadOnly();
}

uint64_t HexWnd::GetDocSize() const
{
    return m_state.GetDocSize();
}

bool HexWnd::ToggleReadOnly()
{
    DataSource* source = GetSource();
    if (!source || !source->ToggleReadOnly())
        return false;
    for (HexDoc* doc : m_state.GetShown().Docs())
        doc->SetWritable(source->HasWriteAccess());
    return true;
}

void HexWnd::CallAfterOnDocument(HexDoc* doc, std::function<void(HexDoc*)> fn)
{
    uint64_t generation = m_state.GetShown().Generation();
    CallAfter([this, doc, generation, fn = std::move(fn)]() {
        if (m_state.GetShown().Generation() == generation && m_state.GetShown().Holds(doc))
            fn(doc);
    });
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
    if (GetDocument())
        m_state.SetScrollLineCount(GetLineCount());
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
    m_state.SetLineStartShift(ClampLineStartShift(GetLineStartShift(), GetSettings().iLineBytes));
    // The byte map depends on the code page and the blank for zero as much as on the font.
    if (GetSettings().sFont != old.sFont || GetSettings().iCodePage != old.iCodePage ||
        GetSettings().bZeroAsBlank != old.bZeroAsBlank ||
        GetSettings().bFontCharsOnly != old.bFontCharsOnly)
        ApplyFont(m_fontState.GetFont());
    UpdateLayout();
    // A byte base of fewer digits may leave the cursor's digit outside its cell.
    SetSelection(GetAnchor(), GetCursor(), GetActivePane(), GetDigit());
}

void HexWnd::SetByteOrder(int order)
{
    GetSettings().iByteOrder = order;
    if (GetDocument())
        GetDocument()->SetByteOrder(order);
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

// ---- Caret ----

void HexWnd::UpdateCaret()
{
    wxRect rect;
    bool insertMode = GetAppSettings().bInsertMode;
    if (!GetDocument() ||
        !PlaceCaret(GetViewGeometry(), GetCursor(), GetDigit(), insertMode, rect)) {
        HideCaret(CaretState::OutOfView);
        return;
    }
    RefreshCaret();
    m_caret.Place(rect);
    RefreshCaret();
    ShowCaret(CaretState::OutOfView);
}

void HexWnd::HideCaret(int reason)
{
    if (m_caret.Hide(reason)) {
        m_caretTimer.Stop();
        RefreshCaret();
    }
}

void HexWnd::ShowCaret(int reason)
{
    bool shows = m_caret.Show(reason);
    if (!m_caret.IsShown())
        return;
    if (shows)
        RefreshCaret();
    if (!m_caretTimer.IsRunning()) {
        int blink = wxCaret::GetBlinkTime();
        if (blink > 0)
            m_caretTimer.Start(blink);
    }
}

void HexWnd::RefreshCaret()
{
    if (m_bCreated && m_caret.IsPlaced()) {
        wxRect rect = m_caret.GetRect();
        Refresh(false, &rect);
    }
}

void HexWnd::OnCaretTimer(wxTimerEvent&)
{
    if (m_caret.Blink())
        RefreshCaret();
    else
        m_caretTimer.Stop();
}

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
