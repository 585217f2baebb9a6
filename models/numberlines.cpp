/*
 * Reads the bytes at an offset at each width through HexDoc::ReadInt. It builds one labelled line
 * per reading, and the float lines reinterpret the same integer bits.
 */
#include "models/numberlines.h"

#include <cinttypes>
#include <cstring>

#include "document/hexdoc.h"
#include "util/numformat.h"

wxString FormatNumberLines(HexDoc& doc, uint64_t offset)
{
    uint64_t v8 = 0, v16 = 0, v32 = 0, v64 = 0;
    const bool has8 = doc.ReadInt(offset, 1, v8);
    const bool has16 = doc.ReadInt(offset, 2, v16);
    const bool has32 = doc.ReadInt(offset, 4, v32);
    const bool has64 = doc.ReadInt(offset, 8, v64);

    // The float readings copy the integer bits with memcpy, so they follow the byte order that
    // ReadInt used.
    float single = 0;
    const uint32_t bits32 = uint32_t(v32);
    std::memcpy(&single, &bits32, sizeof single);
    double dbl = 0;
    std::memcpy(&dbl, &v64, sizeof dbl);
    // The 32-bit value, most significant byte first, whatever the host's order.
    const uint8_t ibmBytes[4] = {uint8_t(v32 >> 24), uint8_t(v32 >> 16), uint8_t(v32 >> 8),
                                 uint8_t(v32)};
    float ibm = 0;
    IbmToIeeeFloat(&ibm, ibmBytes, 1);

    wxString text;
    // Each line after the first starts with a newline, so the text has no trailing one. A width
    // that did not read adds its label only.
    const auto line = [&text](const char* label, bool has, const wxString& value) {
        if (!text.empty())
            text += "\n";
        text += label;
        if (has)
            text += value;
    };
    // Casting to the narrow signed types gives the two's-complement reading: byte 0xFF shows as -1
    // and as 255.
    line("s 8: ", has8, wxString::Format("%d", int(int8_t(v8))));
    line("u 8: ", has8, wxString::Format("%u", unsigned(v8)));
    line("s16: ", has16, wxString::Format("%d", int(int16_t(v16))));
    line("u16: ", has16, wxString::Format("%u", unsigned(v16)));
    line("s32: ", has32, wxString::Format("%d", int(int32_t(v32))));
    line("u32: ", has32, wxString::Format("%u", unsigned(v32)));
    line("s64: ", has64, wxString::Format("%" PRId64, int64_t(v64)));
    line("u64: ", has64, wxString::Format("%" PRIu64, v64));
    line("float: ", has32, wxString::Format("%g", double(single)));
    line("double: ", has64, wxString::Format("%g", dbl));
    line("IBM float: ", has32, wxString::Format("%g", double(ibm)));
    return text;
}
