// The window that shows and edits one data source: one document of it at a time, with a
// saved view state for every document shown, so switching between the regions of a source
// restores cursor, selection and scroll position. After every change it tells its owner.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include <wx/brush.h>
#include <wx/font.h>
#include <wx/pen.h>
#include <wx/timer.h>
#include <wx/window.h>

#include "document/docview.h"
#include "document/selection.h"
#include "hexview/changeflags.h"
#include "hexview/docinfo.h"
#include "util/viewsettings.h"

class DataSource;
class HexDoc;
class HexWndOwner;

class HexWnd : public wxWindow, public DocView {
public:
    // Creates the window as a child of `parent` and reports to `owner` (may be null).
    HexWnd(wxWindow* parent, HexWndOwner* owner);
    ~HexWnd() override;

    // Resets the view state and takes the last-used settings; runs once, from the constructor.
    void Init();

    // An owner that goes away before the view must set none first.
    void SetOwner(HexWndOwner* owner) { m_pOwner = owner; }
    HexWndOwner* GetOwner() const { return m_pOwner; }
    bool IsCreated() const { return m_bCreated; }

    // Never erases: painting covers every pixel.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // Invalidates the whole window.
    virtual void Redraw();

    // ---- Sources and documents (true on success) ----
    // An open that fails leaves the view showing what it showed; the source reports why.
    bool OpenFile(const wxString& path, bool readOnly);
    bool OpenDrive(const wxString& devicePath, bool readOnly);
    // A process id below 1 means this process.
    bool OpenProcess(int processId, const wxString& name, bool readOnly);
    bool OpenCachedFile(const wxString& path);
    bool NewDocument();
    // Opens nothing: says so and returns false.
    bool OpenVectorMemory(const wxString& name);
    // Shows a source that is open and owned elsewhere (a foreign handle); adds a reference.
    // False for a source that another view shows.
    bool AttachSource(DataSource* source);
    // Lets go of the current source, then takes over the caller's reference to `source` and
    // shows its first document. False (showing nothing) without an open source; false
    // (showing what it showed, the reference released) for a source another view shows.
    bool SetDataSource(DataSource* source);
    // Shows another document of the shown source, restoring its saved state. False for a
    // document that is not one of them.
    bool SetDocument(HexDoc* doc);
    // Deletes every document of the shown source (the view owns them), telling the owner
    // first.
    void DeleteDocuments();

    DataSource* GetSource() const { return m_shown.Source(); }
    HexDoc* GetDocument() const { return m_pDoc; }
    // The shown source's documents, in the source's order.
    const std::vector<HexDoc*>& GetDocuments() const { return m_shown.Docs(); }
    int GetCurrentState() const { return m_shown.Current(); }
    const std::vector<DOC_INFO>& GetDocStates() const { return m_shown.States(); }

    // The source's title, or "[No file]".
    wxString GetTitle() const;
    bool IsSourceOpen() const;
    bool IsReadOnly() const;
    uint64_t GetDocSize() const;
    // Asks the source to switch between read-only and writable in place.
    bool ToggleReadOnly();

    // Runs `fn` from the event loop with `doc`, but only when the view still holds that
    // document then: a source let go of in between takes the call with it.
    void CallAfterOnDocument(HexDoc* doc, std::function<void(HexDoc*)> fn);

    // ---- Cursor and selection ----
    uint64_t GetCursor() const { return m_nCursor; }
    uint64_t GetAnchor() const { return m_nAnchor; }
    int GetDigit() const { return m_nDigit; }
    int GetActivePane() const { return m_nActivePane; }
    Selection GetSelection() const override;
    void StoreSelection(Selection& selection) const;
    // The smaller and the larger of anchor and cursor.
    void GetSelectionRange(uint64_t& start, uint64_t& end) const;
    // The one place the selection changes; pane 0 or -1 keeps the active pane.
    void SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit);
    void RestoreSelection(const Selection& selection) override;
    // Characters per cell of a pane; -1 means the active pane.
    int GetDigitsPerCell(int pane) const;

    // ---- Lines ----
    uint64_t GetLineCount() const;
    uint64_t OffsetToLine(uint64_t offset, int* column = nullptr) const;
    // Window y of a line; -1 when it lies well outside the view.
    int LineToY(uint64_t line) const;
    uint64_t GetTopLine() const { return m_nTopLine; }
    int GetVisibleLines() const { return m_nVisibleLines; }
    int GetHorizontalPosition() const { return m_nHorizontalPos; }
    int GetLineHeight() const { return m_nLineHeight; }

    // ---- Scrolling ----
    // Sets the top line and the horizontal position (-1 keeps it); true when either moved.
    bool ScrollTo(uint64_t line, int horizontal);
    // Brings [start, end) into view; flags bits 0-3 the vertical mode, 4-7 the horizontal.
    void ScrollToRange(uint64_t start, uint64_t end, int flags, int pane);
    void ScrollToCursor() override;

    // ---- Highlight and link ----
    // Ignored when `owner` is given, the highlight has an owner and the two differ.
    void SetHighlight(uint64_t start, uint64_t length, const void* owner);
    // Removes the highlight and hands it to `newOwner`.
    void ClearHighlight(const void* newOwner);
    // Highlights the range; Return inside it moves the cursor to `target`.
    void SetLink(uint64_t start, uint64_t length, uint64_t target);
    uint64_t GetHighlightStart() const { return m_nHighlightStart; }
    uint64_t GetHighlightEnd() const { return m_nHighlightEnd; }
    const void* GetHighlightOwner() const { return m_pHighlightOwner; }
    uint64_t GetLinkStart() const { return m_nLinkStart; }
    uint64_t GetLinkLength() const { return m_nLinkLength; }
    uint64_t GetLinkTarget() const { return m_nLinkTarget; }

    // ---- Redrawing ----
    // The lines from that of start to that of end (only start's when end is ~0 or start).
    void RefreshRange(uint64_t start, uint64_t end, bool updateNow);
    void RefreshLines(uint64_t line1, uint64_t line2, bool updateNow);

    // ---- Change notification ----
    // Hands the set of ChangeFlags to the owner.
    void NotifyChange(int flags);
    void OnDataChanged(uint64_t offset, uint64_t oldLength, uint64_t newLength) override;
    // Nothing to do: whether a document is modified is asked of the document.
    void SetModified(bool modified) override;
    // Reruns the size handler for the current size.
    void UpdateLayout();

    ViewSettings& GetSettings() { return m_settings; }
    const ViewSettings& GetSettings() const { return m_settings; }
    int GetDigitsPerByte() const { return m_nDigitsPerByte; }

    // Sort direction of each column of the region list (1 ascending) and the sort column.
    int m_anRegionSort[4];
    int m_nRegionSortColumn;

private:
    // Takes a newly made source when it opened; otherwise destroys it.
    bool TakeNewSource(DataSource* source);
    bool IsShownElsewhere(const DataSource* source) const;
    void LetGoOfSource();
    ShownSource::ClosingFn DocumentsClosingFn();
    void ApplyFont(const wxFont& font);
    void SetScrollbar64(int orientation, uint64_t position, int thumb, uint64_t range);
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);

    HexWndOwner* m_pOwner;
    ShownSource m_shown;
    HexDoc* m_pDoc = nullptr;

    uint64_t m_nHighlightStart = 0;
    uint64_t m_nHighlightEnd = 0;
    const void* m_pHighlightOwner = nullptr;
    uint64_t m_nLinkStart = 0;
    uint64_t m_nLinkLength = 0;
    uint64_t m_nLinkTarget = 0;

    ViewSettings m_settings;

    uint64_t m_nTopLine = 0;
    uint64_t m_nLineCount = 0;
    uint64_t m_nScrollRange = 0;
    int m_nVisibleLines = 1;
    int m_nHorizontalPos = 0;
    int m_nSubLineOffset = 0;
    uint64_t m_nCursor = 0;
    int m_nDigit = 0;
    int m_nActivePane = 1;
    int m_nWheelRemainder = 0;
    int m_nDigitsPerByte = 2;
    int m_nStickyWidth = 0;
    int m_nRequestedFontSize = -1;
    int m_nLineStartShift = 0;
    bool m_bCreated = false;
    uint64_t m_nAnchor = 0;
    bool m_bCaptured = false;
    bool m_bHover = false;
    wxTimer m_dragTimer;
    // 1 no focus, 2 smooth scroll, 4 cursor out of view, 8 mouse drag.
    int m_nCaretHidden = 0;

    wxBrush m_windowBrush;
    wxBrush m_addressBrush;
    wxPen m_gridPen;
    wxFont m_font;
    int m_nLineWidth = 0;
    int m_nLineHeight = 1;
    int m_nCharHeight = 1;
    int m_nTextCellWidth = 1;
    int m_nRulerHeight = 0;
    int m_nVisibleWidth = 0;

    wxDECLARE_EVENT_TABLE();
};
