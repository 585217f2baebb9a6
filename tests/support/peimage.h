// 32-bit PE images built byte by byte for tests and benchmarks: DOS header, PE header, a
// ".text" section and a ".data" section whose raw positions differ from their addresses, and
// an export directory at the start of ".data".
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct PeImageLayout {
    uint32_t ordinalBase = 5;
    // Each function's address.
    std::vector<uint32_t> functions;
    // The name table in its own order: each name and the function it names.
    std::vector<std::pair<std::string, uint16_t>> names;
};

struct PeImage {
    // Where the fields lie, for tests that spoil them.
    static constexpr uint32_t kNewHeader = 0x80;              // "PE\0\0"
    static constexpr uint32_t kSectionCount = kNewHeader + 6;  // 16 bits
    static constexpr uint32_t kOptionalSize = kNewHeader + 20; // 16 bits
    static constexpr uint32_t kOptional = kNewHeader + 24;     // magic, 16 bits
    static constexpr uint32_t kExportAddress = kOptional + 96;
    static constexpr uint32_t kExportSize = kOptional + 100;
    static constexpr uint32_t kSectionTable = kOptional + 224;
    static constexpr uint32_t kTextAddress = 0x1000, kTextRaw = 0x400, kTextSize = 0x200;
    static constexpr uint32_t kDataAddress = 0x10000, kDataRaw = 0x600;
    // Inside ".data", past the directory: where a test may place a data export.
    uint32_t dataExportAddress = 0;

    uint32_t directoryPosition = kDataRaw;
    uint32_t directorySize = 0;
    // Positions of the tables and of each name's bytes, in the file.
    uint32_t functionsPosition = 0, namesPosition = 0, ordinalsPosition = 0;
    std::vector<uint32_t> namePositions;

    std::vector<uint8_t> bytes;

    void Put16(uint32_t position, uint32_t value);
    void Put32(uint32_t position, uint32_t value);
    // The image as a loader maps it: each section at its address.
    std::vector<uint8_t> Loaded() const;
};

PeImage BuildPeImage(const PeImageLayout& layout);
