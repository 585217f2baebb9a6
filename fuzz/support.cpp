/*
 * Support shared by the fuzz targets: wxBase is initialised once with its assertions turned into
 * failures, and input bytes become text, numbers or parts. FuzzFolder makes a private folder on
 * its first call and registers its removal at exit. WriteFixture paths are built under that
 * folder. BytesSource serves reads from a vector held in memory.
 */
#include "support.h"

#include <cerrno>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ftw.h>
#include <sys/stat.h>
#include <unistd.h>

#include <sanitizer/common_interface_defs.h>
#include <wx/debug.h>
#include <wx/init.h>

namespace {

// wxBase only prints a failed assertion and carries on: here it is a finding.
void FailOnAssert(const wxString& file, int line, const wxString& func, const wxString& cond,
                  const wxString& msg)
{
    // The message names the failed condition, the function and the toolkit's text; file and line
    // are passed on separately.
    const wxString what = wxString::Format("toolkit assertion \"%s\" in %s(): %s", cond, func, msg);
    FuzzFail(what.utf8_str(), file.utf8_str(), line);
}

} // namespace

// libFuzzer calls this once before the first input. Conversions never follow the user's
// locale, so a run is reproducible anywhere.
extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_ALL, "C.UTF-8");
    wxSetAssertHandler(FailOnAssert);
    // Static, so wxBase stays initialised for every input until the process exits.
    static wxInitializer initializer;
    if (!initializer.IsOk()) {
        std::fprintf(stderr, "wxBase did not initialise\n");
        std::abort();
    }
    return 0;
}

namespace {

// The length of the UTF-8 sequence of one character at `data`, or 0 when none starts there.
size_t Utf8SequenceLength(const uint8_t* data, size_t size, uint32_t& c)
{
    // Callers pass at least one byte. Lead bytes 0xC0, 0xC1 and 0xF5 to 0xFF never start a
    // sequence. For E2 82 AC, c grows from 0x2 to 0x82 to 0x20AC, which is at least 0x800, so 3 is
    // returned.
    const uint8_t lead = data[0];
    size_t length;
    uint32_t minimum;
    if (lead >= 0xC2 && lead <= 0xDF) {
        length = 2, minimum = 0x80, c = lead & 0x1F;
    } else if (lead >= 0xE0 && lead <= 0xEF) {
        length = 3, minimum = 0x800, c = lead & 0x0F;
    } else if (lead >= 0xF0 && lead <= 0xF4) {
        length = 4, minimum = 0x10000, c = lead & 0x07;
    } else {
        return 0;
    }
    if (size < length)
        return 0;
    for (size_t i = 1; i < length; ++i) {
        if ((data[i] & 0xC0) != 0x80)
            return 0;
        c = c << 6 | (data[i] & 0x3F);
    }
    // Rejects overlong forms (E0 80 80 gives 0, below 0x800), values past U+10FFFF and surrogates.
    if (c < minimum || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF))
        return 0;
    return length;
}

int RemoveEntry(const char* path, const struct stat*, int, struct FTW*)
{
    return std::remove(path);
}

void RemoveFuzzFolder()
{
    // FTW_DEPTH removes a folder's contents before the folder, and FTW_PHYS keeps links from being
    // followed. A nonzero return from RemoveEntry stops the walk.
    nftw(FuzzFolder().c_str(), RemoveEntry, 16, FTW_DEPTH | FTW_PHYS);
}

void MakeFolders(const std::string& path)
{
    // The search starts at index 1 so a leading slash makes no empty path. Each prefix up to a
    // slash is made, and a folder that already exists is simply skipped. The last component is the
    // file and is not made.
    for (size_t slash = path.find('/', 1); slash != std::string::npos;
         slash = path.find('/', slash + 1))
        mkdir(path.substr(0, slash).c_str(), 0700);
}

} // namespace

wxString FuzzText(const uint8_t* data, size_t size)
{
    wxString text;
    text.reserve(size);
    for (size_t i = 0; i < size;) {
        uint32_t c = 0;
        size_t length = Utf8SequenceLength(data + i, size - i, c);
        // A byte that starts no valid sequence becomes the character of its value, so 0xFF gives
        // U+00FF.
        if (length == 0) {
            c = data[i];
            length = 1;
        }
        text += static_cast<wchar_t>(c);
        i += length;
    }
    return text;
}

wxString FuzzText(const std::string& bytes)
{
    return FuzzText(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
}

std::vector<std::string> SplitInput(const uint8_t* data, size_t size, size_t parts)
{
    std::vector<std::string> result;
    const char* text = reinterpret_cast<const char*>(data);
    size_t start = 0;
    while (result.size() + 1 < parts) {
        size_t end = start;
        while (end < size && data[end] != 0)
            ++end;
        result.emplace_back(text + start, text + end);
        // With no zero left, start stays at size, so every later part is empty. For "ab\0cd\0e" in
        // two parts this gives "ab" and "cd\0e".
        start = end < size ? end + 1 : size;
    }
    result.emplace_back(text + start, text + size);
    return result;
}

const std::string& FuzzFolder()
{
    static const std::string folder = [] {
        const char* tmp = std::getenv("TMPDIR");
        // An unset or empty TMPDIR falls back to /tmp; mkdtemp fills in the X's in place.
        std::string pattern = std::string(tmp && *tmp ? tmp : "/tmp") + "/ohex-fuzz-XXXXXX";
        if (!mkdtemp(&pattern[0])) {
            std::perror("mkdtemp");
            std::abort();
        }
        return pattern;
    }();
    // The removal is registered once, on the first call, after the folder exists.
    static const bool removed = [] { return std::atexit(RemoveFuzzFolder) == 0; }();
    (void)removed;
    return folder;
}

void WriteFixture(const std::string& path, const std::string& bytes)
{
    MakeFolders(path);
    // A new file rather than the old one truncated: some file systems flush a truncated file
    // when it is closed, which would make every input wait for the disk.
    std::remove(path.c_str());
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file || std::fwrite(bytes.data(), 1, bytes.size(), file) != bytes.size() ||
        std::fclose(file) != 0) {
        std::fprintf(stderr, "Couldn't write the fixture %s: %s\n", path.c_str(),
                     std::strerror(errno));
        std::abort();
    }
}

uint64_t TakeLE(const uint8_t*& data, size_t& size, int bytes)
{
    uint64_t value = 0;
    for (int i = 0; i < bytes; ++i) {
        if (size > 0) {
            // Little-endian: the bytes 34 12 taken as 2 bytes give 0x1234. With only 34 left the
            // result is 0x34 and size drops to 0.
            value |= uint64_t(*data) << (8 * i);
            ++data;
            --size;
        }
    }
    return value;
}

void FuzzFail(const char* what, const char* file, int line)
{
    // Through the sanitizers' report channel, which the fuzzer keeps open when it closes the
    // target's standard error.
    char message[512];
    // snprintf cuts a longer message to 511 characters.
    std::snprintf(message, sizeof message, "%s:%d: check failed: %s", file, line, what);
    __sanitizer_report_error_summary(message);
    std::abort();
}

BytesSource::BytesSource(std::vector<uint8_t> bytes) : m_bytes(std::move(bytes))
{
    m_bWriteAccess = true;
    m_bResizable = true;
    m_bOpened = true;
}

bool BytesSource::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    // Written as a subtraction so that offset plus size cannot overflow. A read of 0 bytes at the
    // very end succeeds.
    if (offset > m_bytes.size() || size > m_bytes.size() - offset)
        return false;
    std::memcpy(buffer, m_bytes.data() + offset, size);
    return true;
}

bool BytesSource::GetLength(uint64_t& length) const
{
    length = m_bytes.size();
    return true;
}
