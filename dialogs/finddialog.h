// "Find and Replace": a text box and a hex box kept in step, the search options, and "&Find
// Next" and "Find &Previous". The hex box holds the pattern's bytes and is what is searched;
// the text box shows them through the view's code page or as UTF-16 units. The options and
// the pattern are stored in the AppSettings given, where the find-next commands find them.
#pragma once

#include <cstdint>
#include <functional>
#include <utility>
#include <vector>

#include <wx/dialog.h>

#include "models/findpattern.h"

class AppSettings;
class oxRecentChoice;
class wxCheckBox;

class FindDialog : public wxDialog {
public:
    // Runs one search of `pattern` with the search flags `flags` (1 backward, 2 ignore case,
    // 4 all regions, ...); returns 1 found, 0 not found, -1 aborted.
    using SearchHandler = std::function<int(const std::vector<uint8_t>& pattern, int flags)>;

    // A selection's bytes, of which at most the first kMaxSeedBytes are taken, fill the hex
    // box and are shown as text; without them both boxes start empty.
    FindDialog(wxWindow* parent, AppSettings& settings, const FindTextCodec& codec,
               const std::vector<uint8_t>& selectionBytes = {});

    static constexpr size_t kMaxSeedBytes = 1024;

    // Binds the search that "&Find Next" and "Find &Previous" run; without one they only
    // store the pattern.
    void SetSearchHandler(SearchHandler handler) { m_search = std::move(handler); }

    oxRecentChoice* GetTextBox() const { return m_textBox; }
    oxRecentChoice* GetHexBox() const { return m_hexBox; }
    wxCheckBox* GetUnicodeBox() const { return m_unicodeBox; }
    wxCheckBox* GetMatchCaseBox() const { return m_matchCaseBox; }
    wxCheckBox* GetAllRegionsBox() const { return m_allRegionsBox; }

    void OnFind(wxCommandEvent& event);
    void OnTextChanged(wxCommandEvent& event);
    void OnHexChanged(wxCommandEvent& event);
    void OnUnicodeChanged(wxCommandEvent& event);
    void OnInitDialog(wxInitDialogEvent& event);

private:
    void TextToHex();
    void HexToText();

    AppSettings& m_settings;
    FindTextCodec m_codec;
    SearchHandler m_search;
    oxRecentChoice* m_textBox = nullptr;
    oxRecentChoice* m_hexBox = nullptr;
    wxCheckBox* m_unicodeBox = nullptr;
    wxCheckBox* m_matchCaseBox = nullptr;
    wxCheckBox* m_allRegionsBox = nullptr;
    // Which box the user edited last: its text is the one saved into its history.
    bool m_textLast = true;

    wxDECLARE_EVENT_TABLE();
};
