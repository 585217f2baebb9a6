#include "views/fatview.h"

#include <algorithm>

#include "document/hexdoc.h"
#include "formats/fatdescription.h"
#include "formats/fatvolume.h"
#include "hexview/hexwnd.h"

FatView::FatView(wxWindow* parent)
    : DataViewWindow<wxTextCtrl>(parent, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY, wxDefaultValidator, "text")
{
}

void FatView::UpdateView()
{
    if (!m_pHexWnd || m_nPendingFlags == 0)
        return;
    HexDoc* doc = m_pHexWnd->State().GetDocument();
    FatVolume& volume = m_pHexWnd->GetFatVolume();
    Source now;
    now.hexWnd = m_pHexWnd;
    now.doc = doc;
    now.changeCount = doc ? doc->GetChangeCount() : 0;
    now.cursor = m_pHexWnd->State().GetCursor();
    now.volumeState = volume.GetStateCount();
    if (now == m_shown)
        return;
    FatDescription d = DescribeCursor(volume, doc, now.cursor);
    SetValue(d.text);
    if (d.highlight)
        HighlightInHexWnd(d.highlightStart, d.highlightLength, true);
    if (d.link)
        LinkInHexWnd(d.linkStart, d.linkLength, d.linkTarget);
    // Describing a chain opens the reverse map on first use.
    now.volumeState = volume.GetStateCount();
    m_shown = now;
}

void FatView::DocumentsClosing(HexWnd*, const std::vector<HexDoc*>& docs)
{
    // A document made later at the same address must not pass for the one shown.
    if (std::find(docs.begin(), docs.end(), m_shown.doc) != docs.end())
        m_shown = Source();
}

void FatView::Hidden()
{
    DataView::Hidden();
    // Shown again, the view gives its highlight back.
    m_shown = Source();
}
