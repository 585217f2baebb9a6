// ZIP archives built by hand, entry by entry, so that tests can make every kind of local
// header a damaged or hostile archive may hold.
#pragma once

#include <cstdint>
#include <string>

struct ZipTestEntry {
    std::string name;
    std::string data;
    bool deflate = false;
    // Flags besides bit 3: 1 encrypted, 1 << 11 a UTF-8 name.
    uint16_t flags = 0;
    // A method number other than stored and deflated; 0 keeps those.
    uint16_t otherMethod = 0;
    // The sizes and the CRC follow the data in a descriptor (flag bit 3), which starts with
    // its signature unless told otherwise.
    bool descriptor = false;
    bool descriptorSignature = true;
    // The sizes are in a Zip64 extra field.
    bool zip64 = false;
    bool badCrc = false;
    // The size the header states, when not that of the data.
    int64_t statedSize = -1;
};

// The entry's local header, name, extra field, data and descriptor.
std::string ZipEntry(const ZipTestEntry& entry);
// What ends an archive's local entries: the start of a central directory header.
std::string ZipCentralDirectoryStart();
// Raw deflate (no header) of `data`.
std::string RawDeflate(const std::string& data, int level = 9);
