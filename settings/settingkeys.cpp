/*
 * Helpers behind LoadKeys and SaveKeys: a bounded integer read, and colour keys parsed with the
 * palette's ReadColor and written as three channel values.
 */
#include "settings/settingkeys.h"

#include "settings/palette.h"
#include "util/numformat.h"

bool ReadBoundedInt(wxConfigBase& config, const wxString& key, long minimum, long maximum, long& value)
{
    long read = 0;
    // A failed read or a value outside the bounds returns before `value` is touched.
    if (!config.Read(key, &read) || read < minimum || read > maximum)
        return false;
    value = read;
    return true;
}

bool ReadColourKey(wxConfigBase& config, const wxString& key, uint32_t& colour)
{
    wxString text;
    if (!config.Read(key, &text))
        return false;
    // With no delimiters, only blanks split the tokens.
    PaletteTokenizer tokens(text, wxString());
    uint32_t read = 0;
    if (!ReadColor(tokens, read))
        return false;
    colour = read;
    return true;
}

void WriteColourKey(wxConfigBase& config, const wxString& key, uint32_t colour)
{
    // The channels are unpacked from 0x00BBGGRR as red, green and blue; the top byte is not
    // written.
    config.Write(key, ColourToString(colour & 0xFF, (colour >> 8) & 0xFF, (colour >> 16) & 0xFF));
}
