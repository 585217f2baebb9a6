/*
 * Maps AppSettings fields to configuration keys. A table of bool and integer keys, each integer
 * with its bounds, is handed to LoadKeys and SaveKeys. Five history lists are each stored as one
 * value of escaped entries joined by TAB, and nRecentChoices bounds their length. GetAppSettings
 * hands out one function-local static record.
 */
#include "settings/appsettings.h"

#include <climits>

#include "document/search.h"
#include "settings/settingkeys.h"
#include "util/escapes.h"

namespace {

using Key = SettingKey<AppSettings>;
using AS = AppSettings;

// History entries longer than this are cut when stored.
constexpr size_t kMaxHistoryEntryLength = 1024;

// The stored keys other than the history lists, with the bounds of each integer.
const Key kAppKeys[] = {
    BoolKey("bInsertMode", &AS::bInsertMode),
    BoolKey("bStatusBar", &AS::bStatusBar),
    BoolKey("bToolBar", &AS::bToolBar),
    BoolKey("bFileMap", &AS::bFileMap),
    BoolKey("bDocList", &AS::bDocList),
    BoolKey("bNumberView", &AS::bNumberView),
    BoolKey("bStringView", &AS::bStringView),
    BoolKey("bStructureView", &AS::bStructureView),
    BoolKey("bFatView", &AS::bFatView),
    BoolKey("bExportView", &AS::bExportView),
    BoolKey("bDisasmView", &AS::bDisasmView),
    BoolKey("bAdjustAddressDigits", &AS::bAdjustAddressDigits),
    BoolKey("bReverseRGB", &AS::bReverseRGB),
    BoolKey("bReuseWindow", &AS::bReuseWindow),
    BoolKey("bDefaultReadOnly", &AS::bDefaultReadOnly),
    BoolKey("bFileShareWrite", &AS::bFileShareWrite),
    BoolKey("bExactDriveSize", &AS::bExactDriveSize),
    IntKey("DisasmOptions", &AS::DisasmOptions, 0, 7),  // the decoder's three option bits
    BoolKey("find_bIgnoreCase", &AS::find_bIgnoreCase),
    BoolKey("find_bUnicodeSearch", &AS::find_bUnicodeSearch),
    IntKey("nRecentChoices", &AS::nRecentChoices, INT_MIN, INT_MAX),
    IntKey("nSmartCompareSize", &AS::nSmartCompareSize, 0, INT_MAX),
};

// Pairs a configuration key with a pointer to the wxArrayString member it stores.
struct ListKey {
    const char* name;
    wxArrayString AppSettings::*list;
};

const ListKey kListKeys[] = {
    {"asGoto", &AS::asGoto},
    {"asFindText", &AS::asFindText},
    {"asSpawnCmd", &AS::asSpawnCmd},
    {"asSpawnArgs", &AS::asSpawnArgs},
    {"asSpawnPath", &AS::asSpawnPath},
};

// A negative `most` never fills, so it means no limit. For example, most 4 is full at count 4, and
// most 0 is full at once, so nothing is kept.
bool IsFull(size_t count, int most)
{
    return most >= 0 && count >= static_cast<size_t>(most);
}

}  // namespace

void AppSettings::Load(wxConfigBase& config)
{
    // The table is loaded first because the list reads below take their bound from the
    // nRecentChoices it loads.
    LoadKeys(config, *this, kAppKeys, WXSIZEOF(kAppKeys));
    for (const ListKey& key : kListKeys)
        ReadStringList(config, key.name, this->*key.list, nRecentChoices);
}

void AppSettings::Save(wxConfigBase& config) const
{
    SaveKeys(config, *this, kAppKeys, WXSIZEOF(kAppKeys));
    for (const ListKey& key : kListKeys)
        WriteStringList(config, key.name, this->*key.list, nRecentChoices);
}

int AppSettings::GetSearchFlags() const
{
    using namespace SearchFlags;
    // Each flag sets one SearchFlags bit. Two of the fields used here are never stored, so after a
    // load they keep their in-memory values.
    return (find_bIgnoreCase ? kIgnoreCase : 0) | (bFindAllRegions ? kAllRegions : 0) |
           (bFindInSelection ? kInSelection : 0) | (bFindNoWrap ? kNoWrap : 0);
}

AppSettings& GetAppSettings()
{
    // A function-local static, built on the first call and shared by every caller afterwards.
    static AppSettings settings;
    return settings;
}

void WriteStringList(wxConfigBase& config, const wxString& key, const wxArrayString& list, int most)
{
    wxString value;
    size_t written = 0;
    // Only written entries count toward `most`, so empty entries take no slot: {"a", "", "b"} with
    // most 2 writes "a" and "b".
    for (const wxString& entry : list) {
        if (IsFull(written, most))
            break;
        if (entry.empty()) // what a box left empty holds is no entry to remember
            continue;
        // The TAB goes before every entry but the first, so no separator leads or trails.
        if (written++ > 0)
            value += '\t';
        // The cut to 1024 characters happens before escaping, so the stored text of an entry can
        // be longer than that.
        value += EscapeString(entry.Left(kMaxHistoryEntryLength));
    }
    config.Write(key, value);
}

void ReadStringList(wxConfigBase& config, const wxString& key, wxArrayString& list, int most)
{
    list.clear();
    wxString value;
    config.Read(key, &value);
    // Passing '\0' as wxSplit's escape character turns escape handling off. Backslashes are left
    // for UnescapeString to undo.
    for (const wxString& piece : wxSplit(value, '\t', '\0')) {
        if (IsFull(list.size(), most))
            break;
        // Empty pieces are skipped, so an empty or missing value leaves the list empty.
        if (!piece.empty())
            list.push_back(UnescapeString(piece));
    }
}
