#include "models/regionlist.h"

#include <gtest/gtest.h>

#include "document/hexdoc.h"
#include "support/doc_fixtures.h"

namespace {

TEST(RegionList, ProtectionTexts)
{
    const struct {
        int32_t protection;
        const char* text;
    } cases[] = {
        {0x04, "read/write"},
        {0x104, "read/write, guard"},
        {0x06, "???"},
        {0, "???"},
        {0x01, "no access"},
        {0x620, "read & execute, no cache, write combined"},
        {0x80, "copy on write & execute"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProtectionText(c.protection), c.text) << std::hex << c.protection;
}

// Regions of one source, described by start, size, protection and title.
struct Regions {
    struct Spec {
        uint64_t start, size;
        int32_t protection;
        const char* title;
    };
    explicit Regions(std::initializer_list<Spec> specs)
    {
        source = MemorySource::Create({});
        for (const Spec& spec : specs) {
            HexDoc* doc = source->AddDoc(spec.start, spec.size, spec.title);
            doc->SetProtection(spec.protection);
            docs.push_back(doc);
        }
    }
    ~Regions() { Dispose(source); }
    MemorySource* source;
    std::vector<HexDoc*> docs; // in the order given
};

int Sign(int value) { return (value > 0) - (value < 0); }

TEST(RegionList, ComparatorComparesSixtyFourBitValues)
{
    Regions r({
        {0x100000000, 0x10, 0x04, "b"},  // 0: offset above bit 32
        {0x1, 0x200000000, 0x02, "B"},   // 1: low offset, size above bit 32
        {0x1, 0x10, 0x40, "bb"},         // 2: same start as 1, shorter
        {0x1, 0x10, 0x20, "a"},          // 3: same start and size as 2
    });
    const struct {
        int column;
        size_t a, b;
        int sign; // of a against b, ascending
    } cases[] = {
        {kColumnOffset, 0, 1, 1},  // a difference of 0xFFFFFFFF must not read as -1
        {kColumnOffset, 1, 2, -1}, // equal starts: the longer first
        {kColumnOffset, 2, 3, 0},
        {kColumnSize, 1, 0, 1},    // 0x200000000 - 0x10 truncates to a negative int
        {kColumnSize, 2, 3, 0},
        {kColumnItem, 1, 0, -1},   // by character codes: "B" before "b"
        {kColumnItem, 0, 2, -1},   // a prefix first
        {kColumnAccess, 1, 0, -1},
        {kColumnAccess, 2, 3, 1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "column " << c.column << " " << c.a << " vs " << c.b);
        EXPECT_EQ(Sign(CompareRegions(*r.docs[c.a], *r.docs[c.b], c.column)), c.sign);
        EXPECT_EQ(Sign(CompareRegions(*r.docs[c.b], *r.docs[c.a], c.column)), -c.sign);
    }
}

TEST(RegionList, SortsEitherWay)
{
    Regions r({
        {0x100000000, 0x10, 0, "c"},
        {0x1, 0x10, 0, "b"},
        {0x1, 0x200000000, 0, "a"},
    });
    std::vector<HexDoc*> rows = r.docs;
    SortRegions(rows, kColumnOffset, 1);
    EXPECT_EQ(rows, (std::vector<HexDoc*>{r.docs[2], r.docs[1], r.docs[0]}));
    SortRegions(rows, kColumnOffset, -1);
    EXPECT_EQ(rows, (std::vector<HexDoc*>{r.docs[0], r.docs[1], r.docs[2]}));
    SortRegions(rows, kColumnSize, -1);
    EXPECT_EQ(rows.front(), r.docs[2]);
    SortRegions(rows, kColumnItem, 1);
    EXPECT_EQ(rows, (std::vector<HexDoc*>{r.docs[2], r.docs[1], r.docs[0]}));
}

TEST(RegionList, InvalidateRule)
{
    int followedView = 0, otherView = 0;
    const void* followed = &followedView;
    const void* other = &otherView;
    using U = RegionListUpdate;
    const struct {
        const void* notifying;
        int flags;
        bool busy;
        bool rowsHoldCurrent;
        U expected;
    } cases[] = {
        {followed, 64, true, true, U::None},
        {other, 127, true, true, U::None},
        {followed, 64, false, true, U::Reselect},
        {followed, 127, false, true, U::Reselect},
        {followed, 64, false, false, U::Rebuild}, // the view took another source
        {followed, -1, false, true, U::None},
        {followed, -1, false, false, U::None},
        {followed, 16, false, false, U::None},
        {followed, 8, false, true, U::None},      // bytes changed in place
        {followed, 8 | 4, false, true, U::Refresh}, // an insert or a delete: the size changed
        {followed, 8 | 4, true, true, U::None},
        {other, 8 | 4, false, true, U::None},
        {other, 64, false, false, U::None},
        {other, 127, false, false, U::Rebuild},
        {other, -1, false, false, U::Rebuild},
        {nullptr, 64, false, false, U::None},
        {nullptr, 127, false, false, U::Rebuild},
        {nullptr, -1, false, false, U::Rebuild},
    };
    for (const auto& c : cases) {
        const char* who = c.notifying == followed ? "followed" : c.notifying ? "other" : "none";
        SCOPED_TRACE(testing::Message() << who << " flags " << c.flags << " busy " << c.busy);
        EXPECT_EQ(DecideRegionListUpdate(followed, c.notifying, c.flags, c.busy, c.rowsHoldCurrent),
                  c.expected);
    }
    // Following none, a report of none is not "the followed view".
    EXPECT_EQ(DecideRegionListUpdate(nullptr, nullptr, 64, false, false), U::None);
}

} // namespace
