/*
 * Holds the region list's rules, apart from its window: the text for a protection value, the
 * comparisons and sorts of its rows, and its response to a hex view's change flags. Numeric
 * columns reduce each region to a two-part SortKey, so a sort compares plain integers.
 */
#include "models/regionlist.h"

#include <algorithm>

#include "document/hexdoc.h"

namespace {

// The ChangeFlags the rule reads (hexview/changeflags.h): the document's size changed,
// another document shown, and all.
constexpr int kDocumentSize = 4;
constexpr int kDocumentShown = 64;
constexpr int kAllChanges = 0x7F;

template <class T>
int Order(const T& a, const T& b)
{
    return a < b ? -1 : (b < a ? 1 : 0);
}

// A numeric column's order as a pair of keys: first the key, then the tie-break.
struct SortKey {
    uint64_t key = 0;
    uint64_t tie = 0;
};

SortKey KeyOf(const HexDoc& doc, int column)
{
    // At an equal start, ~size puts the larger region first: sizes 0x2000 and 0x1000 give ties
    // ~0x2000 < ~0x1000. For access, -1 maps to 0x7FFFFFFF and 0 maps to 0x80000000, so negative
    // values sort first.
    switch (column) {
    // At an equal start the longer region first.
    case kColumnOffset: return {doc.GetStartInSource(), ~doc.GetSize()};
    case kColumnSize: return {doc.GetSize(), 0};
    // Signed values in unsigned order.
    case kColumnAccess: return {uint32_t(doc.GetProtection()) ^ 0x80000000u, 0};
    }
    // Any other column gives equal keys, so a stable sort leaves such rows in place.
    return {};
}

int CompareKeys(const SortKey& a, const SortKey& b)
{
    return a.key != b.key ? Order(a.key, b.key) : Order(a.tie, b.tie);
}

} // namespace

wxString ProtectionText(int32_t protection)
{
    static const char* const kAccess[8] = {
        "no access",    "read only",      "read/write",           "copy on write",
        "execute only", "read & execute", "read/write & execute", "copy on write & execute",
    };
    const uint32_t bits = uint32_t(protection);
    const uint32_t access = bits & 0xFF;
    if (access == 0 || (access & (access - 1)) != 0)
        return "???";
    int index = 0;
    while (!(access & (1u << index)))
        ++index;
    wxString text = kAccess[index];
    if (bits & 0x100)
        text += ", guard";
    if (bits & 0x200)
        text += ", no cache";
    if (bits & 0x400)
        text += ", write combined";
    return text;
}

int CompareRegions(const HexDoc& a, const HexDoc& b, int column)
{
    if (column == kColumnItem)
        return Order(a.GetTitle().compare(b.GetTitle()), 0);
    return CompareKeys(KeyOf(a, column), KeyOf(b, column));
}

void SortRegions(std::vector<HexDoc*>& rows, int column, int direction)
{
    const int sign = direction < 0 ? -1 : 1;
    if (column == kColumnItem) {
        std::stable_sort(rows.begin(), rows.end(), [sign](const HexDoc* a, const HexDoc* b) {
            // Multiplying by the sign keeps the comparison strict, so equal rows keep their order
            // in both directions.
            return CompareRegions(*a, *b, kColumnItem) * sign < 0;
        });
        return;
    }
    // The keys side by side: a process's tens of thousands of regions lie all over memory.
    struct Keyed {
        SortKey key;
        HexDoc* doc;
    };
    std::vector<Keyed> keyed;
    keyed.reserve(rows.size());
    for (HexDoc* doc : rows)
        keyed.push_back({KeyOf(*doc, column), doc});
    std::stable_sort(keyed.begin(), keyed.end(), [sign](const Keyed& a, const Keyed& b) {
        return CompareKeys(a.key, b.key) * sign < 0;
    });
    for (size_t i = 0; i < rows.size(); ++i)
        rows[i] = keyed[i].doc;
}

RegionListUpdate DecideRegionListUpdate(const void* followed, const void* notifying, int flags,
                                        bool busy, bool rowsHoldCurrent)
{
    if (busy)
        return RegionListUpdate::None;
    if (notifying && notifying == followed) {
        // -1 is tested first because it also has the shown bit set. From the followed view it does
        // nothing, while from any other view it has all of 0x7F set and rebuilds.
        if (flags == -1)
            return RegionListUpdate::None;
        if (!(flags & kDocumentShown))
            return flags & kDocumentSize ? RegionListUpdate::Refresh : RegionListUpdate::None;
        return rowsHoldCurrent ? RegionListUpdate::Reselect : RegionListUpdate::Rebuild;
    }
    return (flags & kAllChanges) == kAllChanges ? RegionListUpdate::Rebuild
                                                : RegionListUpdate::None;
}
