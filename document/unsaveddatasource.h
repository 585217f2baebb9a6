// The source of a new document: it holds nothing, every byte lives in the document's
// modification buffer, and saving always asks for a file.
#pragma once

#include "document/datasource.h"

class UnsavedDataSource : public DataSource {
public:
    UnsavedDataSource();

    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool IsWritable() const override { return false; }

private:
    ~UnsavedDataSource() override = default;
};
