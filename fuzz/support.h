// What the fuzz targets share: the set-up of wxBase, input bytes as text, the splitting of an
// input into parts, files in a private temporary folder, and a check that aborts (which the
// fuzzer reports as a crash with the input that failed it).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

#include "document/datasource.h"

// Each valid UTF-8 sequence of a character gives that character, any other byte the character
// of its value, so that every input is some text and short inputs reach every character
// below 256.
wxString FuzzText(const uint8_t* data, size_t size);
wxString FuzzText(const std::string& bytes);

// The input cut at its first `parts - 1` zero bytes; the last part keeps any further zeros.
// Missing parts are empty.
std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts);

// A folder of this process's own, made on first use and removed at exit.
const std::string& FuzzFolder();
// Writes `bytes` to `path` (below FuzzFolder), making the folders on the way.
void WriteFixture(const std::string& path, const std::string& bytes);

// Reads a little-endian value of `bytes` bytes from the front of the input and advances it;
// missing bytes read as 0.
uint64_t TakeLE(const uint8_t*& data, size_t& size, int bytes);

// A writable, resizable source over bytes in memory, for documents made of an input.
class BytesSource : public DataSource {
public:
    explicit BytesSource(std::vector<uint8_t> bytes);
    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override;
    bool GetLength(uint64_t& length) const override;

private:
    std::vector<uint8_t> m_bytes;
};

[[noreturn]] void FuzzFail(const char* what, const char* file, int line);
#define FUZZ_CHECK(condition) \
    ((condition) ? (void)0 : FuzzFail(#condition, __FILE__, __LINE__))
