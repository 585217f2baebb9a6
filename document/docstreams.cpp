/*
 * Exposes a HexDoc, or the part under a selection, as a wx input stream. The constructor fixes the
 * range once, OnSysRead copies from the document in bounded pieces, and OnSysSeek moves a position
 * kept relative to the range start.
 */
#include "document/docstreams.h"

#include <algorithm>

#include "document/datasource.h"
#include "document/hexdoc.h"

oxDocInputStream::oxDocInputStream(HexDoc* doc, const Selection* selection) : m_pDoc(doc)
{
    if (!doc)
        return;
    if (selection) {
        // A selection reaching past the document is cut at its end.
        m_nStart = std::min(selection->GetStart(), doc->GetSize());
        // Start is clamped first so this subtraction cannot wrap: in a 100-byte document, a
        // selection at 120 becomes start 100, length 0.
        m_nLength = std::min(selection->GetSize(), doc->GetSize() - m_nStart);
    } else {
        m_nLength = doc->GetSize();
    }
}

bool oxDocInputStream::IsOk() const
{
    return m_pDoc && m_pDoc->GetSource() && m_pDoc->GetSource()->IsOpen() &&
           wxInputStream::IsOk();
}

size_t oxDocInputStream::OnSysRead(void* buffer, size_t size)
{
    if (!m_pDoc || m_nPosition >= m_nLength) {
        m_lasterror = wxSTREAM_EOF;
        return 0;
    }
    uint64_t count = std::min<uint64_t>(size, m_nLength - m_nPosition);
    auto* out = static_cast<uint8_t*>(buffer);
    for (uint64_t done = 0; done < count;) {
        // Each document read is capped at HexDoc::kMaxLoad, so a large request is split; a failed
        // piece returns the bytes already copied.
        uint32_t piece = static_cast<uint32_t>(std::min<uint64_t>(count - done, HexDoc::kMaxLoad));
        if (!m_pDoc->Read(m_nStart + m_nPosition, piece, out + done)) {
            m_lasterror = wxSTREAM_READ_ERROR;
            return static_cast<size_t>(done);
        }
        done += piece;
        m_nPosition += piece;
    }
    return static_cast<size_t>(count);
}

wxFileOffset oxDocInputStream::OnSysSeek(wxFileOffset pos, wxSeekMode mode)
{
    if (!m_bSeekable)
        return wxInvalidOffset;
    wxFileOffset base = 0;
    if (mode == wxFromCurrent)
        base = static_cast<wxFileOffset>(m_nPosition);
    else if (mode == wxFromEnd)
        base = static_cast<wxFileOffset>(m_nLength);
    // Rejects targets before the range start or past its end: with length 100 and position 90,
    // wxFromCurrent +20 exceeds the 10 bytes left.
    if ((pos < 0 && pos < -base) || (pos > 0 && uint64_t(pos) > m_nLength - uint64_t(base)))
        return wxInvalidOffset;
    m_nPosition = static_cast<uint64_t>(base + pos);
    // Clearing end of data after a good seek lets reading resume.
    if (m_lasterror == wxSTREAM_EOF)
        m_lasterror = wxSTREAM_NO_ERROR;
    return static_cast<wxFileOffset>(m_nPosition);
}
