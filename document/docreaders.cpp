/*
 * Each reader keeps one aligned block of the document, read through HexDoc::Read, in its own
 * buffer: the constructor fills the first block, Get indexes into it, and Next refills only on
 * crossing into the next block. A block that fails to read sets m_bValid false, and Get returns 0
 * until a later block reads.
 */
#include "document/docreaders.h"

#include <algorithm>

#include "document/hexdoc.h"

DocByteReader::DocByteReader(uint64_t offset, HexDoc& doc)
    : m_nOffset(offset), m_nEnd(doc.GetSize()), m_doc(doc)
{
    Fill();
}

void DocByteReader::Fill()
{
    m_bValid = false;
    if (AtEnd())
        return;
    // Offset 0x4005 reads the block from 0x4000 and finds its byte at 5; the last block is cut at
    // m_nEnd.
    uint64_t start = m_nOffset - m_nOffset % kBlockSize;
    uint32_t length = static_cast<uint32_t>(std::min<uint64_t>(kBlockSize, m_nEnd - start));
    m_bValid = m_doc.Read(start, length, m_buffer);
}

uint8_t DocByteReader::Get() const
{
    return m_bValid && !AtEnd() ? m_buffer[m_nOffset % kBlockSize] : 0;
}

void DocByteReader::Next()
{
    if (AtEnd())
        return;
    ++m_nOffset;
    if (m_nOffset % kBlockSize == 0)
        Fill();
}

DocWordReader::DocWordReader(uint64_t unitIndex, HexDoc& doc)
    : m_nIndex(unitIndex), m_nEndIndex(doc.GetSize() / 2), m_doc(doc)
{
    Fill();
}

void DocWordReader::Fill()
{
    m_bValid = false;
    if (AtEnd())
        return;
    uint64_t first = m_nIndex - m_nIndex % kBlockUnits;
    // m_nEndIndex is the size halved, so an odd last byte is never read; unit n lies at byte 2n.
    uint64_t units = std::min<uint64_t>(kBlockUnits, m_nEndIndex - first);
    m_bValid = m_doc.Read(first * 2, static_cast<uint32_t>(units * 2), m_buffer);
}

uint16_t DocWordReader::Get() const
{
    if (!m_bValid || AtEnd())
        return 0;
    size_t at = (m_nIndex % kBlockUnits) * 2;
    return static_cast<uint16_t>(m_buffer[at] | m_buffer[at + 1] << 8);
}

void DocWordReader::Next()
{
    if (AtEnd())
        return;
    ++m_nIndex;
    if (m_nIndex % kBlockUnits == 0)
        Fill();
}
