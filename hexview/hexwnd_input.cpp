// The hex view's keys: cursor keys and commands, typing.
#include <algorithm>

#include <wx/accel.h>

#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "hexview/keystate.h"
#include "models/panecells.h"
#include "platform/beep.h"
#include "platform/codepage.h"
#include "settings/appsettings.h"
#include "util/scrollmath.h"
#include "util/userprompts.h"

using ScrollMath::kScrollToCursor;

namespace {

// Tab brings the next pane's cell into view sideways only.
constexpr int kScrollSidewaysOnly =
    ScrollMath::ScrollFlags(ScrollMath::kLeastScrolling, ScrollMath::kCentreWhenOutOfView);
constexpr char kDigitChars[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";

// The value of a digit character in bases up to 36; -1 for anything else.
int DigitValue(wchar_t ch)
{
    if (ch >= '0' && ch <= '9')
        return int(ch - '0');
    if (ch >= 'A' && ch <= 'Z')
        return int(ch - 'A') + 10;
    if (ch >= 'a' && ch <= 'z')
        return int(ch - 'a') + 10;
    return -1;
}

// A key that stands for a character to type. Control codes (Delete, Escape, Return) and
// keys without a character (Insert, the F-keys, arrows) are commands, never bytes.
bool IsTypedCharacter(wchar_t ch)
{
    return ch == 8 || (ch >= 0x20 && ch != 0x7F);
}

} // namespace

// ---- Keys ----

void HexWnd::OnCharHook(wxKeyEvent& event)
{
    // The view's own keys become their commands here, before wxGTK would look them up, so
    // that the command runs with the Shift state of its key.
    const int command = GetAcceleratorTable()->GetCommand(event);
    if (command == -1) {
        event.Skip();
        return;
    }
    CommandShiftState shift(event.ShiftDown());
    wxCommandEvent commandEvent(wxEVT_MENU, command);
    commandEvent.SetEventObject(this);
    HandleWindowEvent(commandEvent);
}

void HexWnd::OnKeyDown(wxKeyEvent& event)
{
    if (event.AltDown()) {
        event.Skip();
        return;
    }
    int key = event.GetKeyCode();
    switch (key) {
    case WXK_TAB:
        // Plain Tab arrives as a command through the view's keys; Ctrl+Tab leaves the view.
        if (event.ControlDown() && GetParent()) {
            wxNavigationKeyEvent navigation;
            navigation.SetDirection(!event.ShiftDown());
            navigation.SetWindowChange(true);
            navigation.SetFromTab(true);
            navigation.SetEventObject(this);
            GetParent()->GetEventHandler()->ProcessEvent(navigation);
        }
        return;
    case WXK_RETURN:
    case WXK_NUMPAD_ENTER:
        FollowLink();
        return;
    case WXK_LEFT:
    case WXK_NUMPAD_LEFT:
        Navigate(NavigationKey::Left, event.ShiftDown());
        return;
    case WXK_RIGHT:
    case WXK_NUMPAD_RIGHT:
        Navigate(NavigationKey::Right, event.ShiftDown());
        return;
    case WXK_UP:
    case WXK_NUMPAD_UP:
        Navigate(NavigationKey::Up, event.ShiftDown());
        return;
    case WXK_DOWN:
    case WXK_NUMPAD_DOWN:
        Navigate(NavigationKey::Down, event.ShiftDown());
        return;
    case WXK_PAGEUP:
    case WXK_NUMPAD_PAGEUP:
        Navigate(NavigationKey::PageUp, event.ShiftDown());
        return;
    case WXK_PAGEDOWN:
    case WXK_NUMPAD_PAGEDOWN:
        Navigate(NavigationKey::PageDown, event.ShiftDown());
        return;
    default:
        event.Skip();
    }
}

void HexWnd::OnKeyUp(wxKeyEvent& event)
{
    // The release of F10 would open the menu bar.
    if (event.GetKeyCode() != WXK_F10)
        event.Skip();
}

void HexWnd::FollowLink()
{
    uint64_t cursor = GetCursor();
    if (cursor < m_nLinkStart || cursor - m_nLinkStart >= m_nLinkLength)
        return;
    SetHighlight(0, 0, nullptr);
    MoveCursor(m_nLinkTarget, false, 0, 0, kScrollToCursor);
}

void HexWnd::Navigate(NavigationKey key, bool shift)
{
    const CursorState state{GetAnchor(), GetCursor(), GetDigit(), IsDigitCursorMode()};
    const NavigationMove move = ::Navigate(*this, state, key, shift);
    if (move.scroll)
        ScrollTo(move.topLine, -1);
    if (move.select)
        Select(move.anchor, move.cursor, 0, move.digit, kScrollToCursor);
    else if (move.move)
        MoveCursor(move.cursor, move.extend, 0, move.digit, kScrollToCursor);
}

void HexWnd::StepPane(int direction)
{
    const int pane = ::StepPane(GetActivePane(), direction, kPaneCount, [this](int index) {
        const int type = m_panes[size_t(index)].m_type;
        return type != DisplayPane::Empty && type != DisplayPane::Address;
    });
    if (pane >= 0)
        Select(GetAnchor(), GetCursor(), pane, 0,
               direction > 0 ? kScrollSidewaysOnly : kScrollToCursor);
}

void HexWnd::OnLineStart(wxCommandEvent&)
{
    Navigate(NavigationKey::LineStart, IsShiftDown());
}

void HexWnd::OnLineEnd(wxCommandEvent&)
{
    Navigate(NavigationKey::LineEnd, IsShiftDown());
}

void HexWnd::OnDocStart(wxCommandEvent&)
{
    Navigate(NavigationKey::DocStart, IsShiftDown());
}

void HexWnd::OnDocEnd(wxCommandEvent&)
{
    Navigate(NavigationKey::DocEnd, IsShiftDown());
}

void HexWnd::OnNextPane(wxCommandEvent&)
{
    StepPane(1);
}

void HexWnd::OnPrevPane(wxCommandEvent&)
{
    StepPane(-1);
}

// ---- Typing ----

void HexWnd::OnChar(wxKeyEvent& event)
{
    wchar_t ch = wchar_t(event.GetUnicodeKey());
    if (event.ControlDown() || event.AltDown() || IsReadOnly() || ch == WXK_NONE ||
        !IsTypedCharacter(ch)) {
        event.Skip();
        return;
    }
    if (!TypeChar(ch))
        Beep();
    ScrollToCursor();
}

bool HexWnd::NumberColumnBytes(const DisplayPane& pane, wchar_t ch, bool overwrite,
                               std::vector<uint8_t>& data)
{
    if (pane.m_bFloat)
        return false;
    if (pane.m_bytesPerCell > 1) {
        Prompts().ShowMessage("Not yet implemented for more than one byte per column.",
                              "Message");
        return false;
    }
    if (ch == ' ') {
        data.assign(1, 0);
        return true;
    }
    // The column's own base and digit count, the ones it is drawn and its cursor steps with.
    int base = pane.m_base;
    int value = DigitValue(ch);
    if (value < 0 || value >= base)
        return false;
    uint8_t old = overwrite ? m_pDoc->GetAt(GetCursor()) : 0;
    // The byte as text in the byte base, one digit replaced, read back.
    int digits = pane.m_charsPerCell;
    char text[9];
    unsigned rest = old;
    for (int i = digits - 1; i >= 0; --i, rest /= unsigned(base))
        text[i] = kDigitChars[rest % unsigned(base)];
    text[std::clamp(GetDigit(), 0, digits - 1)] = kDigitChars[value];
    unsigned result = 0;
    for (int i = 0; i < digits; ++i)
        result = result * unsigned(base) + unsigned(DigitValue(wchar_t(text[i])));
    if (result > 255)
        return false;
    data.assign(1, uint8_t(result));
    return true;
}

bool HexWnd::TypeChar(wchar_t ch)
{
    if (ch == 8) {
        OnBackspace();
        return true;
    }
    if (!m_pDoc || IsReadOnly())
        return false;
    const DisplayPane& pane = m_panes[size_t(GetActivePane())];
    bool overwrite = !GetAppSettings().bInsertMode || GetDigit() > 0;
    uint64_t size = GetDocSize();
    uint64_t start = GetCursor();
    uint64_t end = start;
    if (!overwrite)
        GetSelectionRange(start, end);
    // A unit goes into the UTF-16 cells the cursor or the selection is in, as the pane draws
    // them; a byte that a line's odd length leaves without a cell takes none.
    const PaneCells cells = GetPaneCells(GetActivePane());
    if (pane.m_type == DisplayPane::Utf16Text) {
        if (!cells.IsInCell(start))
            return false;
        cells.Widen(start, end, size);
    }
    uint64_t oldLength = end - start;
    // Overwriting needs a byte there: the end of the document has none to read or replace.
    if (overwrite && start >= size)
        return false;

    std::vector<uint8_t> data;
    wxString text(static_cast<wxUniChar>(ch));
    bool number = false;
    switch (pane.m_type) {
    case DisplayPane::CodePageText: {
        bool mapped = false;
        std::string bytes = EncodeText(m_settings.iCodePage, text, &mapped);
        if (!mapped || bytes.empty())
            return false;
        data.assign(bytes.begin(), bytes.end());
        break;
    }
    case DisplayPane::Utf16Text: {
        std::string bytes = EncodeUtf16(text, m_settings.iByteOrder != 0);
        data.assign(bytes.begin(), bytes.end());
        break;
    }
    case DisplayPane::Number:
        if (!NumberColumnBytes(pane, ch, overwrite, data))
            return false;
        number = true;
        break;
    default:
        return false;
    }
    if (overwrite) {
        oldLength = number ? uint64_t(pane.m_bytesPerCell) : uint64_t(data.size());
        if (oldLength > size - start)
            return false;
    }
    if (!m_pDoc->CanReplace(start, oldLength, data.size()) ||
        !m_pDoc->ReplaceAt(start, oldLength, data.data(), uint32_t(data.size())))
        return false;
    m_pDoc->AddChangedRange({start, start + data.size()});

    // On to the cell after the bytes written: at a line's end the next line's first cell.
    uint64_t next = number ? start + data.size() : cells.NextCell(start + data.size() - 1);
    int digit = 0;
    if (number && ch != ' ') {
        digit = GetDigit();
        next = StepCell(1, start, &digit);
    }
    SetSelection(next, next, 0, digit);
    return true;
}

void HexWnd::OnBackspace()
{
    uint64_t start = 0, end = 0;
    GetSelectionRange(start, end);
    if (start != end) {
        wxCommandEvent event(wxEVT_MENU, IDM_DELETE);
        OnDelete(event);
        return;
    }
    uint64_t cursor = GetCursor();
    if (cursor == 0 || !m_pDoc) {
        Beep();
        return;
    }
    bool done = GetAppSettings().bInsertMode ? m_pDoc->DeleteRange(cursor - 1, 1)
                                             : m_pDoc->PutByte(cursor - 1, 0);
    // A refused change is a refusal like any other: the cursor stays where it was.
    if (!done) {
        Beep();
        return;
    }
    MoveCursor(cursor - 1, false, 0, 0, kScrollToCursor);
}
