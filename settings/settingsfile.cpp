/*
 * Decides where the settings file lives, then reads and writes it through the toolkit's
 * file-config class. DecidedSettings chooses the path once per run: the override folder, or beside
 * the executable, or the user's config folder, possibly with a read-only seed file beside the
 * executable. ReadSettingsText reads the file (or, when it is missing, the seed) whole, decodes it
 * line by line, and drops with a note every line the toolkit's reader would reject; the
 * constructor then hands the kept UTF-8 text to wxFileConfig. Flush writes the whole file again
 * and refuses when the file existed but could not be read. SetConfigFolderOverride must come
 * before the first path lookup, because both paths are cached in statics.
 */
#include "settings/settingsfile.h"

#include <cstdio>
#include <cstring>
#include <set>
#include <vector>

#include <wx/filename.h>
#include <wx/log.h>
#include <wx/mstream.h>
#include <wx/stdpaths.h>
#include <wx/utils.h>

#include "platform/fileio.h"
#include "settings/settingkeys.h"
#include "util/userprompts.h"
#include "util/visibletext.h"

const char kSettingsFileName[] = "O_Hex.ini";
const char kStructuresFileName[] = "structures.ini";

namespace {

// Larger than any settings file the program writes by far; a bigger one is not read whole.
const uint64_t kMostSettingsBytes = 16 << 20;

// A function-local static, so the folder exists before any other static can read it.
wxString& FolderOverride()
{
    static wxString folder;
    return folder;
}

wxString OverridePath(const wxString& fileName)
{
    return wxFileName(FolderOverride(), fileName).GetFullPath();
}

// This run's settings file, once decided.
const SettingsFileChoice* g_decidedSettings = nullptr;

const SettingsFileChoice& DecidedSettings()
{
    // The lambda runs only once; with an override the choice has no seed.
    static const SettingsFileChoice choice = [] {
        if (!FolderOverride().empty())
            return SettingsFileChoice{OverridePath(kSettingsFileName), wxString()};
        return ChooseSettingsFile(FindConfigFolders());
    }();
    g_decidedSettings = &choice;
    return choice;
}

wxString ErrorText(int error)
{
    return wxString::Format("%s (error %d)", wxString(std::strerror(error)), error);
}

// Tells whether an existing file can be opened for writing; it is closed at once.
bool OpensForWriting(const wxString& path)
{
    int error = 0;
    FileKind kind;
    const int fd = OpenRegularFile(path, true, error, kind);
    if (fd < 0)
        return false;
    CloseFile(fd);
    return true;
}

enum class ReadResult { Read, Missing, Failed };

// Missing only when the path is absent before opening; a file that vanishes after that check fails
// with the error text instead.
ReadResult ReadWholeFile(const wxString& path, std::string& bytes, wxString& problem)
{
    if (IdentifyPath(path).kind == FileKind::Missing)
        return ReadResult::Missing;
    int error = 0;
    FileKind kind;
    const int fd = OpenRegularFile(path, false, error, kind);
    if (fd < 0) {
        // For something other than a regular file, the error names what the path is rather than
        // giving an errno text.
        problem = kind == FileKind::Regular || kind == FileKind::Missing
                      ? ErrorText(error)
                      : "it is " + DescribeFileKind(kind);
        return ReadResult::Failed;
    }
    uint64_t length = 0;
    bool ok = GetFileLength(fd, length);
    // A file over the size limit fails without an errno text.
    if (ok && length > kMostSettingsBytes) {
        problem = "it is too large";
    } else if (ok) {
        bytes.resize(length);
        ok = ReadAt(fd, 0, &bytes[0], length);
    }
    // errno comes from whichever of GetFileLength or ReadAt failed.
    if (!ok)
        problem = ErrorText(errno);
    CloseFile(fd);
    return problem.empty() ? ReadResult::Read : ReadResult::Failed;
}

void Note(const wxString& text)
{
    // Each note is flushed at once, so notes appear in the order they happen.
    std::fputs(text.utf8_str(), stdout);
    std::fflush(stdout);
}

// Why the toolkit's reader cannot take a value as it stands, or null. It reads a value in
// double quotes as a whole and asserts on a quote inside it; a backslash escapes the next
// character.
const char* CheckValue(const wxString& value)
{
    const size_t length = value.length();
    const bool quoted = length > 0 && value[0] == '"';
    // Scanning starts after an opening quote. A backslash consumes the next character, so a
    // trailing lone backslash fails; a quote is allowed only as the last character. For example,
    // "a"b" fails at its second quote.
    for (size_t i = quoted ? 1 : 0; i < length; ++i) {
        if (value[i] == '\\') {
            if (++i == length)
                return "a backslash at its end";
        } else if (quoted && value[i] == '"' && i != length - 1) {
            return "a double quote inside a quoted value";
        }
    }
    return nullptr;
}

// Why the toolkit cannot take a group name as it stands, or null; `key` receives the name
// by which the toolkit tells groups apart.
const char* CheckGroupName(const wxString& name, wxString& key)
{
    if (name.empty())
        return "an empty group name";
    if (name.find('\\') != wxString::npos)
        return "a backslash in a group name";
    // The escape character is 0, so a backslash would get no special meaning here; it is already
    // refused above. "a//b" fails on its empty part.
    const wxArrayString parts = wxSplit(name, '/', 0);
    for (const wxString& part : parts)
        if (part.empty() || part == "." || part == "..")
            return "a group path with an empty, \".\" or \"..\" part";
    // Groups are told apart by lower case, so "[Main]" and "[main]" count as the same group.
    key = name.Lower();
    return nullptr;
}

// Reads lines the way the toolkit's reader does and keeps those it takes as they are.
class LineChecker {
public:
    // The reason a line is skipped, or null to keep it.
    const char* Check(const wxString& line)
    {
        // A zero character, a surrogate code or anything above 0x10FFFF makes the line skipped.
        if (line.find(wxUniChar(0)) != wxString::npos)
            return "a zero character";
        for (wxUniChar c : line) {
            const wxUint32 code = c.GetValue();
            if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                return "a character that is no Unicode character";
        }
        size_t i = 0;
        while (i < line.length() && wxIsspace(line[i]))
            ++i;
        // Blank lines and lines beginning with ";" or "#" after leading white space are kept as
        // they are.
        if (i == line.length() || line[i] == ';' || line[i] == '#')
            return nullptr;
        if (line[i] == '[') {
            const char* reason = CheckGroupLine(line, i);
            // After a skipped group line, every entry is skipped too until the next group line.
            // Otherwise, with the group line gone from the kept text, those entries would fall
            // under the previous group.
            m_skippingGroup = reason != nullptr;
            return reason;
        }
        if (m_skippingGroup)
            return "an entry of a skipped group line";
        return CheckEntryLine(line, i);
    }

private:
    const char* CheckGroupLine(const wxString& line, size_t start)
    {
        // The name ends at the first "]", so a group name can never hold one.
        const size_t end = line.find(']', start);
        if (end == wxString::npos)
            return "a group line without \"]\"";
        // After the "]", only blanks may follow, or a comment that ends the check.
        for (size_t i = end + 1; i < line.length(); ++i) {
            if (line[i] == '#' || line[i] == ';')
                break;
            if (line[i] != ' ' && line[i] != '\t')
                return "text after a group line";
        }
        wxString key;
        if (const char* reason = CheckGroupName(line.substr(start + 1, end - start - 1), key))
            return reason;
        // A second line naming the same group (compared in lower case) is dropped; the first one
        // stays.
        if (!m_groups.insert(key).second)
            return "a repeated group";
        m_group = key;
        return nullptr;
    }

    const char* CheckEntryLine(const wxString& line, size_t start)
    {
        const size_t equals = line.find('=', start);
        if (equals == wxString::npos)
            return "no \"=\"";
        wxString name = line.substr(start, equals - start);
        // Trim strips the right side; leading white space was already skipped by Check.
        name.Trim();
        if (name.empty())
            return "no key";
        if (name.find_first_of("\\/") != wxString::npos || name[0] == '!')
            return "a key with \"\\\", \"/\" or a leading \"!\"";
        size_t value = equals + 1;
        while (value < line.length() && wxIsspace(line[value]))
            ++value;
        if (const char* reason = CheckValue(line.substr(value)))
            return reason;
        // A key is identified by its group and its lower-case name. Keys before any group line
        // have an empty group, giving "/name". A repeat in the same group is dropped and the first
        // one kept.
        if (!m_keys.insert(m_group + "/" + name.Lower()).second)
            return "a repeated key";
        return nullptr;
    }

    wxString m_group;
    bool m_skippingGroup = false;
    std::set<wxString> m_groups;
    std::set<wxString> m_keys;
};

// The lines of `text` that the toolkit's reader takes, as UTF-8; every other line is noted.
std::string CheckedSettingsText(const wxString& text, const wxString& path)
{
    LineChecker checker;
    wxString kept;
    size_t number = 0;
    for (size_t start = 0; start < text.length();) {
        // A line ends at CR, at LF or at CRLF, so "a\r\nb\rc" gives three lines. Line numbers in
        // the notes count from 1.
        size_t end = text.find_first_of("\r\n", start);
        if (end == wxString::npos)
            end = text.length();
        const wxString line = text.substr(start, end - start);
        ++number;
        if (const char* reason = checker.Check(line))
            Note(wxString::Format("%s, line %zu skipped (%s): %s\n", path, number, reason,
                                  VisibleText(line)));
        else
            kept << line << '\n';
        // CRLF is stepped over as one line end. At the end of the text, the compare fails and the
        // loop steps past the length, which ends it.
        start = end + (text.compare(end, 2, "\r\n") == 0 ? 2 : 1);
    }
    return std::string(kept.utf8_str());
}

// The file's bytes as text, line by line: UTF-8 where a line is valid UTF-8, so that one line
// of another encoding cannot change how the others read; such a line is read as Latin-1 and
// noted. A file that begins with a byte-order mark of UTF-16 or UTF-32 is read in that.
wxString DecodeSettingsBytes(const std::string& bytes, const wxString& path)
{
    // These are the byte-order marks FF FE, FE FF and 00 00 FE FF; wxConvAuto then picks the
    // encoding from the mark.
    const bool wide = bytes.compare(0, 2, "\xFF\xFE") == 0 || bytes.compare(0, 2, "\xFE\xFF") == 0 ||
                      bytes.compare(0, 4, std::string("\0\0\xFE\xFF", 4)) == 0;
    if (wide)
        return wxString(bytes.data(), wxConvAuto(), bytes.size());
    // A UTF-8 byte-order mark is skipped.
    const size_t bom = bytes.compare(0, 3, "\xEF\xBB\xBF") == 0 ? 3 : 0;
    wxString text;
    size_t number = 0;
    for (size_t start = bom; start < bytes.size();) {
        // Lines are split on LF only here; a CR stays in the line and is treated as a line end
        // later by CheckedSettingsText.
        size_t end = bytes.find('\n', start);
        if (end == std::string::npos)
            end = bytes.size();
        const char* line = bytes.data() + start;
        const size_t length = end - start;
        ++number;
        // With a null buffer, ToWChar only checks that the bytes convert.
        if (wxConvUTF8.ToWChar(nullptr, 0, line, length) != wxCONV_FAILED) {
            text += wxString::FromUTF8(line, length);
        } else {
            const wxString latin1(line, wxConvISO8859_1, length);
            Note(wxString::Format("%s, line %zu is not UTF-8 and was read as Latin-1: %s\n", path,
                                  number, VisibleText(latin1)));
            text += latin1;
        }
        // The LF is put back only where one was, so the last line keeps whether or not it had a
        // line end.
        if (end < bytes.size())
            text += '\n';
        start = end + 1;
    }
    return text;
}

// The checked text, and whether `path` itself could be read (or is missing).
std::pair<std::string, bool> ReadSettingsText(const wxString& path, const wxString& seed)
{
    std::string bytes;
    wxString problem;
    wxString read = path;
    ReadResult result = ReadWholeFile(path, bytes, problem);
    // The seed is read only when the file itself is missing and a seed was given.
    if (result == ReadResult::Missing && !seed.empty()) {
        read = seed;
        result = ReadWholeFile(seed, bytes, problem);
    }
    // Only the file itself must never be overwritten unread; a seed is only read.
    const bool readable = result != ReadResult::Failed || read != path;
    if (result == ReadResult::Failed)
        Note(wxString::Format("Couldn't read the settings file %s: %s.\n", read, problem));
    // A missing file with no seed gives empty text that is still readable.
    if (result != ReadResult::Read)
        return {std::string(), readable};
    return {CheckedSettingsText(DecodeSettingsBytes(bytes, read), read), readable};
}

// wxFileConfig takes an lvalue stream. The temporary memory stream lives until the end of the full
// expression, which covers the base-class constructor call.
wxInputStream& Lvalue(wxInputStream&& stream)
{
    return stream;
}

bool WriteWholeFile(const wxString& path, const std::string& bytes, int& error)
{
    ReplacementFile replacement(path);
    const int fd = replacement.Create(error);
    if (fd >= 0) {
        // A failed write returns errno without calling Commit.
        if (!WriteAll(fd, bytes.data(), bytes.size())) {
            error = errno;
            return false;
        }
        return replacement.Commit(error);
    }
    // A file that may be written in a folder that may not: written over in place.
    FileKind kind;
    int inPlaceError = 0;
    const int file = OpenRegularFile(path, true, inPlaceError, kind);
    if (file < 0) {
        // When the file is missing, the replacement's error is kept, because the in-place error
        // adds nothing.
        if (kind != FileKind::Missing)
            error = inPlaceError;
        return false;
    }
    // SetFileLength cuts off whatever is left of a longer old file.
    const bool ok = WriteAt(file, 0, bytes.data(), bytes.size()) &&
                    SetFileLength(file, bytes.size()) && SyncFile(file);
    if (!ok)
        error = errno;
    CloseFile(file);
    return ok;
}

}  // namespace

ConfigFolders FindConfigFolders()
{
    ConfigFolders folders;
    folders.executableFolder = wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath();
    folders.executableFolderWritable =
        !folders.executableFolder.empty() && wxFileName::IsDirWritable(folders.executableFolder);
    wxString configHome;
    // XDG_CONFIG_HOME is used only when it is set and absolute; otherwise ~/.config is used. The
    // user folder is "O_Hex" inside it.
    if (!wxGetEnv("XDG_CONFIG_HOME", &configHome) || !wxFileName(configHome).IsAbsolute())
        configHome = wxFileName(wxGetHomeDir(), ".config").GetFullPath();
    folders.userFolder = wxFileName(configHome, "O_Hex").GetFullPath();
    return folders;
}

wxString ChooseConfigFile(const wxString& fileName, const ConfigFolders& folders)
{
    if (!folders.executableFolder.empty()) {
        const wxString beside = wxFileName(folders.executableFolder, fileName).GetFullPath();
        // A file beside the executable is used when it exists or when that folder is writable.
        // Unlike ChooseSettingsFile, this does not test whether the file itself can be written.
        if (wxFileName::FileExists(beside) || folders.executableFolderWritable)
            return beside;
    }
    return wxFileName(folders.userFolder, fileName).GetFullPath();
}

SettingsFileChoice ChooseSettingsFile(const ConfigFolders& folders)
{
    SettingsFileChoice choice;
    choice.path = wxFileName(folders.userFolder, kSettingsFileName).GetFullPath();
    if (folders.executableFolder.empty())
        return choice;
    const wxString beside = wxFileName(folders.executableFolder, kSettingsFileName).GetFullPath();
    // Beside the executable: a missing file is used only when the folder is writable. A writable
    // existing file is used. A read-only one becomes the seed, and the user folder's file is used
    // instead.
    if (IdentifyPath(beside).kind == FileKind::Missing) {
        if (folders.executableFolderWritable)
            choice.path = beside;
    } else if (OpensForWriting(beside)) {
        choice.path = beside;
    } else {
        choice.seed = beside;
    }
    return choice;
}

wxString GetSettingsFilePath()
{
    return DecidedSettings().path;
}

wxString GetStructuresFilePath()
{
    // Cached on the first call, so a later override does not change it.
    static const wxString path = FolderOverride().empty()
                                     ? ChooseConfigFile(kStructuresFileName, FindConfigFolders())
                                     : OverridePath(kStructuresFileName);
    return path;
}

void SetConfigFolderOverride(const wxString& folder)
{
    FolderOverride() = folder;
}

// Delegating lets ReadSettingsText run before the wxFileConfig base is built from its text.
SettingsFile::SettingsFile(const wxString& path, const wxString& seed)
    : SettingsFile(path, ReadSettingsText(path, seed))
{
}

SettingsFile::SettingsFile(const wxString& path, const std::pair<std::string, bool>& text)
    : wxFileConfig(Lvalue(wxMemoryInputStream(text.first.data(), text.first.size())),
                   wxConvUTF8),
      m_path(path),
      m_readable(text.second)
{
    ReadVerbatim(*this);
}

// The argument is ignored. The whole configuration is saved to memory as UTF-8 and then written as
// one file.
bool SettingsFile::Flush(bool)
{
    wxString problem;
    if (!m_readable) {
        problem = "The file could not be read, so it is left as it was.";
    } else {
        wxMemoryOutputStream out;
        Save(out, wxConvUTF8);
        std::string bytes(out.GetLength(), '\0');
        out.CopyTo(&bytes[0], bytes.size());
        int error = 0;
        if (WriteWholeFile(m_path, bytes, error))
            return true;
        problem = ErrorText(error);
    }
    // Every failure is shown to the user and returns false.
    ShowMessage(wxString::Format("Couldn't save the settings to %s.\n%s", m_path, problem));
    return false;
}

std::unique_ptr<SettingsFile> OpenSettingsFile(const wxString& path)
{
    const wxString folder = wxFileName(path).GetPath();
    // The folder is made with mode 0700, and any parents as well; log messages are silenced, so a
    // failure only shows up when saving.
    if (!folder.empty() && !wxFileName::DirExists(folder)) {
        // A folder that cannot be made is said once, when the settings are saved.
        wxLogNull quiet;
        wxFileName::Mkdir(folder, 0700, wxPATH_MKDIR_FULL);
    }
    // The seed applies only to this run's decided path, and only after DecidedSettings has run;
    // any other path opens without a seed.
    const bool own = g_decidedSettings && g_decidedSettings->path == path;
    return std::make_unique<SettingsFile>(path, own ? g_decidedSettings->seed : wxString());
}
