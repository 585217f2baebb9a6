/*
 * Checks the texts VarInfo gives for a parsed struct member's type and value, and the address it
 * works out for a member as a target. Each declaration is wrapped in a single struct definition
 * and parsed with ParseStructures, and the last member is taken. Traces and notices are dropped,
 * while an error fails the test. The value cases cover number bases, characters, floats, strings
 * and arrays, including texts cut at a limit and too few bytes for the member, which give an empty
 * text.
 */
#include "formats/structinfo.h"

#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "formats/structparser.h"

namespace {

using namespace std::string_literals;

// Any error the parser reports fails the current test, so every declaration in the tables must
// parse cleanly.
class Quiet : public StructDiagnostics {
public:
    void Trace(const wxString&) override {}
    void Notice(const wxString&) override {}
    void Error(const wxString& text) override { ADD_FAILURE() << text; }
};

// The last member of "struct s { <declarations>; };".
VarInfo Member(const std::string& declarations)
{
    Quiet quiet;
    std::vector<StructInfo> structures;
    ParseStructures("struct s { " + declarations + "; };", "defs.ini", structures, quiet);
    // When parsing yields no struct or no member, a default VarInfo is returned.
    if (structures.empty() || structures[0].m_vars.empty())
        return VarInfo();
    return structures[0].m_vars.back();
}

std::vector<uint8_t> Repeated(size_t count, uint8_t byte)
{
    return std::vector<uint8_t>(count, byte);
}

std::vector<uint8_t> Text(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

TEST(StructMemberTexts, TypesAndValues)
{
    // Sixty-four zeros joined by single spaces: the longest array text shown before " ..." is
    // added.
    const wxString sixtyFour = [] {
        wxString text = "0";
        for (int i = 1; i < 64; ++i)
            text += " 0";
        return text;
    }();
    struct Case {
        std::string declaration;
        std::vector<uint8_t> bytes;
        wxString type;
        wxString value;
    } cases[] = {
        {"unsigned short m (HEX)", {0x34, 0x12}, "unsigned short", "1234"},
        {"char c", {0x41}, "char", "65 A"},
        {"char c (HEX)", {0xFF}, "char", "FF \\xFF"},
        {"char c", {0xFF}, "char", "-1 \\xFF"},
        {"unsigned char c", {0xFF}, "unsigned char", "255"},
        {"int i", {0xFF, 0xFF, 0xFF, 0xFF}, "int", "-1"},
        {"long i", {0x00, 0x00, 0x00, 0x80}, "int", "-2,147,483,648"},
        {"unsigned int u", {0xFF, 0xFF, 0xFF, 0xFF}, "unsigned int", "4,294,967,295"},
        {"int i (HEX)", {0xFF, 0xFF, 0xFF, 0xFF}, "int", "FFFF FFFF"},
        {"short s (BIN)", {0x01, 0x80}, "short", "10000000 00000001"},
        {"int64 big", {0, 0, 0, 0, 0, 0, 0, 0x80}, "__int64", "-9,223,372,036,854,775,808"},
        {"unsigned int64 big (DEC)", Repeated(8, 0xFF), "unsigned __int64",
         "18,446,744,073,709,551,615"},
        {"int o (OCT)", {0x08, 0, 0, 0}, "int", "10"},
        {"int o (OCT)", {0xFF, 0xFF, 0xFF, 0xFF}, "int", "37777777777"},
        {"unsigned int b (BASE 36)", {35, 0, 0, 0}, "unsigned int", "Z"},
        {"int b (BASE 36)", {36, 0, 0, 0}, "int", "10"},
        {"short b (BASE 3)", {0, 0}, "short", "0"},
        {"float f", {0x00, 0x00, 0xC0, 0x3F}, "float", "1.5"},
        {"double d", {0, 0, 0, 0, 0, 0, 0x02, 0xC0}, "double", "-2.25"},
        {"char name[8]", Text("hdr\t1\0\0\0"s), "char[8]",
         wxString::FromUTF8("\"hdr\u25CB1\u00B7\u00B7\u00B7\"")},
        {"char name[3]", {0xE9, 'A', 0x80}, "char[3]", wxString::FromUTF8("\"\xC3\xA9" "A\xE2\x82\xAC\"")},
        {"char text[n]", Text("Hello\x01 world"), "char[0]", "\"Hello\""},
        {"char text[n]", Repeated(150, 'a'), "char[0]", "\"" + wxString(100, 'a') + "\""},
        {"char big[2000]", Repeated(2000, 'a'), "char[2000]",
         "\"" + wxString(1024, 'a') + "\" ..."},
        {"unsigned char u[3]", {1, 2, 3}, "unsigned char[3]", "[1 2 3]"},
        {"short w[2] (HEX)", {0x34, 0x12, 0xCD, 0xAB}, "short[2]", "[1234 ABCD]"},
        {"float f[2]", {0, 0, 0xC0, 0x3F, 0, 0, 0x80, 0xBF}, "float[2]", "[1.5 -1]"},
        {"int x[]", {5, 0, 0, 0}, "int[]", "5"},
        {"int x[n]", {}, "int[0]", "[]"},
        {"unsigned char many[1000]", Repeated(1000, 0), "unsigned char[1000]",
         "[" + sixtyFour + " ...]"},
        {"unsigned char many[64]", Repeated(64, 0), "unsigned char[64]", "[" + sixtyFour + "]"},
        // Past the bytes read.
        {"int i", {1, 2, 3}, "int", ""},
        {"char s[8]", Text("abcd"), "char[8]", ""},
        {"short a[4]", Repeated(7, 1), "short[4]", ""},
        {"double d", Repeated(7, 0), "double", ""},
        {"char x[]", {}, "char[]", ""},
        {"DWORD unknown", Repeated(8, 1), "", ""},
        {"DWORD unknown[2]", Repeated(8, 1), "[2]", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declaration);
        const VarInfo var = Member(c.declaration);
        EXPECT_EQ(var.GetTypeText(), c.type);
        EXPECT_EQ(var.GetValueText(c.bytes.data(), c.bytes.size()), c.value);
    }
}

TEST(StructMemberTexts, Targets)
{
    // Pointer results stop at this value instead of wrapping.
    const uint64_t kMax = std::numeric_limits<uint64_t>::max();
    struct Case {
        std::string declarations;
        uint64_t base;
        std::vector<uint8_t> bytes;
        bool found;
        uint64_t target;
        bool bigEndian = false;
    } cases[] = {
        {"int next (REL_POINTER 4)", 0x100, {0x10, 0, 0, 0}, true, 0x114},
        // A pointer is read in the document's byte order.
        {"int next (REL_POINTER 4)", 0x100, {0, 0, 0, 0x10}, true, 0x114, true},
        {"int p (ABS_POINTER)", 0, {0x12, 0x34, 0x56, 0x78}, true, 0x12345678, true},
        {"int p (ABS_POINTER)", 0x100, {0x78, 0x56, 0x34, 0x12}, true, 0x12345678},
        {"unsigned short p (ABS_POINTER HEX)", 0, {0xFF, 0xFF}, true, 0xFFFF},
        {"int64 p (REL_POINTER 0xFFFFFFFF)", 5, Repeated(8, 0xFF), true, kMax},
        {"int64 p (REL_POINTER 1)", kMax, {0, 0, 0, 0, 0, 0, 0, 0}, true, kMax},
        {"int a; int b", 0x100, {}, true, 0x104},
        {"int a; int b", kMax - 1, {}, true, kMax},
        {"int p (ABS_POINTER)", 0, {1, 2, 3}, false, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.declarations);
        // Starts at 0, and the not-found row expects it still to be 0 afterwards.
        uint64_t target = 0;
        EXPECT_EQ(Member(c.declarations)
                      .GetTarget(c.base, c.bytes.data(), c.bytes.size(), c.bigEndian, target),
                  c.found);
        EXPECT_EQ(target, c.target);
    }
}

} // namespace
