/*
 * Builds the find dialog and keeps its two boxes in step: an edit in the text box rewrites the hex
 * box through the codec, an edit in the hex box rewrites the text box, and toggling Unicode
 * converts again from whichever box was edited last. Both find buttons parse the hex box, copy the
 * options and the pattern into the settings, add the backward flag for "Find Previous" and run the
 * search handler. Whatever the outcome, the last-edited box's history is saved and a modal dialog
 * ends with the clicked button's id.
 */
#include "dialogs/finddialog.h"

#include <algorithm>
#include <cstdio>

#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/sizer.h>
#include <wx/stattext.h>

#include "dialogs/charlistvalidator.h"
#include "dialogs/dialogkeys.h"
#include "dialogs/recentchoice.h"
#include "settings/appsettings.h"
#include "util/bytebuffer.h"
#include "util/stopwatch.h"
#include "widgets/wxprompts_gui.h"

namespace {

enum { ID_TEXT = 100, ID_HEX = 101, ID_FIND_PREVIOUS = 102, ID_UNICODE = 103 };

} // namespace

wxBEGIN_EVENT_TABLE(FindDialog, wxDialog)
    EVT_BUTTON(wxID_OK, FindDialog::OnFind)
    EVT_BUTTON(ID_FIND_PREVIOUS, FindDialog::OnFind)
    EVT_TEXT(ID_TEXT, FindDialog::OnTextChanged)
    EVT_TEXT(ID_HEX, FindDialog::OnHexChanged)
    EVT_CHECKBOX(ID_UNICODE, FindDialog::OnUnicodeChanged)
    EVT_INIT_DIALOG(FindDialog::OnInitDialog)
wxEND_EVENT_TABLE()

FindDialog::FindDialog(wxWindow* parent, AppSettings& settings, const FindTextCodec& codec,
                       const std::vector<uint8_t>& selectionBytes)
    : wxDialog(parent, wxID_ANY, "Find and Replace"), m_settings(settings), m_codec(codec)
{
    const int w = GetCharWidth();
    // The seed is cut to kMaxSeedBytes: a 5000-byte selection seeds the boxes with its first 1024
    // bytes.
    const std::vector<uint8_t> seed(
        selectionBytes.begin(),
        selectionBytes.begin() + std::min(selectionBytes.size(), kMaxSeedBytes));

    // The hex box takes digits, the letters A to F in either case and spaces; Alt and Ctrl keys
    // pass regardless.
    const CharListValidator hexFilter(" 0123456789ABCDEFabcdef");
    // A label's mnemonic goes to the control created after it.
    auto* textLabel = new wxStaticText(this, wxID_ANY, "&Text");
    // The text box shows the seed decoded under the stored Unicode setting.
    m_textBox = new oxRecentChoice(this, ID_TEXT, settings.asFindText,
                                   FindBytesToText(seed, settings.find_bUnicodeSearch, codec), 0,
                                   wxDefaultPosition, wxSize(50 * w, -1));
    auto* hexLabel = new wxStaticText(this, wxID_ANY, "&Hex");
    m_hexBox = new oxRecentChoice(this, ID_HEX, settings.asFindHex,
                                  BytesToHex(seed.data(), seed.size()), 0, wxDefaultPosition,
                                  wxSize(50 * w, -1), hexFilter);
    // OnFind calls SaveHistory on the hex box itself when it was edited last.
    m_hexBox->SetAutoSave(false);
    // With a seed the hex box holds the user's bytes, so it counts as edited last; without one the
    // text box does.
    m_textLast = seed.empty();

    m_unicodeBox = new wxCheckBox(this, ID_UNICODE, "&Unicode");
    m_unicodeBox->SetValue(settings.find_bUnicodeSearch);
    m_matchCaseBox = new wxCheckBox(this, wxID_ANY, "Match &case");
    // The settings store ignore-case, and the box shows the opposite.
    m_matchCaseBox->SetValue(!settings.find_bIgnoreCase);
    m_allRegionsBox = new wxCheckBox(this, wxID_ANY, "Search all &regions");
    m_allRegionsBox->SetValue(settings.bFindAllRegions);

    // Made under an id of its own and given its id after: with the cancel id from the start
    // GTK labels it "_Cancel", whose Alt+C is "Match &case"'s.
    auto* cancel = new wxButton(this, wxID_ANY, "Cancel", wxDefaultPosition, wxSize(20 * w, -1));
    cancel->SetId(wxID_CANCEL);
    auto* findNext = new wxButton(this, wxID_OK, "&Find Next", wxDefaultPosition,
                                  wxSize(25 * w, -1));
    findNext->SetDefault();
    auto* findPrevious = new wxButton(this, ID_FIND_PREVIOUS, "Find &Previous", wxDefaultPosition,
                                      wxSize(20 * w, -1));

    auto* boxes = new wxFlexGridSizer(2, 10, 10);
    boxes->Add(textLabel, 0, wxALIGN_CENTER_VERTICAL);
    boxes->Add(m_textBox, 0, wxEXPAND);
    boxes->Add(hexLabel, 0, wxALIGN_CENTER_VERTICAL);
    boxes->Add(m_hexBox, 0, wxEXPAND);

    auto* options = new wxBoxSizer(wxVERTICAL);
    options->Add(m_unicodeBox, 0, wxALL, w);
    options->Add(m_matchCaseBox, 0, wxALL, w);
    options->Add(m_allRegionsBox, 0, wxALL, w);
    auto* lower = new wxFlexGridSizer(2, 10, 10);
    // Column 0 grows, so Cancel and both find buttons stay at the right edge.
    lower->AddGrowableCol(0);
    lower->Add(options, 0);
    lower->Add(cancel, 0, wxALIGN_BOTTOM);
    lower->Add(findNext, 0, wxALIGN_RIGHT);
    lower->Add(findPrevious, 0);

    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(boxes, 0, wxEXPAND | wxALL, 10);
    sizer->Add(lower, 0, wxEXPAND | wxLEFT | wxRIGHT | wxBOTTOM, 10);
    SetSizerAndFit(sizer);
    // Return clicks the focused or default button without GTK's delay.
    ReturnClicksAtOnce(*this);
}

void FindDialog::TextToHex()
{
    const std::vector<uint8_t> bytes =
        FindTextToBytes(m_textBox->GetValue(), m_unicodeBox->GetValue(), m_codec);
    // ChangeValue sends no text event, so OnHexChanged does not convert back and the two boxes do
    // not update each other in a loop.
    m_hexBox->ChangeValue(BytesToHex(bytes.data(), bytes.size()));
    m_textLast = true;
}

void FindDialog::HexToText()
{
    m_textBox->ChangeValue(
        FindBytesToText(HexBoxBytes(m_hexBox->GetValue()), m_unicodeBox->GetValue(), m_codec));
    m_textLast = false;
}

// The toolkit may report a box's first text while the dialog is still being built.
void FindDialog::OnTextChanged(wxCommandEvent&)
{
    // The Unicode box is created after both text boxes, so a null pointer means the dialog is
    // still being built.
    if (m_unicodeBox)
        TextToHex();
}

void FindDialog::OnHexChanged(wxCommandEvent&)
{
    if (m_unicodeBox)
        HexToText();
}

void FindDialog::OnUnicodeChanged(wxCommandEvent&)
{
    // The box the user filled keeps its content; the other one shows it the new way.
    if (m_textLast)
        TextToHex();
    else
        HexToText();
}

void FindDialog::OnInitDialog(wxInitDialogEvent&)
{
    m_textBox->SetFocus();
    m_textBox->SelectAll();
}

void FindDialog::OnFind(wxCommandEvent& event)
{
    Stopwatch stopwatch;
    std::vector<uint8_t> pattern;
    if (!ParseFindHex(m_hexBox->GetValue(), pattern)) {
        ShowMessageBox("Invalid hex string", "O. Hex", wxOK | wxICON_ERROR, this);
    } else {
        m_settings.find_bUnicodeSearch = m_unicodeBox->GetValue();
        m_settings.find_bIgnoreCase = !m_matchCaseBox->GetValue();
        m_settings.bFindAllRegions = m_allRegionsBox->GetValue();
        m_settings.findPattern = pattern;
        int flags = m_settings.GetSearchFlags();
        // Bit 1 makes the search run backward.
        if (event.GetId() == ID_FIND_PREVIOUS)
            flags |= 1;
        // Without a handler the pattern is only stored; each search's time is printed to standard
        // output.
        if (m_search) {
            m_search(m_settings.findPattern, flags);
            std::printf("Find took %0.3f ms\n", stopwatch.StopSeconds() * 1000.0);
        }
    }
    // History is saved even when the hex string was invalid and no search ran.
    if (m_textLast)
        m_textBox->SaveHistory();
    else
        m_hexBox->SaveHistory();
    // Only a modal dialog ends here, returning wxID_OK or ID_FIND_PREVIOUS; a modeless one stays
    // open for more finds.
    if (IsModal())
        EndModal(event.GetId());
}
