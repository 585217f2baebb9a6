// The FAT navigation commands of a hex view and FAT auto-save. Pushed on the view, they see
// its commands first and move its cursor over the FAT volume of the shown document.
#pragma once

#include <cstdint>

#include <wx/arrstr.h>
#include <wx/event.h>

class HexWnd;
class ViewState;

class FatCommands : public wxEvtHandler {
public:
    explicit FatCommands(HexWnd& view);

private:
    void OnFatNext(wxCommandEvent& event);
    void OnFatPrev(wxCommandEvent& event);
    void OnGoToCluster(wxCommandEvent& event);
    void OnGoToFatEntry(wxCommandEvent& event);
    // The first or the last cluster of the file, by the command's id.
    void OnChainEnd(wxCommandEvent& event);
    void OnGoToPath(wxCommandEvent& event);
    void OnFatAutoSave(wxCommandEvent& event);
    // Moves to cluster or entry `index` of a FAT region, extending with Shift.
    void MoveToFatIndex(int region, uint64_t index);
    // Collapses the selection onto a byte of the volume and scrolls it into view.
    void GoTo(uint64_t offset);

    HexWnd& m_view;
    const ViewState& m_state;
    // The clusters typed into "Go to cluster" in this view.
    wxArrayString m_clusterHistory;

    wxDECLARE_EVENT_TABLE();
};
