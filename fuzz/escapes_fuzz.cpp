// Escaped and hex text: the one-line escapes of the history lists (read back from the
// settings file), the C-style escapes of the "escaped string" paste (from the clipboard, as
// 8-bit units and as wide text), and hex pairs to bytes. The input is the text.
#include <algorithm>

#include "support.h"
#include "util/bytebuffer.h"
#include "util/escapes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const wxString text = FuzzText(data, size);

    const wxString escaped = EscapeString(text);
    FUZZ_CHECK(escaped.find_first_of("\t\r\n") == wxString::npos);
    FUZZ_CHECK(UnescapeString(escaped) == text);
    UnescapeString(text);

    wxString decoded, message;
    if (DecodeEscapes(data, size, decoded, message)) {
        for (wxUniChar c : decoded)
            FUZZ_CHECK(c.GetValue() <= 0777);
    } else {
        FUZZ_CHECK(!message.empty());
    }
    if (!DecodeEscapes(text, decoded, message))
        FUZZ_CHECK(!message.empty());
    ByteBuffer bytes;
    if (!DecodeEscapedBytes(data, size, bytes, message))
        FUZZ_CHECK(!message.empty());
    if (!DecodeEscapedBytes(text, bytes, message))
        FUZZ_CHECK(!message.empty());

    const size_t pairs = RemoveWhitespace(text).length() / 2;
    FUZZ_CHECK(HexStringToBytes(text).length() == pairs);
    const ByteBuffer fromHex = BytesFromHexText(text);
    FUZZ_CHECK(fromHex.GetCount() == pairs);
    uint8_t some[8];
    const size_t most = size % (sizeof some + 1);
    FUZZ_CHECK(HexToBytes(text, some, most) == std::min(most, pairs));
    const ByteBuffer raw(data, size);
    FUZZ_CHECK(BytesFromHexText(BytesToHex(raw.GetData(), raw.GetCount())).GetBytes() ==
               raw.GetBytes());
    return 0;
}
