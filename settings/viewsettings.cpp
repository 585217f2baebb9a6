/*
 * Declares a view's stored keys as one table that both Load and Save walk, and builds the three
 * palettes after loading. The desktop's font smoothing comes from a query held in a function-local
 * static; SetFontSmoothingQuery replaces it, and GetFontQuality consults it only when the view's
 * quality is negative. The last-used record is also a function-local static, created with defaults
 * on first call.
 */
#include "settings/viewsettings.h"

#include <cstdio>

#include "platform/fileio.h"
#include "settings/settingkeys.h"

namespace {

using Key = SettingKey<ViewSettings>;
using VS = ViewSettings;

// The stored keys in the order they are read and written, with the bounds of each integer:
// the views divide by several of them and size their buffers with others.
const Key kViewKeys[] = {
    IntKey("iLineBytes", &VS::iLineBytes, 1, 65536),
    IntKey("iAddressDigits", &VS::iAddressDigits, 1, 64),
    IntKey("iExtraLineSpace", &VS::iExtraLineSpace, 0, 1000),
    IntKey("iAddressBase", &VS::iAddressBase, 2, 16),
    IntKey("iByteBase", &VS::iByteBase, 2, 16),
    IntKey("iDigitGrouping", &VS::iDigitGrouping, 1, 65536),
    IntKey("iGroupSpace", &VS::iGroupSpace, 0, 1000),
    IntKey("iPanePad", &VS::iPanePad, 0, 1000),
    BoolKey("bGridLines", &VS::bGridLines),
    BoolKey("bPrettyAddress", &VS::bPrettyAddress),
    BoolKey("bAdjustLineBytes", &VS::bAdjustLineBytes),
    BoolKey("bAbsoluteAddresses", &VS::bAbsoluteAddresses),
    BoolKey("bShowRuler", &VS::bShowRuler),
    BoolKey("bHighlightModified", &VS::bHighlightModified),
    BoolKey("bStickyAddr", &VS::bStickyAddr),
    BoolKey("bFontCharsOnly", &VS::bFontCharsOnly),
    IntKey("iCodePage", &VS::iCodePage, 0, 65535),
    StringKey("sFont", &VS::sFont),
    BoolKey("bFakeMonoSpace", &VS::bFakeMonoSpace),
    StringKey("TextPalette", &VS::TextPalette),
    ColourKey("clrSelBack", &VS::clrSelBack),
    ColourKey("clrSelBorder", &VS::clrSelBorder),
    ColourKey("clrModBack", &VS::clrModBack),
    ColourKey("clrAdr", &VS::clrAdr),
    ColourKey("clrAdrBack", &VS::clrAdrBack),
    ColourKey("clrWndBack", &VS::clrWndBack),
    ColourKey("clrTextBack", &VS::clrTextBack),
    ColourKey("clrAnsiBack", &VS::clrAnsiBack),
    ColourKey("clrUnicodeBack", &VS::clrUnicodeBack),
    ColourKey("clrGrid", &VS::clrGrid),
    ColourKey("clrHighlight", &VS::clrHighlight),
    BoolKey("bEvenOddColors", &VS::bEvenOddColors),
    ColourKey("clrEOText0", &VS::clrEOText0),
    ColourKey("clrEOText1", &VS::clrEOText1),
    ColourKey("clrEOBack0", &VS::clrEOBack0),
    ColourKey("clrEOBack1", &VS::clrEOBack1),
};

FontSmoothingQuery& SmoothingQuery()
{
    // Empty until SetFontSmoothingQuery installs one; GetFontQuality reads an empty query as
    // Unknown.
    static FontSmoothingQuery query;
    return query;
}

void ReportPaletteError(const wxString& what, const wxString& error)
{
    // Written to standard output as UTF-8.
    std::printf("%s: %s\n", what.utf8_str().data(), error.utf8_str().data());
}

}  // namespace

void ViewSettings::Load(wxConfigBase& config)
{
    // Keys come first, so TextPalette, clrSelBack and clrModBack hold the loaded values before the
    // palettes are built from them.
    LoadKeys(config, *this, kViewKeys, WXSIZEOF(kViewKeys));

    // Only a regular file is read as a palette file: a FIFO or a device would block or
    // never end.
    if (!TextPalette.empty() && IdentifyPath(TextPalette).kind == FileKind::Regular) {
        // Starts from an empty palette rather than from whatever the view held before.
        palText = oxPalette();
        const wxString error = palText.ReadPalFile(TextPalette);
        if (!error.empty())
            ReportPaletteError("Palette file \"" + TextPalette + "\"", error);
        // Here the selection and modified palettes are plain copies, without the blend that
        // SetTextPalette applies.
        palSelection = palText;
        palModified = palText;
    } else {
        // Anything else, including a path that does not name a regular file, is parsed as a
        // definition.
        SetTextPalette(TextPalette);
    }
}

void ViewSettings::Save(wxConfigBase& config) const
{
    SaveKeys(config, *this, kViewKeys, WXSIZEOF(kViewKeys));
}

void ViewSettings::SetTextPalette(const wxString& text)
{
    TextPalette = text;
    const wxString error = palText.SetDefinition(text);
    if (!error.empty())
        ReportPaletteError("Palette \"" + text + "\"", error);
    // The copies are taken after parsing and blended on their own, so palText itself stays
    // unblended.
    palSelection = palText;
    palSelection.Blend(clrSelBack, kPaletteBlendFactor);
    palModified = palText;
    palModified.Blend(clrModBack, kPaletteBlendFactor);
}

int ViewSettings::GetFontQuality() const
{
    if (iFontQuality >= 0)
        return iFontQuality;
    const FontSmoothingQuery& query = SmoothingQuery();
    // With no query installed, and for Unknown or Off, the result is 1, which
    // SmoothingOfFontQuality turns back into Unknown.
    switch (query ? query() : FontSmoothing::Unknown) {
    case FontSmoothing::Grey:
        return 4;
    case FontSmoothing::Subpixel:
        return 5;
    default:
        return 1;
    }
}

FontSmoothing SmoothingOfFontQuality(int quality)
{
    switch (quality) {
    case 3:
        return FontSmoothing::Off;
    case 4:
        return FontSmoothing::Grey;
    case 5:
        return FontSmoothing::Subpixel;
    default:
        return FontSmoothing::Unknown;
    }
}

ViewSettings& LastUsedViewSettings()
{
    static ViewSettings settings;
    return settings;
}

void SetFontSmoothingQuery(FontSmoothingQuery query)
{
    SmoothingQuery() = std::move(query);
}
