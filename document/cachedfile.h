// A file read whole into memory. Its documents can be edited, but saving always asks for a
// file: nothing is written back to the one that was read.
#pragma once

#include <vector>

#include "document/datasource.h"

class CachedFile : public DataSource {
public:
    explicit CachedFile(const wxString& path);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool WriteBuffer(uint64_t offset, uint32_t size, const uint8_t* data);
    bool IsWritable() const override { return false; }

private:
    ~CachedFile() override = default;

    std::vector<uint8_t> m_data;
};
