// An entry box that remembers what was typed, and the one-line prompt built around it.
#pragma once

#include <wx/arrstr.h>
#include <wx/combobox.h>
#include <wx/dialog.h>

// An editable combo box over a most-recent-first history that its caller owns. The history
// must outlive the box: unless auto-save is switched off, the destructor saves the box's text
// into it.
class oxRecentChoice : public wxComboBox {
public:
    // The history's entries become the items (one empty item when it has none); the box starts
    // with `initialText`. A `maximumCount` above 0 cuts the history on each save.
    oxRecentChoice(wxWindow* parent, wxWindowID id, wxArrayString& history,
                   const wxString& initialText, int maximumCount,
                   const wxPoint& pos = wxDefaultPosition, const wxSize& size = wxDefaultSize,
                   const wxValidator& validator = wxDefaultValidator);
    // The same with an empty text, then the item at `initialItem` selected.
    oxRecentChoice(wxWindow* parent, wxWindowID id, wxArrayString& history, int initialItem,
                   int maximumCount, const wxPoint& pos = wxDefaultPosition,
                   const wxSize& size = wxDefaultSize,
                   const wxValidator& validator = wxDefaultValidator);
    ~oxRecentChoice() override;

    // Puts the current text at the front of the history; the items stay as they are.
    virtual void SaveHistory();
    virtual bool GetAutoSave() const { return m_autoSave; }
    virtual void SetAutoSave(bool autoSave) { m_autoSave = autoSave; }

private:
    void OnEnter(wxCommandEvent& event);

    wxArrayString& m_history;
    int m_maximumCount;
    bool m_autoSave = true;

    wxDECLARE_EVENT_TABLE();
};

// A prompt, one oxRecentChoice and OK and Cancel. On OK the entered text is entry 0 of the
// history; the text is saved on Cancel too.
class oxRecentChoiceDialog : public wxDialog {
public:
    oxRecentChoiceDialog(wxWindow* parent, const wxString& title, const wxString& prompt,
                         wxArrayString& history, int maximumCount);

    oxRecentChoice* GetChoice() const { return m_choice; }

private:
    void OnOK(wxCommandEvent& event);

    oxRecentChoice* m_choice;

    wxDECLARE_EVENT_TABLE();
};
