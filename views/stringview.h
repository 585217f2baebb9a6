// The string view: the selection, or without one the run of text around the cursor, as text.
// Selecting characters in it scrolls the hex view to their bytes and highlights them.
#pragma once

#include <memory>

#include "models/stringtext.h"
#include "views/dataview.h"
#include "views/selectiontextctrl.h"

class wxContextMenuEvent;
class wxMenu;

class StringView : public DataViewWindow<SelectionTextCtrl> {
public:
    // The context menu's commands.
    enum MenuId {
        ID_FONT = 139,
        ID_ASCII = 183,
        ID_AUTO = 184,
        ID_UTF8 = 202,
        ID_UTF16 = 203,
        ID_UTF32 = 204,
    };

    explicit StringView(wxWindow* parent);

    wxString GetTitle() const override { return "String"; }
    wxSize GetPaneContentSize() const override { return TextPaneSize(this, 32, 8); }
    wxSize GetPaneLeastSize() const override { return TextPaneSize(this, 16, 2); }
    void UpdateView() override;
    void DocumentsClosing(HexWnd* hexWnd, const std::vector<HexDoc*>& docs) override;

    int GetEncodingChoice() const { return m_nEncodingChoice; }
    const TextSpan& GetShownSpan() const { return m_shownSpan; }
    const ShownText& GetShownText() const { return m_shown; }
    // The menu as the next right click shows it.
    std::unique_ptr<wxMenu> MakeContextMenu() const;

private:
    // Shows m_next, unless its text is the one shown: a new text puts the caret and the view
    // back at its start.
    void ShowNext();

    void OnContextMenu(wxContextMenuEvent& event);
    void OnFont(wxCommandEvent& event);
    void OnEncoding(wxCommandEvent& event);
    void OnTextSelection(wxCommandEvent& event);
    void OnFocus(wxFocusEvent& event);

    int m_nEncodingChoice = ID_AUTO;
    // False before the first refresh.
    bool m_bTextSet = false;
    // What is shown: its span, its document and where each character's bytes begin.
    TextSpan m_shownSpan;
    const HexDoc* m_pShownDoc = nullptr;
    ShownText m_shown;
    ShownText m_next;

    wxDECLARE_EVENT_TABLE();
};
