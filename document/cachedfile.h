// A file read whole into memory.
#pragma once

#include <vector>

#include "document/datasource.h"

class CachedFile : public DataSource {
public:
    explicit CachedFile(const wxString& path);

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool WriteBuffer(uint64_t offset, uint32_t size, const uint8_t* data);

private:
    ~CachedFile() override = default;

    std::vector<uint8_t> m_data;
};
