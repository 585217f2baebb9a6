// The hex view's tools and diagnostic keys: Add32, copy sector, the palette from bytes, the
// font's code points, differences and MPEG-1 frames. Pushed on the view, they see its
// commands and keys first; each asks what it needs, runs its engine (tools/hextools.h) and
// shows the outcome.
#pragma once

#include <wx/event.h>

class HexWnd;
class ViewState;

class ToolCommands : public wxEvtHandler {
public:
    explicit ToolCommands(HexWnd& view);

private:
    void OnReadPalette(wxCommandEvent& event);
    void OnCopyFontCodePoints(wxCommandEvent& event);
    void OnFindNextDiff(wxCommandEvent& event);
    void OnFindPrevDiff(wxCommandEvent& event);
    void OnCopySector(wxCommandEvent& event);
    void OnAdd32(wxCommandEvent& event);
    // The plain F5 to F10 run the diagnostics; every other key goes on to the view.
    void OnKeyDown(wxKeyEvent& event);
    void FindDifference(bool backward);
    // F10: from the cursor, walks MPEG-1 audio frames until one is not where predicted.
    void NextMpegFrame();
    void RunDiagnostic(int key);

    HexWnd& m_view;
    const ViewState& m_state;

    wxDECLARE_EVENT_TABLE();
};
