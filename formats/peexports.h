// The export table of a 32-bit PE image (an executable or a library) read from a document:
// the export directory's place and one row per exported function. The image is outside
// input: every field is checked against the document before it is used, and a table that
// does not fit is cut to the part that does.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

class HexDoc;

struct PeExportRow {
    // The function's index in the function table.
    uint32_t functionIndex = 0;
    // The ordinal base plus the index (the base is a 32-bit field, so this may pass 2^32).
    uint64_t ordinal = 0;
    uint32_t rva = 0;
    // Where the function lies in the document; none for an address no section holds, and for
    // address 0 (an ordinal left empty).
    std::optional<uint64_t> position;
    // The name's bytes without its terminator; empty for a function exported by ordinal only
    // or a name that cannot be read.
    std::string name;
    // Where the name lies in the document, when it has one.
    std::optional<uint64_t> namePosition;
};

struct PeExports {
    bool found = false; // an image with an export directory
    uint32_t directoryAddress = 0;
    uint32_t directorySize = 0;
    uint64_t directoryPosition = 0;
    std::vector<PeExportRow> rows;
};

// In a file the sections place each address; in a process's memory (`loadedImage`) an
// address is its own position.
PeExports ReadPeExports(HexDoc& doc, bool loadedImage);

// The limits of what is read: a larger table or a longer name is cut.
constexpr uint32_t kMaxPeExportTable = 65536;
constexpr uint32_t kMaxPeExportDirectory = 16u << 20;
constexpr uint32_t kMaxPeExportName = 4096;
