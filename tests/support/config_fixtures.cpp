/*
 * Builds an in-memory configuration from pairs and reads the root's pairs back, with environment
 * variables left unexpanded both ways.
 */
#include "support/config_fixtures.h"

#include <wx/sstream.h>

std::unique_ptr<wxFileConfig> ConfigFrom(const ConfigEntries& entries)
{
    // An empty input stream gives a configuration with no groups or entries.
    wxStringInputStream empty(wxString{});
    auto config = std::make_unique<wxFileConfig>(empty);
    config->SetExpandEnvVars(false);
    for (const auto& [key, value] : entries)
        config->Write(key, value);
    return config;
}

ConfigEntries EntriesOf(wxFileConfig& config)
{
    config.SetExpandEnvVars(false);
    // Only the root group's entries are listed; subgroups are not walked.
    config.SetPath("/");
    ConfigEntries entries;
    wxString key;
    long cookie = 0;
    for (bool more = config.GetFirstEntry(key, cookie); more; more = config.GetNextEntry(key, cookie))
        entries[key] = config.Read(key, wxString());
    return entries;
}
