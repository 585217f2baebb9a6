/*
 * Writes ZIP structures byte by byte, little-endian through the Put helpers. ZipEntry lays out one
 * local header, the name, an optional Zip64 extra field, the body (stored, or raw deflate) and an
 * optional data descriptor. Each ZipTestEntry switch bends one field independently of the others,
 * so a test can produce a specific malformed or unusual entry. ZipCentralDirectoryStart gives only
 * a central header signature followed by zeros, enough to close a sequence of local entries.
 */
#include "support/zip_fixtures.h"

#include <vector>

#include <zlib.h>

namespace {

// Low byte first: 0x0102 is written as 02 then 01.
void Put16(std::string& out, uint32_t value)
{
    out += char(value & 0xFF);
    out += char((value >> 8) & 0xFF);
}

void Put32(std::string& out, uint32_t value)
{
    Put16(out, value & 0xFFFF);
    Put16(out, value >> 16);
}

void Put64(std::string& out, uint64_t value)
{
    Put32(out, uint32_t(value));
    Put32(out, uint32_t(value >> 32));
}

} // namespace

std::string RawDeflate(const std::string& data, int level)
{
    z_stream zs{};
    // Negative window bits ask zlib for raw deflate with no zlib header or checksum, which is the
    // form ZIP stores.
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
    // deflateBound is the worst-case output for the whole input, so the single Z_FINISH call below
    // has room to finish; the extra 16 bytes are slack.
    std::vector<uint8_t> out(deflateBound(&zs, uLong(data.size())) + 16);
    zs.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.data()));
    zs.avail_in = uInt(data.size());
    zs.next_out = out.data();
    zs.avail_out = uInt(out.size());
    deflate(&zs, Z_FINISH);
    const size_t size = out.size() - zs.avail_out;
    deflateEnd(&zs);
    return std::string(out.begin(), out.begin() + long(size));
}

std::string ZipEntry(const ZipTestEntry& entry)
{
    const std::string body = entry.deflate ? RawDeflate(entry.data) : entry.data;
    // The CRC covers the uncompressed data, not the deflated body.
    uint32_t crc = uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(entry.data.data()), uInt(entry.data.size())));
    if (entry.badCrc)
        crc ^= 1;
    // statedSize lets the header or descriptor claim an uncompressed size other than the data's
    // real length; the body itself is unchanged.
    const uint64_t size = entry.statedSize >= 0 ? uint64_t(entry.statedSize) : entry.data.size();
    // otherMethod overrides the method number only: with deflate true and otherMethod 0 the method
    // is 8, with deflate false it is 0, and a nonzero otherMethod wins whichever way the body was
    // encoded.
    const uint16_t method = entry.otherMethod ? entry.otherMethod : entry.deflate ? 8 : 0;
    std::string extra;
    if (entry.zip64) {
        // Zip64 extended information field: tag 1, 16 bytes of data, the uncompressed then the
        // compressed size; both are zero when a descriptor carries them.
        Put16(extra, 1);
        Put16(extra, 16);
        Put64(extra, entry.descriptor ? 0 : size);
        Put64(extra, entry.descriptor ? 0 : body.size());
    }

    std::string out;
    Put32(out, 0x04034b50);
    // Version needed to extract: 45 (4.5) when Zip64 is used, 20 (2.0) otherwise.
    Put16(out, entry.zip64 ? 45 : 20);
    // Bit 3 announces the data descriptor and is added to whatever flags the test asked for.
    Put16(out, entry.flags | (entry.descriptor ? 8 : 0));
    Put16(out, method);
    Put32(out, 0); // time and date
    Put32(out, entry.descriptor ? 0 : crc);
    // With a Zip64 field the header's sizes are all ones; with a descriptor only, zero.
    const bool sizesElsewhere = entry.zip64 || entry.descriptor;
    const uint32_t elsewhere = entry.zip64 ? 0xFFFFFFFF : 0;
    Put32(out, sizesElsewhere ? elsewhere : uint32_t(body.size()));
    Put32(out, sizesElsewhere ? elsewhere : uint32_t(size));
    Put16(out, uint32_t(entry.name.size()));
    Put16(out, uint32_t(extra.size()));
    out += entry.name + extra + body;
    if (entry.descriptor) {
        // With descriptorSignature false the descriptor begins directly with the CRC.
        if (entry.descriptorSignature)
            Put32(out, 0x08074b50);
        Put32(out, crc);
        // A Zip64 descriptor holds 8-byte sizes, compressed first, matching the extra field's
        // widths.
        if (entry.zip64) {
            Put64(out, body.size());
            Put64(out, size);
        } else {
            Put32(out, uint32_t(body.size()));
            Put32(out, uint32_t(size));
        }
    }
    return out;
}

std::string ZipCentralDirectoryStart()
{
    std::string out;
    Put32(out, 0x02014b50);
    // 42 zero bytes fill the rest of the fixed 46-byte central header; only the signature is meant
    // to be recognised.
    out += std::string(42, '\0');
    return out;
}
