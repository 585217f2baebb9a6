/*
 * Checks that CLnkFile accepts a desktop-entry link file, gives its resolved target path and what
 * lies at that path, and rejects anything else with an error text. Each row of a table is written
 * in turn into a temporary folder, with every "{dir}" in its text and its expected target replaced
 * by that folder's path. The file is then opened, and the result is compared with the row. A
 * second test covers a file padded past 0x10000 bytes, a file holding a zero byte, and a file that
 * does not exist.
 */
#include "formats/lnkfile.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>

#include "support/doc_fixtures.h"

namespace {

// One row of the table: a label for the trace, the file name to write, the text to put in it, and
// the expected outcome.
struct LinkCase {
    const char* what;
    const char* fileName;
    // "{dir}" stands for the test's folder.
    const char* text;
    // When false, only a non-empty error text is checked, and target and kind are not read.
    bool ok;
    const char* target; // "{dir}" as above; checked only when ok
    // What the target path is expected to hold: a regular file, a folder, or nothing.
    FileKind kind;
};

// A missing target still counts as a link, with kind Missing. "link.txt" carries a valid link text
// yet is rejected, so the file name is checked as well as the contents; "c.DESKTOP" is accepted
// despite its upper-case extension. A key before the group, or another group ahead of "[Desktop
// Entry]", rejects the file, while a later group's URL is ignored.
const LinkCase kCases[] = {
    {"a link to a file", "a.desktop",
     "[Desktop Entry]\nType=Link\nName=A\nURL=file://{dir}/target.bin\n", true,
     "{dir}/target.bin", FileKind::Regular},
    {"percent escapes", "b.desktop",
     "[Desktop Entry]\nType=Link\nURL=file://{dir}/with%20space%C3%A9.bin\n", true,
     "{dir}/with space\xC3\xA9.bin", FileKind::Regular},
    {"localhost, comments, CRLF and blanks around =", "c.DESKTOP",
     "# made by hand\r\n\r\n[Desktop Entry]\r\nURL = file://localhost{dir}/target.bin\r\n"
     "Type = Link\r\n",
     true, "{dir}/target.bin", FileKind::Regular},
    {"a plain absolute path", "d.desktop", "[Desktop Entry]\nType=Link\nURL={dir}/target.bin",
     true, "{dir}/target.bin", FileKind::Regular},
    {"a link to a folder", "e.desktop", "[Desktop Entry]\nType=Link\nURL=file://{dir}\n", true,
     "{dir}", FileKind::Directory},
    {"a missing target", "f.desktop",
     "[Desktop Entry]\nType=Link\nURL=file://{dir}/gone.bin\n", true, "{dir}/gone.bin",
     FileKind::Missing},
    {"a later group's keys do not count", "g.desktop",
     "[Desktop Entry]\nType=Link\nURL=file://{dir}/target.bin\n[Other]\nURL=file:///x\n", true,
     "{dir}/target.bin", FileKind::Regular},
    {"an application entry", "h.desktop",
     "[Desktop Entry]\nType=Application\nExec=true\n", false, "", FileKind::Missing},
    {"a link text under another name", "link.txt",
     "[Desktop Entry]\nType=Link\nURL=file://{dir}/target.bin\n", false, "", FileKind::Missing},
    {"a key before the group", "i.desktop",
     "Type=Link\n[Desktop Entry]\nType=Link\nURL=file://{dir}/target.bin\n", false, "",
     FileKind::Missing},
    {"another group first", "j.desktop",
     "[Other]\n[Desktop Entry]\nType=Link\nURL=file://{dir}/target.bin\n", false, "",
     FileKind::Missing},
    {"no URL", "k.desktop", "[Desktop Entry]\nType=Link\n", false, "", FileKind::Missing},
    {"a broken percent escape", "l.desktop",
     "[Desktop Entry]\nType=Link\nURL=file://{dir}/x%4\n", false, "", FileKind::Missing},
    {"an escaped zero byte", "m.desktop",
     "[Desktop Entry]\nType=Link\nURL=file://{dir}/x%00y\n", false, "", FileKind::Missing},
    {"another computer", "n.desktop",
     "[Desktop Entry]\nType=Link\nURL=file://server/share/target.bin\n", false, "",
     FileKind::Missing},
    {"a web address", "o.desktop",
     "[Desktop Entry]\nType=Link\nURL=https://example.org/\n", false, "", FileKind::Missing},
};

// Each pass searches again from the start and replaces five characters, the length of "{dir}"; for
// example "{dir}/a" with dir "/tmp/x" becomes "/tmp/x/a".
std::string Expand(std::string text, const std::string& dir)
{
    for (size_t at; (at = text.find("{dir}")) != std::string::npos;)
        text.replace(at, 5, dir);
    return text;
}

TEST(CLnkFile, ReadsTheTargetsOfDesktopLinks)
{
    TempFolder folder;
    // The two files the accepted rows point at are made once, before the loop; "gone.bin" is never
    // made, so that row sees Missing.
    std::ofstream(folder.File("target.bin")) << "x";
    std::ofstream(folder.File("with space\xC3\xA9.bin")) << "x";
    for (const LinkCase& c : kCases) {
        SCOPED_TRACE(c.what);
        const std::string path = folder.File(c.fileName);
        // Written in binary mode so that the CRLF line ends of the "c.DESKTOP" row reach the file
        // unchanged.
        std::ofstream(path, std::ios::binary) << Expand(c.text, folder.Path());

        const CLnkFile link(wxString::FromUTF8(path));
        EXPECT_EQ(link.IsOk(), c.ok);
        if (c.ok) {
            EXPECT_EQ(link.GetTarget().utf8_string(), Expand(c.target, folder.Path()));
            EXPECT_EQ(link.GetTargetKind(), c.kind);
        } else {
            // A rejected file must always say why.
            EXPECT_FALSE(link.GetErrorText().empty());
        }
    }
}

TEST(CLnkFile, LargeBinaryAndMissingFilesAreNoLinks)
{
    TempFolder folder;
    const std::string link = "[Desktop Entry]\nType=Link\nURL=file:///etc\n";
    // The link text alone is valid; only the long comment line after it pushes the file past
    // 0x10000 bytes, so the rejection comes from size.
    std::ofstream(folder.File("big.desktop")) << link << "#" << std::string(0x10000, 'x') << "\n";
    EXPECT_FALSE(CLnkFile(wxString::FromUTF8(folder.File("big.desktop"))).IsOk());
    // The same valid text followed by a single zero byte, so that byte alone must make the file
    // count as binary.
    std::ofstream(folder.File("binary.desktop"), std::ios::binary) << link << '\0' << "\n";
    EXPECT_FALSE(CLnkFile(wxString::FromUTF8(folder.File("binary.desktop"))).IsOk());
    // A missing file is no link either, and reading it says why.
    const CLnkFile missing(wxString::FromUTF8(folder.File("none.desktop")));
    EXPECT_FALSE(missing.IsOk());
    // The error text for a file that is not there must contain "Code".
    EXPECT_NE(missing.GetErrorText().Find("Code"), wxNOT_FOUND);
}

} // namespace
