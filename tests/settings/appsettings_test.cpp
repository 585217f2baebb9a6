/*
 * Tests how AppSettings loads from and saves to a config built from a list of entries. Saved turns
 * settings into the entries a save writes, so each test compares plain key and value lists. The
 * tests cover defaults, a full round trip, out-of-range values, the history lists and the search
 * flag bits. History lists are stored as one tab-separated string and cut to a count.
 */
#include "settings/appsettings.h"

#include <gtest/gtest.h>

#include "support/config_fixtures.h"

namespace {

ConfigEntries Saved(const AppSettings& settings)
{
    // Starts from an empty config so the result holds only what Save writes.
    auto config = ConfigFrom({});
    settings.Save(*config);
    return EntriesOf(*config);
}

wxArrayString List(std::initializer_list<wxString> entries)
{
    wxArrayString list;
    for (const wxString& entry : entries)
        list.push_back(entry);
    return list;
}

// Every key a save of default settings writes, with its stored text; Defaults and
// OutOfRangeValuesKeepTheirDefaults compare against it.
const ConfigEntries kDefaults = {
    {"bInsertMode", "1"}, {"bStatusBar", "1"}, {"bToolBar", "0"}, {"bFileMap", "1"},
    {"bDocList", "1"}, {"bNumberView", "1"}, {"bStringView", "1"}, {"bStructureView", "1"},
    {"bFatView", "0"}, {"bExportView", "0"}, {"bDisasmView", "0"},
    {"bAdjustAddressDigits", "1"}, {"bReverseRGB", "1"}, {"bReuseWindow", "0"},
    {"bDefaultReadOnly", "1"}, {"bFileShareWrite", "0"}, {"bExactDriveSize", "0"},
    {"DisasmOptions", "1"}, {"find_bIgnoreCase", "0"}, {"find_bUnicodeSearch", "0"},
    {"nRecentChoices", "4"}, {"nSmartCompareSize", "10485760"}, {"asGoto", ""},
    {"asFindText", ""}, {"asSpawnCmd", ""}, {"asSpawnArgs", ""}, {"asSpawnPath", ""},
};

TEST(AppSettings, Defaults)
{
    AppSettings settings;
    settings.Load(*ConfigFrom({}));
    EXPECT_EQ(Saved(settings), kDefaults);
    EXPECT_EQ(settings.GetSearchFlags(), 0);
    // These status bases are not among the saved keys, so they are checked on the object.
    EXPECT_EQ(settings.iStatusOffsetBase, 2);
    EXPECT_EQ(settings.iStatusValueBase, 4);
}

TEST(AppSettings, SaveThenLoadRestoresEveryStoredKey)
{
    const ConfigEntries changed = {
        {"bInsertMode", "0"}, {"bStatusBar", "0"}, {"bToolBar", "1"}, {"bFileMap", "0"},
        {"bDocList", "0"}, {"bNumberView", "0"}, {"bStringView", "0"}, {"bStructureView", "0"},
        {"bFatView", "1"}, {"bExportView", "1"}, {"bDisasmView", "1"},
        {"bAdjustAddressDigits", "0"}, {"bReverseRGB", "0"}, {"bReuseWindow", "1"},
        {"bDefaultReadOnly", "0"}, {"bFileShareWrite", "1"}, {"bExactDriveSize", "1"},
        {"DisasmOptions", "3"}, {"find_bIgnoreCase", "1"}, {"find_bUnicodeSearch", "1"},
        {"nRecentChoices", "6"}, {"nSmartCompareSize", "0"}, {"asGoto", "0x10\t20"},
        {"asFindText", "a\tb"}, {"asSpawnCmd", "sort"}, {"asSpawnArgs", "-r"},
        {"asSpawnPath", "/tmp"},
    };
    AppSettings loaded;
    loaded.Load(*ConfigFrom(changed));
    // None of these members appears in the saved entries, which shows that Save does not write
    // them.
    loaded.bFullScreen = true;
    loaded.asFindHex.push_back("41 42");
    loaded.asOpenSpecial.push_back("/dev/zero");
    loaded.findPattern = {1, 2, 3};
    loaded.bStatusExactSize = true;
    const ConfigEntries saved = Saved(loaded);
    EXPECT_EQ(saved, changed);
    // A stored tab separates entries, so the one string loads as two entries.
    EXPECT_EQ(loaded.asGoto, List({"0x10", "20"}));

    AppSettings fresh;
    fresh.Load(*ConfigFrom(saved));
    EXPECT_EQ(Saved(fresh), changed);
    // Only find_bIgnoreCase is set among the flag members, and it gives 2.
    EXPECT_EQ(fresh.GetSearchFlags(), 2);
}

TEST(AppSettings, OutOfRangeValuesKeepTheirDefaults)
{
    AppSettings settings;
    // An options value of 8, a negative size, a count too large for a 32-bit int and a boolean of
    // 7 are each ignored, so every default stays.
    settings.Load(*ConfigFrom({{"DisasmOptions", "8"}, {"nSmartCompareSize", "-1"},
                               {"nRecentChoices", "99999999999"}, {"bToolBar", "7"}}));
    EXPECT_EQ(Saved(settings), kDefaults);
}

TEST(AppSettings, HistoryListsSurviveUnchanged)
{
    // A tab or backslash inside an entry, dollar signs and characters outside the basic plane all
    // come back unchanged; only the 2000-character entry is cut, to 1024 characters.
    const wxString longEntry(L'x', 2000);
    AppSettings settings;
    // The count is raised from its default of 4 so that all six entries are kept.
    settings.nRecentChoices = 10;
    settings.asFindText = List({"tab\there", "back\\slash", "$HOME and ${PATH}", longEntry,
                                wxString(L"\u0141\U0001F600"), "\\x41"});
    AppSettings fresh;
    fresh.Load(*ConfigFrom(Saved(settings)));
    ASSERT_EQ(fresh.asFindText.size(), 6u);
    EXPECT_EQ(fresh.asFindText[0], "tab\there");
    EXPECT_EQ(fresh.asFindText[1], "back\\slash");
    EXPECT_EQ(fresh.asFindText[2], "$HOME and ${PATH}");
    EXPECT_EQ(fresh.asFindText[3], wxString(L'x', 1024));
    EXPECT_EQ(fresh.asFindText[4], wxString(L"\u0141\U0001F600"));
    EXPECT_EQ(fresh.asFindText[5], "\\x41");
}

TEST(AppSettings, HistoryListsKeepAtMostTheirCount)
{
    const wxArrayString six = List({"1", "2", "3", "4", "5", "6"});
    struct Case {
        int most;
        size_t kept;
    } cases[] = {{4, 4}, {0, 0}, {-1, 6}, {-5, 6}, {100, 6}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.most);
        auto config = ConfigFrom({});
        WriteStringList(*config, "asGoto", six, c.most);
        wxArrayString read;
        // Reading with no limit shows that the stored string already holds only the kept entries.
        ReadStringList(*config, "asGoto", read, -1);
        EXPECT_EQ(read.size(), c.kept);
        ReadStringList(*config, "asGoto", read, c.most);
        EXPECT_EQ(read.size(), c.kept);
    }
    // Reading stops at the count too, and empty pieces are no entries.
    auto config = ConfigFrom({{"asGoto", "a\t\t\tb\tc"}});
    wxArrayString read = List({"old"});
    // Runs of tabs give empty pieces that are skipped, and reading stops after two entries, so c
    // is dropped; the old content of read is replaced.
    ReadStringList(*config, "asGoto", read, 2);
    EXPECT_EQ(read, List({"a", "b"}));
    // A missing key empties the list rather than keeping the earlier entries.
    ReadStringList(*config, "missing", read, 2);
    EXPECT_TRUE(read.empty());
}

// A box left empty (its dialog cancelled, or OK on nothing) puts an empty entry in the list
// while the program runs; the file never gets it, and it takes no place of the count.
TEST(AppSettings, EmptyHistoryEntriesAreNotWritten)
{
    struct Case {
        wxArrayString list;
        const char* stored;
    } cases[] = {{List({"", "24", "", "x200"}), "24\tx200"},
                 {List({"", ""}), ""},
                 {List({"a", "", "b", "c"}), "a\tb"}};
    for (const Case& c : cases) {
        auto config = ConfigFrom({});
        WriteStringList(*config, "asGoto", c.list, 2);
        wxString stored;
        config->Read("asGoto", &stored);
        EXPECT_EQ(stored, c.stored);
    }
}

TEST(AppSettings, SearchFlags)
{
    AppSettings settings;
    settings.find_bUnicodeSearch = true;
    EXPECT_EQ(settings.GetSearchFlags(), 0);
    settings.find_bIgnoreCase = true;
    settings.bFindAllRegions = true;
    // Ignore case gives 2 and all regions 4, making 6; Unicode search sets no bit. The two flags
    // set next add 0x28 between them, bringing the value to 0x2E.
    EXPECT_EQ(settings.GetSearchFlags(), 6);
    settings.bFindInSelection = true;
    settings.bFindNoWrap = true;
    EXPECT_EQ(settings.GetSearchFlags(), 0x2E);
}

}  // namespace
