// The window that shows and edits one data source: one document of it at a time, with a
// saved view state for every document shown, so switching between the regions of a source
// restores cursor, selection and scroll position. After every change it tells its owner.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include <wx/font.h>
#include <wx/window.h>

#include "document/docview.h"
#include "document/selection.h"
#include "formats/fatvolume.h"
#include "hexview/caret.h"
#include "hexview/changeflags.h"
#include "hexview/fontstate.h"
#include "hexview/linegeometry.h"
#include "hexview/mouseinput.h"
#include "hexview/navigationinput.h"
#include "hexview/paintrules.h"
#include "hexview/paneinput.h"
#include "hexview/selectionmodel.h"
#include "hexview/viewrenderer.h"
#include "hexview/viewscroller.h"
#include "hexview/viewsources.h"
#include "hexview/viewstate.h"
#include "models/displaypane.h"
#include "models/shownsource.h"
#include "models/viewmarks.h"
#include "settings/viewsettings.h"
#include "util/scrollmath.h"

class DataSource;
class HexDoc;
class HexWndOwner;

class HexWnd : public wxWindow, public DocView, private SelectionHost {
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
    // What the view shows and where (source, document, selection, settings, lines, scroll
    // position) with the conversions over them: what its parts and callers read of it.
    const ViewState& State() const { return m_state; }

    // Never erases: painting covers every pixel.
    void Refresh(bool eraseBackground = true, const wxRect* rect = nullptr) override;
    // A view just moved into a shown parent (a tab, the centre pane) takes the keys at once.
    void SetFocus() override;
    // Invalidates the whole window.
    virtual void Redraw();

    // ---- Sources and documents (ViewSources, hexview/viewsources.h) ----
    bool OpenFile(const wxString& path, bool readOnly)
    {
        return m_sources.OpenFile(path, readOnly);
    }
    bool OpenDrive(const wxString& devicePath, bool readOnly)
    {
        return m_sources.OpenDrive(devicePath, readOnly);
    }
    bool OpenProcess(int processId, const wxString& name, bool readOnly)
    {
        return m_sources.OpenProcess(processId, name, readOnly);
    }
    bool OpenCachedFile(const wxString& path) { return m_sources.OpenCachedFile(path); }
    bool NewDocument() { return m_sources.NewDocument(); }
    bool OpenVectorMemory(const wxString& name) { return m_sources.OpenVectorMemory(name); }
    bool AttachSource(DataSource* source) { return m_sources.AttachSource(source); }
    bool SetDataSource(DataSource* source) { return m_sources.SetDataSource(source); }
    bool SetDocument(HexDoc* doc) { return m_sources.SetDocument(doc); }
    void DeleteDocuments() { m_sources.DeleteDocuments(); }

    FatVolume& GetFatVolume() { return m_sources.GetFatVolume(); }

    wxString GetTitle() const { return m_sources.GetTitle(); }
    bool IsSourceOpen() const { return m_sources.IsSourceOpen(); }
    bool ToggleReadOnly() { return m_sources.ToggleReadOnly(); }
    void CallAfterOnDocument(HexDoc* doc, std::function<void(HexDoc*)> fn)
    {
        m_sources.CallAfterOnDocument(doc, std::move(fn));
    }

    // ---- Cursor and selection ----
    Selection GetSelection() const override;
    void StoreSelection(Selection& selection) const;
    // The one place the selection changes, clamped to the document; pane 0 or -1 keeps the
    // active pane.
    void SetSelection(uint64_t anchor, uint64_t cursor, int pane, int digit);
    // SetSelection when anything differs, then anchor..cursor scrolled into view.
    void Select(uint64_t anchor, uint64_t cursor, int pane, int digit, int scrollFlags);
    void ExtendSelection(uint64_t cursor, int pane);
    // Refused (false) for an offset past the document; pane 0 means the active pane.
    bool MoveCursor(uint64_t offset, bool extend, int pane, int digit, int scrollFlags);
    void MoveCursorBy(int64_t lines, int64_t bytes, bool extend);
    void RestoreSelection(const Selection& selection) override;
    // Moves the cursor by an origin (SelectionModel::Origin); false for another origin.
    bool GoTo(uint64_t value, bool extend, int origin);

    // ---- Lines, cells and pixels ----
    LineGeometry GetLineGeometry() const override;
    // Moves every line boundary so that the first line holds `shift` bytes (kept below the
    // line length).
    void SetLineStartShift(int shift);

    // ---- Layout, panes and fonts ----
    const DisplayPane& GetPane(int index) const override { return m_state.GetPane(index); }
    uint64_t GetDocStart() const override;
    const FontFace::Metrics& GetFontMetrics() const { return m_fontState.GetMetrics(); }
    const FontState& GetFontState() const { return m_fontState; }
    // Makes `font` the view's font: rebuilds the width tables and the byte map, lays out.
    void ApplyFont(const wxFont& font);
    // One font size step; false when no step is left.
    bool StepFont(bool bigger);
    // Takes new view settings and lays out again.
    void ApplySettings(const ViewSettings& settings);
    // The settings to change in place; the caller lays out or redraws as the change needs.
    // Reads take State().GetSettings().
    ViewSettings& GetSettings() { return m_state.GetSettings(); }
    // Makes `palette` the text palette (the selection and modified palettes stay).
    void SetTextPalette(const oxPalette& palette);
    // The byte order (0 little-endian, 1 big-endian) of the view and of the document it
    // shows, which reads its numbers in it; the one place either is set.
    void SetByteOrder(int order);

    // ---- Painting ----
    // Paints the whole client area into `bitmap` (made the client's size when it is not),
    // exactly as a paint of the window does into its back buffer.
    void RenderToBitmap(wxBitmap& bitmap) { m_renderer.RenderToBitmap(bitmap); }
    // The lines that hold [start, end) as the view draws them, for "As shown on screen";
    // empty when the bytes cannot be read.
    wxString ShownLinesText(uint64_t start, uint64_t end) const
    {
        return m_renderer.ShownLinesText(start, end);
    }
    // The hover, the highlight and the link, as painting draws them; the setters below change
    // them and redraw what changed.
    const ViewMarks& GetMarks() const { return m_marks; }
    // The bytes under the pointer, drawn framed: `pane` is the pane under the pointer.
    void SetHover(uint64_t offset, uint64_t length, uint64_t line, int pane)
    {
        m_marks.SetHover(offset, length, line, pane);
    }
    void ClearHover() { m_marks.ClearHover(); }
    // Hovers nothing without a redraw, for a change that redraws the whole view anyway.
    void ForgetHover() { m_marks.ForgetHover(); }
    // Hovers no bytes, with `line` the line under the pointer (copy address reads it).
    void HoverNothing(uint64_t line) { m_marks.HoverNothing(line); }

    // ---- Caret (ViewCaret, hexview/caret.h) ----
    void UpdateCaret() { m_caret.Update(); }
    void HideCaret(int reason) { m_caret.Hide(reason); }
    void ShowCaret(int reason) { m_caret.Show(reason); }
    const CaretState& GetCaretState() const { return m_caret.GetState(); }

    // ---- Scrolling ----
    // Sets the top line and the horizontal position (-1 keeps it); true when either moved.
    bool ScrollTo(uint64_t line, int horizontal) { return m_scroller.ScrollTo(line, horizontal); }
    // Brings [start, end) into view; flags bits 0-3 the vertical mode, 4-7 the horizontal
    // (ScrollMath::ScrollFlags).
    void ScrollToRange(uint64_t start, uint64_t end, int flags, int pane) override
    {
        m_scroller.ScrollToRange(start, end, flags, pane);
    }
    void ScrollToCursor() override { m_scroller.ScrollToCursor(); }
    // Brings one offset into view, its line centred, in the active pane.
    void ScrollToOffset(uint64_t offset) { m_scroller.ScrollToOffset(offset); }
    // The offset at the start of the top line.
    uint64_t GetFirstVisibleOffset() const { return m_scroller.GetFirstVisibleOffset(); }
    // Moves the contents by pixels (negative up or left); vertically the lines are then drawn
    // up to a line height higher until FinishSmoothScroll brings them to rest on a line.
    void ScrollByPixels(int dx, int dy) { m_scroller.ScrollByPixels(dx, dy); }
    // Covers what is left to the next line boundary in decaying steps, one per timer tick.
    void FinishSmoothScroll() { m_scroller.FinishSmoothScroll(); }
    // Runs the middle-button autoscroll from a click at a client point; true when it runs
    // or there is nothing to scroll.
    bool AutoScroll(int x, int y) { return m_scroller.AutoScroll(x, y); }
    Autoscroller& GetAutoscroller() { return m_scroller.GetAutoscroller(); }

    // ---- Highlight and link ----
    // Ignored when `owner` is given, the highlight has an owner and the two differ.
    void SetHighlight(uint64_t start, uint64_t length, const void* owner) override
    {
        m_marks.SetHighlight(start, length, owner);
    }
    // Removes the highlight and hands it to `newOwner`.
    void ClearHighlight(const void* newOwner) { m_marks.ClearHighlight(newOwner); }
    // Highlights the range; Return inside it moves the cursor to `target`.
    void SetLink(uint64_t start, uint64_t length, uint64_t target)
    {
        m_marks.SetLink(start, length, target);
    }

    // ---- Redrawing ----
    // The lines from that of start to that of end (only start's when end is ~0 or start);
    // whether any of them is on screen.
    bool RefreshRange(uint64_t start, uint64_t end, bool updateNow);
    void RefreshLines(uint64_t line1, uint64_t line2, bool updateNow) override;

    // ---- Typing ----
    // Typing and deleting in the active pane.
    PaneInput& GetPaneInput() { return m_typing; }
    // Switches the address column between hexadecimal and decimal.
    void ToggleAddressBase();
    bool IsDragging() const { return m_mouse.IsDragging(); }

    // ---- Change notification ----
    // Hands the set of ChangeFlags to the owner.
    void NotifyChange(int flags) override;
    void OnDataChanged(uint64_t offset, uint64_t oldLength, uint64_t newLength) override;
    // Nothing to do: whether a document is modified is asked of the document.
    void SetModified(bool modified) override;
    // Reruns the size handler for the current size.
    void UpdateLayout();

    // Sort direction of each column of the region list (1 ascending) and the sort column,
    // kept per view so each view keeps its own order. The region list copies them in when it
    // rebuilds for the view and writes every change back.
    int m_anRegionSort[4];
    int m_nRegionSortColumn;

private:
    // A document just made the view's: lays out for it, tells the owner and restores the
    // cursor, selection and top line saved in `entry`.
    void ShowDocument(const DOC_INFO& entry);
    // Whether any of the lines from line1 to line2 (in either order) is on screen.
    bool LinesShown(uint64_t line1, uint64_t line2) const;
    void TakeColoursFromSettings();
    // Lays out the panes for the font and the settings as they stand.
    void LayoutPanes();
    // Never less than its scroll bars' least size, whatever a layout or a window manager asks:
    // GTK complains of a bar given less than its least length.
    void DoSetSize(int x, int y, int width, int height, int sizeFlags) override;
    void OnSize(wxSizeEvent& event);
    void OnSetFocus(wxFocusEvent& event);
    void OnKillFocus(wxFocusEvent& event);

    // Keys, dispatched to the key chain (hexwnd_events.cpp).
    void InstallAccelerators();
    void OnCharHook(wxKeyEvent& event);
    void OnKeyDown(wxKeyEvent& event);
    void OnKeyUp(wxKeyEvent& event);
    void OnChar(wxKeyEvent& event);
    // A new layout puts other cells under the pointer: the hover follows them.
    void RehitHover() { m_mouse.RehitHover(); }

    // Painting, by the renderer.
    void OnPaint(wxPaintEvent& event);

    HexWndOwner* m_pOwner;
    // Only the view changes it, and the parts it hands it to: the sources part and the
    // scroller (the scroll position).
    ViewState m_state;
    ViewSources m_sources{*this, m_state, [this](const DOC_INFO& entry) { ShowDocument(entry); }};

    bool m_bCreated = false;

    // What a change of the marks leaves to redraw is redrawn here.
    ViewMarks m_marks{[this](uint64_t line) { RefreshLines(line, line, false); },
                      [this](uint64_t start, uint64_t end) { RefreshRange(start, end, false); }};

    ViewCaret m_caret{*this};

    FontState m_fontState;

    // Paints the view from what it reads of it.
    ViewRenderer m_renderer{*this};
    // Pushed on the view: it takes the mouse events.
    MouseInput m_mouse{*this};
    PaneInput m_typing{*this};
    // Pushed on the view for the navigation commands; first in the key chain.
    NavigationInput m_navigation{*this};
    // The parts the view hands its keys to, in order.
    const std::array<KeyPart*, 2> m_keyChain{{&m_navigation, &m_typing}};
    // The command groups that are not the view's own, pushed on it as event handlers.
    std::vector<std::unique_ptr<wxEvtHandler>> m_commandGroups;
    // The view's own command groups, each bound on the view itself: they take its commands
    // where its event table would, behind the pushed handlers and anything bound on it later.
    std::vector<std::unique_ptr<wxEvtHandler>> m_ownCommandGroups;

    // Bound on the view for its scroll events and commands; it writes the scroll position of
    // the view's state. Last, so its autoscroll ends (and lets go of the mouse) before
    // anything it scrolls goes.
    ViewScroller m_scroller{*this, m_state};

    wxDECLARE_EVENT_TABLE();
};
