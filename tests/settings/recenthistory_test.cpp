/*
 * Tests PushRecentEntry. It puts text at the front of a history list and removes an earlier equal
 * entry, comparing case-sensitively. It then cuts the oldest entries beyond a maximum, where zero
 * or a negative maximum means no limit.
 */
#include <gtest/gtest.h>

#include "settings/recenthistory.h"

namespace {

// Builds a wxArrayString in the given order, so a whole history can be compared in one
// expectation.
wxArrayString List(std::initializer_list<const char*> entries)
{
    wxArrayString list;
    for (const char* entry : entries)
        list.push_back(entry);
    return list;
}

TEST(RecentHistory, EmptyTextEntersAnEmptyHistory)
{
    wxArrayString history;
    PushRecentEntry(history, "", 0);
    EXPECT_EQ(history, List({""}));
}

TEST(RecentHistory, ResavedEntryMovesToTheFrontOnce)
{
    wxArrayString history = List({"a", "b", "c"});
    // The old "c" is removed, so the entry appears once and the others keep their order behind it.
    PushRecentEntry(history, "c", 0);
    EXPECT_EQ(history, List({"c", "a", "b"}));
}

TEST(RecentHistory, CaseKeepsEntriesApart)
{
    wxArrayString history = List({"abc"});
    PushRecentEntry(history, "ABC", 0);
    EXPECT_EQ(history, List({"ABC", "abc"}));
}

TEST(RecentHistory, MaximumCountCutsTheOldest)
{
    struct Case {
        int maximum;
        wxArrayString expected;
    };
    const Case cases[] = {
        {3, List({"d", "a", "b"})},
        {0, List({"d", "a", "b", "c"})},
        {-1, List({"d", "a", "b", "c"})},
    };
    for (const Case& c : cases) {
        wxArrayString history = List({"a", "b", "c"});
        // "d" makes four entries: a maximum of 3 drops "c", while 0 and -1 keep all four.
        PushRecentEntry(history, "d", c.maximum);
        EXPECT_EQ(history, c.expected) << "maximum " << c.maximum;
    }
}

} // namespace
