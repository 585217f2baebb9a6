// Settings files in memory for tests: a configuration holding key/value pairs at its root,
// and the key/value pairs a configuration holds there. Values are as the program reads them
// (the file's own escaping undone).
#pragma once

#include <map>
#include <memory>

#include <wx/fileconf.h>
#include <wx/string.h>

using ConfigEntries = std::map<wxString, wxString>;

std::unique_ptr<wxFileConfig> ConfigFrom(const ConfigEntries& entries);
// Values as they are stored (no environment variables expanded).
ConfigEntries EntriesOf(wxFileConfig& config);
