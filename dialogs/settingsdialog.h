// "Settings": the display settings of a hex view (bytes per line, byte order, address and
// layout flags, font quality, code page) and its text palette, edited as a list of
// definition entries and previewed in a colour ramp. The caller's record changes only when
// OK is pressed and every value is valid, the palette included.
#pragma once

#include <wx/dialog.h>

#include "dialogs/barviewctrl.h"
#include "settings/palette.h"

class ViewSettings;
class oxRecentChoice;
class wxCheckBox;
class wxChoice;
class wxListBox;
class wxRadioButton;
class wxSpinCtrl;
class wxTextCtrl;

// The 256 colours of a palette, bar i in the colour of byte value i, each the plot's height.
class oxColorRampCtrl : public oxBarViewCtrl {
public:
    oxColorRampCtrl(wxWindow* parent, wxWindowID id, const wxPoint& pos = wxDefaultPosition,
                    const wxSize& size = wxDefaultSize);

    int GetBarHeight(int bar) const override;
    wxColour GetBarColour(int bar) const override;

    oxPalette& GetPalette() { return m_palette; }

private:
    oxPalette m_palette;
};

class SettingsDialog : public wxDialog {
public:
    // `settings` must outlive the dialog: the code page box saves its history into it.
    SettingsDialog(wxWindow* parent, ViewSettings& settings);

    // Writes the controls into the record when every value is valid; otherwise says why and
    // writes nothing.
    bool SaveValues();
    // Whether the edited record's font quality makes the font differently from `other`'s.
    bool FontQualityChanged(const ViewSettings& other) const;

    oxColorRampCtrl* GetRamp() const { return m_ramp; }
    wxTextCtrl* GetInfoLine() const { return m_info; }
    wxSpinCtrl* GetLineBytesBox() const { return m_lineBytes; }
    wxCheckBox* GetAdjustLineBytesBox() const { return m_adjustLineBytes; }
    wxRadioButton* GetLittleEndianButton() const { return m_littleEndian; }
    wxRadioButton* GetBigEndianButton() const { return m_bigEndian; }
    wxCheckBox* GetPrettyAddressBox() const { return m_prettyAddress; }
    wxCheckBox* GetRelativeAddressBox() const { return m_relativeAddress; }
    wxCheckBox* GetRulerBox() const { return m_ruler; }
    wxCheckBox* GetGridLinesBox() const { return m_gridLines; }
    wxCheckBox* GetHighlightModifiedBox() const { return m_highlightModified; }
    wxChoice* GetFontQualityChoice() const { return m_fontQuality; }
    oxRecentChoice* GetCodePageBox() const { return m_codePage; }
    wxCheckBox* GetFontCharsOnlyBox() const { return m_fontCharsOnly; }
    wxListBox* GetEntryList() const { return m_entryList; }
    wxTextCtrl* GetEntryEditBox() const { return m_entryEdit; }

private:
    // Raises the update counter while the dialog itself changes the entry list or the entry
    // edit box, so that the events this causes are ignored.
    class UpdateGuard {
    public:
        explicit UpdateGuard(SettingsDialog& dialog) : m_dialog(dialog) { ++m_dialog.m_nUpdating; }
        ~UpdateGuard() { --m_dialog.m_nUpdating; }
        UpdateGuard(const UpdateGuard&) = delete;
        UpdateGuard& operator=(const UpdateGuard&) = delete;

    private:
        SettingsDialog& m_dialog;
    };

    void LoadValues();
    void FillPaletteList();
    void RebuildPalette();
    void SelectEntry(int row);
    // Names in the info line the first row that does not parse, selects it and gives the
    // entry edit box the focus.
    void ShowUnreadablePalette();

    void OnOK(wxCommandEvent& event);
    void OnBarSelected(wxCommandEvent& event);
    void OnAdjustLineBytes(wxCommandEvent& event);
    void OnEntrySelected(wxCommandEvent& event);
    void OnEntryEdited(wxCommandEvent& event);
    void OnNew(wxCommandEvent& event);
    void OnDelete(wxCommandEvent& event);
    void OnMoveUp(wxCommandEvent& event);
    void OnMoveDown(wxCommandEvent& event);
    void OnSetAll(wxCommandEvent& event);
    // Moves the selected row one place by `step` when it has a neighbour there.
    void MoveEntry(int step);

    ViewSettings* m_pSettings;
    oxColorRampCtrl* m_ramp = nullptr;
    wxTextCtrl* m_info = nullptr;
    wxSpinCtrl* m_lineBytes = nullptr;
    wxCheckBox* m_adjustLineBytes = nullptr;
    wxRadioButton* m_littleEndian = nullptr;
    wxRadioButton* m_bigEndian = nullptr;
    wxCheckBox* m_prettyAddress = nullptr;
    wxCheckBox* m_relativeAddress = nullptr;
    wxCheckBox* m_ruler = nullptr;
    wxCheckBox* m_gridLines = nullptr;
    wxCheckBox* m_highlightModified = nullptr;
    wxChoice* m_fontQuality = nullptr;
    oxRecentChoice* m_codePage = nullptr;
    wxCheckBox* m_fontCharsOnly = nullptr;
    wxListBox* m_entryList = nullptr;
    wxTextCtrl* m_entryEdit = nullptr;
    int m_nUpdating = 0;
    // TextPalette may name a palette file: it is rewritten only when this dialog changed
    // the palette, since a definition text in its place would lose the file.
    bool m_bPaletteEdited = false;

    wxDECLARE_EVENT_TABLE();
};
