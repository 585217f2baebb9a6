// The export table reader on any bytes: an executable or library opened in the editor is
// outside input. The input is the image, read as a file and as a loaded module; each row
// must lie in what the reader claims about the document.
#include "document/hexdoc.h"
#include "support.h"
#include "formats/peexports.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    auto* source = new BytesSource(std::vector<uint8_t>(data, data + size));
    HexDoc* doc = source->AddDoc(0, size, "image");
    for (bool loaded : {false, true}) {
        const PeExports exports = ReadPeExports(*doc, loaded);
        FUZZ_CHECK(exports.found || exports.rows.empty());
        FUZZ_CHECK(exports.rows.size() <= kMaxPeExportTable);
        for (const PeExportRow& row : exports.rows) {
            FUZZ_CHECK(row.name.size() <= kMaxPeExportName);
            FUZZ_CHECK(!row.namePosition || *row.namePosition < size);
            // Address 0 is an empty ordinal, with no position.
            if (loaded)
                FUZZ_CHECK(row.position == (row.rva != 0 ? std::optional<uint64_t>(row.rva)
                                                         : std::nullopt));
        }
    }
    delete doc;
    source->Release();
    return 0;
}
