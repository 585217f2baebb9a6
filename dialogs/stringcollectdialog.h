// The string collector window: its settings, the virtual list of the strings found (a row
// selects the string's bytes in the hex view) and the statistics of the last run. Modeless;
// it destroys itself when closed.
#pragma once

#include <functional>
#include <vector>

#include <wx/dialog.h>
#include <wx/listctrl.h>
#include <wx/weakref.h>

#include "hexview/hexwnd.h"
#include "tools/stringscan.h"
#include "widgets/focusreturn_gui.h"

class wxCheckBox;
class wxNotebook;
class wxTextCtrl;
class StringCollectDialog;

class StringCollectListCtrl : public wxListCtrl {
public:
    StringCollectListCtrl(wxWindow* parent, StringCollectDialog* dialog);
    wxString OnGetItemText(long item, long column) const override;

private:
    StringCollectDialog* m_dialog;
};

class StringCollectDialog : public wxDialog {
public:
    // Asks for the file to save the list to, with the chooser's message and wildcard; false
    // on Cancel. The chooser asks before a file is replaced.
    using SaveChooser = std::function<bool(wxWindow* parent, const wxString& message,
                                           const wxString& wildcard, wxString& path)>;

    StringCollectDialog(wxWindow* parent, HexWnd* hexWnd, SaveChooser chooseSaveFile);

    virtual wxString GetTitle() const { return "Collected Strings"; }

    // The documents are about to be deleted: forgets the scanned one when it is among them.
    void DocumentsClosing(const std::vector<HexDoc*>& docs);

    wxString CellText(long row, long column) const;
    const StringInfoList& GetStrings() const { return m_strings; }
    StringCollectListCtrl* GetList() const { return m_list; }
    wxNotebook* GetNotebook() const { return m_notebook; }
    wxString GetDebugText() const;

private:
    HexDoc* ScannedDocument() const;
    wxString FormatOffset(uint64_t offset) const;
    void RefreshList();
    void SizeColumns();
    // The cell text of a longest string found, empty without one.
    wxString LongestStringText() const;

    void OnGo(wxCommandEvent& event);
    void OnItemSelected(wxListEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnHexOffset(wxCommandEvent& event);
    void OnRelativeOffset(wxCommandEvent& event);
    void OnFind(wxCommandEvent& event);
    void OnSave(wxCommandEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseBox(wxCloseEvent& event);

    wxWeakRef<HexWnd> m_hexWnd;
    HexDoc* m_doc = nullptr; // the document scanned, until it closes
    uint64_t m_docStartInSource = 0;
    SaveChooser m_chooseSaveFile;
    StringInfoList m_strings;
    StringScanStats m_stats;
    uint32_t m_maxSize = 0;
    bool m_bHexOffsets = true;
    bool m_bRelativeOffsets = false;

    wxNotebook* m_notebook = nullptr;
    wxTextCtrl* m_numbers[4] = {};
    wxCheckBox* m_ansi = nullptr;
    wxCheckBox* m_unicode = nullptr;
    wxCheckBox* m_caseSensitive = nullptr;
    wxCheckBox* m_zeroTerminator = nullptr;
    wxCheckBox* m_weirdness = nullptr;
    wxCheckBox* m_selectionOnly = nullptr;
    wxTextCtrl* m_charSet = nullptr;
    StringCollectListCtrl* m_list = nullptr;
    wxTextCtrl* m_debug = nullptr;
    FocusReturn m_focusReturn;

    wxDECLARE_EVENT_TABLE();
};
