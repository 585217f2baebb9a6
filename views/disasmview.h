// The disassembly view: the selection, or the instruction at the cursor, as x86 instructions
// in a read-only text control. A long listing is decoded and reaches the control in pieces,
// one per idle cycle, as decoding and setting a text of many thousands of lines at once would
// block the window.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <wx/textctrl.h>

#include "formats/disasmlisting.h"
#include "views/dataview.h"

class DisasmView : public DataViewWindow<wxTextCtrl> {
public:
    // Data, selection, another document.
    static constexpr int kRefreshMask = 0x58;
    static constexpr size_t kPieceLines = 1000;

    // Reads `AppSettings::DisasmOptions`, now and never again.
    explicit DisasmView(wxWindow* parent);

    wxString GetTitle() const override { return "Disassembly"; }
    wxSize GetPaneContentSize() const override { return TextPaneSize(this, 40, 8); }
    wxSize GetPaneLeastSize() const override { return TextPaneSize(this, 16, 3); }
    void UpdateView() override;
    void OnInternalIdle() override;

    // The listing of the last refresh so far: what the control holds.
    const std::string& GetListing() const { return m_listing; }
    bool IsFilling() const { return m_lister && !m_lister->AtEnd(); }
    int GetPiecesShown() const { return m_nPieces; }

private:
    void ShowNextPiece();

    const int m_options;
    DisasmLibrary m_library;
    // The bytes listed, copied: the document's cache moves on between pieces.
    std::vector<uint8_t> m_bytes;
    std::optional<DisasmLister> m_lister;
    std::string m_listing;
    int m_nPieces = 0;
    // Set by a refresh, so that the idle cycle that made it adds no second piece.
    bool m_bRefreshed = false;
};
