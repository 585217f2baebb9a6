// The byte histogram window: a bar per byte value over a sortable list of the 256 values, the
// two kept in step. Modeless; it destroys itself when closed.
#pragma once

#include <wx/dialog.h>

#include "dialogs/barviewctrl.h"
#include "settings/palette.h"
#include "tools/histogram.h"
#include "widgets/focusreturn_gui.h"

class HexWnd;
class wxListCtrl;
class wxListEvent;

class HistogramView : public oxBarViewCtrl {
public:
    // Copies the view's colours and palette as they are now.
    HistogramView(wxWindow* parent, HexWnd* hexWnd, int width, int height);

    int GetBarAt(int x, int y) const override;
    int GetBarHeight(int bar) const override;
    int GetBarCount() const override { return 256; }
    wxColour GetBarColour(int bar) const override;
    bool PrepareBars() override;

    void SetData(HistogramData* data) { m_data = data; }
    bool IsLogScale() const { return m_bLogScale; }
    void ToggleLogScale();
    void ToggleSnapToPeak() { m_bSnapToPeak = !m_bSnapToPeak; }

private:
    void OnContextMenu(wxContextMenuEvent& event);

    HistogramData* m_data = nullptr;
    bool m_bLogScale = false;
    bool m_bSnapToPeak = true;
    oxPalette m_palette;
    wxColour m_evenColour, m_oddColour;
    bool m_bEvenOddColors = false;

    wxDECLARE_EVENT_TABLE();
};

class HistogramDialog : public wxDialog {
public:
    // Builds and shows the window, then counts the view's selection (or its whole document).
    explicit HistogramDialog(HexWnd* hexWnd);

    const HistogramData& GetData() const { return m_data; }
    HistogramView* GetChart() const { return m_chart; }
    wxListCtrl* GetList() const { return m_list; }
    int GetSortKey() const { return m_nSortKey; }

private:
    void FillList();
    void OnItemSelected(wxListEvent& event);
    void OnBarSelected(wxCommandEvent& event);
    void OnContextMenu(wxContextMenuEvent& event);
    void OnColumnClick(wxListEvent& event);
    void OnCharHook(wxKeyEvent& event);
    void OnCloseBox(wxCloseEvent& event);

    HistogramData m_data;
    HistogramView* m_chart = nullptr;
    wxListCtrl* m_list = nullptr;
    int m_nSortKey = 0;
    FocusReturn m_focusReturn;

    wxDECLARE_EVENT_TABLE();
};
