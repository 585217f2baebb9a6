// What the hex view's parts share of the view: the shown source and document, the selection,
// the panes and settings, and the geometry of lines and cells with the scroll position, with
// every read and conversion over them. The parts read it through a const reference; only the
// view that owns it changes it, and the parts it hands it to: the sources part for the source
// and document it shows, the scroller for the scroll position.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include <wx/gdicmn.h>

#include "document/selection.h"
#include "hexview/layout.h"
#include "hexview/linegeometry.h"
#include "hexview/selectionmodel.h"
#include "models/displaypane.h"
#include "models/panecells.h"
#include "models/shownsource.h"
#include "settings/viewsettings.h"

class HexDoc;
class wxWindow;

class ViewState {
public:
    // The selection asks `selectionHost` for what its moves need of the view.
    explicit ViewState(SelectionHost& selectionHost) : m_selection(selectionHost) {}

    // ---- Source and document ----
    const ShownSource& GetShown() const { return m_shown; }
    ShownSource& GetShown() { return m_shown; }
    DataSource* GetSource() const { return m_shown.Source(); }
    // The shown source's documents, in the source's order.
    const std::vector<HexDoc*>& GetDocuments() const { return m_shown.Docs(); }
    int GetCurrentState() const { return m_shown.Current(); }
    const std::vector<DOC_INFO>& GetDocStates() const { return m_shown.States(); }
    HexDoc* GetDocument() const { return m_pDoc; }
    void SetDocument(HexDoc* doc) { m_pDoc = doc; }
    bool IsReadOnly() const;
    uint64_t GetDocSize() const;
    uint64_t GetDocStart() const;

    // ---- Cursor and selection ----
    const SelectionModel& GetSelectionModel() const { return m_selection; }
    SelectionModel& GetSelectionModel() { return m_selection; }
    uint64_t GetCursor() const { return m_selection.GetCursor(); }
    uint64_t GetAnchor() const { return m_selection.GetAnchor(); }
    int GetDigit() const { return m_selection.GetDigit(); }
    int GetActivePane() const { return m_selection.GetActivePane(); }
    // The smaller and the larger of anchor and cursor.
    void GetSelectionRange(uint64_t& start, uint64_t& end) const;
    // The selection, or the whole document when nothing is selected.
    Selection GetSelectionOrAll() const { return m_selection.GetSelectionOrAll(); }
    // Characters per cell of a pane; -1 means the active pane.
    int GetDigitsPerCell(int pane) const;
    uint64_t StepCell(int direction, uint64_t offset, int* digitCounter) const;
    // Typing moves the cursor digit by digit: the document accepts changes and overwrite
    // mode is on.
    bool IsDigitCursorMode() const;

    // ---- Settings and panes ----
    const ViewSettings& GetSettings() const { return m_settings; }
    ViewSettings& GetSettings() { return m_settings; }
    const DisplayPane& GetPane(int index) const { return m_panes[size_t(index)]; }
    PaneArray& GetPanes() { return m_panes; }
    int GetDigitsPerByte() const { return m_nDigitsPerByte; }
    void SetDigitsPerByte(int digits) { m_nDigitsPerByte = digits; }

    // ---- Lines, cells and pixels ----
    LineGeometry GetLineGeometry() const;
    // The view's geometry as it stands now, for the conversions between lines and pixels.
    ViewGeometry GetViewGeometry() const;
    uint64_t GetLineCount() const;
    bool GetLineSpan(uint64_t line, uint64_t& start, int& count, int& gap) const;
    uint64_t LineColToOffset(uint64_t line, int column) const;
    uint64_t OffsetToLine(uint64_t offset, int* column = nullptr) const;
    // Between offsets and the places of the active pane's cells on their lines, as drawn.
    uint64_t LineCellToOffset(uint64_t line, int cell) const;
    uint64_t OffsetToLineCell(uint64_t offset, int* cell = nullptr) const;
    // Which bytes each cell of a pane covers over the view's lines.
    PaneCells GetPaneCells(int pane) const;
    // Window y of a line; -1 when it lies well outside the view.
    int LineToY(uint64_t line) const;
    uint64_t YToLine(int y) const;
    // The pane at a window point, or where else it lies (ViewGeometry::HitResult).
    int HitTest(const wxPoint& point, uint64_t& offset, uint64_t& line, int& digit,
                int& half) const;
    void HitTestActivePane(const wxPoint& point, uint64_t& line, int& cell, int& digit,
                           int& half) const;
    wxRect GetCellRect(uint64_t line, int firstCell, int cellCount, int pane, int flags) const;
    bool GetRangeRect(uint64_t offset, uint64_t byteCount, int pane, wxRect& rect) const;
    uint64_t GetViewEnd() const;
    // Window x of a pane.
    int GetPaneScreenX(int pane) const;
    // The address text of an offset; its length. Without a buffer the length it would write.
    int FormatAddress(uint64_t offset, wchar_t* buffer, size_t bufferSize) const;

    // ---- Geometry and scroll position, as the last layout and scroll left them ----
    // The window whose client area the lines fill, once it is created.
    void SetWindow(const wxWindow* window) { m_window = window; }
    uint64_t GetTopLine() const { return m_nTopLine; }
    void SetTopLine(uint64_t line) { m_nTopLine = line; }
    int GetVisibleLines() const { return m_nVisibleLines; }
    void SetVisibleLines(int lines) { m_nVisibleLines = lines; }
    // The lines the vertical scroll bar spans, as the last layout or the document shown
    // found them.
    uint64_t GetScrollLineCount() const { return m_nScrollLineCount; }
    void SetScrollLineCount(uint64_t lines) { m_nScrollLineCount = lines; }
    int GetHorizontalPosition() const { return m_nHorizontalPos; }
    void SetHorizontalPosition(int position) { m_nHorizontalPos = position; }
    int GetSubLineOffset() const { return m_nSubLineOffset; }
    void SetSubLineOffset(int offset) { m_nSubLineOffset = offset; }
    int GetLineStartShift() const { return m_nLineStartShift; }
    void SetLineStartShift(int shift) { m_nLineStartShift = shift; }
    int GetLineHeight() const { return m_nLineHeight; }
    int GetLineWidth() const { return m_nLineWidth; }
    // The height of the ruler's strip at the top.
    int GetRulerHeight() const { return m_nRulerHeight; }
    // The width of the address column, which stays at the left while the address is sticky.
    int GetStickyWidth() const { return m_nStickyWidth; }
    void SetPaneGeometry(const PaneGeometry& geometry);
    // The font's character height.
    void SetCharHeight(int height) { m_nCharHeight = height; }
    // The width of the client area the lines take: the client's or the line's, the smaller.
    int GetVisibleWidth() const { return m_nVisibleWidth; }
    void SetVisibleWidth(int width) { m_nVisibleWidth = width; }
    // The largest address shown.
    uint64_t GetMaxAddress() const { return m_nMaxAddress; }
    void SetMaxAddress(uint64_t address) { m_nMaxAddress = address; }

private:
    ShownSource m_shown;
    HexDoc* m_pDoc = nullptr;
    SelectionModel m_selection;

    ViewSettings m_settings;
    PaneArray m_panes;
    int m_nDigitsPerByte = 2;

    const wxWindow* m_window = nullptr;
    uint64_t m_nTopLine = 0;
    int m_nVisibleLines = 1;
    uint64_t m_nScrollLineCount = 0;
    int m_nHorizontalPos = 0;
    int m_nSubLineOffset = 0;
    int m_nLineStartShift = 0;
    int m_nLineWidth = 0;
    int m_nLineHeight = 1;
    int m_nRulerHeight = 0;
    int m_nStickyWidth = 0;
    int m_nCharHeight = 1;
    int m_nVisibleWidth = 0;
    uint64_t m_nMaxAddress = 0;
};
