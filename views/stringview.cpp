/*
 * Fills the string view from the followed hex window. UpdateView picks a byte span, either the run
 * around the cursor or the selection, reads it as text in the chosen encoding into m_next, and
 * ShowNext swaps it in. A selection made in the text comes back through OnTextSelection, which
 * maps its character positions to bytes through the shown offsets, then scrolls and highlights the
 * hex window. m_pShownDoc, m_nLastChangeCount and m_bTextSet decide whether the shown positions
 * still name the document's bytes.
 */
#include "views/stringview.h"

#include <algorithm>

#include <wx/fontdlg.h>
#include <wx/menu.h>

#include "document/hexdoc.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"

namespace {

// Maps a menu id to its encoding; ID_AUTO and any id not listed give Auto.
TextEncoding EncodingOf(int choice)
{
    switch (choice) {
    case StringView::ID_ASCII: return TextEncoding::Ascii;
    case StringView::ID_UTF8: return TextEncoding::Utf8;
    case StringView::ID_UTF16: return TextEncoding::Utf16;
    case StringView::ID_UTF32: return TextEncoding::Utf32;
    }
    return TextEncoding::Auto;
}

} // namespace

wxBEGIN_EVENT_TABLE(StringView, SelectionTextCtrl)
    EVT_CONTEXT_MENU(StringView::OnContextMenu)
    EVT_MENU(StringView::ID_FONT, StringView::OnFont)
    EVT_MENU(StringView::ID_AUTO, StringView::OnEncoding)
    EVT_MENU(StringView::ID_ASCII, StringView::OnEncoding)
    EVT_MENU(StringView::ID_UTF8, StringView::OnEncoding)
    EVT_MENU(StringView::ID_UTF16, StringView::OnEncoding)
    EVT_MENU(StringView::ID_UTF32, StringView::OnEncoding)
    EVT_COMMAND(wxID_ANY, wxEVT_COMMAND_TEXT_SELECTION_CHANGED, StringView::OnTextSelection)
    EVT_SET_FOCUS(StringView::OnFocus)
wxEND_EVENT_TABLE()

StringView::StringView(wxWindow* parent)
    : DataViewWindow<SelectionTextCtrl>(parent, wxID_ANY, wxString(), wxDefaultPosition,
                                        wxSize(200, 300))
{
}

void StringView::UpdateView()
{
    // Only data, selection and document changes can alter the text; other flags leave it as it is.
    if (!(m_nPendingFlags & (CF_DATA | CF_SELECTION | CF_DOCUMENT)))
        return;
    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    if (!doc) {
        // With no document, the remembered span and change count get values that no real span or
        // count matches, so the next document always rereads, and an empty text is shown.
        m_nLastStart = m_nLastSize = ~uint64_t(0);
        m_nLastChangeCount = -1;
        m_shownSpan = TextSpan();
        m_pShownDoc = nullptr;
        m_next = ShownText();
        ShowNext();
        return;
    }
    uint64_t start = 0, end = 0;
    m_pHexWnd->State().GetSelectionRange(start, end);
    // With no selection, the text run around the cursor is shown. A selection in Auto is measured
    // by SelectionTextSpan, and in a fixed encoding it is taken from its start, cut at
    // kMaxStringBytes.
    TextSpan span;
    if (start == end)
        span = FindTextRun(*doc, start, EncodingOf(m_nEncodingChoice));
    else if (m_nEncodingChoice == ID_AUTO)
        span = SelectionTextSpan(*doc, start, end - start);
    else
        span = TextSpan{start, std::min(end - start, kMaxStringBytes), false};
    // Moving the cursor within the run shown costs the scan, not a new text.
    if (!(m_nPendingFlags & (CF_DATA | CF_DOCUMENT)) && span.start == m_nLastStart &&
        span.length == m_nLastSize && doc->GetChangeCount() == m_nLastChangeCount)
        return;
    m_nLastStart = span.start;
    m_nLastSize = span.length;
    m_nLastChangeCount = doc->GetChangeCount();
    m_shownSpan = span;
    m_pShownDoc = doc;
    ReadShownText(*doc, span, EncodingOf(m_nEncodingChoice), m_next);
    ShowNext();
}

void StringView::DocumentsClosing(HexWnd*, const std::vector<HexDoc*>& docs)
{
    // Forgets the shown document when it closes, so a later selection in the text maps to nothing.
    if (std::find(docs.begin(), docs.end(), m_pShownDoc) != docs.end())
        m_pShownDoc = nullptr;
}

void StringView::ShowNext()
{
    // The two trade places (wxString has no move), so each keeps its room for the next refresh.
    m_shown.text.swap(m_next.text);
    m_shown.offsets.swap(m_next.offsets);
    // After the swap m_next holds the text shown before. An equal text skips SetValue, so the
    // caret and scroll stay put; the offsets are swapped either way.
    if (m_shown.text == m_next.text)
        return;
    SetValue(m_shown.text);
    m_bTextSet = true;
}

std::unique_ptr<wxMenu> StringView::MakeContextMenu() const
{
    auto menu = std::make_unique<wxMenu>();
    menu->AppendCheckItem(ID_AUTO, "A&uto");
    menu->AppendCheckItem(ID_ASCII, "&ASCII");
    menu->AppendCheckItem(ID_UTF8, "UTF-&8");
    menu->AppendCheckItem(ID_UTF16, "UTF-16 (Windows &Unicode)");
    menu->AppendCheckItem(ID_UTF32, "UTF-&32");
    menu->AppendSeparator();
    menu->Append(ID_FONT, "&Font...");
    menu->Check(m_nEncodingChoice, true);
    return menu;
}

void StringView::OnContextMenu(wxContextMenuEvent&)
{
    std::unique_ptr<wxMenu> menu = MakeContextMenu();
    PopupMenu(menu.get());
}

void StringView::OnFont(wxCommandEvent&)
{
    const wxFont font = wxGetFontFromUser(this, GetFont(), wxEmptyString);
    // A cancelled dialog returns an invalid font, which keeps the current one.
    if (font.IsOk())
        SetFont(font);
}

void StringView::OnEncoding(wxCommandEvent& event)
{
    m_nEncodingChoice = event.GetId();
    // The menu id becomes the choice, and all flags are raised so the next UpdateView rereads even
    // an unchanged span.
    Invalidate(m_pHexWnd, -1);
}

void StringView::OnTextSelection(wxCommandEvent& event)
{
    // Positions in a text that no longer shows the document's bytes name nothing.
    if (!m_pHexWnd || !m_bTextSet || !m_pShownDoc ||
        m_pHexWnd->State().GetDocument() != m_pShownDoc ||
        m_pShownDoc->GetChangeCount() != m_nLastChangeCount)
        return;
    uint32_t offset = 0, length = 0;
    MapTextSelection(m_shown, event.GetInt(), event.GetExtraLong(), offset, length);
    const uint64_t start = m_shownSpan.start + offset;
    m_pHexWnd->ScrollToRange(start, start + length, 0, m_pHexWnd->State().GetActivePane());
    // A caret with nothing selected still highlights one byte, where its character begins.
    HighlightInHexWnd(start, std::max<uint32_t>(length, 1), false);
}

void StringView::OnFocus(wxFocusEvent& event)
{
    OnSetFocus(event);
}
