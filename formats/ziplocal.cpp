#include "formats/ziplocal.h"

#include <algorithm>
#include <cinttypes>
#include <vector>

#include <zlib.h>

#include "platform/codepage.h"

namespace {

constexpr uint32_t kLocalHeaderSignature = 0x04034b50;
constexpr uint32_t kCentralHeaderSignature = 0x02014b50;
constexpr uint32_t kEndSignature = 0x06054b50;
constexpr uint32_t kZip64EndSignature = 0x06064b50;
constexpr uint32_t kDescriptorSignature = 0x08074b50;
constexpr uint32_t kLocalHeaderSize = 30;
constexpr uint16_t kZip64ExtraId = 0x0001;
constexpr uint16_t kFlagDescriptor = 1 << 3;
constexpr uint16_t kFlagUtf8 = 1 << 11;
constexpr uint32_t kSizeInZip64 = 0xFFFFFFFF;
// A descriptor: its signature (optional), CRC-32 and the two sizes of 4 or 8 bytes.
constexpr uint32_t kShortestDescriptor = 4 + 4 + 4;
constexpr uint32_t kLongestDescriptor = 4 + 4 + 4 + 8 + 8;
constexpr uint32_t kSignatureSize = 4;
constexpr size_t kOutputPiece = 0x10000;

uint16_t Get16(const uint8_t* p)
{
    return uint16_t(p[0] | p[1] << 8);
}

uint32_t Get32(const uint8_t* p)
{
    return uint32_t(Get16(p)) | uint32_t(Get16(p + 2)) << 16;
}

uint64_t Get64(const uint8_t* p)
{
    return uint64_t(Get32(p)) | uint64_t(Get32(p + 4)) << 32;
}

wxString At(uint64_t offset)
{
    return wxString::Format("0x%" PRIX64, offset);
}

// Takes the sizes that the header leaves to its Zip64 field (the size first, then the
// compressed size, each only when its 32-bit field is all ones). False when the field is
// too short for them.
bool ReadZip64Sizes(const uint8_t* field, uint32_t length, uint32_t size32, uint32_t compressed32,
                    ZipLocalEntry& entry)
{
    uint32_t at = 0;
    if (size32 == kSizeInZip64) {
        if (length < 8)
            return false;
        entry.size = Get64(field);
        at = 8;
    }
    if (compressed32 == kSizeInZip64) {
        if (length - at < 8)
            return false;
        entry.compressedSize = Get64(field + at);
    }
    return true;
}

struct Descriptor {
    uint32_t length = 0;
    uint32_t crc = 0;
    uint64_t compressedSize = 0;
    uint64_t size = 0;
};

// Whether the `room` bytes at `p` start a descriptor whose compressed size is `compressed`
// (its low 32 bits in the short form). The form with 8-byte sizes, which a Zip64 header
// calls for, is tried first for `zip64`, but either counts: writers differ. With a `crc`,
// only a descriptor holding that CRC and a size equal to its compressed size counts (the
// entry is stored); without `signature` it may lack its signature.
bool MatchDescriptor(const uint8_t* p, uint64_t room, bool zip64, uint64_t compressed,
                     bool signature, const uint32_t* crc, Descriptor& found)
{
    for (const uint32_t width : {zip64 ? 8u : 4u, zip64 ? 4u : 8u}) {
        for (const bool signed_ : {true, false}) {
            if (!signed_ && signature)
                continue;
            const uint32_t length = (signed_ ? 4 : 0) + 4 + 2 * width;
            if (room < length || (signed_ && Get32(p) != kDescriptorSignature))
                continue;
            const uint8_t* fields = p + (signed_ ? 4 : 0);
            const uint64_t mask = width == 8 ? ~uint64_t(0) : 0xFFFFFFFF;
            Descriptor d;
            d.length = length;
            d.crc = Get32(fields);
            d.compressedSize = width == 8 ? Get64(fields + 4) : Get32(fields + 4);
            d.size = width == 8 ? Get64(fields + 4 + width) : Get32(fields + 4 + width);
            if (d.compressedSize != (compressed & mask))
                continue;
            if (crc && (d.crc != *crc || d.size != d.compressedSize))
                continue;
            found = d;
            return true;
        }
    }
    return false;
}

// Whether the `room` bytes at `p` begin with the signature of a local header or of a central
// directory header.
bool StartsHeader(const uint8_t* p, uint64_t room)
{
    if (room < kSignatureSize)
        return false;
    const uint32_t signature = Get32(p);
    return signature == kLocalHeaderSignature || signature == kCentralHeaderSignature;
}

} // namespace

bool ZipLocalEntry::IsDirectory() const
{
    return !rawName.empty() && (rawName.back() == '/' || rawName.back() == '\\');
}

ZipLocalReader::Step ZipLocalReader::Next(ZipLocalEntry& entry, wxString& note)
{
    note.clear();
    if (m_broken) {
        note.swap(m_brokenNote);
        return note.empty() ? Step::End : Step::Broken;
    }
    const uint64_t size = m_input.Size();
    if (m_position >= size)
        return Step::End;
    const uint64_t remaining = size - m_position;
    const uint8_t* p = remaining >= 4 ? m_input.Map(m_position, 4) : nullptr;
    if (!p) {
        note = "No local header at " + At(m_position) + ".";
        return Step::End;
    }
    const uint32_t signature = Get32(p);
    if (signature == kCentralHeaderSignature || signature == kEndSignature ||
        signature == kZip64EndSignature)
        return Step::End;
    if (signature != kLocalHeaderSignature) {
        note = "No local header at " + At(m_position) + ".";
        return Step::End;
    }
    m_broken = true; // until the header has parsed
    if (remaining < kLocalHeaderSize || !(p = m_input.Map(m_position, kLocalHeaderSize))) {
        note = "The local header at " + At(m_position) + " is cut by the end of the archive.";
        return Step::Broken;
    }
    entry = ZipLocalEntry();
    entry.headerOffset = m_position;
    entry.flags = Get16(p + 6);
    entry.method = Get16(p + 8);
    entry.crc = Get32(p + 14);
    const uint32_t compressed32 = Get32(p + 18);
    const uint32_t size32 = Get32(p + 22);
    entry.compressedSize = compressed32;
    entry.size = size32;
    const uint32_t nameLength = Get16(p + 26);
    const uint32_t extraLength = Get16(p + 28);
    const uint64_t variable = uint64_t(nameLength) + extraLength;
    if (remaining - kLocalHeaderSize < variable) {
        note = "The name of the entry at " + At(m_position) + " is cut by the end of the archive.";
        return Step::Broken;
    }
    // At most 128 KiB, far below the largest piece.
    p = variable ? m_input.Map(m_position + kLocalHeaderSize, uint32_t(variable)) : nullptr;
    if (variable && !p) {
        note = "Couldn't read the name of the entry at " + At(m_position) + ".";
        return Step::Broken;
    }
    entry.rawName.assign(reinterpret_cast<const char*>(p), nameLength);
    entry.name =
        DecodeBytes((entry.flags & kFlagUtf8) ? kUtf8CodePage : kOemCodePage, entry.rawName);
    for (uint32_t at = nameLength; variable - at >= 4;) {
        const uint16_t id = Get16(p + at);
        const uint32_t length = Get16(p + at + 2);
        at += 4;
        if (variable - at < length)
            break; // a cut record in the extra field: the sizes of the header stand
        if (id == kZip64ExtraId) {
            if (!ReadZip64Sizes(p + at, length, size32, compressed32, entry)) {
                note = "The Zip64 sizes of the entry at " + At(m_position) + " are cut short.";
                return Step::Broken;
            }
            entry.zip64 = true;
        }
        at += length;
    }
    entry.sizesInDescriptor = (entry.flags & kFlagDescriptor) != 0;
    entry.dataOffset = m_position + kLocalHeaderSize + variable;
    m_position = entry.dataOffset;
    m_broken = false;
    return Step::Entry;
}

ZipReadResult ZipLocalReader::ReadData(const ZipLocalEntry& entry, const ZipOutput& output,
                                       const std::function<bool(uint64_t)>& progress)
{
    ZipReadResult result;
    result.statedSize = entry.size;
    result.sizeKnown = !entry.sizesInDescriptor;
    const wxString where = "The entry at " + At(entry.headerOffset);
    const wxString unreadable =
        where + " could not be read to its end: the entries after it cannot be found.";
    if (!entry.sizesInDescriptor) {
        bool passed = true;
        uint64_t consumed = 0;
        uint32_t crc = 0;
        // Without an output the entry is passed over by its size, unread.
        if (entry.IsReadable() && output)
            passed = entry.method == 0 ? Copy(entry, output, progress, result)
                                       : Inflate(entry, output, progress, result, consumed, crc);
        if (!passed)
            Break(unreadable);
        else if (m_input.Size() - entry.dataOffset < entry.compressedSize)
            Break(where + " is cut by the end of the archive.");
        else
            m_position = entry.dataOffset + entry.compressedSize;
        return result;
    }
    if (entry.IsReadable() && entry.method == 8) {
        uint64_t consumed = 0;
        uint32_t crc = 0;
        if (Inflate(entry, output, progress, result, consumed, crc)) {
            if (!ReadDescriptor(entry, consumed, crc, result))
                Break(where + " has no data descriptor that fits its data.");
            return result;
        }
        // Damaged deflate data: its descriptor may still tell where it ends.
        if (!result.stopped && FindDescriptor(entry, ZipOutput(), false, progress, result))
            return result;
    } else if (FindDescriptor(entry, entry.IsReadable() ? output : ZipOutput(), entry.IsReadable(),
                              progress, result)) {
        return result;
    }
    if (result.stopped)
        Break(unreadable);
    else
        Break(where + " gives its sizes after its data, and no data descriptor follows it: "
                      "the entries after it cannot be found.");
    return result;
}

void ZipLocalReader::Break(const wxString& note)
{
    m_broken = true;
    m_brokenNote = note;
    m_position = m_input.Size();
}

bool ZipLocalReader::Copy(const ZipLocalEntry& entry, const ZipOutput& output,
                          const std::function<bool(uint64_t)>& progress, ZipReadResult& result)
{
    const uint64_t available = std::min(entry.compressedSize, m_input.Size() - entry.dataOffset);
    const uint64_t wanted = std::min(available, entry.size);
    result.cut = entry.compressedSize > entry.size;
    result.damaged = available < entry.compressedSize;
    uLong crc = crc32(0, nullptr, 0);
    while (result.written < wanted) {
        if (progress && !progress(entry.dataOffset + result.written)) {
            result.stopped = true;
            return true;
        }
        const uint32_t piece =
            uint32_t(std::min<uint64_t>(wanted - result.written, ZipInput::kMaxPiece));
        const uint8_t* p = m_input.Map(entry.dataOffset + result.written, piece);
        if (!p) {
            result.damaged = true;
            return false;
        }
        crc = crc32(crc, p, piece);
        result.written += piece;
        if (!output(p, piece)) {
            result.outputFailed = true;
            return true;
        }
    }
    if (result.written == entry.size && !result.cut)
        result.crcMismatch = crc != entry.crc;
    return true;
}

bool ZipLocalReader::FindDescriptor(const ZipLocalEntry& entry, const ZipOutput& output,
                                    bool checkData, const std::function<bool(uint64_t)>& progress,
                                    ZipReadResult& result)
{
    const uint64_t end = m_input.Size();
    const uint64_t start = entry.dataOffset;
    bool emitting = bool(output);
    const auto emit = [&](const uint8_t* data, uint32_t size) {
        if (!emitting || size == 0)
            return;
        result.written += size;
        if (!output(data, size)) {
            result.outputFailed = true;
            emitting = false;
        }
    };
    uLong crc = crc32(0, nullptr, 0);
    // Every position before `at` was tested: the bytes before it are data.
    uint64_t at = start;
    while (end - at >= kShortestDescriptor) {
        if (progress && !progress(at)) {
            result.stopped = true;
            return false;
        }
        const uint32_t mapped = uint32_t(std::min<uint64_t>(end - at, ZipInput::kMaxPiece));
        const uint8_t* p = m_input.Map(at, mapped);
        if (!p) {
            result.damaged = true;
            return false;
        }
        // The positions where the longest descriptor and the signature after it fit in the
        // piece; at the input's end, every one where the shortest descriptor does.
        const uint32_t tested = at + mapped == end
                                    ? mapped - kShortestDescriptor + 1
                                    : mapped - (kLongestDescriptor + kSignatureSize) + 1;
        uint32_t crcDone = 0;
        for (uint32_t i = 0; i < tested; ++i) {
            const uint64_t distance = at + i - start;
            const bool candidate = Get32(p + i) == kDescriptorSignature ||
                                   (checkData && Get32(p + i + 4) == uint32_t(distance));
            if (!candidate)
                continue;
            if (checkData) {
                crc = crc32(crc, p + crcDone, i - crcDone);
                crcDone = i;
            }
            const uint32_t crcNow = uint32_t(crc);
            Descriptor d;
            if (!MatchDescriptor(p + i, mapped - i, entry.zip64, distance, !checkData,
                                 checkData ? &crcNow : nullptr, d)) {
                // Damaged data matches no CRC: a signed descriptor of the right length still
                // ends it when the next entry or the central directory starts right after.
                if (!checkData ||
                    !MatchDescriptor(p + i, mapped - i, entry.zip64, distance, true, nullptr, d) ||
                    !StartsHeader(p + i + d.length, mapped - i - d.length))
                    continue;
                result.crcMismatch = d.crc != crcNow;
                result.damaged = result.crcMismatch;
            }
            emit(p, i);
            result.statedSize = d.size;
            result.sizeKnown = true;
            m_position = at + i + d.length;
            return true;
        }
        if (checkData)
            crc = crc32(crc, p + crcDone, tested - crcDone);
        emit(p, tested);
        at += tested;
    }
    result.damaged = true;
    if (emitting && end > at) {
        if (const uint8_t* p = m_input.Map(at, uint32_t(end - at)))
            emit(p, uint32_t(end - at));
    }
    return false;
}

bool ZipLocalReader::Inflate(const ZipLocalEntry& entry, const ZipOutput& output,
                             const std::function<bool(uint64_t)>& progress, ZipReadResult& result,
                             uint64_t& consumed, uint32_t& crcOut)
{
    const uint64_t rest = m_input.Size() - entry.dataOffset;
    const uint64_t inLength = entry.sizesInDescriptor ? rest : std::min(entry.compressedSize, rest);
    z_stream zs{};
    if (inflateInit2(&zs, -MAX_WBITS) != Z_OK) {
        result.damaged = true;
        return false;
    }
    std::vector<uint8_t> buffer(kOutputPiece);
    uLong crc = crc32(0, nullptr, 0);
    uint64_t inPos = 0;
    uint64_t produced = 0; // everything inflated, given to the output or not
    bool emitting = bool(output);
    bool ended = false;
    for (;;) {
        if (zs.avail_in == 0 && inPos < inLength) {
            // Before the piece is mapped: the progress display may read the document.
            if (progress && !progress(entry.dataOffset + inPos)) {
                result.stopped = true;
                break;
            }
            const uint32_t piece =
                uint32_t(std::min<uint64_t>(inLength - inPos, ZipInput::kMaxPiece));
            const uint8_t* p = m_input.Map(entry.dataOffset + inPos, piece);
            if (!p) {
                result.damaged = true;
                break;
            }
            zs.next_in = const_cast<Bytef*>(p);
            zs.avail_in = piece;
            inPos += piece;
        }
        uInt capacity = uInt(buffer.size());
        bool probing = false;
        if (!entry.sizesInDescriptor) {
            const uint64_t allowed = entry.size - std::min(entry.size, produced);
            // With nothing more allowed, one byte shows whether the data goes on.
            probing = allowed == 0;
            capacity = probing ? 1 : uInt(std::min<uint64_t>(allowed, buffer.size()));
        }
        zs.next_out = buffer.data();
        zs.avail_out = capacity;
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t count = capacity - zs.avail_out;
        if (probing && count) {
            result.cut = true;
            break;
        }
        if (count) {
            crc = crc32(crc, buffer.data(), uInt(count));
            produced += count;
            const uint64_t inflatedFrom = inPos - zs.avail_in;
            if (entry.sizesInDescriptor && emitting &&
                produced > m_inflateFloor && produced > m_maxInflateRatio * inflatedFrom) {
                result.ratioExceeded = true;
                emitting = false;
            }
            if (emitting) {
                result.written += count;
                if (!output(buffer.data(), count)) {
                    result.outputFailed = true;
                    emitting = false;
                }
            }
            // The rest of an entry of a known size is passed over by that size.
            if (output && !emitting && !entry.sizesInDescriptor)
                break;
        }
        if (status == Z_STREAM_END) {
            ended = true;
            break;
        }
        if ((status != Z_OK && status != Z_BUF_ERROR) ||
            (zs.avail_in == 0 && inPos == inLength && zs.avail_out > 0)) {
            result.damaged = true; // not deflate data, or it ends too early
            break;
        }
    }
    consumed = inPos - zs.avail_in;
    inflateEnd(&zs);
    if (!ended) {
        // A cut stream of a known size is passed over by that size; after a descriptor
        // nothing tells where the entry ends.
        return !entry.sizesInDescriptor;
    }
    result.crcMismatch = !entry.sizesInDescriptor && crc != entry.crc;
    crcOut = uint32_t(crc);
    return true;
}

bool ZipLocalReader::ReadDescriptor(const ZipLocalEntry& entry, uint64_t consumed, uint32_t crc,
                                    ZipReadResult& result)
{
    const uint64_t at = entry.dataOffset + consumed;
    const uint64_t room = std::min<uint64_t>(m_input.Size() - at, kLongestDescriptor);
    const uint8_t* p = room >= kShortestDescriptor ? m_input.Map(at, uint32_t(room)) : nullptr;
    Descriptor d;
    if (!p || !MatchDescriptor(p, room, entry.zip64, consumed, false, nullptr, d))
        return false;
    result.statedSize = d.size;
    result.sizeKnown = true;
    result.crcMismatch = d.crc != crc;
    m_position = at + d.length;
    return true;
}
