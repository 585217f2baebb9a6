// Forward iterators over a document's bytes and over its 16-bit (little-endian) units, reading
// in blocks so that each step costs no document read.
#pragma once

#include <cstdint>

class HexDoc;

class DocByteReader {
public:
    static constexpr uint32_t kBlockSize = 0x4000;

    DocByteReader(uint64_t offset, HexDoc& doc);

    // The byte at the current offset; 0 at the end or where the document could not be read.
    uint8_t Get() const;
    void Next();
    uint64_t GetOffset() const { return m_nOffset; }
    bool AtEnd() const { return m_nOffset >= m_nEnd; }
    // False when the block that holds the current offset could not be read.
    bool IsValid() const { return m_bValid; }

private:
    void Fill();

    uint64_t m_nOffset;
    uint64_t m_nEnd;
    HexDoc& m_doc;
    bool m_bValid = false;
    uint8_t m_buffer[kBlockSize];
};

class DocWordReader {
public:
    static constexpr uint32_t kBlockUnits = 0x4000;

    DocWordReader(uint64_t unitIndex, HexDoc& doc);

    // The unit at the current index; 0 at the end (an odd last byte is not a unit) or where
    // the document could not be read.
    uint16_t Get() const;
    void Next();
    uint64_t GetIndex() const { return m_nIndex; }
    bool AtEnd() const { return m_nIndex >= m_nEndIndex; }
    bool IsValid() const { return m_bValid; }

private:
    void Fill();

    uint64_t m_nIndex;
    uint64_t m_nEndIndex;
    HexDoc& m_doc;
    bool m_bValid = false;
    uint8_t m_buffer[kBlockUnits * 2];
};
