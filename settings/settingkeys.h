// Reading and writing a settings record as a table of configuration keys at the root of the
// settings file. Every integer read is checked against its key's bounds; a missing key or a
// value that does not read, or lies outside them, leaves the field as it was.
#pragma once

#include <cstdint>

#include <wx/confbase.h>
#include <wx/string.h>

template <class Record>
struct SettingKey {
    enum class Kind { Int, Bool, Colour, String };

    const char* name;
    Kind kind;
    int Record::*intField;
    bool Record::*boolField;
    uint32_t Record::*colourField;
    wxString Record::*stringField;
    long minimum;
    long maximum;
};

template <class Record>
SettingKey<Record> IntKey(const char* name, int Record::*field, long minimum, long maximum)
{
    return {name, SettingKey<Record>::Kind::Int, field, nullptr, nullptr, nullptr, minimum, maximum};
}
template <class Record>
SettingKey<Record> BoolKey(const char* name, bool Record::*field)
{
    return {name, SettingKey<Record>::Kind::Bool, nullptr, field, nullptr, nullptr, 0, 1};
}
template <class Record>
SettingKey<Record> ColourKey(const char* name, uint32_t Record::*field)
{
    return {name, SettingKey<Record>::Kind::Colour, nullptr, nullptr, field, nullptr, 0, 0};
}
template <class Record>
SettingKey<Record> StringKey(const char* name, wxString Record::*field)
{
    return {name, SettingKey<Record>::Kind::String, nullptr, nullptr, nullptr, field, 0, 0};
}

// Values are read exactly as written: "$NAME" in a find text is no environment variable.
inline void ReadVerbatim(wxConfigBase& config)
{
    config.SetExpandEnvVars(false);
    config.SetPath("/");
}

// An integer within [minimum, maximum]; false (field unchanged) otherwise.
bool ReadBoundedInt(wxConfigBase& config, const wxString& key, long minimum, long maximum, long& value);
// A colour as "red green blue" (each a byte value in any recognised base or a quoted
// character) or as one 0x00BBGGRR number; false (colour unchanged) otherwise.
bool ReadColourKey(wxConfigBase& config, const wxString& key, uint32_t& colour);
// Writes "%d %d %d" of red, green and blue.
void WriteColourKey(wxConfigBase& config, const wxString& key, uint32_t colour);

template <class Record>
void LoadKeys(wxConfigBase& config, Record& record, const SettingKey<Record>* keys, size_t count)
{
    ReadVerbatim(config);
    for (size_t i = 0; i < count; ++i) {
        const SettingKey<Record>& key = keys[i];
        long value = 0;
        switch (key.kind) {
        case SettingKey<Record>::Kind::Int:
            if (ReadBoundedInt(config, key.name, key.minimum, key.maximum, value))
                record.*key.intField = static_cast<int>(value);
            break;
        case SettingKey<Record>::Kind::Bool:
            if (ReadBoundedInt(config, key.name, 0, 1, value))
                record.*key.boolField = value != 0;
            break;
        case SettingKey<Record>::Kind::Colour:
            ReadColourKey(config, key.name, record.*key.colourField);
            break;
        case SettingKey<Record>::Kind::String:
            config.Read(key.name, &(record.*key.stringField));
            break;
        }
    }
}

template <class Record>
void SaveKeys(wxConfigBase& config, const Record& record, const SettingKey<Record>* keys, size_t count)
{
    config.SetPath("/");
    for (size_t i = 0; i < count; ++i) {
        const SettingKey<Record>& key = keys[i];
        switch (key.kind) {
        case SettingKey<Record>::Kind::Int:
            config.Write(key.name, static_cast<long>(record.*key.intField));
            break;
        case SettingKey<Record>::Kind::Bool:
            config.Write(key.name, static_cast<long>(record.*key.boolField ? 1 : 0));
            break;
        case SettingKey<Record>::Kind::Colour:
            WriteColourKey(config, key.name, record.*key.colourField);
            break;
        case SettingKey<Record>::Kind::String:
            config.Write(key.name, record.*key.stringField);
            break;
        }
    }
}
