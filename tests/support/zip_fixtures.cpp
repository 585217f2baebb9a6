#include "support/zip_fixtures.h"

#include <vector>

#include <zlib.h>

namespace {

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
    deflateInit2(&zs, level, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY);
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

std::string ZipEntry(const ZipEntrySpec& spec)
{
    const std::string body = spec.deflate ? RawDeflate(spec.data) : spec.data;
    uint32_t crc = uint32_t(
        crc32(0, reinterpret_cast<const Bytef*>(spec.data.data()), uInt(spec.data.size())));
    if (spec.badCrc)
        crc ^= 1;
    const uint64_t size = spec.statedSize >= 0 ? uint64_t(spec.statedSize) : spec.data.size();
    const uint16_t method = spec.otherMethod ? spec.otherMethod : spec.deflate ? 8 : 0;
    std::string extra;
    if (spec.zip64) {
        Put16(extra, 1);
        Put16(extra, 16);
        Put64(extra, spec.descriptor ? 0 : size);
        Put64(extra, spec.descriptor ? 0 : body.size());
    }

    std::string out;
    Put32(out, 0x04034b50);
    Put16(out, spec.zip64 ? 45 : 20);
    Put16(out, spec.flags | (spec.descriptor ? 8 : 0));
    Put16(out, method);
    Put32(out, 0); // time and date
    Put32(out, spec.descriptor ? 0 : crc);
    // With a Zip64 field the header's sizes are all ones; with a descriptor only, zero.
    const bool sizesElsewhere = spec.zip64 || spec.descriptor;
    const uint32_t elsewhere = spec.zip64 ? 0xFFFFFFFF : 0;
    Put32(out, sizesElsewhere ? elsewhere : uint32_t(body.size()));
    Put32(out, sizesElsewhere ? elsewhere : uint32_t(size));
    Put16(out, uint32_t(spec.name.size()));
    Put16(out, uint32_t(extra.size()));
    out += spec.name + extra + body;
    if (spec.descriptor) {
        Put32(out, 0x08074b50);
        Put32(out, crc);
        if (spec.zip64) {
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
    out += std::string(42, '\0');
    return out;
}
