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
// Room for what inflate holds back between calls, above the ratio limit.
constexpr uint64_t kInflateSlack = 0x10000;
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
    if (!CanPassOver(entry)) {
        Break(where + " has its sizes only after its data: the entries after it cannot be found.");
        return result;
    }
    bool passed = true;
    uint64_t consumed = 0;
    // Without an output an entry of a known size is passed over by it, unread.
    if (!entry.IsReadable() || (!output && !entry.sizesInDescriptor))
        consumed = entry.compressedSize;
    else if (entry.method == 0)
        passed = Copy(entry, output, progress, result);
    else
        passed = Inflate(entry, output, progress, result, consumed);
    if (!passed) {
        Break(where + " could not be read to its end: the entries after it cannot be found.");
    } else if (entry.sizesInDescriptor) {
        if (!ReadDescriptor(entry, consumed, result))
            Break(where + " has no data descriptor that fits its data.");
    } else if (m_input.Size() - entry.dataOffset < entry.compressedSize) {
        Break(where + " is cut by the end of the archive.");
    } else {
        m_position = entry.dataOffset + entry.compressedSize;
    }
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

bool ZipLocalReader::Inflate(const ZipLocalEntry& entry, const ZipOutput& output,
                             const std::function<bool(uint64_t)>& progress, ZipReadResult& result,
                             uint64_t& consumed)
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
        const uint64_t limit =
            entry.sizesInDescriptor ? kMaxInflateRatio * inPos + kInflateSlack : entry.size;
        const uint64_t allowed = limit - std::min(limit, result.written);
        // With nothing more allowed, one byte shows whether the data goes on.
        const bool probing = allowed == 0;
        const uInt capacity = probing ? 1 : uInt(std::min<uint64_t>(allowed, buffer.size()));
        zs.next_out = buffer.data();
        zs.avail_out = capacity;
        const int status = inflate(&zs, Z_NO_FLUSH);
        const size_t produced = capacity - zs.avail_out;
        if (probing && produced) {
            result.cut = true;
            break;
        }
        if (produced) {
            crc = crc32(crc, buffer.data(), uInt(produced));
            result.written += produced;
            if (output && !output(buffer.data(), produced)) {
                result.outputFailed = true;
                break;
            }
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
    m_lastCrc = uint32_t(crc);
    return true;
}

bool ZipLocalReader::ReadDescriptor(const ZipLocalEntry& entry, uint64_t consumed,
                                    ZipReadResult& result)
{
    const uint64_t size = m_input.Size();
    uint64_t at = entry.dataOffset + consumed;
    const uint32_t sizeBytes = entry.zip64 ? 8 : 4;
    const uint32_t length = 4 + 4 + 2 * sizeBytes;
    if (size - at < length - 4)
        return false;
    const uint8_t* p = m_input.Map(at, uint32_t(std::min<uint64_t>(length, size - at)));
    if (!p)
        return false;
    if (size - at >= length && Get32(p) == kDescriptorSignature) {
        p += 4;
        at += 4;
    }
    const uint32_t crc = Get32(p);
    const uint64_t compressed = entry.zip64 ? Get64(p + 4) : Get32(p + 4);
    const uint64_t stated = entry.zip64 ? Get64(p + 4 + sizeBytes) : Get32(p + 4 + sizeBytes);
    if (compressed != (entry.zip64 ? consumed : consumed & 0xFFFFFFFF))
        return false;
    result.statedSize = stated;
    result.sizeKnown = true;
    result.crcMismatch = crc != m_lastCrc;
    m_position = at + 4 + 2 * sizeBytes;
    return true;
}
