// Windows code-page numbers and the conversion of document bytes to and from text.
//
// Document bytes are never converted through the locale's multibyte converter: in a UTF-8 or
// "C" locale it drops every byte >= 0x80. A code-page number names an iconv character set
// instead, and a single-byte code page maps every byte to exactly one character.
//
// 16-bit "UTF-16" units are handled here by hand, because wchar_t holds whole code points.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>

#include <wx/string.h>

// Code page 0, "the system's ANSI code page".
constexpr int kAnsiCodePage = 1252;
// Code page 1, "the system's OEM code page".
constexpr int kOemCodePage = 437;
constexpr int kUtf8CodePage = 65001;
// What a byte or a unit that stands for no character decodes to.
constexpr wchar_t kReplacementChar = 0xFFFD;
// What a character that the code page cannot hold encodes to.
constexpr char kDefaultByteChar = '?';

// The iconv name of a code-page number (437 "CP437", 28592 "ISO-8859-2", 20127 "ASCII",
// 65001 "UTF-8", ...), or nullptr when the number is not one we know. 0 and 1 are resolved
// first.
const char* CodePageCharsetName(int codePage);

// True when the number names a code page that iconv can open (0 and 1 resolved first).
bool IsValidCodePage(int codePage);

// The code page that conversions use for `codePage`: 0 gives 1252, 1 gives 437, and a number
// that is not a valid code page gives 1252, so a conversion never fails for lack of one.
int ResolveCodePage(int codePage);

// True when the resolved code page has one byte per character.
bool IsSingleByteCodePage(int codePage);

// The character of each byte of a single-byte code page; a byte the code page leaves
// unmapped holds kReplacementChar. Built once per code page and kept until exit; nullptr when
// the resolved code page is multibyte. Safe to call from any thread.
using ByteCharTable = std::array<wchar_t, 256>;
const ByteCharTable* SingleByteTable(int codePage);

// The text that `count` bytes stand for in the code page. Single-byte code pages give one
// character per byte; in a multibyte one each invalid or incomplete byte gives
// kReplacementChar.
wxString DecodeBytes(int codePage, const uint8_t* bytes, size_t count);
wxString DecodeBytes(int codePage, const std::string& bytes);

// The bytes of `text` in the code page, without a terminator. A character the code page
// cannot hold becomes kDefaultByteChar; `allMapped`, when given, says whether none did.
std::string EncodeText(int codePage, const wxString& text, bool* allMapped = nullptr);

// The UTF-16 units of a text: a character above 0xFFFF gives a surrogate pair; a character
// that is itself a surrogate code point or lies above 0x10FFFF gives kReplacementChar.
std::u16string ToUtf16(const wxString& text);
// The text of UTF-16 units: surrogate pairs are joined, a lone surrogate gives
// kReplacementChar.
wxString FromUtf16(const char16_t* units, size_t count);
wxString FromUtf16(const std::u16string& units);

// UTF-16 in bytes, either byte order. An odd last byte is not a unit and is ignored.
wxString DecodeUtf16(const uint8_t* bytes, size_t byteCount, bool bigEndian);
std::string EncodeUtf16(const wxString& text, bool bigEndian);
