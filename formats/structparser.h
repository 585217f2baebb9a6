// The structure-definition language of the structure view: its scanner, its parser and the
// reading of the definition file.
//
//   STRUCT hdr { unsigned short magic (HEX); int count; char name[8];
//                int next (REL_POINTER 4); };
//   TYPEDEF unsigned int DWORD;
//
// Keywords are matched without regard to case; numbers are decimal or "0x" hexadecimal and
// fit 32 bits; "/* */" and "//" comments; the exact word EndOfFile ends the text. The grammar
// has no nesting, so the parser reads it in one loop with one token of look-ahead.
#pragma once

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include <wx/string.h>

#include "formats/structinfo.h"

// Token codes. A character of the grammar ("{", "}", ";", "[", "]", "(", ")") and any other
// character below 128 is a token of its own code.
namespace StructToken {
enum : int {
    kEnd = 0,
    // A NUL or a byte of 128 or more: never part of the language.
    kUndefined = 257,
    tNumber = 258,
    tInvalidNumber = 259, // never produced
    tIdentifier = 260,
    tSTRUCT = 261,
    tSIGNED = 262,
    tUNSIGNED = 263,
    tCHAR = 264,
    tSHORT = 265,
    tINT = 266,
    tLONG = 267,
    tINT64 = 268,
    tFLOAT = 269,
    tDOUBLE = 270,
    ABS_POINTER = 271,
    REL_POINTER = 272,
    HEX = 273,
    DEC = 274,
    OCT = 275,
    BIN = 276,
    tTYPEDEF = 277,
    tBASE = 278,
    // Not a token: the scanner refused the text here (StructLexer::GetError says why).
    kLexError = -1,
};
}

// The keyword's token code, or tIdentifier.
int LookupKeyword(const std::string& text);

// A definition file may hold at most this many bytes; a longer one is not read at all.
constexpr uint64_t kMaxStructuresFileSize = 1 << 20;
// The longest name, in characters.
constexpr size_t kMaxNameLength = 255;
// The largest count in brackets.
constexpr uint32_t kMaxArrayCount = 0x7FFFFFFF;

class StructLexer {
public:
    // Scans `size` bytes at `text`, which must outlive the scanner. A leading UTF-8
    // byte-order mark is skipped.
    StructLexer(const char* text, size_t size);

    // The bytes end where reading the file failed: their end is an error with `message`
    // rather than the end of the text.
    void SetReadFailure(const wxString& message) { m_readFailure = message; }

    // The next token code; kEnd at the end (and from then on); kLexError with GetError set.
    int Next();
    // The text of the last token, the value of the last tNumber and the line counter (the
    // line the last token stands on).
    const std::string& GetText() const { return m_text; }
    uint32_t GetNumber() const { return m_number; }
    int GetLine() const { return m_line; }
    const wxString& GetError() const { return m_error; }

private:
    int Fail(const wxString& message);
    int ScanNumber();
    // Skips a comment that starts at the current position; false when it is not closed.
    bool SkipBlockComment();
    void SkipLineComment();

    const char* m_data;
    size_t m_size;
    size_t m_pos = 0;
    int m_line = 1;
    bool m_ended = false;
    std::string m_text;
    uint32_t m_number = 0;
    wxString m_error;
    wxString m_readFailure;
};

// Where the parser's messages go: the debug console in the program, a recorder in tests.
class StructDiagnostics {
public:
    virtual ~StructDiagnostics() = default;
    // A trace of the parse: each token read, each member added.
    virtual void Trace(const wxString& text) = 0;
    // A message about the text on which the parse goes on.
    virtual void Notice(const wxString& text) = 0;
    // The message of the error that stopped the parse, or of a file that was not read.
    virtual void Error(const wxString& text) = 0;
};

// Prints every message on the debug console and keeps the first error and the first notice.
class ConsoleStructDiagnostics : public StructDiagnostics {
public:
    void Trace(const wxString& text) override;
    void Notice(const wxString& text) override;
    void Error(const wxString& text) override;
    // The first error, or the first notice when nothing stopped the parse; empty for none.
    wxString GetFirstProblem() const { return m_firstError.empty() ? m_firstNotice : m_firstError; }

private:
    wxString m_firstError;
    wxString m_firstNotice;
};

class StructParser {
public:
    // Messages about the text begin with "<path>: Line <n>: ".
    StructParser(StructDiagnostics& diagnostics, const wxString& path);

    // Parses everything the scanner gives, appending each completed structure to
    // `structures` in file order and registering typedefs. Returns 0 when the whole text was
    // read, 1 when an error stopped the parse; what was completed before it stays.
    int Parse(StructLexer& lexer, std::vector<StructInfo>& structures);

    // The types named by typedefs so far.
    const std::vector<VarInfo>& GetDataTypes() const { return m_dataTypes; }
    // The index of the type of that exact name, -1 for none.
    int FindDataType(const std::string& name) const;

private:
    // Reads the next token; false after a scanner error (reported).
    bool Advance();
    // Advance, and a syntax error unless the token is `token`.
    bool AdvanceTo(int token);
    bool SyntaxError(std::initializer_list<int> expected);
    bool Stop(const wxString& message);
    wxString AtLine(const wxString& message) const;
    bool ParseStruct(std::vector<StructInfo>& structures);
    bool ParseTypedef();
    bool ParseDeclaration();
    bool ParseAnyType();
    bool ParseBounds();
    // Reads the options, if any, up to the declaration's ";".
    bool ParseOptions();
    void AddDataType();
    void UseDataType(const std::string& name);

    StructDiagnostics& m_diagnostics;
    wxString m_path;
    StructLexer* m_lexer = nullptr;
    int m_token = StructToken::kEnd;
    StructInfo m_currentStruct;
    VarInfo m_currentVar;
    std::vector<VarInfo> m_dataTypes;
    std::unordered_map<std::string, size_t> m_dataTypeIndex;
    std::unordered_set<std::string> m_memberNames; // of m_currentStruct
};

// Parses a whole definition text with a parser of its own; the result as StructParser::Parse.
int ParseStructures(const std::string& text, const wxString& path,
                    std::vector<StructInfo>& structures, StructDiagnostics& diagnostics);

// Reads the definition file at `path` and parses it into `structures`. A missing file gives
// no structures and no message. A file that is not a regular file (a FIFO is refused without
// waiting), cannot be opened or is larger than kMaxStructuresFileSize is not read: an error
// says why. Returns 0, or 1 after an error.
int LoadStructuresFile(const wxString& path, std::vector<StructInfo>& structures,
                       StructDiagnostics& diagnostics);
