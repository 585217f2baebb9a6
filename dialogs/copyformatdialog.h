// "Copy Format": how copy as renders the selection as text. The panel's boxes fill a
// CopyFormat record; "OK" ends the dialog only when the record can be copied.
#pragma once

#include <wx/dialog.h>
#include <wx/panel.h>

#include "models/copyformat.h"

class wxChoice;
class wxComboBox;

class CopyFormatPanel : public wxPanel {
public:
    explicit CopyFormatPanel(wxWindow* parent);

    // The record of the chosen format (-1 when none is chosen), with base, word size and
    // words per line the leading integers of their boxes (0 for an empty box).
    CopyFormat GetCopyFormat() const;

    wxChoice* GetFormatChoice() const { return m_format; }
    wxComboBox* GetBaseBox() const { return m_base; }
    wxComboBox* GetWordSizeBox() const { return m_wordSize; }
    wxComboBox* GetWordsPerLineBox() const { return m_wordsPerLine; }

private:
    void OnOK(wxCommandEvent& event);

    wxChoice* m_format;
    wxComboBox* m_base;
    wxComboBox* m_wordSize;
    wxComboBox* m_wordsPerLine;

    wxDECLARE_EVENT_TABLE();
};

class CopyFormatDialog : public wxDialog {
public:
    explicit CopyFormatDialog(wxWindow* parent);

    CopyFormat GetFormat() const { return m_panel->GetCopyFormat(); }
    CopyFormatPanel* GetPanel() const { return m_panel; }

private:
    CopyFormatPanel* m_panel;
};
