// The settings file and the records read from it. The first byte of the input chooses what
// the rest is, by its value modulo 5:
//  0: the whole settings file, read as the frame reads it (window placement, view and
//     application settings);
//  1: a text palette definition, whose definition text and whose rows in the settings dialog
//     must give the same colours;
//  2: a JASC-PAL palette file, whose rows in the settings dialog must give its colours;
//  3: a window placement, which must read back as itself once formatted;
//  4: one history list value, kept to a number of entries that the byte also gives.
// 255 alone: the whole settings file, read, then written and read again until it is stable.
// That is slow (wxFileConfig makes thousands of allocations for the records it writes), so
// only one byte value asks for it.
#include <memory>

#include <wx/fileconf.h>
#include <wx/log.h>
#include <wx/mstream.h>

#include "support.h"
#include "settings/appsettings.h"
#include "settings/palette.h"
#include "settings/placement.h"
#include "settings/settingsfile.h"
#include "settings/settingslogic.h"
#include "settings/viewsettings.h"

namespace {

struct Records {
    wxString placement;
    ViewSettings view;
    AppSettings app;

    void Load(wxConfigBase& config)
    {
        config.Read("WindowPlacement", &placement);
        WindowPlacement parsed;
        ParsePlacement(placement, parsed);
        view.Load(config);
        app.Load(config);
    }

    // The settings file text of the records.
    std::string Save() const
    {
        wxMemoryInputStream empty("", 0);
        wxFileConfig config(empty);
        config.Write("WindowPlacement", placement);
        view.Save(config);
        app.Save(config);
        wxMemoryOutputStream out;
        FUZZ_CHECK(config.Save(out));
        std::string text(out.GetLength(), '\0');
        out.CopyTo(&text[0], text.size());
        return text;
    }
};

std::string Reloaded(const std::string& text)
{
    wxMemoryInputStream in(text.data(), text.size());
    wxFileConfig config(in);
    Records records;
    records.Load(config);
    return records.Save();
}

// In the program, a warning the toolkit logs while reading is a message box of its own.
class FailOnToolkitLog : public wxLog {
public:
    FailOnToolkitLog() : m_previous(wxLog::SetActiveTarget(this)) {}
    ~FailOnToolkitLog() override { wxLog::SetActiveTarget(m_previous); }

protected:
    void DoLogRecord(wxLogLevel level, const wxString& text, const wxLogRecordInfo&) override
    {
        if (level <= wxLOG_Warning)
            FuzzFail(text.utf8_str(), __FILE__, __LINE__);
    }

private:
    wxLog* m_previous;
};

Records ReadSettingsFile(const std::string& text)
{
    const std::string path = FuzzFolder() + "/O_Hex.ini";
    WriteFixture(path, text);
    FailOnToolkitLog failOnLog;
    std::unique_ptr<wxFileConfig> config = OpenSettingsFile(wxString::FromUTF8(path));
    Records records;
    records.Load(*config);
    return records;
}

void StableSettings(const std::string& text)
{
    // Written once, the records may lose what only reading kept (empty history entries,
    // entries cut to length); from then on they must stay the same.
    const std::string once = ReadSettingsFile(text).Save();
    const std::string twice = Reloaded(once);
    if (twice != once)
        FUZZ_CHECK(Reloaded(twice) == twice);
}

// The settings dialog rebuilds a palette from the rows of its entry list.
void CheckRows(const oxPalette& palette)
{
    const oxPalette rows(JoinPaletteRows(PaletteRows(palette)));
    FUZZ_CHECK(rows.GetError().empty());
    for (unsigned value = 0; value < 256; ++value)
        FUZZ_CHECK(rows.GetColour(value) == palette.GetColour(value));
}

void PaletteDefinition(const wxString& text)
{
    const oxPalette palette(text);
    if (!palette.GetError().empty())
        return;
    const oxPalette again(palette.GetDefinitionText());
    FUZZ_CHECK(again.GetError().empty());
    for (unsigned value = 0; value < 256; ++value)
        FUZZ_CHECK(again.GetColour(value) == palette.GetColour(value));
    CheckRows(palette);
    for (int value = -1; value <= 256; ++value)
        palette.FindEntry(value);
}

void PaletteFile(const std::string& bytes)
{
    const std::string path = FuzzFolder() + "/palette.pal";
    WriteFixture(path, bytes);
    oxPalette palette;
    if (palette.ReadPalFile(wxString::FromUTF8(path)).empty())
        CheckRows(palette);
    palette.GetDefinitionText();
}

bool Same(const WindowPlacement& a, const WindowPlacement& b)
{
    return a.left == b.left && a.top == b.top && a.width == b.width && a.height == b.height &&
           a.maximized == b.maximized;
}

void Placement(const wxString& text)
{
    const WindowPlacement untouched{-7, -8, -9, -10, true};
    WindowPlacement placement = untouched;
    if (!ParsePlacement(text, placement)) {
        FUZZ_CHECK(Same(placement, untouched));
        return;
    }
    FUZZ_CHECK(placement.width > 0 && placement.height > 0);
    WindowPlacement again;
    FUZZ_CHECK(ParsePlacement(FormatPlacement(placement), again) && Same(again, placement));
}

void HistoryList(const wxString& value, int most)
{
    wxMemoryInputStream empty("", 0);
    wxFileConfig config(empty);
    config.Write("asFindText", value);
    wxArrayString list;
    ReadStringList(config, "asFindText", list, most);
    FUZZ_CHECK(most < 0 || list.size() <= size_t(most));
    WriteStringList(config, "asFindText", list, -1);
    wxArrayString again;
    ReadStringList(config, "asFindText", again, -1);
    // Entries are stored cut to 1024 characters.
    for (const wxString& entry : list)
        FUZZ_CHECK(entry.empty() || again.Index(entry.Left(1024), true, false) != wxNOT_FOUND);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const std::string rest(reinterpret_cast<const char*>(data) + 1, size - 1);
    if (data[0] == 255) {
        StableSettings(rest);
        return 0;
    }
    switch (data[0] % 5) {
    case 0: ReadSettingsFile(rest); break;
    case 1: PaletteDefinition(FuzzText(rest)); break;
    case 2: PaletteFile(rest); break;
    case 3: Placement(FuzzText(rest)); break;
    case 4: HistoryList(FuzzText(rest), int(data[0] / 5) - 10); break;
    }
    return 0;
}
