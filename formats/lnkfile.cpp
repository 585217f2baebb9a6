/*
 * Reads a desktop-entry shortcut and turns its URL into a local absolute path. The constructor
 * checks the extension, reads the whole small file and hands the text to ParseDesktopLink. That
 * function scans the lines of the first group, keeps the Type and URL keys, and passes the URL to
 * LocalPathOfUrl for the "file:" scheme, host and percent escapes. Every failure leaves a message
 * in the error string, and the constructor reports success only through m_bOk.
 */
#include "formats/lnkfile.h"

#include <vector>

namespace {

// A desktop entry is a few hundred bytes; anything much larger is some other file.
constexpr uint64_t kMaxLinkFileSize = 0x10000;

const char kNotALink[] = "This doesn't look like a shortcut file.";

// Only spaces and tabs count as blanks; a string of nothing but blanks gives an empty string.
std::string Trim(const std::string& s)
{
    const char* blanks = " \t";
    size_t first = s.find_first_not_of(blanks);
    if (first == std::string::npos)
        return std::string();
    // For "  ab " the first kept character is at 2 and the last at 3, so the length is 3 - 2 + 1 =
    // 2.
    return s.substr(first, s.find_last_not_of(blanks) - first + 1);
}

// A value's escapes: \s, \n, \t, \r and \\.
std::string UnescapeValue(const std::string& value)
{
    std::string out;
    for (size_t i = 0; i < value.size(); ++i) {
        // A backslash that ends the value has nothing to escape and is kept as it is.
        if (value[i] != '\\' || i + 1 == value.size()) {
            out += value[i];
            continue;
        }
        switch (value[++i]) {
        case 's': out += ' '; break;
        case 'n': out += '\n'; break;
        case 't': out += '\t'; break;
        case 'r': out += '\r'; break;
        // Any other escaped character, a second backslash included, is kept without its backslash,
        // so "\q" becomes "q".
        default: out += value[i]; break;
        }
    }
    return out;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

bool DecodePercents(const std::string& text, std::string& out)
{
    out.clear();
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] != '%') {
            out += text[i];
            continue;
        }
        // Both hex digits must exist. For "%2F" at i = 0 with size 3, 2 < 3 holds and the byte is
        // 2 * 16 + 15 = 47; a '%' in either of the last two places fails the whole decode.
        int high = i + 2 < text.size() ? HexDigit(text[i + 1]) : -1;
        int low = i + 2 < text.size() ? HexDigit(text[i + 2]) : -1;
        if (high < 0 || low < 0)
            return false;
        // The decoded byte can be anything, NUL included, which LocalPathOfUrl rejects afterwards.
        out += static_cast<char>(high * 16 + low);
        i += 2;
    }
    return true;
}

// The local path of a URL value, or false with `error` set.
bool LocalPathOfUrl(const std::string& url, std::string& path, wxString& error)
{
    std::string rest = url;
    const std::string scheme = "file:";
    if (rest.compare(0, scheme.size(), scheme) == 0) {
        rest.erase(0, scheme.size());
        if (rest.compare(0, 2, "//") == 0) {
            size_t slash = rest.find('/', 2);
            std::string host = rest.substr(2, slash == std::string::npos ? std::string::npos
                                                                         : slash - 2);
            if (!host.empty() && host != "localhost") {
                error = "The link's target is on another computer.";
                return false;
            }
            rest = slash == std::string::npos ? std::string() : rest.substr(slash);
        }
        if (!DecodePercents(rest, path)) {
            error = "The link's URL holds a broken percent escape.";
            return false;
        }
    } else {
        // A value without the "file:" scheme is taken as a path with no percent decoding.
        path = rest;
    }
    if (path.empty() || path[0] != '/') {
        error = "The link's target is not a local file.";
        return false;
    }
    if (path.find('\0') != std::string::npos) {
        error = "The link's target is not a valid file name.";
        return false;
    }
    return true;
}

} // namespace

bool ParseDesktopLink(const std::string& text, wxString& target, wxString& error)
{
    // A NUL byte means binary data, which is never a desktop entry.
    if (text.find('\0') != std::string::npos) {
        error = kNotALink;
        return false;
    }
    bool inEntry = false;
    bool seenGroup = false;
    bool isLink = false;
    bool hasUrl = false;
    std::string url;
    size_t start = 0;
    // Using `<=` lets a last line without a newline be read; text ending in '\n' just gives a
    // final empty line, which is skipped.
    while (start <= text.size()) {
        size_t end = text.find('\n', start);
        if (end == std::string::npos)
            end = text.size();
        std::string line = text.substr(start, end - start);
        start = end + 1;
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        line = Trim(line);
        if (line.empty() || line[0] == '#')
            continue;
        if (line[0] == '[') {
            // Only the first group is the entry; nothing but comments may come before it.
            inEntry = !seenGroup && line == "[Desktop Entry]";
            // A first group with any other name ends the scan, and the result is "not a shortcut".
            if (!seenGroup && !inEntry)
                break;
            seenGroup = true;
            continue;
        }
        // A key line before any group also ends the scan.
        if (!seenGroup)
            break;
        size_t equals = line.find('=');
        if (!inEntry || equals == std::string::npos)
            continue;
        std::string key = Trim(line.substr(0, equals));
        std::string value = UnescapeValue(Trim(line.substr(equals + 1)));
        // A later Type overrides an earlier one, but only the first URL is kept.
        if (key == "Type")
            isLink = value == "Link";
        else if (key == "URL" && !hasUrl) {
            url = value;
            hasUrl = true;
        }
    }
    if (!seenGroup || !isLink) {
        error = kNotALink;
        return false;
    }
    if (!hasUrl) {
        error = "The link names no target.";
        return false;
    }
    std::string path;
    if (!LocalPathOfUrl(url, path, error))
        return false;
    target = wxString::FromUTF8(path);
    // The path already starts with '/', so an empty result means its bytes were not valid UTF-8.
    if (target.empty()) {
        error = "The link's target is not a valid file name.";
        return false;
    }
    return true;
}

CLnkFile::CLnkFile(const wxString& path)
{
    // The case-insensitive extension check runs before the file is touched.
    if (!path.Lower().EndsWith(".desktop")) {
        m_errorText = kNotALink;
        return;
    }
    int error = 0;
    FileKind kind = FileKind::Regular;
    int fd = OpenRegularFile(path, false, error, kind);
    if (fd < 0) {
        m_errorText = wxString::Format("Couldn't read the link file.  Code %d", error);
        return;
    }
    uint64_t length = 0;
    std::vector<char> bytes;
    // A file too long, or one whose length can't be read, is reported as not a shortcut rather
    // than as a read error.
    bool read = GetFileLength(fd, length) && length <= kMaxLinkFileSize;
    if (read) {
        bytes.resize(static_cast<size_t>(length));
        read = ReadAt(fd, 0, bytes.data(), length);
    }
    CloseFile(fd);
    if (!read) {
        m_errorText = kNotALink;
        return;
    }
    if (!ParseDesktopLink(std::string(bytes.begin(), bytes.end()), m_target, m_errorText))
        return;
    m_bOk = true;
    // The kind of the target is only looked up once parsing has succeeded.
    m_targetKind = IdentifyPath(m_target).kind;
}
