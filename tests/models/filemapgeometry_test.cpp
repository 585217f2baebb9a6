/*
 * Checks FileMapGeometry, the model of a bar that maps a whole document along one side of a small
 * window. SetSize and Orient fix the bar's orientation. The bar and inner bar rectangles follow
 * from that. MarkerPosition converts an offset to a pixel, GetMarker draws small triangles above
 * and below the bar, and HitTest converts a point back to an offset or a selection mark.
 * ComputeBands colours the inner bar by where each stretch of the document's bytes comes from in
 * its source.
 */
#include "models/filemapgeometry.h"

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"

namespace {

constexpr int kAlong = 206; // 200 pixels of inner bar

// Orient is called after SetSize because orientation is decided only when Orient runs. A later
// SetSize keeps the old orientation.
FileMapGeometry Horizontal(int width, int height)
{
    FileMapGeometry geometry;
    geometry.SetSize(width, height);
    geometry.Orient(0);
    return geometry;
}

// A document of `size` bytes over a source of `size` + `start` bytes.
struct DocFixture {
    // The source holds size + start zero bytes. A nonzero start makes the document a region of the
    // source beginning there, and otherwise the document is the whole source. The destructor
    // disposes the source along with its documents.
    explicit DocFixture(uint64_t size, uint64_t start = 0)
    {
        source = MemorySource::Create(std::vector<uint8_t>(size + start));
        doc = start ? source->AddDoc(start, size, "region") : source->Doc();
    }
    ~DocFixture() { Dispose(source); }
    MemorySource* source;
    HexDoc* doc;
};

} // namespace

TEST(FileMapBands, ColourEachStretchByWhereItsBytesComeFrom)
{
    const uint8_t byte = 0x55;
    struct Case {
        const char* name;
        uint64_t start; // the document's start in its source
        std::function<void(HexDoc&)> edit;
        MapBrush base;
        std::vector<MapBand> bands;
    };
    const Case cases[] = {
        {"unedited", 0, [](HexDoc&) {}, MapBrush::InPlace, {}},
        // 200 px for 1000 bytes: byte 500 at pixel 100 + 3, one pixel although 0.2 of one.
        {"one byte overwritten", 0, [&](HexDoc& d) { d.ReplaceAt(500, 1, &byte, 1); },
         MapBrush::InPlace, {{103, 1, MapBrush::OtherSource}}},
        // 990 bytes left: 500 x 200 / 990 = 101.01, 490 x 200 / 990 = 98.99.
        {"delete: the rest moved toward the start", 0, [](HexDoc& d) { d.DeleteRange(500, 10); },
         MapBrush::InPlace, {{104, 98, MapBrush::MovedTowardStart}}},
        {"insert: the rest moved toward the end", 0,
         [&](HexDoc& d) { d.ReplaceAt(500, 0, &byte, 1, 10); }, MapBrush::InPlace,
         {{102, 1, MapBrush::OtherSource}, {103, 99, MapBrush::MovedTowardEnd}}},
        {"a region at 0x10000 draws as a file at 0", 0x10000,
         [](HexDoc& d) { d.DeleteRange(500, 10); }, MapBrush::InPlace,
         {{104, 98, MapBrush::MovedTowardStart}}},
        {"the first segment gives the bar its colour", 0,
         [&](HexDoc& d) { d.ReplaceAt(0, 0, &byte, 1, 500); }, MapBrush::OtherSource,
         {{69, 133, MapBrush::MovedTowardEnd}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        DocFixture f(1000, c.start);
        c.edit(*f.doc);
        // base colours the whole inner bar, and each band paints over it only where the colour
        // differs.
        const MapBands result = FileMapGeometry::ComputeBands(*f.doc, kAlong);
        EXPECT_EQ(result.base, c.base);
        ASSERT_EQ(result.bands.size(), c.bands.size());
        for (size_t i = 0; i < c.bands.size(); ++i) {
            EXPECT_EQ(result.bands[i].along, c.bands[i].along) << i;
            EXPECT_EQ(result.bands[i].length, c.bands[i].length) << i;
            EXPECT_EQ(result.bands[i].brush, c.bands[i].brush) << i;
        }
    }
}

TEST(FileMapBands, ManySegmentsGiveAtMostOneBandPerPixel)
{
    DocFixture f(200000);
    const uint8_t byte = 1;
    // Overwriting every other byte splits the document into about 100000 alternating stretches,
    // far more than the 1080 pixels of bar.
    for (uint64_t offset = 0; offset < 200000; offset += 2)
        ASSERT_TRUE(f.doc->ReplaceAt(offset, 1, &byte, 1));
    const MapBands result = FileMapGeometry::ComputeBands(*f.doc, 1080);
    EXPECT_LE(result.bands.size(), 1080u);
    ASSERT_FALSE(result.bands.empty());
    // Every pixel holds a run of both kinds; the later (in place) one covers each.
    for (size_t i = 1; i < result.bands.size(); ++i)
        EXPECT_NE(result.bands[i].brush, result.bands[i - 1].brush);
}

TEST(FileMapBands, NoBarNoBands)
{
    DocFixture f(1000);
    const uint8_t byte = 1;
    f.doc->ReplaceAt(10, 1, &byte, 1);
    // A length of 6 along the bar leaves no inner bar, so there is nothing to colour.
    EXPECT_TRUE(FileMapGeometry::ComputeBands(*f.doc, 6).bands.empty());
}

TEST(FileMapGeometry, OrientationFollowsTheLongerSideUnlessFixed)
{
    struct Case {
        int width, height, alignMode, orientation, along;
    };
    // Equal sides orient vertically. A nonzero alignMode fixes the orientation, and the length
    // along is then the short side.
    const Case cases[] = {
        {300, 38, 0, FileMapGeometry::kHorizontal, 300},
        {38, 300, 0, FileMapGeometry::kVertical, 300},
        {50, 50, 0, FileMapGeometry::kVertical, 50},
        {300, 38, FileMapGeometry::kVertical, FileMapGeometry::kVertical, 38},
        {38, 300, FileMapGeometry::kHorizontal, FileMapGeometry::kHorizontal, 38},
    };
    for (const Case& c : cases) {
        FileMapGeometry geometry;
        geometry.SetSize(c.width, c.height);
        geometry.Orient(c.alignMode);
        EXPECT_EQ(geometry.GetOrientation(), c.orientation) << c.width << "x" << c.height;
        EXPECT_EQ(geometry.GetLengthAlong(), c.along);
    }
    // A resize alone keeps the orientation until the map orients itself again.
    FileMapGeometry geometry = Horizontal(300, 38);
    geometry.SetSize(38, 300);
    EXPECT_EQ(geometry.GetOrientation(), FileMapGeometry::kHorizontal);
}

TEST(FileMapGeometry, BarAndMarkersLieWhereTheyShould)
{
    const FileMapGeometry h = Horizontal(kAlong, 38);
    // The outline is inset 2 pixels along the bar and 4 across it. The inner bar lies 1 pixel
    // inside the outline, from 3 to L - 3.
    EXPECT_EQ(h.GetBarRect(), (MapRect{2, 4, kAlong - 4, 30}));
    EXPECT_EQ(h.GetInnerBarRect(), (MapRect{3, 5, kAlong - 6, 28}));
    // p(500 of 1000) = 500 x 199 / 1000 + 3 = 102.
    EXPECT_EQ(h.MarkerPosition(500, 1000), 102);
    const auto start = h.GetMarker(FileMapGeometry::kSelectionStart, 500, 1000);
    // Selection marks are triangles in the 4 rows above the bar, with a corner at the marker
    // pixel. View marks are in the 4 rows below it.
    EXPECT_EQ(start, (std::array<MapPoint, 3>{{{99, 0}, {102, 0}, {102, 3}}}));
    const auto viewEnd = h.GetMarker(FileMapGeometry::kViewEnd, 500, 1000);
    EXPECT_EQ(viewEnd, (std::array<MapPoint, 3>{{{102, 34}, {102, 37}, {105, 37}}}));

    FileMapGeometry v;
    v.SetSize(38, kAlong);
    v.Orient(0);
    EXPECT_EQ(v.GetBarRect(), (MapRect{4, 2, 30, kAlong - 4}));
    const auto end = v.GetMarker(FileMapGeometry::kSelectionEnd, 500, 1000);
    EXPECT_EQ(end, (std::array<MapPoint, 3>{{{0, 105}, {0, 102}, {3, 102}}}));
    const auto first = v.GetMarker(FileMapGeometry::kFirstVisible, 500, 1000);
    EXPECT_EQ(first, (std::array<MapPoint, 3>{{{34, 102}, {37, 102}, {37, 99}}}));
}

TEST(FileMapGeometry, MarkersOfAHugeDocumentAreExact)
{
    const FileMapGeometry h = Horizontal(1007, 38); // L - 7 = 1000
    const uint64_t length = uint64_t(1) << 62;
    // L - 7 = 1000, so half the length maps to 500 + 3. One byte short of the end still truncates
    // to 999 + 3, and the end itself gives 1003.
    EXPECT_EQ(h.MarkerPosition(length / 2, length), 503);
    EXPECT_EQ(h.MarkerPosition(length - 1, length), 1002);
    EXPECT_EQ(h.MarkerPosition(length, length), 1003);
    uint64_t offset = 0;
    // The last inner pixel: 2^62 x 1000 / 1001.
    ASSERT_EQ(h.HitTest(1003, 20, length, 0, 0, offset), FileMapGeometry::kBar);
    // The 128-bit product matches an offset computed without overflow, since 2^62 x 1000 does not
    // fit in 64 bits.
    EXPECT_EQ(offset, uint64_t((unsigned __int128)length * 1000 / 1001));
}

TEST(FileMapGeometry, HitTests)
{
    const FileMapGeometry h = Horizontal(kAlong, 38);
    // Selection 200..700 of 1000: start mark at p = 42, end mark at p = 142.
    struct Case {
        int x, y;
        FileMapGeometry::Hit hit;
        uint64_t offset;
    };
    // A point on the inner bar maps to (x - 3) x 1000 / 200, so x = 202 gives 995. A point within
    // the 4 pixels left of a mark's corner, in the top rows, returns that mark with the selection
    // bound as its offset. The outline and row 4 are outside both the bar and the marks.
    const Case cases[] = {
        {3, 5, FileMapGeometry::kBar, 0},
        {103, 20, FileMapGeometry::kBar, 500},
        {202, 32, FileMapGeometry::kBar, 995},
        {2, 20, FileMapGeometry::kNothing, 0},   // the outline
        {100, 4, FileMapGeometry::kNothing, 0},  // above the inner bar, off the marks
        {38, 0, FileMapGeometry::kSelectionStartMark, 200},
        {41, 3, FileMapGeometry::kSelectionStartMark, 200},
        {42, 3, FileMapGeometry::kNothing, 0},
        {142, 0, FileMapGeometry::kSelectionEndMark, 700},
        {145, 3, FileMapGeometry::kSelectionEndMark, 700},
        {38, 4, FileMapGeometry::kNothing, 0},
    };
    for (const Case& c : cases) {
        uint64_t offset = 0;
        EXPECT_EQ(h.HitTest(c.x, c.y, 1000, 200, 700, offset), c.hit) << c.x << "," << c.y;
        if (c.hit != FileMapGeometry::kNothing) {
            EXPECT_EQ(offset, c.offset) << c.x << "," << c.y;
        }
    }
}

TEST(FileMapGeometry, TooSmallAMapHasNoBar)
{
    uint64_t offset = 0;
    // A 6-pixel width or 9-pixel height leaves no inner bar, and every hit test then finds
    // nothing. 11 x 10 is large enough for a bar.
    for (const auto& [w, h] : {std::pair{6, 38}, std::pair{300, 9}, std::pair{0, 0}}) {
        const FileMapGeometry g = Horizontal(w, h);
        EXPECT_FALSE(g.HasBar()) << w << "x" << h;
        EXPECT_EQ(g.HitTest(3, 5, 1000, 0, 0, offset), FileMapGeometry::kNothing);
    }
    EXPECT_TRUE(Horizontal(11, 10).HasBar());
}
