// The string view's reading of document bytes: the run finder, the 8/16-bit choice, every
// decoder and the map from a text selection back to bytes. The first byte chooses the
// encoding (bits 0-2), the automatic reading's width (bit 3) and the byte order (bit 4); then
// come the cursor and a selection length (16 bits each), a text selection (two 16-bit
// positions), and the rest is the document.
#include <algorithm>

#include "document/hexdoc.h"
#include "document/unsaveddatasource.h"
#include "support.h"
#include "models/stringtext.h"
#include "util/textbytes.h"

namespace {

const TextEncoding kEncodings[] = {TextEncoding::Auto, TextEncoding::Ascii, TextEncoding::Utf8,
                                   TextEncoding::Utf16, TextEncoding::Utf32};

void CheckShown(const ShownText& shown, uint32_t count)
{
    FUZZ_CHECK(shown.offsets.size() == shown.text.length() + 1);
    FUZZ_CHECK(shown.offsets.front() == 0 && shown.offsets.back() == count);
    for (size_t i = 0; i + 1 < shown.offsets.size(); ++i)
        FUZZ_CHECK(shown.offsets[i] < shown.offsets[i + 1]);
    for (wxUniChar c : shown.text) {
        const uint32_t value = uint32_t(c.GetValue());
        FUZZ_CHECK(value != 0 && value <= 0x10FFFF && (value < 0xD800 || value > 0xDFFF));
    }
}

// A span of whole units or characters may reach one byte past the longest read.
void CheckSpan(const TextSpan& span, uint64_t size, bool wholeCharacters)
{
    FUZZ_CHECK(span.start <= size && span.length <= size - span.start);
    FUZZ_CHECK(span.length <= kMaxStringBytes + (span.wide || wholeCharacters ? 1 : 0));
    if (span.wide)
        FUZZ_CHECK(span.length % 2 == 0);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const unsigned choice = unsigned(TakeLE(data, size, 1));
    const TextEncoding encoding = kEncodings[(choice & 7) % 5];
    const bool wide = choice & 8;
    const int order = (choice & 0x10) ? 1 : 0;
    uint64_t cursor = TakeLE(data, size, 2);
    uint64_t selection = TakeLE(data, size, 2);
    const long first = long(TakeLE(data, size, 2));
    const long end = long(TakeLE(data, size, 2));

    const ShownText decoded = DecodeShownText(data, uint32_t(size), encoding, wide, order == 1);
    CheckShown(decoded, uint32_t(size));
    if (encoding == TextEncoding::Auto && !wide)
        FUZZ_CHECK(decoded.text.length() == size);

    DataSource* source = new UnsavedDataSource();
    HexDoc& doc = *source->GetDocs().front();
    doc.SetByteOrder(order);
    if (size > 0)
        FUZZ_CHECK(doc.ReplaceAt(0, 0, data, uint32_t(size)));
    cursor %= size + 1;
    selection = std::min<uint64_t>(selection, size - cursor);

    const TextSpan run = FindTextRun(doc, cursor, encoding);
    CheckSpan(run, size, encoding != TextEncoding::Auto);
    if (run.length > 0)
        FUZZ_CHECK(run.start <= cursor && cursor < run.start + run.length);
    if (run.wide)
        FUZZ_CHECK(run.start % 2 == 0);
    else if (encoding == TextEncoding::Auto || encoding == TextEncoding::Ascii)
        for (uint64_t i = 0; i < run.length; ++i)
            FUZZ_CHECK(IsTextByte(data[run.start + i]));
    const TextSpan selected = SelectionTextSpan(doc, cursor, selection);
    CheckSpan(selected, size, false);
    FUZZ_CHECK(selected.start >= cursor && selected.start + selected.length <= cursor + selection);

    for (const TextSpan& span : {run, selected}) {
        const ShownText shown = ReadShownText(doc, span, encoding);
        CheckShown(shown, uint32_t(span.length));
        uint32_t offset = 0, length = 0;
        MapTextSelection(shown, first, end, offset, length);
        FUZZ_CHECK(offset <= span.length && length <= span.length - offset);
    }

    for (HexDoc* d : source->GetDocs())
        delete d;
    source->Release();
    return 0;
}
