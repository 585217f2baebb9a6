// The append-only memory source that holds every byte typed, inserted or pasted as text into
// a document, and the bytes a save preserves for undo.
#pragma once

#include <memory>
#include <vector>

#include "document/datasource.h"

class ModifyBuffer : public DataSource {
public:
    explicit ModifyBuffer(uint32_t blockSize);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    // Accepted only at the current end.
    bool Write(uint64_t offset, uint32_t size, const uint8_t* data) override;
    bool Append(const uint8_t* data, uint32_t count);
    bool IsAppendOnly() const override { return true; }
    uint64_t GetSize() const { return m_nSize; }

private:
    ~ModifyBuffer() override = default;

    uint64_t m_nSize = 0; // 64 bits: a long session can append more than 4 GiB
    std::vector<std::unique_ptr<uint8_t[]>> m_blocks;
    uint32_t m_nBlockSize;
};
