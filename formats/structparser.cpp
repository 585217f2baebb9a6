/*
 * Turns the text of a structure definitions file into StructInfo records: StructLexer splits the
 * bytes into tokens and StructParser consumes them by recursive descent. The parser keeps one
 * token of lookahead in m_token; each Parse method starts on its construct's first token and
 * returns with the next token current. A struct builds m_currentVar member by member into
 * m_currentStruct, while a typedef stores a VarInfo in m_dataTypes for later names to copy. The
 * first error stops the parse and makes Parse return 1; a doubled or unknown type name only raises
 * a notice. LoadStructuresFile reads the whole file into memory first.
 */
#include "formats/structparser.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstring>
#include <new>

#include "platform/fileio.h"
#include "util/numformat.h"
#include "util/sysutil.h"

using namespace StructToken;

namespace {

// name is what TokenName prints for the token; for INT64 it differs from the text.
struct Keyword {
    const char* text; // upper case
    int token;
    const char* name;
};

// Sorted by text.
const Keyword kKeywords[] = {
    {"ABS_POINTER", ABS_POINTER, "ABS_POINTER"},
    {"BASE", tBASE, "tBASE"},
    {"BIN", BIN, "BIN"},
    {"CHAR", tCHAR, "tCHAR"},
    {"DEC", DEC, "DEC"},
    {"DOUBLE", tDOUBLE, "tDOUBLE"},
    {"FLOAT", tFLOAT, "tFLOAT"},
    {"HEX", HEX, "HEX"},
    {"INT", tINT, "tINT"},
    {"INT64", tINT64, "t__INT64"},
    {"LONG", tLONG, "tLONG"},
    {"OCT", OCT, "OCT"},
    {"REL_POINTER", REL_POINTER, "REL_POINTER"},
    {"SHORT", tSHORT, "tSHORT"},
    {"SIGNED", tSIGNED, "tSIGNED"},
    {"STRUCT", tSTRUCT, "tSTRUCT"},
    {"TYPEDEF", tTYPEDEF, "tTYPEDEF"},
    {"UNSIGNED", tUNSIGNED, "tUNSIGNED"},
};

// The length of ABS_POINTER and REL_POINTER, the longest texts in kKeywords; LookupKeyword skips
// the search for anything longer.
const size_t kLongestKeyword = 11;

bool IsLetter(char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
}

bool IsDigit(char c)
{
    return c >= '0' && c <= '9';
}

// The token's name in messages.
wxString TokenName(int token, const std::string& text)
{
    switch (token) {
    case kEnd: return "end of file";
    // The raw byte is shown in hex, since it may not be printable.
    case kUndefined: return wxString::Format("byte 0x%02X", unsigned(uint8_t(text[0])));
    case tNumber: return "tNumber";
    case tInvalidNumber: return "tInvalidNumber";
    case tIdentifier: return "tIdentifier";
    }
    for (const Keyword& keyword : kKeywords) {
        if (keyword.token == token)
            return keyword.name;
    }
    // Any other token is a single character whose code is the token.
    return wxString::Format("'%c'", char(token));
}

// The token's text in the trace, in one line.
wxString TraceText(int token, const std::string& text)
{
    // Keeps an unprintable byte from breaking the one-line trace.
    if (token == kUndefined)
        return wxString::Format("\\x%02X", unsigned(uint8_t(text[0])));
    return wxString::FromAscii(text.data(), text.size());
}

bool IsIntType(int token)
{
    return token == tCHAR || token == tSHORT || token == tINT || token == tLONG ||
           token == tINT64;
}

// tINT and tLONG both fall to the default of 4 bytes.
uint32_t IntTypeSize(int token)
{
    switch (token) {
    case tCHAR: return 1;
    case tSHORT: return 2;
    case tINT64: return 8;
    default: return 4;
    }
}

// 0 marks a token that names no base, which ParseOptions uses as its test.
uint32_t BaseValue(int token)
{
    switch (token) {
    case HEX: return 16;
    case DEC: return 10;
    case OCT: return 8;
    case BIN: return 2;
    default: return 0;
    }
}

void PrintLine(const wxString& text)
{
    std::fprintf(stderr, "%s\n", text.utf8_str().data());
}

} // namespace

int LookupKeyword(const std::string& text)
{
    if (text.size() > kLongestKeyword)
        return tIdentifier;
    // Keywords match in any letter case: struct, Struct and STRUCT all give tSTRUCT.
    std::string upper = text;
    for (char& c : upper) {
        if (c >= 'a' && c <= 'z')
            c = char(c - 'a' + 'A');
    }
    const Keyword* end = std::end(kKeywords);
    // lower_bound needs kKeywords in order of text; an entry out of order would make some keywords
    // scan as identifiers.
    const Keyword* found = std::lower_bound(
        std::begin(kKeywords), end, upper,
        [](const Keyword& keyword, const std::string& key) { return keyword.text < key; });
    return found != end && upper == found->text ? found->token : tIdentifier;
}

// ---- Scanner ----

StructLexer::StructLexer(const char* text, size_t size) : m_data(text), m_size(size)
{
    // A UTF-8 byte order mark at the very start is skipped.
    if (size >= 3 && std::memcmp(text, "\xEF\xBB\xBF", 3) == 0)
        m_pos = 3;
}

// Setting m_ended makes every later Next return kLexError again instead of reading on.
int StructLexer::Fail(const wxString& message)
{
    m_error = message;
    m_ended = true;
    return kLexError;
}

int StructLexer::Next()
{
    m_text.clear();
    // After a normal end kEnd repeats; after a failure kLexError does.
    if (m_ended)
        return m_error.empty() ? kEnd : kLexError;
    while (m_pos < m_size) {
        const char c = m_data[m_pos];
        // Line feeds are counted here and in SkipBlockComment, which gives AtLine its line number.
        if (c == '\n') {
            ++m_line;
            ++m_pos;
        } else if (c == ' ' || c == '\t' || c == '\r' || c == '\f' || c == '\x1A') {
            ++m_pos;
        } else if (c == '/' && m_pos + 1 < m_size && m_data[m_pos + 1] == '*') {
            const int line = m_line;
            // A text cut by a read failure may end inside a comment, so that failure is reported
            // first. Otherwise the line goes back to where the comment began, so the message
            // points there.
            if (!SkipBlockComment()) {
                if (!m_readFailure.empty())
                    return Fail(m_readFailure);
                m_line = line;
                return Fail("The comment that starts here is not closed.");
            }
        } else if (c == '/' && m_pos + 1 < m_size && m_data[m_pos + 1] == '/') {
            SkipLineComment();
        } else if (IsLetter(c)) {
            size_t end = m_pos;
            while (end < m_size && (IsLetter(m_data[end]) || IsDigit(m_data[end])))
                ++end;
            if (end - m_pos > kMaxNameLength)
                return Fail(wxString::Format("A name is longer than %d characters.",
                                             int(kMaxNameLength)));
            m_text.assign(m_data + m_pos, end - m_pos);
            m_pos = end;
            // Only this exact spelling ends the input, checked before the keyword lookup that
            // ignores case; nothing after it is read, and endoffile stays an identifier.
            if (m_text == "EndOfFile") {
                m_ended = true;
                return kEnd;
            }
            return LookupKeyword(m_text);
        } else if (IsDigit(c)) {
            return ScanNumber();
        } else {
            ++m_pos;
            m_text.assign(1, c);
            // Any other byte is its own token, so '{' is token 123; a zero byte or one of 128 and
            // above is kUndefined.
            return c == '\0' || uint8_t(c) >= 128 ? kUndefined : int(uint8_t(c));
        }
    }
    m_ended = true;
    // A read failure is reported only after the bytes that were read have all been scanned, so the
    // structures in them are parsed first.
    if (!m_readFailure.empty())
        return Fail(m_readFailure);
    return kEnd;
}

int StructLexer::ScanNumber()
{
    size_t start = m_pos;
    unsigned base = 10;
    // Hex needs 0x followed by a hex digit, so 0x alone scans as the number 0 and then the name x.
    // Other numbers are decimal, leading zeros included.
    if (m_data[m_pos] == '0' && m_pos + 2 < m_size &&
        (m_data[m_pos + 1] == 'x' || m_data[m_pos + 1] == 'X') &&
        std::isxdigit(uint8_t(m_data[m_pos + 2]))) {
        base = 16;
        m_pos += 2;
    }
    uint64_t value = 0;
    bool tooLarge = false;
    while (m_pos < m_size) {
        const uint8_t c = uint8_t(m_data[m_pos]);
        if (base == 16 ? !std::isxdigit(c) : !IsDigit(char(c)))
            break;
        value = value * base + HexDigitValues[c];
        // Past 32 bits the value is flagged and reset to 0, so later digits cannot overflow the
        // 64-bit sum, and the loop still consumes the rest of the digits. 4294967295 fits;
        // 4294967296 fails.
        if (value > 0xFFFFFFFFu) {
            tooLarge = true;
            value = 0;
        }
        ++m_pos;
    }
    if (tooLarge)
        return Fail("A number does not fit in 32 bits.");
    // The text keeps the number as written, 0x prefix included.
    m_text.assign(m_data + start, m_pos - start);
    m_number = uint32_t(value);
    return tNumber;
}

bool StructLexer::SkipBlockComment()
{
    for (size_t i = m_pos + 2; i < m_size; ++i) {
        if (m_data[i] == '\n')
            ++m_line;
        else if (m_data[i] == '*' && i + 1 < m_size && m_data[i + 1] == '/') {
            m_pos = i + 2;
            return true;
        }
    }
    // An unclosed comment takes the rest of the text.
    m_pos = m_size;
    return false;
}

void StructLexer::SkipLineComment()
{
    // The line feed is left for Next, which counts the line.
    const void* lineFeed = std::memchr(m_data + m_pos, '\n', m_size - m_pos);
    m_pos = lineFeed ? size_t(static_cast<const char*>(lineFeed) - m_data) : m_size;
}

// ---- Diagnostics ----

void ConsoleStructDiagnostics::Trace(const wxString& text)
{
    PrintLine(text);
}

void ConsoleStructDiagnostics::Notice(const wxString& text)
{
    PrintLine(text);
    // Each notice is printed; only the first is kept.
    if (m_firstNotice.empty())
        m_firstNotice = text;
}

void ConsoleStructDiagnostics::Error(const wxString& text)
{
    PrintLine(text);
    if (m_firstError.empty())
        m_firstError = text;
}

// ---- Parser ----

StructParser::StructParser(StructDiagnostics& diagnostics, const wxString& path)
    : m_diagnostics(diagnostics), m_path(path)
{
}

int StructParser::FindDataType(const std::string& name) const
{
    auto found = m_dataTypeIndex.find(name);
    return found == m_dataTypeIndex.end() ? -1 : int(found->second);
}

wxString StructParser::AtLine(const wxString& message) const
{
    // The lexer's current line, normally that of the token just scanned.
    return wxString::Format("%s: Line %d: ", m_path, m_lexer->GetLine()) + message;
}

bool StructParser::Stop(const wxString& message)
{
    m_diagnostics.Error(AtLine(message));
    return false;
}

bool StructParser::Advance()
{
    // Every token but a lexer error is traced with its line, number and text.
    m_token = m_lexer->Next();
    if (m_token == kLexError)
        return Stop(m_lexer->GetError());
    m_diagnostics.Trace(wxString::Format("yylex line %3d: %3d %s", m_lexer->GetLine(), m_token,
                                         TraceText(m_token, m_lexer->GetText())));
    return true;
}

bool StructParser::AdvanceTo(int token)
{
    if (!Advance())
        return false;
    // On success the expected token is current.
    return m_token == token || SyntaxError({token});
}

bool StructParser::SyntaxError(std::initializer_list<int> expected)
{
    wxString message = "syntax error, unexpected " + TokenName(m_token, m_lexer->GetText());
    // Expected tokens are listed only when one to four are given, as in "syntax error, unexpected
    // tNumber, expecting tIdentifier"; SyntaxError({}) says only what was unexpected.
    if (expected.size() != 0 && expected.size() <= 4) {
        const char* separator = ", expecting ";
        for (int token : expected) {
            message += separator + TokenName(token, std::string());
            separator = " or ";
        }
    }
    return Stop(message);
}

int StructParser::Parse(StructLexer& lexer, std::vector<StructInfo>& structures)
{
    m_lexer = &lexer;
    // Running out of memory anywhere in the parse becomes one error and result 1.
    try {
        if (!Advance())
            return 1;
        // At the top level only struct and typedef may begin a definition.
        while (m_token != kEnd) {
            bool parsed;
            if (m_token == tSTRUCT)
                parsed = ParseStruct(structures);
            else if (m_token == tTYPEDEF)
                parsed = ParseTypedef();
            else
                parsed = SyntaxError({kEnd, tSTRUCT, tTYPEDEF});
            // Structures finished before an error stay appended to structures even though 1 is
            // returned.
            if (!parsed)
                return 1;
        }
    } catch (const std::bad_alloc&) {
        Stop("memory exhausted");
        return 1;
    }
    return 0;
}

bool StructParser::ParseStruct(std::vector<StructInfo>& structures)
{
    // Form: struct Name { members } ; with each member parsed by ParseDeclaration.
    if (!AdvanceTo(tIdentifier))
        return false;
    m_currentStruct.Reset(m_lexer->GetText());
    // Member names are checked for doubles within one structure only.
    m_memberNames.clear();
    m_currentVar.Reset(std::string());
    if (!AdvanceTo('{') || !Advance())
        return false;
    // ParseDeclaration returns on the token after its ';', so the loop ends at the closing brace;
    // an end of file here fails inside ParseAnyType.
    while (m_token != '}') {
        if (!ParseDeclaration())
            return false;
    }
    if (!AdvanceTo(';'))
        return false;
    // The structure is added only once its ';' has been read; a structure name used twice is added
    // twice.
    structures.push_back(m_currentStruct);
    return Advance();
}

bool StructParser::ParseTypedef()
{
    // Form: typedef type Name ; with no brackets and no options.
    if (!Advance())
        return false;
    m_currentVar.Reset(std::string());
    if (!ParseAnyType())
        return false;
    if (m_token != tIdentifier)
        return SyntaxError({tIdentifier});
    // A typedef records only the signedness, the kind and the size of its type.
    VarInfo type;
    type.Reset(m_lexer->GetText());
    type.m_bSigned = m_currentVar.m_bSigned;
    type.m_bFloat = m_currentVar.m_bFloat;
    type.m_nSize = m_currentVar.m_nSize;
    // AddDataType reads m_currentVar, so the new type is placed there first and cleared after.
    m_currentVar = type;
    AddDataType();
    m_currentVar.Reset(std::string());
    return AdvanceTo(';') && Advance();
}

bool StructParser::ParseDeclaration()
{
    if (!ParseAnyType())
        return false;
    if (m_token != tIdentifier)
        return SyntaxError({tIdentifier});
    const std::string& name = m_lexer->GetText();
    if (m_memberNames.count(name) != 0)
        return Stop(wxString::Format("%s is already present in structure %s",
                                     wxString::FromAscii(name.c_str()),
                                     wxString::FromAscii(m_currentStruct.m_name.c_str())));
    // The name is stored before Advance moves the lexer to the next token.
    m_currentVar.m_name = name;
    if (!Advance() || !ParseBounds() || !ParseOptions())
        return false;
    // The name counts as used only once the whole member has parsed.
    m_memberNames.insert(m_currentVar.m_name);
    m_diagnostics.Trace("Adding variable " + wxString::FromAscii(m_currentVar.m_name.c_str()));
    // AddVariable sets the member's offset from the structure's running size.
    m_currentStruct.AddVariable(m_currentVar);
    m_currentVar.Reset(std::string());
    return Advance();
}

bool StructParser::ParseAnyType()
{
    // The forms are float, double, a typedef name, or an optional signed or unsigned followed by
    // char, short, int, long or int64. A plain integer type is signed.
    if (m_token == tFLOAT || m_token == tDOUBLE) {
        m_currentVar.m_bFloat = true;
        m_currentVar.m_nSize = m_token == tFLOAT ? 4 : 8;
        return Advance();
    }
    if (m_token == tIdentifier) {
        // An unknown name only raises a notice and leaves m_currentVar as it was, a size of 0
        // after its Reset, so the member takes no bytes and shows no value. A known name copies
        // the whole stored record.
        UseDataType(m_lexer->GetText());
        return Advance();
    }
    bool isSigned = true;
    if (m_token == tSIGNED || m_token == tUNSIGNED) {
        isSigned = m_token == tSIGNED;
        if (!Advance())
            return false;
    }
    // signed or unsigned alone, or any other token here, is an error.
    if (!IsIntType(m_token))
        return SyntaxError({});
    m_currentVar.m_bFloat = false;
    m_currentVar.m_bSigned = isSigned;
    m_currentVar.m_nSize = IntTypeSize(m_token);
    return Advance();
}

bool StructParser::ParseBounds()
{
    // The forms are none, [], [number] and [name]; a name sets count 0 and is not looked up.
    m_currentVar.m_bArray = false;
    if (m_token != '[')
        return true;
    m_currentVar.m_bArray = true;
    if (!Advance())
        return false;
    if (m_token == ']') {
        m_currentVar.m_nCount = -1;
    } else {
        if (m_token == tNumber) {
            // The count must fit a positive int32_t.
            if (m_lexer->GetNumber() > kMaxArrayCount)
                return Stop(wxString::Format("The count %u is above 0x7FFFFFFF.",
                                             m_lexer->GetNumber()));
            m_currentVar.m_nCount = int32_t(m_lexer->GetNumber());
        } else if (m_token == tIdentifier) {
            m_currentVar.m_nCount = 0;
        } else {
            return SyntaxError({tNumber, tIdentifier, ']'});
        }
        if (!AdvanceTo(']'))
            return false;
    }
    return Advance();
}

bool StructParser::ParseOptions()
{
    // Without options only ';' may follow; '[' is listed as expected only when no brackets were
    // seen.
    if (m_token != '(') {
        if (m_token == ';')
            return true;
        if (m_currentVar.m_bArray)
            return SyntaxError({'(', ';'});
        return SyntaxError({'[', '(', ';'});
    }
    if (!Advance())
        return false;
    // Options are read until ')', each overwriting the earlier one of its kind. (ABS_POINTER
    // REL_POINTER 8) ends as a relative pointer with relative base 8, and (HEX BASE 7) as base 7.
    while (m_token != ')') {
        if (m_token == ABS_POINTER) {
            m_currentVar.m_nPointerType = VarInfo::kAbsolutePointer;
        } else if (m_token == REL_POINTER) {
            if (!AdvanceTo(tNumber))
                return false;
            m_currentVar.m_nPointerType = VarInfo::kRelativePointer;
            m_currentVar.m_nRelativeBase = m_lexer->GetNumber();
        } else if (m_token == tBASE) {
            if (!Advance())
                return false;
            if (m_token == tNumber) {
                const uint32_t base = m_lexer->GetNumber();
                // A numeric base is accepted only from 2 to 36; BASE HEX and a bare HEX mean the
                // same.
                if (base < 2 || base > 36)
                    return Stop(wxString::Format(
                        "Expected number base between 2 and 36, got %u", base));
                m_currentVar.m_nBase = base;
            } else if (BaseValue(m_token) != 0) {
                m_currentVar.m_nBase = BaseValue(m_token);
            } else {
                return SyntaxError({});
            }
        } else if (BaseValue(m_token) != 0) {
            m_currentVar.m_nBase = BaseValue(m_token);
        } else {
            return SyntaxError({});
        }
        if (!Advance())
            return false;
    }
    // The ';' is left current for ParseDeclaration to pass.
    return AdvanceTo(';');
}

void StructParser::AddDataType()
{
    // A type defined twice keeps its first definition; the second only raises a notice at the
    // current line.
    if (FindDataType(m_currentVar.m_name) >= 0) {
        m_diagnostics.Notice(AtLine(wxString::Format(
            "Data type %s already defined.", wxString::FromAscii(m_currentVar.m_name.c_str()))));
        return;
    }
    m_dataTypes.push_back(m_currentVar);
    m_dataTypeIndex.emplace(m_currentVar.m_name, m_dataTypes.size() - 1);
}

void StructParser::UseDataType(const std::string& name)
{
    const int index = FindDataType(name);
    if (index < 0) {
        m_diagnostics.Notice(AtLine(
            wxString::Format("Data type %s not defined.", wxString::FromAscii(name.c_str()))));
        return;
    }
    // Copies the whole stored record, name included; ParseDeclaration and ParseTypedef then set
    // their own name.
    m_currentVar = m_dataTypes[size_t(index)];
}

// ---- Files ----

int ParseStructures(const std::string& text, const wxString& path,
                    std::vector<StructInfo>& structures, StructDiagnostics& diagnostics)
{
    // The lexer points into text, which the caller keeps alive for the whole parse.
    StructLexer lexer(text.data(), text.size());
    StructParser parser(diagnostics, path);
    return parser.Parse(lexer, structures);
}

int LoadStructuresFile(const wxString& path, std::vector<StructInfo>& structures,
                       StructDiagnostics& diagnostics)
{
    int error = 0;
    FileKind kind = FileKind::Regular;
    const int fd = OpenRegularFile(path, false, error, kind);
    if (fd < 0) {
        // A file that does not exist, or whose directory does not, is no error: the result is 0
        // with no structures added.
        if (kind == FileKind::Regular && (error == ENOENT || error == ENOTDIR))
            return 0;
        // A path to something other than a regular file is reported by its kind.
        if (kind != FileKind::Regular)
            diagnostics.Error(wxString::Format("%s: Not read: it is %s.", path,
                                               DescribeFileKind(kind)));
        else
            diagnostics.Error(wxString::Format("%s: Couldn't open the file. %s", path,
                                               GetErrorText(error).Trim()));
        return 1;
    }
    uint64_t length = 0;
    if (!GetFileLength(fd, length)) {
        // errno is saved before CloseFile, which could change it.
        error = errno;
        CloseFile(fd);
        diagnostics.Error(wxString::Format("%s: Couldn't read the file. %s", path,
                                           GetErrorText(error).Trim()));
        return 1;
    }
    if (length > kMaxStructuresFileSize) {
        CloseFile(fd);
        diagnostics.Error(wxString::Format(
            "%s: The file is larger than 1 MiB; it was not read.", path));
        return 1;
    }
    std::string text;
    try {
        // An allocation failure for the buffer is reported, not thrown.
        text.resize(size_t(length));
    } catch (const std::bad_alloc&) {
        CloseFile(fd);
        diagnostics.Error(wxString::Format("%s: memory exhausted", path));
        return 1;
    }
    wxString readFailure;
    // The file is read in 64 KiB pieces. A failing piece keeps only the bytes before it, and the
    // lexer reports the failure once it reaches their end.
    const size_t kPiece = 64 * 1024;
    size_t done = 0;
    while (done < text.size()) {
        const size_t piece = std::min(kPiece, text.size() - done);
        if (!ReadAt(fd, done, &text[done], piece)) {
            // errno is saved before GetErrorText and CloseFile run.
            const int code = errno;
            readFailure = "Reading the file stopped here. " + GetErrorText(code).Trim();
            text.resize(done);
            break;
        }
        done += piece;
    }
    CloseFile(fd);
    StructLexer lexer(text.data(), text.size());
    if (!readFailure.empty())
        lexer.SetReadFailure(readFailure);
    StructParser parser(diagnostics, path);
    return parser.Parse(lexer, structures);
}
