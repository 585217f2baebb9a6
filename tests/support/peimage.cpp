/*
 * Lays out a small PE file in memory: two section headers and an export directory built from a
 * PeImageLayout, recording where each table and name sits so a test can damage them. Loaded maps
 * the file bytes to their in-memory layout. Put16 and Put32 write little-endian through at(),
 * which throws on a position past the end.
 */
#include "support/peimage.h"

#include <algorithm>
#include <cstring>

void PeImage::Put16(uint32_t position, uint32_t value)
{
    bytes.at(position) = uint8_t(value);
    bytes.at(position + 1) = uint8_t(value >> 8);
}

void PeImage::Put32(uint32_t position, uint32_t value)
{
    Put16(position, value & 0xFFFF);
    Put16(position + 2, value >> 16);
}

PeImage BuildPeImage(const PeImageLayout& layout)
{
    PeImage image;
    const uint32_t functionCount = uint32_t(layout.functions.size());
    const uint32_t nameCount = uint32_t(layout.names.size());
    // The directory: its header, the three tables, then the names.
    const uint32_t functionsAt = 40;
    // The directory holds a 40-byte header, 4 bytes per function, 4 per name pointer, 2 per
    // ordinal, then NUL-ended names. With 3 functions and names "ab" and "c": functions at 40,
    // names at 52, ordinals at 60, strings from 64, ending at 69.
    const uint32_t namesAt = functionsAt + 4 * functionCount;
    const uint32_t ordinalsAt = namesAt + 4 * nameCount;
    uint32_t stringsEnd = ordinalsAt + 2 * nameCount;
    for (const auto& name : layout.names)
        stringsEnd += uint32_t(name.first.size()) + 1;
    image.directorySize = stringsEnd;
    // Rounded up to 16: an end of 69 puts the data export at kDataAddress + 80, and the section
    // runs 0x100 bytes further, a dataSize of 336.
    image.dataExportAddress = PeImage::kDataAddress + ((stringsEnd + 15) & ~15u);
    const uint32_t dataSize = image.dataExportAddress - PeImage::kDataAddress + 0x100;
    // Zero-filled, so each name's terminator is already there when only its characters are copied.
    image.bytes.assign(PeImage::kDataRaw + dataSize, 0);

    image.bytes[0] = 'M';
    image.bytes[1] = 'Z';
    image.Put32(60, PeImage::kNewHeader);
    std::memcpy(&image.bytes[PeImage::kNewHeader], "PE\0\0", 4);
    image.Put16(PeImage::kNewHeader + 4, 0x14C);
    image.Put16(PeImage::kSectionCount, 2);
    image.Put16(PeImage::kOptionalSize, 224);
    image.Put16(PeImage::kOptional, 0x10B);
    image.Put32(PeImage::kExportAddress, PeImage::kDataAddress);
    image.Put32(PeImage::kExportSize, image.directorySize);
    const struct {
        const char* name;
        uint32_t address, size, raw;
    } sections[] = {{".text", PeImage::kTextAddress, PeImage::kTextSize, PeImage::kTextRaw},
                    {".data", PeImage::kDataAddress, dataSize, PeImage::kDataRaw}};
    for (size_t i = 0; i < 2; ++i) {
        const uint32_t entry = PeImage::kSectionTable + uint32_t(i) * 40;
        std::memcpy(&image.bytes[entry], sections[i].name, std::strlen(sections[i].name));
        // Virtual and raw sizes are equal, so the file and loaded layouts differ only in where
        // each section starts.
        image.Put32(entry + 8, sections[i].size);
        image.Put32(entry + 12, sections[i].address);
        image.Put32(entry + 16, sections[i].size);
        image.Put32(entry + 20, sections[i].raw);
    }

    const uint32_t d = image.directoryPosition;
    const uint32_t a = PeImage::kDataAddress;
    // Table fields hold addresses: each table's offset in the directory plus kDataAddress, where
    // the export data directory entry points.
    image.Put32(d + 16, layout.ordinalBase);
    image.Put32(d + 20, functionCount);
    image.Put32(d + 24, nameCount);
    image.Put32(d + 28, a + functionsAt);
    image.Put32(d + 32, a + namesAt);
    image.Put32(d + 36, a + ordinalsAt);
    image.functionsPosition = d + functionsAt;
    image.namesPosition = d + namesAt;
    image.ordinalsPosition = d + ordinalsAt;
    for (uint32_t j = 0; j < functionCount; ++j)
        image.Put32(d + functionsAt + 4 * j, layout.functions[j]);
    uint32_t string = ordinalsAt + 2 * nameCount;
    for (uint32_t i = 0; i < nameCount; ++i) {
        const std::string& name = layout.names[i].first;
        // Name pointer and ordinal share index i; names keep the layout's order, unsorted.
        image.Put32(d + namesAt + 4 * i, a + string);
        image.Put16(d + ordinalsAt + 2 * i, layout.names[i].second);
        std::memcpy(&image.bytes[d + string], name.data(), name.size());
        image.namePositions.push_back(d + string);
        string += uint32_t(name.size()) + 1;
    }
    return image;
}

std::vector<uint8_t> PeImage::Loaded() const
{
    // Headers up to kTextRaw go to 0, .text to kTextAddress, everything from kDataRaw on to
    // kDataAddress; the gaps between stay zero.
    std::vector<uint8_t> loaded(kDataAddress + (bytes.size() - kDataRaw), 0);
    std::copy(bytes.begin(), bytes.begin() + kTextRaw, loaded.begin());
    std::copy(bytes.begin() + kTextRaw, bytes.begin() + kTextRaw + kTextSize,
              loaded.begin() + kTextAddress);
    std::copy(bytes.begin() + kDataRaw, bytes.end(), loaded.begin() + kDataAddress);
    return loaded;
}
