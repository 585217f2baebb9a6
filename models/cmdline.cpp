/*
 * Turns the program's command line into a request. If everything after the program path names one
 * existing thing that is not a directory, it is taken whole as one path. Otherwise it is split
 * Unix-style and parsed by wxCmdLineParser against a table of help, pid, exe and file arguments.
 * The parser's messages are captured rather than printed and go into an error request with the
 * usage text. Helpers quote and rebuild command lines, expand wildcards within a folder, probe a
 * file before it is opened, and turn text into UTF-16 ending in two zero bytes and back.
 */
#include "models/cmdline.h"

#include <climits>
#include <string>
#include <vector>

#include <wx/cmdline.h>
#include <wx/dir.h>
#include <wx/file.h>
#include <wx/log.h>
#include <wx/msgout.h>

#include "platform/codepage.h"

namespace {

bool IsBlank(wxUniChar ch)
{
    return ch == ' ' || ch == '\t';
}

bool NeedsQuotes(const wxString& item)
{
    // An empty item needs quotes, or it would vanish when the line is split again.
    if (item.empty())
        return true;
    for (wxUniChar ch : item)
        if (IsBlank(ch) || ch == '"' || ch == '\'' || ch == '\\')
            return true;
    return false;
}

// Where the first item of `line` ends, read by the rules of the Unix-style splitter.
size_t EndOfFirstItem(const wxString& line)
{
    size_t i = 0;
    while (i < line.length() && IsBlank(line[i]))
        ++i;
    wxUniChar quote = 0;
    bool escaped = false;
    // A backslash escapes the next character even inside quotes. E.g. for "a b" c the blank inside
    // the quotes does not end the item; the blank after them does, at index 5.
    for (; i < line.length(); ++i) {
        const wxUniChar ch = line[i];
        if (escaped) {
            escaped = false;
        } else if (ch == '\\') {
            escaped = true;
        } else if (quote != 0) {
            if (ch == quote)
                quote = 0;
        } else if (ch == '"' || ch == '\'') {
            quote = ch;
        } else if (IsBlank(ch)) {
            break;
        }
    }
    return i;
}

// Keeps what the parser prints, so that it can be shown in a message box.
class CapturedOutput : public wxMessageOutput {
public:
    void Output(const wxString& text) override { m_text += text; }
    const wxString& Text() const { return m_text; }

private:
    wxString m_text;
};

// The wxCMD_LINE_NONE entry ends the table. Files are optional and may repeat.
const wxCmdLineEntryDesc kCommandLineTable[] = {
    {wxCMD_LINE_SWITCH, "h", "help", "show this help message", wxCMD_LINE_VAL_NONE,
     wxCMD_LINE_OPTION_HELP},
    {wxCMD_LINE_OPTION, "p", "pid", "Process ID", wxCMD_LINE_VAL_NUMBER, 0},
    {wxCMD_LINE_OPTION, "e", "exe", "Process name", wxCMD_LINE_VAL_STRING, 0},
    {wxCMD_LINE_PARAM, nullptr, nullptr, "File", wxCMD_LINE_VAL_STRING,
     wxCMD_LINE_PARAM_OPTIONAL | wxCMD_LINE_PARAM_MULTIPLE},
    {wxCMD_LINE_NONE, nullptr, nullptr, nullptr, wxCMD_LINE_VAL_NONE, 0},
};

bool IsLongOptionNameChar(wxUniChar ch)
{
    return wxIsalnum(ch) || ch == '-' || ch == '_';
}

// The toolkit's parser asserts on a long option whose name is empty ("--=x"): such an
// argument, where the parser would read it as an option, is refused here with the parser's
// own kind of message. Scanning stops where the parser's would (help, or the end of options);
// an option that takes a value skips the argument that holds it.
wxString CheckLongOptionNames(const std::vector<std::wstring>& args)
{
    // Starts at 1 because the first argument is the program path.
    for (size_t i = 1; i < args.size(); ++i) {
        const wxString arg(args[i]);
        if (arg == "--" || arg == "-h" || arg == "--help")
            break;
        // These take their value from the next argument, which is skipped, so a value such as --=x
        // after -e is not flagged.
        if (arg == "-p" || arg == "-e" || arg == "--pid" || arg == "--exe")
            ++i;
        else if (arg.length() > 2 && arg.StartsWith("--") && !IsLongOptionNameChar(arg[2]))
            return wxString::Format("Unknown long option '%s'\n", arg.substr(2));
    }
    return wxString();
}

} // namespace

wxString QuoteCommandLineItem(const wxString& item)
{
    // E.g. a"b becomes "a\"b" in quotes, and an item without blanks, quotes or backslashes is
    // returned as it is.
    if (!NeedsQuotes(item))
        return item;
    wxString quoted = "\"";
    for (wxUniChar ch : item) {
        if (ch == '"' || ch == '\\')
            quoted += '\\';
        quoted += ch;
    }
    quoted += '"';
    return quoted;
}

wxString RebuildCommandLine(const wxArrayString& items)
{
    wxString line;
    for (size_t i = 0; i < items.size(); ++i) {
        if (i > 0)
            line += ' ';
        // With two arguments or more the first is quoted: the rest then never reads as one
        // path with blanks, a rule meant for a line typed unsplit.
        if (i == 1 && items.size() > 2 && !NeedsQuotes(items[i]))
            line += '"' + items[i] + '"';
        else
            line += QuoteCommandLineItem(items[i]);
    }
    return line;
}

wxArrayString SplitCommandLine(const wxString& line)
{
    return wxCmdLineParser::ConvertStringToArgs(line, wxCMD_LINE_SPLIT_UNIX);
}

wxString SkipProgramPath(const wxString& line, wxString* program)
{
    size_t end = EndOfFirstItem(line);
    if (program) {
        // The first item is split again on its own so that its quotes and escapes are removed,
        // e.g. "/opt/my app" f gives the program /opt/my app and the rest f.
        wxArrayString first = SplitCommandLine(line.substr(0, end));
        *program = first.empty() ? wxString() : first[0];
    }
    while (end < line.length() && IsBlank(line[end]))
        ++end;
    return line.substr(end);
}

bool IsRestOnePath(const wxString& rest)
{
    // An empty rest, or one that starts with a quote, is never taken as one raw path.
    if (rest.empty() || rest[0] == '"')
        return false;
    // An unquoted path with blanks is taken whole when it names anything other than a missing path
    // or a directory.
    FileKind kind = IdentifyPath(rest).kind;
    return kind != FileKind::Missing && kind != FileKind::Directory;
}

CommandLineRequest InterpretCommandLine(const wxString& line)
{
    CommandLineRequest request;
    wxString program;
    const wxString rest = SkipProgramPath(line, &program);
    if (IsRestOnePath(rest)) {
        request.kind = CommandLineRequest::Kind::OnePath;
        request.files.Add(rest);
        return request;
    }

    // The parser wants writable C strings; these copies live through the parse.
    std::vector<std::wstring> args;
    args.push_back(program.ToStdWstring());
    for (const wxString& arg : SplitCommandLine(rest))
        args.push_back(arg.ToStdWstring());
    std::vector<wchar_t*> argv;
    for (std::wstring& arg : args)
        argv.push_back(&arg[0]);

    wxCmdLineParser parser(kCommandLineTable);
    parser.SetCmdLine(int(argv.size()), argv.data());
    // This check has to come before Parse runs.
    const wxString badName = CheckLongOptionNames(args);
    if (!badName.empty()) {
        request.kind = CommandLineRequest::Kind::Error;
        request.message = badName + parser.GetUsageString();
        return request;
    }
    CapturedOutput captured;
    // Parse writes its messages through the global wxMessageOutput, which is swapped for the
    // capture during the parse and restored right after it.
    wxMessageOutput* previous = wxMessageOutput::Set(&captured);
    const int parsed = parser.Parse(false);
    wxMessageOutput::Set(previous);

    // wxCmdLineParser::Parse returns -1 for help, 0 on success and a positive value on error.
    if (parsed == -1) {
        request.kind = CommandLineRequest::Kind::Help;
        request.message = parser.GetUsageString();
        return request;
    }
    wxString error = captured.Text();
    if (parsed == 0) {
        request.hasPid = parser.Found("p", &request.pid);
        // The pid is read as a long; a value outside int's range is made an error here.
        if (request.hasPid && (request.pid > INT_MAX || request.pid < INT_MIN))
            error = wxString::Format("'%ld' is not a correct process ID for option 'p'.\n",
                                     request.pid);
        request.hasExe = parser.Found("e", &request.exe);
        for (size_t i = 0; i < parser.GetParamCount(); ++i)
            request.files.Add(parser.GetParam(i));
    }
    if (parsed != 0 || !error.empty()) {
        // On any error the partly filled request is reset, so only the kind and the message are
        // set.
        request = CommandLineRequest();
        request.kind = CommandLineRequest::Kind::Error;
        request.message = error + parser.GetUsageString();
    }
    return request;
}

bool HasWildcard(const wxString& path)
{
    return path.find_first_of("*?") != wxString::npos;
}

wxArrayString ListWildcardMatches(const wxString& pattern, const wxString& folder)
{
    wxArrayString matches;
    const size_t slash = pattern.rfind('/');
    const wxString prefix = slash == wxString::npos ? wxString() : pattern.substr(0, slash + 1);
    const wxString namePattern = pattern.substr(prefix.length());
    wxString searched = folder;
    if (prefix.StartsWith("/"))
        searched = prefix;
    else if (!prefix.empty())
        searched = folder + "/" + prefix;
    // wxLogNull silences what wxDir would log for a folder it cannot open; such a folder yields no
    // matches.
    wxLogNull quiet;
    wxDir dir(searched);
    if (!dir.IsOpened())
        return matches;
    wxString name;
    for (bool more = dir.GetFirst(&name, namePattern, wxDIR_FILES | wxDIR_DIRS | wxDIR_HIDDEN);
         more; more = dir.GetNext(&name))
        matches.Add(prefix + name);
    matches.Sort();
    return matches;
}

FileProbe ProbeFileForOpen(const wxString& path, bool readOnly)
{
    FileProbe probe;
    probe.kind = IdentifyPath(path).kind;
    // A directory or any other kind is reported without being opened; only a regular or missing
    // path is tried.
    if (probe.kind != FileKind::Regular && probe.kind != FileKind::Missing)
        return probe;
    if (probe.kind == FileKind::Missing && !readOnly) {
        wxLogNull quiet;
        wxFile created;
        // Exclusive, so that a file made meanwhile is never truncated; it is then opened as is.
        if (!created.Create(path, false, wxS_DEFAULT) && wxSysErrorCode() != EEXIST) {
            // A failure to create, other than already-exists, is recorded as an error on a regular
            // file, so DescribeProbeFailure reports the error code.
            probe.error = int(wxSysErrorCode());
            probe.kind = FileKind::Regular;
            return probe;
        }
    }
    int error = 0;
    int fd = OpenRegularFile(path, !readOnly, error, probe.kind);
    // A writable open that fails on a regular file is retried read-only, and the probe records
    // that downgrade even if the retry also fails.
    if (fd < 0 && !readOnly && probe.kind == FileKind::Regular) {
        fd = OpenRegularFile(path, false, error, probe.kind);
        probe.readOnly = true;
    } else {
        probe.readOnly = readOnly;
    }
    if (fd < 0) {
        probe.error = error;
        return probe;
    }
    // The descriptor only tests the open and is closed at once; ok means it opened with the access
    // in probe.readOnly.
    CloseFile(fd);
    probe.ok = true;
    return probe;
}

wxString DescribeProbeFailure(const wxString& path, const FileProbe& probe)
{
    if (probe.kind != FileKind::Regular && probe.kind != FileKind::Missing)
        return wxString::Format("Couldn't open %s.\nIt is %s.", path, DescribeFileKind(probe.kind));
    return wxString::Format("Couldn't open %s.\nError code %d", path, probe.error);
}

std::string EncodeHandOverText(const wxString& text)
{
    std::string bytes = EncodeUtf16(text, false);
    // The two zero bytes are the terminator DecodeHandOverText looks for.
    bytes.append(2, '\0');
    return bytes;
}

wxString DecodeHandOverText(const void* data, size_t size)
{
    if (!data)
        return wxString();
    const auto* bytes = static_cast<const uint8_t*>(data);
    size_t length = 0;
    // Reads whole two-byte units up to the first zero pair or the last full unit, e.g. size 5 with
    // no terminator reads 4 bytes.
    while (length + 1 < size && (bytes[length] != 0 || bytes[length + 1] != 0))
        length += 2;
    return DecodeUtf16(bytes, length, false);
}
