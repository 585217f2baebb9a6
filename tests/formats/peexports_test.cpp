/*
 * Checks ReadPeExports, which reads the export directory of a PE image held in a document and
 * lists one row per exported function: its ordinal, its RVA, its name if any, and the file
 * positions of the function and the name. Each test builds the sample image through BuildPeImage,
 * changes bytes in it with Put16 or Put32, and reads it through a MemorySource that is disposed
 * right after the read. The tests cover both byte-order settings of the document, a loaded image
 * in which positions equal addresses, and addresses that no section holds. A table of corrupted
 * headers and counts must give either nothing or a partial list.
 */
#include "formats/peexports.h"

#include <algorithm>
#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "support/peimage.h"

namespace {

// Three functions, ordinal base 5: "Beta" names the first, nothing the second (a data
// export), "Alpha" the third, so the name table runs against the ordinals.
PeImage SampleImage()
{
    PeImageLayout layout;
    // The middle entry is 0 here and is overwritten below.
    layout.functions = {0x1010, 0, 0x1020};
    // Each name carries its index into the functions list: "Alpha" points at the third function
    // and "Beta" at the first.
    layout.names = {{"Alpha", 2}, {"Beta", 0}};
    PeImage image = BuildPeImage(layout);
    // Function entries are 4 bytes apart, so this overwrites the second entry with the data
    // export's address.
    image.Put32(image.functionsPosition + 4, image.dataExportAddress);
    return image;
}

// The byte order is set on the document before the read; the first test expects identical rows
// under both settings.
PeExports Read(const std::vector<uint8_t>& bytes, bool loaded = false, int byteOrder = 0)
{
    MemorySource* source = MemorySource::Create(bytes);
    source->Doc()->SetByteOrder(byteOrder);
    PeExports exports = ReadPeExports(*source->Doc(), loaded);
    Dispose(source);
    return exports;
}

} // namespace

TEST(PeExports, EachNameOnItsOwnFunctionsRowAndEachOffsetThroughItsSection)
{
    const PeImage image = SampleImage();
    const uint32_t dataExport = image.dataExportAddress;
    // 0 and 1 are the two byte-order settings the trace labels as little- and big-endian.
    for (int byteOrder : {0, 1}) {
        SCOPED_TRACE(byteOrder ? "big-endian view" : "little-endian view");
        const PeExports exports = Read(image.bytes, false, byteOrder);
        ASSERT_TRUE(exports.found);
        EXPECT_EQ(exports.directoryAddress, PeImage::kDataAddress);
        EXPECT_EQ(exports.directoryPosition, PeImage::kDataRaw);
        EXPECT_EQ(exports.directorySize, image.directorySize);
        ASSERT_EQ(exports.rows.size(), 3u);
        // Ordinals are the base 5 plus the function index, giving 5, 6 and 7. The data export's
        // position is its RVA minus kDataAddress plus kDataRaw, because it lies in the data
        // section.
        const struct {
            const char* name;
            uint64_t ordinal;
            uint32_t rva;
            uint64_t position;
        } expected[] = {
            {"Beta", 5, 0x1010, 0x410},
            {"", 6, dataExport, dataExport - PeImage::kDataAddress + PeImage::kDataRaw},
            {"Alpha", 7, 0x1020, 0x420},
        };
        for (size_t j = 0; j < 3; ++j) {
            const PeExportRow& row = exports.rows[j];
            EXPECT_EQ(row.functionIndex, j);
            EXPECT_EQ(row.name, expected[j].name) << j;
            EXPECT_EQ(row.ordinal, expected[j].ordinal) << j;
            EXPECT_EQ(row.rva, expected[j].rva) << j;
            ASSERT_TRUE(row.position.has_value()) << j;
            EXPECT_EQ(*row.position, expected[j].position) << j;
        }
        // In the name table "Alpha" comes first and "Beta" second, so the first row, Beta's, takes
        // namePositions[1].
        EXPECT_EQ(exports.rows[0].namePosition, image.namePositions[1]);
        EXPECT_EQ(exports.rows[2].namePosition, image.namePositions[0]);
        EXPECT_FALSE(exports.rows[1].namePosition.has_value());
    }
}

TEST(PeExports, InALoadedImageEachOffsetIsItsAddress)
{
    const PeImage image = SampleImage();
    // With loaded set, the directory position is its address, and every row's position is its RVA.
    const PeExports exports = Read(image.Loaded(), true);
    ASSERT_TRUE(exports.found);
    EXPECT_EQ(exports.directoryPosition, PeImage::kDataAddress);
    ASSERT_EQ(exports.rows.size(), 3u);
    for (const PeExportRow& row : exports.rows)
        EXPECT_EQ(row.position, std::optional<uint64_t>(row.rva));
    EXPECT_EQ(exports.rows[2].name, "Alpha");
}

TEST(PeExports, AnAddressNoSectionHoldsHasNoOffset)
{
    PeImage image = SampleImage();
    // 0x9000 lies in no section: the first row keeps its name but gets no position.
    image.Put32(image.functionsPosition, 0x9000);
    const PeExports exports = Read(image.bytes);
    ASSERT_EQ(exports.rows.size(), 3u);
    EXPECT_FALSE(exports.rows[0].position.has_value());
    EXPECT_EQ(exports.rows[0].name, "Beta");
}

TEST(PeExports, HostileImagesGiveAnEmptyOrPartialListAtOnce)
{
    using Spoil = std::function<void(PeImage&)>;
    struct Case {
        const char* name;
        Spoil spoil;
        bool found;
        size_t rows;
        // Only the first names.size() rows are compared; an empty list checks just the count.
        std::vector<std::string> names; // of the rows, when given
    };
    // d is where the directory starts in the file. Offsets 16, 20 and 24 from it hold the ordinal
    // base, the function count and the name count.
    const uint32_t d = PeImage::kDataRaw;
    const PeImage sample = SampleImage();
    // How many 4-byte function entries fit between the functions table and the end of the image; a
    // function count of 0xFFFFFFFF must yield exactly this many rows.
    const size_t functionsInside = (sample.bytes.size() - sample.functionsPosition) / 4;
    // Cases up to "a raw position past the end" give found false and no rows. From "0xFFFFFFFF
    // functions" on, the directory is found, and the list is cut to what the image holds. Setting
    // the second name-ordinal entry to 0xFFFF drops "Beta". Moving the first name pointer drops
    // "Alpha". Shrinking the directory by two bytes cuts "Beta" to "Bet" at the directory's end.
    const Case cases[] = {
        {"no MZ", [](PeImage& i) { i.bytes[0] = 'X'; }, false, 0, {}},
        {"new header at 0xFFFFFFFF", [](PeImage& i) { i.Put32(60, 0xFFFFFFFF); }, false, 0, {}},
        {"new header past the end",
         [](PeImage& i) { i.Put32(60, uint32_t(i.bytes.size()) - 10); }, false, 0, {}},
        {"wrong signature", [](PeImage& i) { i.bytes[PeImage::kNewHeader + 1] = 'X'; }, false, 0,
         {}},
        {"optional header of 0xFFFF bytes", [](PeImage& i) { i.Put16(PeImage::kOptionalSize, 0xFFFF); },
         false, 0, {}},
        {"PE32+", [](PeImage& i) { i.Put16(PeImage::kOptional, 0x20B); }, false, 0, {}},
        {"directory address 0", [](PeImage& i) { i.Put32(PeImage::kExportAddress, 0); }, false, 0,
         {}},
        {"directory size 0", [](PeImage& i) { i.Put32(PeImage::kExportSize, 0); }, false, 0, {}},
        {"directory size 39", [](PeImage& i) { i.Put32(PeImage::kExportSize, 39); }, false, 0, {}},
        {"directory size 0xFFFFFFFF",
         [](PeImage& i) { i.Put32(PeImage::kExportSize, 0xFFFFFFFF); }, false, 0, {}},
        {"0xFFFF sections", [](PeImage& i) { i.Put16(PeImage::kSectionCount, 0xFFFF); }, false, 0,
         {}},
        {"a raw position past the end",
         [](PeImage& i) { i.Put32(PeImage::kSectionTable + 40 + 20, 0xFFFFF000); }, false, 0, {}},
        // A count that runs past the end lists what lies inside.
        {"0xFFFFFFFF functions", [d](PeImage& i) { i.Put32(d + 20, 0xFFFFFFFF); }, true,
         functionsInside, {"Beta", "", "Alpha"}},
        {"0xFFFFFFFF names", [d](PeImage& i) { i.Put32(d + 24, 0xFFFFFFFF); }, true, 3,
         {"Beta", "", "Alpha"}},
        {"more names than functions", [d](PeImage& i) { i.Put32(d + 24, 3); }, true, 3, {}},
        {"a name-ordinal entry of 0xFFFF",
         [](PeImage& i) { i.Put16(i.ordinalsPosition + 2, 0xFFFF); }, true, 3, {"", "", "Alpha"}},
        {"a name pointer past everything",
         [](PeImage& i) { i.Put32(i.namesPosition, 0xFFFFFF00); }, true, 3, {"Beta", "", ""}},
        {"an unterminated name at the directory's end",
         [](PeImage& i) { i.Put32(PeImage::kExportSize, i.directorySize - 2); }, true, 3,
         {"Bet", "", "Alpha"}},
        {"ordinal base 0xFFFFFFFF", [d](PeImage& i) { i.Put32(d + 16, 0xFFFFFFFF); }, true, 3,
         {"Beta", "", "Alpha"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Every case spoils a fresh copy of the sample image.
        PeImage image = SampleImage();
        c.spoil(image);
        const PeExports exports = Read(image.bytes);
        EXPECT_EQ(exports.found, c.found);
        ASSERT_EQ(exports.rows.size(), c.rows);
        for (size_t j = 0; j < c.names.size(); ++j)
            EXPECT_EQ(exports.rows[j].name, c.names[j]) << j;
    }
}

TEST(PeExports, ACountCutShortIsNotedOnTheConsole)
{
    PeImage image = SampleImage();
    image.Put32(PeImage::kDataRaw + 24, 0xFFFFFFFF);
    testing::internal::CaptureStdout();
    const PeExports exports = Read(image.bytes);
    // The names table needs 4 bytes per entry and the ordinals table 2, so the smaller count of
    // entries that fit is the number read.
    const size_t inside = std::min((image.bytes.size() - image.namesPosition) / 4,
                                   (image.bytes.size() - image.ordinalsPosition) / 2);
    // A line of its own, among the document's cache reports.
    const std::string console = "\n" + testing::internal::GetCapturedStdout();
    EXPECT_NE(console.find("\nExport directory: 4294967295 names counted, only " +
                           std::to_string(inside) + " read.\n"),
              std::string::npos)
        << console;
    EXPECT_EQ(exports.rows.size(), 3u);
}

TEST(PeExports, AnEmptyOrdinalHasNoOffset)
{
    PeImage image = SampleImage();
    // With the second function's RVA set to 0, that row keeps RVA 0 but has no position, while the
    // next row still gets one.
    image.Put32(image.functionsPosition + 4, 0);
    const PeExports exports = Read(image.bytes);
    ASSERT_EQ(exports.rows.size(), 3u);
    EXPECT_EQ(exports.rows[1].rva, 0u);
    EXPECT_FALSE(exports.rows[1].position.has_value());
    EXPECT_TRUE(exports.rows[2].position.has_value());
}

TEST(PeExports, OrdinalsPassThirtyTwoBits)
{
    PeImage image = SampleImage();
    // A base of 0xFFFFFFFF plus index 2 gives 0x100000001, so the ordinal must be summed in 64
    // bits without wrapping.
    image.Put32(PeImage::kDataRaw + 16, 0xFFFFFFFF);
    const PeExports exports = Read(image.bytes);
    ASSERT_EQ(exports.rows.size(), 3u);
    EXPECT_EQ(exports.rows[2].ordinal, 0x100000001u);
}

TEST(PeExports, ANameOutsideTheDirectoryIsReadThroughItsSection)
{
    PeImage image = SampleImage();
    // "Beta" copied into ".text", its pointer moved there.
    const uint32_t textName = PeImage::kTextRaw + 0x100;
    // Six characters, so the string "Gamma" and its terminating zero are copied.
    std::copy_n("Gamma", 6, image.bytes.begin() + textName);
    // The second name pointer belongs to the row of the first function; it now points 0x100 into
    // ".text", which lies at textName in the file.
    image.Put32(image.namesPosition + 4, PeImage::kTextAddress + 0x100);
    const PeExports exports = Read(image.bytes);
    ASSERT_EQ(exports.rows.size(), 3u);
    EXPECT_EQ(exports.rows[0].name, "Gamma");
    EXPECT_EQ(exports.rows[0].namePosition, std::optional<uint64_t>(textName));
}
