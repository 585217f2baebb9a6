// ZIP recovery over in-memory documents holding archives built here: what lands in the
// target folder, what is skipped or noted, and that nothing ever lands outside it.
#include <filesystem>
#include <functional>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/mstream.h>
#include <wx/zipstrm.h>

#include "document/hexdoc.h"
#include "platform/fileio.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "support/zip_fixtures.h"
#include "tools/ziprecovery.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

std::string WxArchive()
{
    wxMemoryOutputStream memory;
    {
        wxZipOutputStream zip(memory);
        zip.PutNextEntry("wx-deflated.txt");
        zip.Write("deflated by wx, deflated by wx", 30);
        auto* stored = new wxZipEntry("wx-stored.txt");
        stored->SetMethod(wxZIP_METHOD_STORE);
        zip.PutNextEntry(stored);
        zip.Write("stored", 6);
        zip.Close();
    }
    std::string bytes(size_t(memory.GetLength()), '\0');
    memory.CopyTo(bytes.data(), bytes.size());
    return bytes;
}

class ZipRecoveryTest : public ::testing::Test {
protected:
    ZipRecoveryTest()
    {
        mkdir(inside.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
    }

    ZipRecoveryResult Recover(const std::string& archive,
                              const std::function<void(MemorySource&)>& prepare = nullptr)
    {
        MemoryDoc memory(std::vector<uint8_t>(archive.begin(), archive.end()));
        if (prepare)
            prepare(*memory.source);
        testing::internal::CaptureStdout();
        ZipRecoveryResult result = RecoverZipEntries(*memory.doc, wxString::FromUTF8(inside));
        console = testing::internal::GetCapturedStdout();
        return result;
    }

    // Everything below a folder, links not followed.
    static std::vector<std::string> Below(const std::string& folder)
    {
        std::vector<std::string> names;
        for (const auto& item : fs::recursive_directory_iterator(folder))
            names.push_back(fs::relative(item.path(), folder).string());
        return names;
    }

    void ExpectNothingOutsideAndNoLeftovers()
    {
        EXPECT_TRUE(Below(outside).empty());
        for (const std::string& name : Below(inside))
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }

    TempFolder root;
    std::string inside = root.File("in");
    std::string outside = root.File("out");
    ScriptedPrompts prompts;
    std::string console;
};

TEST_F(ZipRecoveryTest, StoredAndDeflatedEntriesLandIntact)
{
    const std::string text(5000, 'x');
    ZipTestEntry utf8Name{"\xC3\xA9t\xC3\xA9.txt", "utf-8 name"};
    utf8Name.flags = 1 << 11;
    ZipTestEntry descriptor{"descriptor.txt", text + "after", true};
    descriptor.descriptor = true;
    ZipTestEntry zip64{"zip64.txt", "sizes in Zip64"};
    zip64.zip64 = true;
    ZipTestEntry zip64Descriptor{"zip64-descriptor.txt", text, true};
    zip64Descriptor.zip64 = zip64Descriptor.descriptor = true;
    mkdir((inside + "/sub").c_str(), 0755);
    const std::string archive =
        ZipEntry({"stored.txt", "stored bytes"}) + ZipEntry({"deflated.txt", text, true}) +
        ZipEntry(utf8Name) + ZipEntry({"caf\x82.txt", "code page 437"}) + ZipEntry(descriptor) +
        ZipEntry(zip64) + ZipEntry(zip64Descriptor) + ZipEntry({"sub/inner.txt", "inner"}) +
        ZipEntry({"empty.txt", ""}) + ZipCentralDirectoryStart();
    const ZipRecoveryResult result = Recover(archive);
    EXPECT_EQ(result.extracted,
              (std::vector<wxString>{"stored.txt", "deflated.txt", wxString::FromUTF8("été.txt"),
                                     wxString::FromUTF8("café.txt"), "descriptor.txt", "zip64.txt",
                                     "zip64-descriptor.txt", "sub/inner.txt", "empty.txt"}));
    EXPECT_EQ(ReadText(inside + "/stored.txt"), "stored bytes");
    EXPECT_EQ(ReadText(inside + "/deflated.txt"), text);
    EXPECT_EQ(ReadText(inside + "/été.txt"), "utf-8 name");
    EXPECT_EQ(ReadText(inside + "/café.txt"), "code page 437");
    EXPECT_EQ(ReadText(inside + "/descriptor.txt"), text + "after");
    EXPECT_EQ(ReadText(inside + "/zip64.txt"), "sizes in Zip64");
    EXPECT_EQ(ReadText(inside + "/zip64-descriptor.txt"), text);
    EXPECT_EQ(ReadText(inside + "/sub/inner.txt"), "inner");
    EXPECT_TRUE(fs::is_regular_file(inside + "/empty.txt"));
    EXPECT_TRUE(prompts.Texts("question3").empty());
    ExpectNothingOutsideAndNoLeftovers();
}

TEST_F(ZipRecoveryTest, AnArchiveTheToolkitWroteLandsIntact)
{
    const ZipRecoveryResult result = Recover(WxArchive());
    EXPECT_EQ(result.extracted, (std::vector<wxString>{"wx-deflated.txt", "wx-stored.txt"}));
    EXPECT_EQ(ReadText(inside + "/wx-deflated.txt"), "deflated by wx, deflated by wx");
    EXPECT_EQ(ReadText(inside + "/wx-stored.txt"), "stored");
}

struct HostileCase {
    const char* what;
    std::string entry; // the entry's bytes, or the damaged tail of the archive
    bool last;         // after ok.txt rather than before it
    std::vector<wxString> extracted;
    const char* console; // a line the console shows
    std::function<void(const std::string& inside, const std::string& outside)> prepare = nullptr;
    bool namedLikeArchive = false; // an open document reads the file of the entry's name
};

ZipTestEntry Named(const std::string& name, const std::string& data = "hostile")
{
    return ZipTestEntry{name, data};
}

std::vector<HostileCase> HostileCases()
{
    ZipTestEntry badCrc = Named("bad.txt");
    badCrc.badCrc = true;
    ZipTestEntry badDeflatedCrc{"bad.z", "deflated", true};
    badDeflatedCrc.badCrc = true;
    ZipTestEntry bomb{"bomb.bin", std::string(64 << 20, '\0'), true};
    bomb.statedSize = 1024;
    ZipTestEntry encrypted = Named("secret.txt");
    encrypted.flags = 1;
    ZipTestEntry bzip2 = Named("bzip2.txt");
    bzip2.otherMethod = 12;
    ZipTestEntry huge = Named("huge.bin");
    huge.zip64 = true;
    huge.statedSize = int64_t(1) << 62;
    ZipTestEntry pastUnicode = Named("x\xFB\xA4\xA4\xA4\xA4.txt");
    pastUnicode.flags = 1 << 11;
    const std::string cutData = ZipEntry(Named("cut.txt", "0123456789"));
    const std::string named = ZipEntry(Named("named.txt"));
    const auto link = [](const std::string& target, const std::string& at) {
        return [target, at](const std::string& in, const std::string& out) {
            ASSERT_EQ(symlink((out + target).c_str(), (in + at).c_str()), 0);
        };
    };
    const char* dotParts = "skipped: its name holds an empty, \".\" or \"..\" part.";
    return {
        {"parent", ZipEntry(Named("../x")), false, {"ok.txt"}, dotParts},
        {"absolute", ZipEntry(Named("/abs")), false, {"ok.txt"}, "skipped: its name is absolute."},
        {"parent inside",
         ZipEntry(Named("a/../../x")),
         false,
         {"ok.txt"},
         dotParts,
         [](const std::string& in, const std::string&) { mkdir((in + "/a").c_str(), 0755); }},
        {"drive", ZipEntry(Named("C:x")), false, {"ok.txt"}, "skipped: its name names a drive."},
        {"backslashes", ZipEntry(Named("a\\..\\x")), false, {"ok.txt"}, dotParts},
        {"empty part", ZipEntry(Named("a//x")), false, {"ok.txt"}, dotParts},
        {"NUL",
         ZipEntry(Named(std::string("a\0b", 3))),
         false,
         {"ok.txt"},
         "skipped: its name holds a NUL."},
        {"folder entry",
         ZipEntry(Named("folder/", "")),
         false,
         {"ok.txt"},
         "folder/: skipped: it is a folder."},
        {"linked subfolder",
         ZipEntry(Named("sub/x")),
         false,
         {"ok.txt"},
         "sub/x: skipped: couldn't enter the folder \"sub\"",
         link("", "/sub")},
        {"dangling link at the name",
         ZipEntry(Named("link")),
         false,
         {"link", "ok.txt"},
         "",
         link("/target", "/link")},
        {"bad CRC", ZipEntry(badCrc), false, {"bad.txt (CRC error)", "ok.txt"}, ""},
        {"bad CRC, deflated", ZipEntry(badDeflatedCrc), false, {"bad.z (CRC error)", "ok.txt"}, ""},
        {"1 KiB stated, 64 MiB deflated",
         ZipEntry(bomb),
         false,
         {"bomb.bin (longer than stated, cut)", "ok.txt"},
         ""},
        {"UTF-8 name of a code point past Unicode",
         ZipEntry(pastUnicode),
         false,
         {wxString(L"x\uFFFD.txt"), "ok.txt"},
         ""},
        {"encrypted",
         ZipEntry(encrypted),
         false,
         {"ok.txt"},
         "secret.txt: skipped: it is encrypted."},
        {"other method",
         ZipEntry(bzip2),
         false,
         {"ok.txt"},
         "skipped: its compression method 12 is not supported."},
        {"larger than the free space",
         ZipEntry(huge),
         false,
         {"ok.txt"},
         "huge.bin: skipped: it needs"},
        {"header cut by the end",
         cutData.substr(0, 20),
         true,
         {"ok.txt"},
         "The local header at 0x28 is cut by the end of the archive."},
        {"name cut by the end",
         cutData.substr(0, 33),
         true,
         {"ok.txt"},
         "The name of the entry at 0x28 is cut by the end of the archive."},
        {"data cut by the end",
         cutData.substr(0, cutData.size() - 5),
         true,
         {"ok.txt", "cut.txt (5 bytes of 10 bytes)"},
         "The entry at 0x28 is cut by the end"},
        {"not a header", "garbage", true, {"ok.txt"}, "No local header at 0x28."},
        {"named like the open archive",
         named,
         false,
         {"ok.txt"},
         "named.txt: skipped: an open document reads the file of that name.",
         nullptr,
         true},
    };
}

TEST_F(ZipRecoveryTest, HostileEntriesAreSkippedOrNotedAndNothingLandsOutside)
{
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        fs::remove_all(inside);
        fs::remove_all(outside);
        mkdir(inside.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        if (c.prepare)
            c.prepare(inside, outside);
        const std::string named = inside + "/named.txt";
        if (c.namedLikeArchive)
            WriteWholeFile(named, {'o', 'l', 'd'});
        prompts.shown.clear();
        prompts.yesNoCancelAnswers = {YesNoCancel::Yes};
        const std::string ok = ZipEntry(Named("ok.txt", "fine"));
        const ZipRecoveryResult result =
            Recover(c.last ? ok + c.entry : c.entry + ok, [&](MemorySource& source) {
                if (c.namedLikeArchive)
                    source.identity = IdentifyPath(wxString::FromUTF8(named));
            });
        EXPECT_EQ(result.extracted, c.extracted);
        EXPECT_NE(console.find(c.console), std::string::npos) << console;
        EXPECT_EQ(ReadText(inside + "/ok.txt"), "fine");
        ExpectNothingOutsideAndNoLeftovers();
        if (c.namedLikeArchive) {
            EXPECT_EQ(ReadText(named), "old");
            EXPECT_EQ(prompts.Texts("message"),
                      std::vector<std::string>{"Couldn't delete named.txt"});
        }
    }
}

TEST_F(ZipRecoveryTest, WhatTheHostileEntriesLeave)
{
    // The link at the entry's name is replaced by the file; its target never comes to be.
    prompts.yesNoCancelAnswers = {YesNoCancel::Yes};
    ASSERT_EQ(symlink((outside + "/target").c_str(), (inside + "/link").c_str()), 0);
    ZipTestEntry bomb{"bomb.bin", std::string(64 << 20, '\0'), true};
    bomb.statedSize = 1024;
    Recover(ZipEntry(Named("link", "linked")) + ZipEntry(bomb) + ZipEntry(Named("folder/", "")));
    EXPECT_EQ(prompts.Texts("question3"), std::vector<std::string>{"link exists.  Overwrite?"});
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(inside + "/link")));
    EXPECT_EQ(ReadText(inside + "/link"), "linked");
    EXPECT_EQ(fs::file_size(inside + "/bomb.bin"), 1024u);
    EXPECT_FALSE(fs::exists(inside + "/folder"));
    ExpectNothingOutsideAndNoLeftovers();
}

TEST_F(ZipRecoveryTest, TheOverwriteQuestion)
{
    struct Case {
        YesNoCancel answer;
        const char* content;
        std::vector<wxString> extracted;
        bool cancelled;
    };
    const Case cases[] = {
        {YesNoCancel::No, "old", {"second.txt"}, false},
        {YesNoCancel::Yes, "new", {"ok.txt", "second.txt"}, false},
        {YesNoCancel::Cancel, "old", {}, true},
    };
    for (const Case& c : cases) {
        fs::remove_all(inside);
        mkdir(inside.c_str(), 0755);
        WriteWholeFile(inside + "/ok.txt", {'o', 'l', 'd'});
        prompts.shown.clear();
        prompts.yesNoCancelAnswers = {c.answer};
        const ZipRecoveryResult result =
            Recover(ZipEntry(Named("ok.txt", "new")) + ZipEntry(Named("second.txt", "2")));
        EXPECT_EQ(prompts.shown.at(1).text, "ok.txt exists.  Overwrite?");
        EXPECT_EQ(prompts.shown.at(1).caption, "ZIP recovery");
        EXPECT_EQ(ReadText(inside + "/ok.txt"), c.content);
        EXPECT_EQ(result.extracted, c.extracted);
        EXPECT_EQ(result.cancelled, c.cancelled);
        EXPECT_EQ(fs::exists(inside + "/second.txt"), !c.cancelled);
        ExpectNothingOutsideAndNoLeftovers();
    }
}

TEST_F(ZipRecoveryTest, AStopLeavesNoPartOfTheEntry)
{
    WriteWholeFile(inside + "/big.bin", {'o', 'l', 'd'});
    prompts.yesNoCancelAnswers = {YesNoCancel::Yes};
    prompts.cancelProgressAtUpdate = 1;
    const ZipRecoveryResult result = Recover(ZipEntry(Named("big.bin", std::string(3 << 20, 'b'))) +
                                             ZipEntry(Named("new.bin", std::string(3 << 20, 'n'))));
    EXPECT_TRUE(result.extracted.empty());
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(ReadText(inside + "/big.bin"), "old");
    prompts.cancelProgressAtUpdate = 2;
    fs::remove(inside + "/big.bin");
    Recover(ZipEntry(Named("new.bin", std::string(3 << 20, 'n'))));
    EXPECT_FALSE(fs::exists(inside + "/new.bin"));
    ExpectNothingOutsideAndNoLeftovers();
}

TEST(RecoveryListTextTest, NamesTheFirstFiftyThenCounts)
{
    EXPECT_EQ(RecoveryListText({}, 50), "No files were extracted.");
    EXPECT_EQ(RecoveryListText({"a", "b (1 byte of 2 bytes)"}, 50),
              "These files were extracted:\n a\n b (1 byte of 2 bytes)");
    // A name's control characters would break the box's lines.
    EXPECT_EQ(RecoveryListText({"a\nb"}, 50),
              wxString::FromUTF8("These files were extracted:\n a\u240Ab"));
    std::vector<wxString> many;
    for (int i = 0; i < 53; ++i)
        many.push_back(wxString::Format("f%d", i));
    const wxString text = RecoveryListText(many, 50);
    EXPECT_TRUE(text.EndsWith("\n f49\nand 3 more (see the console)")) << text;
    EXPECT_EQ(text.Freq('\n'), 51);
}

} // namespace
