// The application's settings: one process-wide record (GetAppSettings). Fields named like
// configuration keys are stored under those keys; the others live only in memory.
#pragma once

#include <cstdint>
#include <vector>

#include <wx/arrstr.h>
#include <wx/confbase.h>
#include <wx/string.h>

class AppSettings {
public:
    AppSettings() = default;

    // Reads every stored key that the configuration holds (nRecentChoices before the lists).
    void Load(wxConfigBase& config);
    // Writes every stored key.
    void Save(wxConfigBase& config) const;

    // The option bits of a search (SearchFlags): ignore case, all regions, within the
    // selection, no wrap-around.
    int GetSearchFlags() const;

    bool bStatusBar = true;
    bool bToolBar = false;
    bool bFileMap = true;
    bool bDocList = true;
    bool bNumberView = true;
    bool bStringView = true;
    bool bStructureView = true;
    bool bDisasmView = false;
    bool bFatView = false;
    bool bExportView = false;
    bool bInsertMode = true;
    bool bAdjustAddressDigits = true;
    bool bReverseRGB = true;  // kept for the settings file only
    bool bFullScreen = false;  // not stored
    bool bReuseWindow = false;
    bool bDefaultReadOnly = true;
    bool bFileShareWrite = false;
    bool bExactDriveSize = false;
    int DisasmOptions = 1;
    int nRecentChoices = 4;  // the most entries a history list keeps; negative: all
    int nSmartCompareSize = 10485760;
    wxArrayString asFindText;
    wxArrayString asFindHex;  // not stored
    bool find_bUnicodeSearch = false;
    bool find_bIgnoreCase = false;
    bool bFindAllRegions = false;  // not stored
    // Not stored, and nothing sets them yet.
    bool bFindInSelection = false;
    bool bFindNoWrap = false;
    std::vector<uint8_t> findPattern;  // not stored: the bytes of the last search
    // Status bar display, not stored: the exact size and the number modes of fields 1, 2, 5.
    bool bStatusExactSize = false;
    int iStatusOffsetBase = 2;
    int iStatusValueBase = 4;
    int iStatusSizeBase = 0;
    wxArrayString asGoto;
    wxArrayString asOpenSpecial;  // not stored
    wxArrayString asSpawnCmd;
    wxArrayString asSpawnArgs;
    wxArrayString asSpawnPath;
};

// The process-wide record.
AppSettings& GetAppSettings();

// A history list is one value: its first `most` entries (all when `most` is negative), each
// cut to 1024 characters and escaped, joined by TAB.
void WriteStringList(wxConfigBase& config, const wxString& key, const wxArrayString& list, int most);
// Reads a history list written by WriteStringList into the emptied `list`, at most `most`
// entries (all when negative); a missing key leaves it empty.
void ReadStringList(wxConfigBase& config, const wxString& key, wxArrayString& list, int most);
