// A reader of ZIP archives by their local headers alone, from the first byte on, entry after
// entry, as a damaged or cut archive still has them; the central directory is never needed.
// The input is outside data: every length, offset and count is checked against its end, and
// an entry's output never grows past its stated size (or, when only a data descriptor states
// it, past what deflate can make of the compressed bytes).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include <wx/string.h>

// The archive's bytes.
class ZipInput {
public:
    virtual ~ZipInput() = default;
    virtual uint64_t Size() const = 0;
    // A pointer to `length` (at most kMaxPiece) bytes at `offset`, valid until the next call;
    // null when they cannot be read.
    virtual const uint8_t* Map(uint64_t offset, uint32_t length) = 0;

    static constexpr uint32_t kMaxPiece = 0x100000;
};

struct ZipLocalEntry {
    uint64_t headerOffset = 0;
    uint64_t dataOffset = 0;
    uint16_t flags = 0;
    uint16_t method = 0;
    uint32_t crc = 0;
    // From the header, or its Zip64 extra field; unknown until the data is read when the
    // sizes follow the data in a descriptor (flag bit 3).
    uint64_t compressedSize = 0;
    uint64_t size = 0;
    bool sizesInDescriptor = false;
    bool zip64 = false;
    // The name's bytes, and its text: UTF-8 with flag bit 11, else code page 437.
    std::string rawName;
    wxString name;

    bool IsEncrypted() const { return (flags & 1) != 0; }
    bool IsDirectory() const;
    // Stored (0) and deflated (8) entries can be read.
    bool IsReadable() const { return !IsEncrypted() && (method == 0 || method == 8); }
};

// Takes the output of an entry; false refuses it (a write failed, or no more is wanted): the
// reader then gives nothing more and only passes over the rest of the entry.
using ZipOutput = std::function<bool(const uint8_t* data, size_t size)>;

struct ZipReadResult {
    // The bytes the output took.
    uint64_t written = 0;
    // The size the entry states (from its descriptor when it has one), and whether it is known.
    uint64_t statedSize = 0;
    bool sizeKnown = false;
    bool cut = false;           // the data would have given more than the stated size
    bool damaged = false;       // the compressed data is not sound, or ends too early
    bool crcMismatch = false;   // checked only when all the stated data came out
    bool outputFailed = false;  // the output refused the data
    bool ratioExceeded = false; // inflating gave more than real data makes of its input
    bool stopped = false;       // the progress callback asked to stop
};

class ZipLocalReader {
public:
    enum class Step { Entry, End, Broken };

    // Deflate codes at best 258 bytes in two bits, so no deflate data gives more than about
    // 1032 bytes per compressed byte, and real data far less. An entry whose sizes follow its
    // data has nothing else to bound its output: once that passes kInflateFloor and
    // kMaxInflateRatio times the compressed bytes consumed so far, the entry's output stops.
    static constexpr uint64_t kMaxInflateRatio = 1000;
    static constexpr uint64_t kInflateFloor = uint64_t(64) << 20;

    // `maxInflateRatio` and `inflateFloor` replace the bounds above (tests use small ones).
    explicit ZipLocalReader(ZipInput& input, uint64_t maxInflateRatio = kMaxInflateRatio,
                            uint64_t inflateFloor = kInflateFloor)
        : m_input(input), m_maxInflateRatio(maxInflateRatio), m_inflateFloor(inflateFloor)
    {}

    // The entry whose local header is at the reader's position. End after the last one
    // (the central directory, the archive's end, or anything else that is not a local header);
    // Broken when a header does not parse or the last entry left no way on, with `note`
    // saying why.
    Step Next(ZipLocalEntry& entry, wxString& note);
    // Reads the data of the entry Next gave into `output` (none: the data is only passed
    // over), and moves the position past it and its descriptor. `progress` gets the position
    // in the input before each piece is read and returns false to stop. Entries that cannot
    // be read (encrypted, another method) give nothing and are passed over by their size.
    // When a descriptor holds the sizes, the end of the data is found by inflating it, or,
    // for other entries, by the descriptor that follows it: its signature (optional for a
    // stored entry, whose CRC and sizes must then match the bytes before it) and a
    // compressed size equal to its distance from the data's start. A stored entry whose bytes
    // match no descriptor's CRC (damaged data) ends at a signed descriptor of that distance
    // that a local or central directory header follows; the entry is then `damaged`, with a
    // `crcMismatch`.
    ZipReadResult ReadData(const ZipLocalEntry& entry, const ZipOutput& output,
                           const std::function<bool(uint64_t position)>& progress);
    uint64_t Position() const { return m_position; }

private:
    bool Inflate(const ZipLocalEntry& entry, const ZipOutput& output,
                 const std::function<bool(uint64_t)>& progress, ZipReadResult& result,
                 uint64_t& consumed, uint32_t& crc);
    bool Copy(const ZipLocalEntry& entry, const ZipOutput& output,
              const std::function<bool(uint64_t)>& progress, ZipReadResult& result);
    // Finds the descriptor after data of unknown length, copying the data before it into
    // `output` (when given); `checkData`: the data is the entry's content, so a descriptor
    // without its signature counts when its CRC and both sizes match the data, and a signed
    // one whose CRC does not when a header follows it. False when
    // none was found before the end of the input, or the progress callback stopped it.
    bool FindDescriptor(const ZipLocalEntry& entry, const ZipOutput& output, bool checkData,
                        const std::function<bool(uint64_t)>& progress, ZipReadResult& result);
    bool ReadDescriptor(const ZipLocalEntry& entry, uint64_t consumed, uint32_t crc,
                        ZipReadResult& result);
    // Ends the walk; the next call of Next gives `note`.
    void Break(const wxString& note);

    ZipInput& m_input;
    uint64_t m_maxInflateRatio;
    uint64_t m_inflateFloor;
    uint64_t m_position = 0;
    bool m_broken = false;
    wxString m_brokenNote;
};
