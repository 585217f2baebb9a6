/*
 * Tests the parser that turns structure-definition text into StructInfo lists. ParseStructures
 * runs over a text, and Describe flattens each result into one string, so a case can compare whole
 * layouts with literals. Recorder collects what the parser reports: trace lines apart, notices and
 * errors together in order. Further tests build StructLexer and StructParser by hand, to inject a
 * read failure and to read the typedef table after an error. LoadStructuresFile is then run
 * against real files, a FIFO, an injected open error and the size limit.
 */
#include "formats/structparser.h"

#include <cerrno>
#include <fstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/fileio.h"
#include "support/doc_fixtures.h"

namespace {

using namespace std::string_literals;

// Collects diagnostics for comparison. Notices and errors share one list with an "N " or "E "
// prefix, so a case checks both their kind and their relative order; traces stay apart because
// only one test looks at them.
class Recorder : public StructDiagnostics {
public:
    void Trace(const wxString& text) override { traces.push_back(text.utf8_string()); }
    void Notice(const wxString& text) override { messages.push_back("N " + text.utf8_string()); }
    void Error(const wxString& text) override { messages.push_back("E " + text.utf8_string()); }

    // Trace texts in arrival order, without a prefix.
    std::vector<std::string> traces;
    // Notices and errors in arrival order, each prefixed with "N " or "E ".
    std::vector<std::string> messages;
};

// "hdr(18): magic@0 u2 b16; count@2 s4; name@6 s1[8]; next@14 s4 rel+4"
std::string Describe(const StructInfo& info)
{
    // The extent in parentheses comes from GetExtent, not from summing members: in the hdr example
    // the members end at 14 + 4, giving "hdr(18)".
    std::string text = info.m_name + "(" + std::to_string(info.GetExtent()) + "):";
    const char* separator = " ";
    for (const VarInfo& var : info.m_vars) {
        // One letter for the kind, where float wins over signed, followed by the size in bytes; an
        // undefined type shows as "s0", as in the DWORD case.
        text += separator + var.m_name + "@" + std::to_string(var.m_nOffset) + " " +
                (var.m_bFloat ? "f" : var.m_bSigned ? "s" : "u") + std::to_string(var.m_nSize);
        // Only arrays show a count, so "[-1]" (empty brackets) and "[0]" (a name in brackets) stay
        // visible though they add no bytes.
        if (var.m_bArray)
            text += "[" + std::to_string(var.m_nCount) + "]";
        // A base of 0 means no base option was given; any other base prints as bN, as in "b16" for
        // HEX.
        if (var.m_nBase != 0)
            text += " b" + std::to_string(var.m_nBase);
        if (var.m_nPointerType == VarInfo::kAbsolutePointer)
            text += " abs";
        // A relative pointer also shows its base number, e.g. "rel+4" for REL_POINTER 4.
        if (var.m_nPointerType == VarInfo::kRelativePointer)
            text += " rel+" + std::to_string(var.m_nRelativeBase);
        // The first member follows the colon after a space; the rest are joined with "; ".
        separator = "; ";
    }
    return text;
}

std::vector<std::string> DescribeAll(const std::vector<StructInfo>& structures)
{
    std::vector<std::string> described;
    for (const StructInfo& info : structures)
        described.push_back(Describe(info));
    return described;
}

// 300 characters, above the 255 the parser accepts, so the name is reported rather than stored.
const std::string kLongName(300, 'n');

TEST(StructParser, TextsToStructures)
{
    // One parse: its return value (0 when the text is accepted, 1 after an error), the structures
    // left afterwards and every message in order.
    struct Case {
        const char* what;
        std::string text;
        int result;
        std::vector<std::string> structures;
        std::vector<std::string> messages;
    } cases[] = {
        {"the hdr example",
         "STRUCT hdr { unsigned short magic (HEX); int count; char name[8]; "
         "int next (REL_POINTER 4); };",
         0,
         {"hdr(18): magic@0 u2 b16; count@2 s4; name@6 s1[8]; next@14 s4 rel+4"},
         {}},
        {"keywords in any case, names keep theirs",
         "struct A { Int x; UNSIGNED Char y; sHoRt Z; };\n"
         "Struct B { signed int64 a; long b; FLOAT c; double d; };",
         0,
         {"A(7): x@0 s4; y@4 u1; Z@5 s2", "B(24): a@0 s8; b@8 s4; c@12 f4; d@16 f8"},
         {}},
        {"a duplicate member stops, the same name elsewhere is fine",
         "struct a { int x; };\nstruct b { int x;\n char x; };\nstruct c { int y; };",
         1,
         {"a(4): x@0 s4"},
         {"E defs.ini: Line 3: x is already present in structure b"}},
        {"member names are case-sensitive",
         "struct a { int x; int X; };", 0, {"a(8): x@0 s4; X@4 s4"}, {}},
        {"brackets: 10, 0x10, empty and a name; the last two add nothing",
         "struct s { char a[10]; short b[0x10]; int c[]; int d[count]; char e; };",
         0,
         {"s(43): a@0 s1[10]; b@10 s2[16]; c@42 s4[-1]; d@42 s4[0]; e@42 s1"},
         {}},
        {"BASE 16, HEX and BASE HEX; the last option wins",
         "struct s { int a (BASE 16); int b (HEX); int c (BASE HEX); int d (OCT BIN DEC); "
         "int e (BASE 36 ABS_POINTER); int f (); };",
         0,
         {"s(24): a@0 s4 b16; b@4 s4 b16; c@8 s4 b16; d@12 s4 b10; e@16 s4 b36 abs; f@20 s4"},
         {}},
        {"BASE 1",
         "struct ok { int a; };\nstruct s { int a (BASE 1); };",
         1,
         {"ok(4): a@0 s4"},
         {"E defs.ini: Line 2: Expected number base between 2 and 36, got 1"}},
        {"BASE 37", "struct s { int a (BASE 37); };", 1, {},
         {"E defs.ini: Line 1: Expected number base between 2 and 36, got 37"}},
        {"a typedef twice keeps the first; a typedef of a typedef keeps its type only",
         "typedef unsigned short WORD;\ntypedef int WORD;\ntypedef WORD W2;\n"
         "struct s { WORD w (HEX); W2 v[2]; };",
         0,
         {"s(6): w@0 u2 b16; v@2 u2[2]"},
         {"N defs.ini: Line 2: Data type WORD already defined."}},
        {"an unknown type has no size and the parse goes on",
         "struct s {\n DWORD d; int e; };", 0, {"s(4): d@0 s0; e@0 s4"},
         {"N defs.ini: Line 2: Data type DWORD not defined."}},
        {"EndOfFile ends the text",
         "struct a { int x; };\nEndOfFile\nstruct b { garbage", 0, {"a(4): x@0 s4"}, {}},
        {"EndOfFile only as that exact word",
         "struct a { int x; };\nendoffile", 1, {"a(4): x@0 s4"},
         {"E defs.ini: Line 2: syntax error, unexpected tIdentifier, expecting end of file "
          "or tSTRUCT or tTYPEDEF"}},
        {"empty", "", 0, {}, {}},
        {"only blanks, comments and a line comment at the very end",
         " \t\r\n\f\x1A /* a */ // b", 0, {}, {}},
        {"a byte-order mark", "\xEF\xBB\xBFstruct a { int x; };", 0, {"a(4): x@0 s4"}, {}},
        {"a byte-order mark later on", "struct a { int x; };\n\xEF\xBB\xBF", 1,
         {"a(4): x@0 s4"},
         {"E defs.ini: Line 2: syntax error, unexpected byte 0xEF, expecting end of file or "
          "tSTRUCT or tTYPEDEF"}},
        {"0xE9 in a name", "struct a { int x; };\nstruct b { int caf\xE9; };", 1,
         {"a(4): x@0 s4"},
         {"E defs.ini: Line 2: syntax error, unexpected byte 0xE9, expecting '[' or '(' or "
          "';'"}},
        {"0xE9 in a comment", "/* caf\xE9 */ struct a { int x; }; // \xE9", 0,
         {"a(4): x@0 s4"}, {}},
        {"NUL", "struct a { int x; };\n\n\0struct b { int y; };"s, 1, {"a(4): x@0 s4"},
         {"E defs.ini: Line 3: syntax error, unexpected byte 0x00, expecting end of file or "
          "tSTRUCT or tTYPEDEF"}},
        {"a number beyond 32 bits", "struct a { int x[0x100000000]; };", 1, {},
         {"E defs.ini: Line 1: A number does not fit in 32 bits."}},
        {"a decimal number beyond 32 bits",
         "struct a { int x (REL_POINTER 4294967296); };", 1, {},
         {"E defs.ini: Line 1: A number does not fit in 32 bits."}},
        {"the largest number", "struct a { int x (REL_POINTER 0xFFFFFFFF); };", 0,
         {"a(4): x@0 s4 rel+4294967295"}, {}},
        {"a count above 0x7FFFFFFF", "struct a {\n int x[0x80000000]; };", 1, {},
         {"E defs.ini: Line 2: The count 2147483648 is above 0x7FFFFFFF."}},
        {"the largest count; offsets are 64-bit",
         "struct a { int x[0x7FFFFFFF]; int y; };", 0,
         {"a(8589934592): x@0 s4[2147483647]; y@8589934588 s4"}, {}},
        {"a 300-character name", "struct a { int x; };\nstruct " + kLongName + " {};", 1,
         {"a(4): x@0 s4"}, {"E defs.ini: Line 2: A name is longer than 255 characters."}},
        {"a 255-character name", "struct " + std::string(255, 'n') + " { int x; };", 0,
         {std::string(255, 'n') + "(4): x@0 s4"}, {}},
        {"an open comment", "struct a { int x; };\n/* open\n\n", 1, {"a(4): x@0 s4"},
         {"E defs.ini: Line 2: The comment that starts here is not closed."}},
        {"comments do not nest", "/* a /* b */ struct a { int x; }; */", 1,
         {"a(4): x@0 s4"},
         {"E defs.ini: Line 1: syntax error, unexpected '*', expecting end of file or "
          "tSTRUCT or tTYPEDEF"}},
        {"lines after comments count once",
         "// one\n/* two\nthree */\nstruct a { int x; // four\n};\nstruct b { bad };", 1,
         {"a(4): x@0 s4"},
         {"N defs.ini: Line 6: Data type bad not defined.",
          "E defs.ini: Line 6: syntax error, unexpected '}', expecting tIdentifier"}},
        {"an unexpected token among many", "struct a { unsigned x; };", 1, {},
         {"E defs.ini: Line 1: syntax error, unexpected tIdentifier"}},
        {"a stray character", "struct a { int x; } #", 1, {},
         {"E defs.ini: Line 1: syntax error, unexpected '#', expecting ';'"}},
        {"the end inside a structure", "struct a { int x;", 1, {},
         {"E defs.ini: Line 1: syntax error, unexpected end of file"}},
        {"a typedef takes no brackets", "typedef int T[2];", 1, {},
         {"E defs.ini: Line 1: syntax error, unexpected '[', expecting ';'"}},
        {"a count that is no number", "struct a { int x[(]; };", 1, {},
         {"E defs.ini: Line 1: syntax error, unexpected '(', expecting tNumber or "
          "tIdentifier or ']'"}},
        {"after brackets", "struct a { int x[2] [3]; };", 1, {},
         {"E defs.ini: Line 1: syntax error, unexpected '[', expecting '(' or ';'"}},
        {"a relative pointer needs its number", "struct a { int x (REL_POINTER HEX); };", 1,
         {}, {"E defs.ini: Line 1: syntax error, unexpected HEX, expecting tNumber"}},
        {"structures come in file order",
         "struct z { char a; }; typedef char C; struct y { C b; };", 0,
         {"z(1): a@0 s1", "y(1): b@0 s1"}, {}},
    };
    // Each case gets a fresh Recorder and a fresh list, so nothing carries over between cases.
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Recorder recorder;
        std::vector<StructInfo> structures;
        // "defs.ini" is the name every message quotes before its line number.
        EXPECT_EQ(ParseStructures(c.text, "defs.ini", structures, recorder), c.result);
        // Structures completed before an error stay in the list: in the duplicate-member case a
        // survives, b is dropped and c is never reached. Worked layout from the brackets case:
        // a[10] of chars covers 0..10, b[0x10] of shorts covers 10..42, c[] and d[count] sit at 42
        // with no bytes, and e at 42 gives an extent of 43.
        EXPECT_EQ(DescribeAll(structures), c.structures);
        // Both the wording and the order of messages are compared, and so is their absence in the
        // accepted cases.
        EXPECT_EQ(recorder.messages, c.messages);
    }
}

// Each token is traced with its line and a code: single characters use their own code (123 '{', 59
// ';', 125 '}'), named tokens use codes above 255, and the end of text is 0 with no text. "Adding
// variable x" comes only after the ';' that completes the member.
TEST(StructParser, TracesTokensAndMembers)
{
    Recorder recorder;
    std::vector<StructInfo> structures;
    ParseStructures("struct a {\n int x; };", "defs.ini", structures, recorder);
    const std::vector<std::string> expected = {
        "yylex line   1: 261 struct", "yylex line   1: 260 a",   "yylex line   1: 123 {",
        "yylex line   2: 266 int",    "yylex line   2: 260 x",   "yylex line   2:  59 ;",
        "Adding variable x",          "yylex line   2: 125 }",   "yylex line   2:  59 ;",
        "yylex line   2:   0 ",
    };
    EXPECT_EQ(recorder.traces, expected);
}

TEST(StructParser, ReadFailureStopsWhereReadingStopped)
{
    const std::string text = "struct a { int x; };\nstruct b { int";
    // The lexer is given the buffer and its length; the text ends in the middle of struct b.
    StructLexer lexer(text.data(), text.size());
    // Once the lexer reaches the end of its text, this message is reported at the line where
    // reading stopped, in place of the syntax error that cut-off text would give.
    lexer.SetReadFailure("Reading the file stopped here.");
    Recorder recorder;
    StructParser parser(recorder, "defs.ini");
    std::vector<StructInfo> structures;
    // Struct a was complete before the failure and is kept.
    EXPECT_EQ(parser.Parse(lexer, structures), 1);
    EXPECT_EQ(DescribeAll(structures), std::vector<std::string>{"a(4): x@0 s4"});
    EXPECT_EQ(recorder.messages,
              std::vector<std::string>{"E defs.ini: Line 2: Reading the file stopped here."});
}

TEST(StructParser, KeepsTypedefsAcrossAnError)
{
    // The "int;" member has no name, so struct a fails after the typedef has already been stored.
    const std::string text = "typedef unsigned char BYTE; struct a { BYTE b; int; };";
    StructLexer lexer(text.data(), text.size());
    Recorder recorder;
    StructParser parser(recorder, "defs.ini");
    std::vector<StructInfo> structures;
    EXPECT_EQ(parser.Parse(lexer, structures), 1);
    // The structure that held the error is not kept.
    EXPECT_TRUE(structures.empty());
    // BYTE is entry 0, so keywords such as int are not entries in this table ahead of it, and a
    // typedef outlives an error later in the text.
    ASSERT_EQ(parser.FindDataType("BYTE"), 0);
    EXPECT_FALSE(parser.GetDataTypes()[0].m_bSigned);
    EXPECT_EQ(parser.GetDataTypes()[0].m_nSize, 1u);
    // Type names are looked up case-sensitively; -1 means not found.
    EXPECT_EQ(parser.FindDataType("byte"), -1);
}

TEST(StructParser, LoadsTheFile)
{
    TempFolder folder;
    // One path is reused by every case.
    const wxString path = wxString::FromUTF8(folder.File("structures.ini"));
    struct Case {
        const char* what;
        // An empty content writes no file at all, which is what gives the "missing" case.
        std::string content; // empty: no file
        bool fifo;
        // A nonzero value makes the open fail with that errno, as EACCES does in the "refused"
        // case.
        int injected; // errno of the open
        int result;
        size_t structures;
        // Compared after the "E " or "N " prefix, and after the full path, which begins the
        // message.
        std::string message; // the first, after the path
    } cases[] = {
        {"missing", "", false, 0, 0, 0, ""},
        {"a file", "struct a { int x; };\nstruct b { y; };", false, 0, 1, 1,
         ": Line 2: Data type y not defined."},
        {"a FIFO", "", true, 0, 1, 0, ": Not read: it is a named pipe (FIFO)."},
        {"refused", "struct a { int x; };", false, EACCES, 1, 0,
         ": Couldn't open the file. Code 13: Permission denied"},
        {"above 1 MiB", std::string(kMaxStructuresFileSize + 1, ' '), false, 0, 1, 0,
         ": The file is larger than 1 MiB; it was not read."},
        {"exactly 1 MiB", std::string(kMaxStructuresFileSize, ' '), false, 0, 0, 0, ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Removes what the previous case left, a file or a FIFO, so that "missing" really has no
        // file and mkfifo does not fail on an existing path.
        unlink(path.fn_str());
        if (c.fifo)
            ASSERT_EQ(mkfifo(path.fn_str(), 0600), 0);
        else if (!c.content.empty())
            std::ofstream(path.utf8_string(), std::ios::binary) << c.content;
        // The hook returns the errno to inject for each open; 0 lets the open go ahead, as in the
        // cases that read their file.
        SetFileOpenHook([&](const wxString&, bool) { return c.injected; });
        Recorder recorder;
        std::vector<StructInfo> structures;
        EXPECT_EQ(LoadStructuresFile(path, structures, recorder), c.result);
        // Removes the hook so that later tests open files normally.
        SetFileOpenHook({});
        EXPECT_EQ(structures.size(), c.structures);
        // substr(2) drops the kind prefix; with no messages the comparison is against an empty
        // string, which "missing" and "exactly 1 MiB" expect.
        const std::string first =
            recorder.messages.empty() ? std::string() : recorder.messages[0].substr(2);
        EXPECT_EQ(first, c.message.empty() ? std::string() : path.utf8_string() + c.message);
    }
}

} // namespace
