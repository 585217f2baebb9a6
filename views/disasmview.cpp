/*
 * Shows the disassembly of the followed view's selection in a read-only text control. UpdateView
 * copies the bytes and starts a DisasmLister over them. ShowNextPiece appends up to kPieceLines
 * lines per call, and OnInternalIdle calls it once per idle cycle, waking idle again while the
 * lister has more to give.
 */
#include "views/disasmview.h"

#include <algorithm>

#include <wx/app.h>
#include <wx/settings.h>

#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "models/formataddress.h"
#include "settings/appsettings.h"
#include "toolkit/textappend_gui.h"

DisasmView::DisasmView(wxWindow* parent)
    : DataViewWindow<wxTextCtrl>(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP,
                                 wxDefaultValidator, "text"),
      m_options(GetAppSettings().DisasmOptions), m_library(m_options)
{
    // A face of fixed pitch, so that the columns line up: the system's "fixed" font is a
    // proportional one on GTK.
    SetFont(wxFontInfo(wxSystemSettings::GetFont(wxSYS_DEFAULT_GUI_FONT).GetFractionalPointSize())
                .Family(wxFONTFAMILY_TELETYPE));
}

void DisasmView::UpdateView()
{
    // Flags outside the mask leave the current listing, even one still filling, as it is.
    if (!(m_nPendingFlags & kRefreshMask))
        return;
    m_bRefreshed = true;
    // Resetting the lister stops any listing that was still filling.
    m_lister.reset();
    m_listing.clear();
    m_nPieces = 0;
    HexDoc* doc = m_pHexWnd ? m_pHexWnd->State().GetDocument() : nullptr;
    if (!doc) {
        Clear();
        return;
    }
    uint64_t start = 0, end = 0;
    m_pHexWnd->State().GetSelectionRange(start, end);
    const uint32_t length = uint32_t(std::min<uint64_t>(end - start, kDisasmMaxListed));
    const uint64_t size = doc->GetSize();
    // The read goes up to kDisasmLookahead bytes past the listed length, but never past the
    // document's end; a start at or beyond the end reads nothing.
    const uint32_t count =
        start < size ? uint32_t(std::min<uint64_t>(length + kDisasmLookahead, size - start)) : 0;
    // The cursor at the end: nothing to list, and nothing failed.
    if (count == 0) {
        Clear();
        return;
    }
    const uint8_t* bytes = doc->Load(start, count);
    if (!bytes) {
        ChangeValue("Couldn't read from document.");
        return;
    }
    m_bytes.assign(bytes, bytes + count);
    // Addresses as the hex view formats them at this refresh.
    m_lister.emplace(
        m_bytes.data(), count, length, uint32_t(start + doc->GetStartInSource()), m_options,
        [settings = m_pHexWnd->State().GetSettings(), docStart = m_pHexWnd->GetDocStart(),
         start](uint64_t offset, wchar_t* buffer, size_t bufferSize) {
            // The lister passes offsets counted from the first listed byte, so `start` is added
            // back before formatting.
            return FormatAddress(settings, docStart, start + offset, buffer, bufferSize);
        });
    ShowNextPiece();
}

void DisasmView::ShowNextPiece()
{
    // This marks where the new piece begins, so that later pieces append only their own text.
    const size_t shown = m_listing.size();
    m_lister->AppendLines(m_listing, kPieceLines);
    // The first piece replaces the control's whole text; ChangeValue sends no text-change event.
    if (m_nPieces == 0)
        ChangeValue(wxString::FromAscii(m_listing.data(), m_listing.size()));
    else
        AppendToTextCtrl(*this, m_listing.data() + shown, m_listing.size() - shown);
    ++m_nPieces;
}

void DisasmView::OnInternalIdle()
{
    // Cleared before the base idle, whose UpdateView may set it.
    m_bRefreshed = false;
    DataViewWindow<wxTextCtrl>::OnInternalIdle();
    // A refresh in this same cycle has already shown the first piece.
    if (IsFilling() && !m_bRefreshed)
        ShowNextPiece();
    // Asks for another idle event, so the listing keeps filling without any user input.
    if (IsFilling())
        wxWakeUpIdle();
}
