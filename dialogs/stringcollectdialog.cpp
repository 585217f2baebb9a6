/*
 * Builds a modeless three-page notebook dialog: a settings page whose boxes become
 * StringScanOptions when Go is pressed, a results page holding a virtual list, and a debug page
 * holding the scan report. OnGo scans the hex window's current document into m_strings and
 * m_stats, remembering that document and its start in the source. The list then asks CellText for
 * each visible cell, and the string text is read only through ScannedDocument, which returns the
 * document just while the window still lists it. DocumentsClosing forgets the document, so the
 * string column goes empty while positions and sizes remain. Two context-menu toggles choose how
 * offsets print, and each toggle resizes the columns.
 */
#include "dialogs/stringcollectdialog.h"

#include <algorithm>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/menu.h>
#include <wx/notebook.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

#include "dialogs/charlistvalidator.h"
#include "util/numformat.h"
#include "util/stopwatch.h"
#include "util/userprompts.h"
#include "widgets/contextmenu_gui.h"
#include "widgets/listctrlutil_gui.h"
#include "widgets/wxprompts_gui.h"

namespace {

// Command ids of the context-menu items and the results-page buttons; the event table routes them.
enum {
    kIdHexOffset = 100,
    kIdRelativeOffset = 101,
    kIdFind = 102,
    kIdSave = 103,
};

// Column order of the results list; CellText and SizeColumns switch on these values.
enum { kColumnIndex, kColumnPosition, kColumnSize, kColumnString };

// Cap on the characters of string text shown in a cell, also used when sizing the string column.
constexpr uint32_t kMostCellChars = 1024;

} // namespace

// Virtual report list: no item text is stored; the row count comes from SetItemCount and the text
// is pulled from the dialog.
StringCollectListCtrl::StringCollectListCtrl(wxWindow* parent, StringCollectDialog* dialog)
    : wxListCtrl(parent, wxID_ANY, wxDefaultPosition, wxDefaultSize, wxLC_REPORT | wxLC_VIRTUAL,
                 wxDefaultValidator, "listCtrl"),
      m_dialog(dialog)
{
}

wxString StringCollectListCtrl::OnGetItemText(long item, long column) const
{
    // Each cell is built on demand, so a change to the dialog's state shows once the list is
    // refreshed.
    return m_dialog->CellText(item, column);
}

wxBEGIN_EVENT_TABLE(StringCollectDialog, wxDialog)
    EVT_BUTTON(wxID_OK, StringCollectDialog::OnGo)
    EVT_LIST_ITEM_SELECTED(wxID_ANY, StringCollectDialog::OnItemSelected)
    EVT_CONTEXT_MENU(StringCollectDialog::OnContextMenu)
    EVT_MENU(kIdHexOffset, StringCollectDialog::OnHexOffset)
    EVT_MENU(kIdRelativeOffset, StringCollectDialog::OnRelativeOffset)
    EVT_BUTTON(kIdFind, StringCollectDialog::OnFind)
    EVT_BUTTON(kIdSave, StringCollectDialog::OnSave)
    EVT_CHAR_HOOK(StringCollectDialog::OnCharHook)
    EVT_CLOSE(StringCollectDialog::OnCloseBox)
wxEND_EVENT_TABLE()

StringCollectDialog::StringCollectDialog(wxWindow* parent, HexWnd* hexWnd,
                                         SaveChooser chooseSaveFile)
    : wxDialog(parent, wxID_ANY, "String Collector", wxDefaultPosition, wxDefaultSize,
               wxCAPTION | wxSYSTEM_MENU | wxCLOSE_BOX | wxRESIZE_BORDER, "dialog"),
      m_hexWnd(hexWnd), m_chooseSaveFile(std::move(chooseSaveFile)),
      // The page shown passes the focus on to its first control.
      m_focusReturn(*this, [this](wxWindow* hadFocus) {
          return hadFocus ? hadFocus : m_notebook->GetCurrentPage();
      })
{
    // Escape is then left to OnCharHook rather than the dialog's default escape handling.
    SetEscapeId(wxID_NONE);
    m_notebook = new wxNotebook(this, wxID_ANY, wxDefaultPosition, wxDefaultSize, 0, "notebook");

    auto* settings = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                 wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* settingsSizer = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxFlexGridSizer(4);
    const char* const labels[4] = {"Mi&n. Size", "Ma&x. Size", "String count &Limit",
                                   "Minimum letters"};
    // Minimum size, maximum size, count limit and minimum letters, read back in OnGo in this
    // order.
    const char* const initial[4] = {"5", "260", "10000", "3"};
    // Only these characters can be typed, so a box can hold decimal or prefixed hex forms;
    // ParseNumberOrZero decides their value.
    const CharListValidator numberValidator("0123456789abcdefABCDEF&x$");
    // Each label just before its box, where its mnemonic goes; the labels form the first row.
    wxStaticText* labelTexts[4];
    for (int i = 0; i < 4; i++) {
        labelTexts[i] = new wxStaticText(settings, wxID_ANY, labels[i]);
        m_numbers[i] = new wxTextCtrl(settings, wxID_ANY, initial[i], wxDefaultPosition,
                                      wxDefaultSize, 0, numberValidator);
    }
    for (wxStaticText* label : labelTexts)
        grid->Add(label, 0, wxALL, 5);
    // The boxes fill the second row, each under its label; they have no top border because the
    // label above already has one.
    for (wxTextCtrl* number : m_numbers)
        grid->Add(number, 0, wxLEFT | wxRIGHT | wxBOTTOM, 5);
    settingsSizer->Add(grid);

    auto* row = new wxFlexGridSizer(2);
    auto* boxes = new wxBoxSizer(wxVERTICAL);
    // Adds a checkbox with its initial state to the vertical column and returns it, so it can be
    // stored in a member.
    auto addBox = [&](const char* label, bool ticked) {
        auto* box = new wxCheckBox(settings, wxID_ANY, label);
        box->SetValue(ticked);
        boxes->Add(box, 0, wxALL, 5);
        return box;
    };
    m_ansi = addBox("&ANSI", true);
    m_unicode = addBox("&Unicode", false);
    m_caseSensitive = addBox("Case &sensitive", false);
    m_zeroTerminator = addBox("Require &zero terminator", false);
    m_weirdness = addBox("&Weirdness filter", false);
    m_selectionOnly = addBox("Selection &only", false);
    row->Add(boxes);
    auto* setSizer = new wxBoxSizer(wxVERTICAL);
    setSizer->Add(new wxStaticText(settings, wxID_ANY, "&Character set"), 0,
                  wxLEFT | wxRIGHT | wxTOP, 5);
    // Multiline, so Return inserts a line here; OnCharHook therefore excludes this control from
    // Return-presses-Go.
    m_charSet = new wxTextCtrl(settings, wxID_ANY, DefaultStringCharSet(), wxDefaultPosition,
                               wxSize(300, 100), wxTE_MULTILINE);
    setSizer->Add(m_charSet, 0, wxALL, 5);
    row->Add(setSizer);
    settingsSizer->Add(row);
    // The wxID_OK id routes this button to OnGo; SetDefault makes it the dialog's default button.
    auto* go = new wxButton(settings, wxID_OK, "&Go");
    go->SetDefault();
    settingsSizer->Add(go, 0, wxALL, 5);
    settings->SetSizerAndFit(settingsSizer);
    m_notebook->AddPage(settings, "Se&ttings");

    auto* results = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                                wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* resultsSizer = new wxBoxSizer(wxVERTICAL);
    m_list = new StringCollectListCtrl(results, this);
    m_list->InsertColumn(kColumnIndex, "#");
    m_list->InsertColumn(kColumnPosition, "Position");
    m_list->InsertColumn(kColumnSize, "Size");
    m_list->InsertColumn(kColumnString, "String");
    resultsSizer->Add(m_list, 1, wxEXPAND | wxALL, 5);
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(new wxButton(results, kIdFind, "Find..."), 0, wxALL, 5);
    buttons->Add(new wxButton(results, kIdSave, "Save..."), 0, wxALL, 5);
    resultsSizer->Add(buttons);
    results->SetSizerAndFit(resultsSizer);
    m_notebook->AddPage(results, "&Results");

    auto* debug = new wxPanel(m_notebook, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxBORDER_NONE);
    auto* debugSizer = new wxBoxSizer(wxVERTICAL);
    // Read-only; OnGo fills it with StringScanReport, and GetDebugText returns its text.
    m_debug = new wxTextCtrl(debug, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                             wxTE_MULTILINE | wxTE_READONLY);
    debugSizer->Add(m_debug, 1, wxEXPAND | wxALL, 5);
    debug->SetSizerAndFit(debugSizer);
    m_notebook->AddPage(debug, "Debug");

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_notebook, 1, wxEXPAND);
    SetSizerAndFit(sizer);
    // No strings exist yet, so each column is sized to its header.
    SizeColumns();
}

wxString StringCollectDialog::GetDebugText() const { return m_debug->GetValue(); }

// The weak reference is null once the hex window is gone; the pointer is only compared, never
// read, until it is found among the window's documents.
HexDoc* StringCollectDialog::ScannedDocument() const
{
    if (!m_hexWnd || !m_doc)
        return nullptr;
    const std::vector<HexDoc*>& docs = m_hexWnd->State().GetDocuments();
    return std::find(docs.begin(), docs.end(), m_doc) != docs.end() ? m_doc : nullptr;
}

// Clearing m_doc makes ScannedDocument return null, so the string column turns empty and Save and
// row selection ring the bell; Refresh repaints the visible rows.
void StringCollectDialog::DocumentsClosing(const std::vector<HexDoc*>& docs)
{
    if (m_doc && std::find(docs.begin(), docs.end(), m_doc) != docs.end()) {
        m_doc = nullptr;
        m_list->Refresh();
    }
}

wxString StringCollectDialog::FormatOffset(uint64_t offset) const
{
    // The result depends on the source start recorded at scan time and on the two context-menu
    // toggles.
    return FormatStringOffset(offset, m_docStartInSource, m_bHexOffsets, m_bRelativeOffsets);
}

wxString StringCollectDialog::CellText(long row, long column) const
{
    // Rows outside the stored list give empty text.
    if (row < 0 || uint32_t(row) >= m_strings.GetCount())
        return wxString();
    const T_StringInfo info = m_strings.Get(uint32_t(row));
    switch (column) {
    case kColumnIndex: return wxString::Format("%u", unsigned(row));
    case kColumnPosition: return FormatOffset(info.offset);
    case kColumnSize: return wxString::Format("%u", unsigned(info.GetLength()));
    case kColumnString:
        // String text needs the document's bytes; once the document has closed, only the index,
        // position and size remain.
        if (HexDoc* doc = ScannedDocument())
            return StringText(*doc, info, kMostCellChars);
        return wxString();
    default: return wxString();
    }
}

// Sizes each column to sample text of its widest expected content instead of measuring every row.
void StringCollectDialog::SizeColumns()
{
    const uint32_t count = m_strings.GetCount();
    if (count == 0) {
        for (int c = 0; c < 4; c++)
            m_list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
        return;
    }
    const T_StringInfo last = m_strings.Get(count - 1);
    // The last row has the largest index, so its number is the widest index text.
    FitColumnToText(m_list, kColumnIndex, wxString::Format("%u", unsigned(count - 1)));
    const wxString digits = m_bHexOffsets ? "0123456789ABCDEF" : "0123456789";
    wxChar widest = '0';
    int widestWidth = 0;
    // Finds the digit with the widest glyph in the list's font, so a run of it bounds any offset
    // with that many digits. Example: if "8" is widest and the last offset needs 6 hex digits, the
    // column fits "888888".
    for (wxUniChar d : digits) {
        const int w = m_list->GetTextExtent(wxString(d)).x;
        if (w > widestWidth) {
            widestWidth = w;
            widest = d;
        }
    }
    // The last string's offset is taken as the one with the most digits; absolute offsets add the
    // document's start in the source.
    const uint64_t shown = m_bRelativeOffsets ? last.offset : last.offset + m_docStartInSource;
    FitColumnToText(m_list, kColumnPosition,
                    wxString(widest, size_t(CountDigits(shown, m_bHexOffsets ? 16 : 10))));
    // The size column fits the larger of the longest ANSI length and the longest wide length from
    // the stats.
    FitColumnToText(m_list, kColumnSize,
                    wxString::Format("%u", unsigned(std::max(m_stats.longestAnsi,
                                                             m_stats.longestWide))));
    FitColumnToText(m_list, kColumnString, LongestStringText());
}

wxString StringCollectDialog::LongestStringText() const
{
    HexDoc* doc = ScannedDocument();
    // Takes the index of the longer kind; a tie goes to ANSI.
    const uint32_t row = m_stats.longestAnsi >= m_stats.longestWide ? m_stats.longestAnsiIndex
                                                                    : m_stats.longestWideIndex;
    // Without the document, or with an index outside the list, the result is empty.
    if (!doc || row >= m_strings.GetCount())
        return wxString();
    return StringText(*doc, m_strings.Get(row), kMostCellChars);
}

void StringCollectDialog::RefreshList()
{
    // Widths come first, because the offset toggles change how wide positions print.
    SizeColumns();
    m_list->Refresh();
}

void StringCollectDialog::OnGo(wxCommandEvent&)
{
    // Scans the document the hex window shows now, which may differ from the one scanned before.
    HexDoc* doc = m_hexWnd ? m_hexWnd->State().GetDocument() : nullptr;
    if (!doc) {
        wxBell();
        return;
    }
    Stopwatch watch(Stopwatch::HighResolution);
    StringScanOptions options;
    options.zeroTerminator = m_zeroTerminator->GetValue();
    options.weirdnessFilter = m_weirdness->GetValue();
    options.SetCharacters(m_charSet->GetValue(), m_caseSensitive->GetValue());
    uint32_t numbers[4];
    for (int i = 0; i < 4; i++)
        numbers[i] = uint32_t(ParseNumberOrZero(m_numbers[i]->GetValue()));
    options.minSize = numbers[0];
    options.maxSize = numbers[1];
    options.limit = numbers[2];
    options.minLetters = numbers[3];
    // A zero maximum means no maximum: the document size, capped at UINT32_MAX. Example: a
    // 4096-byte document gives maxSize 4096.
    if (options.maxSize == 0)
        options.maxSize = uint32_t(std::min<uint64_t>(doc->GetSize(), UINT32_MAX));
    // A zero minimum, or one above the maximum, returns quietly and keeps the previous results.
    if (options.minSize == 0 || options.minSize > options.maxSize)
        return;
    options.ansi = m_ansi->GetValue();
    options.unicode = m_unicode->GetValue();

    // Freeze stops repainting while the old rows are dropped and the scan refills m_strings; the
    // Thaw below pairs with it.
    m_list->Freeze();
    // The count is zeroed before m_strings is cleared, so the list stops asking for the old rows.
    m_list->SetItemCount(0);
    m_strings.Clear();
    uint64_t start = 0, length = doc->GetSize();
    // Only a non-empty selection narrows the scan; otherwise the whole document is scanned even
    // when the box is ticked.
    if (m_selectionOnly->GetValue() && m_hexWnd->GetSelection().GetSize() != 0) {
        uint64_t end = 0;
        m_hexWnd->State().GetSelectionRange(start, end);
        length = end - start;
    }
    // Recorded at scan time so cell text and offsets keep referring to this document and its start
    // in the source after the hex window shows another.
    m_doc = doc;
    m_docStartInSource = doc->GetStartInSource();
    // Kept for WriteStringList when the list is saved.
    m_maxSize = options.maxSize;
    ScanStrings(*doc, start, length, options, m_strings, m_stats);
    m_list->SetItemCount(long(m_strings.GetCount()));
    m_debug->SetValue(StringScanReport(m_stats, watch.StopSeconds()));
    SizeColumns();
    m_list->Thaw();
    // ChangeSelection switches to the results page without sending page-changing events.
    m_notebook->ChangeSelection(1);
}

void StringCollectDialog::OnItemSelected(wxListEvent& event)
{
    const long row = event.GetIndex();
    HexDoc* doc = ScannedDocument();
    if (!doc || row < 0 || uint32_t(row) >= m_strings.GetCount()) {
        wxBell();
        return;
    }
    // A row of another region of the source shows that region first.
    if (m_hexWnd->State().GetDocument() != doc && !m_hexWnd->SetDocument(doc)) {
        wxBell();
        return;
    }
    const T_StringInfo info = m_strings.Get(uint32_t(row));
    // The end comes from the byte length rather than the character count, so a wide string selects
    // all of its bytes.
    m_hexWnd->Select(info.offset, info.offset + info.GetByteLength(), 0, 0, 17);
}

void StringCollectDialog::OnContextMenu(wxContextMenuEvent& event)
{
    wxMenu menu;
    menu.AppendCheckItem(kIdHexOffset, "Hex Offset")->Check(m_bHexOffsets);
    menu.AppendCheckItem(kIdRelativeOffset, "Relative Offset")->Check(m_bRelativeOffsets);
    // The checks mirror the current toggles; picking an item sends its id to OnHexOffset or
    // OnRelativeOffset.
    PopupMenu(&menu, ContextMenuPoint(*this, event));
}

void StringCollectDialog::OnHexOffset(wxCommandEvent&)
{
    m_bHexOffsets = !m_bHexOffsets;
    RefreshList();
}

void StringCollectDialog::OnRelativeOffset(wxCommandEvent&)
{
    m_bRelativeOffsets = !m_bRelativeOffsets;
    RefreshList();
}

void StringCollectDialog::OnFind(wxCommandEvent&)
{
    ShowMessageBox("Not yet implemented.", "Message", wxOK, this);
}

void StringCollectDialog::OnSave(wxCommandEvent&)
{
    // An empty list saves nothing and shows no prompt.
    if (m_strings.GetCount() == 0)
        return;
    HexDoc* doc = ScannedDocument();
    if (!doc) {
        wxBell();
        return;
    }
    wxString path;
    // Without a chooser, or when the chooser returns false, nothing is written.
    if (!m_chooseSaveFile ||
        !m_chooseSaveFile(this, "Save string list", "Text files (*.txt)|*.txt|All files|*.*",
                          path))
        return;
    wxString error;
    // Passes the current offset toggles and the scan's maximum size along with the strings.
    if (!WriteStringList(path, *doc, m_strings, m_bHexOffsets, m_bRelativeOffsets, m_maxSize,
                         error))
        ShowMessageBox(wxString::Format("Couldn't write \"%s\".\n%s", path, error), "Message",
                       wxOK, this);
}

void StringCollectDialog::OnCharHook(wxKeyEvent& event)
{
    const int key = event.GetKeyCode();
    // Escape destroys the modeless dialog outright, as the close box does.
    if (key == WXK_ESCAPE) {
        Destroy();
        return;
    }
    // Return anywhere on the settings page but in the character set, which takes lines, and on
    // a button, which presses itself, presses "&Go".
    wxWindow* focus = FindFocus();
    wxWindow* settings = m_notebook->GetPage(0);
    // Only the page itself or its direct children count; the settings controls are created as
    // direct children of that panel.
    const bool onSettings = focus && (focus == settings || focus->GetParent() == settings);
    if ((key == WXK_RETURN || key == WXK_NUMPAD_ENTER) && onSettings && focus != m_charSet &&
        !dynamic_cast<wxButton*>(focus)) {
        // Sends the same command the Go button sends, so OnGo runs through the event table.
        wxCommandEvent go(wxEVT_BUTTON, wxID_OK);
        go.SetEventObject(this);
        ProcessWindowEvent(go);
        return;
    }
    // Every other key goes on to normal handling.
    event.Skip();
}

// Destroy rather than hide: the modeless dialog is deleted when it is closed.
void StringCollectDialog::OnCloseBox(wxCloseEvent&) { Destroy(); }
