// ZIP recovery over in-memory documents holding archives built here: what lands in the
// target folder, what is skipped or noted, and that nothing ever lands outside it.
#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <random>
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
#include "util/numformat.h"

namespace {

namespace fs = std::filesystem;

std::string ReadText(const std::string& path)
{
    const std::vector<uint8_t> bytes = ReadWholeFile(path);
    return std::string(bytes.begin(), bytes.end());
}

// Builds an archive with the wxWidgets writer: the first entry is deflated by default, and the
// second is set to stored. The inner scope ends the zip stream before its bytes are copied out of
// memory. The stream owns the wxZipEntry given to it by pointer.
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

// Each test gets "in", the target of recovery, and "out", a sibling folder that nothing may reach,
// both under a temporary root.
class ZipRecoveryTest : public ::testing::Test {
protected:
    ZipRecoveryTest()
    {
        mkdir(inside.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
    }

    // The archive becomes an in-memory document. prepare can change the document's source before
    // the walk, as one case does to make the document look as if it were opened from a file in the
    // target. Standard output is captured into console, so tests can look for the lines that
    // recovery prints.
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

    // outside must stay empty, and no name below the target may hold ".part", which is taken as
    // the leftover of an unfinished write.
    void ExpectNothingOutsideAndNoLeftovers()
    {
        EXPECT_TRUE(Below(outside).empty());
        for (const std::string& name : Below(inside))
            EXPECT_EQ(name.find(".part"), std::string::npos) << name;
    }

    // root is declared before inside and outside because members are initialized in declaration
    // order, and their paths come from root.File.
    TempFolder root;
    std::string inside = root.File("in");
    std::string outside = root.File("out");
    // Records each prompt shown, and gives the answers a test scripts into it.
    ScriptedPrompts prompts;
    std::string console;
};

TEST_F(ZipRecoveryTest, StoredAndDeflatedEntriesLandIntact)
{
    const std::string text(5000, 'x');
    ZipTestEntry utf8Name{"\xC3\xA9t\xC3\xA9.txt", "utf-8 name"};
    // Bit 11 of the flags marks a UTF-8 name. Without it, "caf\x82.txt" is read in code page 437
    // and comes out as café.txt.
    utf8Name.flags = 1 << 11;
    // The third field asks for deflate. descriptor puts an entry's sizes after its data, and zip64
    // gives them in Zip64 form.
    ZipTestEntry descriptor{"descriptor.txt", text + "after", true};
    descriptor.descriptor = true;
    ZipTestEntry zip64{"zip64.txt", "sizes in Zip64"};
    zip64.zip64 = true;
    ZipTestEntry zip64Descriptor{"zip64-descriptor.txt", text, true};
    zip64Descriptor.zip64 = zip64Descriptor.descriptor = true;
    // sub exists already, so sub/inner.txt goes into a folder that recovery did not make.
    mkdir((inside + "/sub").c_str(), 0755);
    const std::string archive =
        ZipEntry({"stored.txt", "stored bytes"}) + ZipEntry({"deflated.txt", text, true}) +
        ZipEntry(utf8Name) + ZipEntry({"caf\x82.txt", "code page 437"}) + ZipEntry(descriptor) +
        ZipEntry(zip64) + ZipEntry(zip64Descriptor) + ZipEntry({"sub/inner.txt", "inner"}) +
        ZipEntry({"empty.txt", ""}) + ZipCentralDirectoryStart();
    const ZipRecoveryResult result = Recover(archive);
    // Names are listed in archive order, after decoding.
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
    // The empty entry still becomes a file, of zero bytes.
    EXPECT_TRUE(fs::is_regular_file(inside + "/empty.txt"));
    // question3 holds the overwrite question, as a later test shows, so no question was asked
    // here.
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

// A stored entry with the given data, "hostile" by default.
ZipTestEntry Named(const std::string& name, const std::string& data = "hostile")
{
    return ZipTestEntry{name, data};
}

// command -v exits with 0 only when the shell can find the program; its output is discarded.
bool HasProgram(const std::string& name)
{
    return std::system(("command -v " + name + " >/dev/null 2>&1").c_str()) == 0;
}

// Single quotes keep the shell from splitting or expanding the temporary paths.
std::string Quoted(const std::string& text)
{
    return "'" + text + "'";
}

// Writes archives of the folder SOURCE, one for each pair of ARCHIVE and MODE: ordinary, or
// to a stream that cannot seek (so the sizes follow the data, flag bit 3), stored or
// deflated, with Zip64 descriptors or not.
const char kZipWriter[] = R"(
import os, sys, zipfile

class Unseekable:
    def __init__(self, f): self.f = f
    def write(self, b): return self.f.write(b)
    def flush(self): self.f.flush()

source, pairs = sys.argv[1], sys.argv[2:]
for archive, mode in zip(pairs[0::2], pairs[1::2]):
    with open(archive, 'wb') as f:
        method = zipfile.ZIP_STORED if 'stored' in mode else zipfile.ZIP_DEFLATED
        out = f if mode.startswith('plain') else Unseekable(f)
        with zipfile.ZipFile(out, 'w', method) as z:
            for folder, folders, files in os.walk(source):
                folders.sort()
                inner = os.path.relpath(folder, source)
                prefix = '' if inner == '.' else inner + '/'
                if prefix:
                    z.writestr(prefix, b'')
                for name in sorted(files):
                    with open(os.path.join(folder, name), 'rb') as data, \
                         z.open(prefix + name, 'w', force_zip64='zip64' in mode) as entry:
                        entry.write(data.read())
)";

// Builds a source tree and writes the Python writer beside it. Archives made from the tree, by zip
// or by Python, must come back as the same tree.
class ToolArchiveTest : public ZipRecoveryTest {
protected:
    ToolArchiveTest()
    {
        // Random bytes over two of the reader's pieces, a file that holds a false descriptor,
        // an empty file and an empty folder.
        std::mt19937 random(7);
        // Seeded with 7, so every run writes the same 1.5 MiB (3 << 19) of noise.
        std::string noise(3 << 19, '\0');
        for (char& c : noise)
            c = char(random());
        std::string lines;
        for (int i = 0; i < 2000; ++i)
            lines += "line " + std::to_string(i) + "\n";
        Put("top.txt", lines);
        Put("empty.txt", "");
        Put("folder/noise.bin", noise);
        // A signature, a wrong CRC and sizes equal to the distance from the data's start.
        const char falseEnd[] = "abcPK\x07\x08\xEF\xBE\xAD\xDE\x03\0\0\0\x03\0\0\0tail";
        // sizeof − 1 drops the literal's closing NUL, while the zeros inside it stay because the
        // length is given.
        Put("folder/deeper/false end.bin", std::string(falseEnd, sizeof falseEnd - 1));
        Put("folder/deeper/again.txt", lines + lines);
        // An empty folder has no file to carry it, so the archives must hold its folder entry for
        // the trees to match.
        fs::create_directories(source + "/folder/empty");
        WriteWholeFile(root.File("writer.py"),
                       std::vector<uint8_t>(kZipWriter, kZipWriter + sizeof kZipWriter - 1));
    }

    void Put(const std::string& name, const std::string& data)
    {
        fs::create_directories(fs::path(source + "/" + name).parent_path());
        WriteWholeFile(source + "/" + name, std::vector<uint8_t>(data.begin(), data.end()));
    }

    // The files and folders below `folder`, each file with its bytes.
    static std::vector<std::pair<std::string, std::string>> Tree(const std::string& folder)
    {
        std::vector<std::pair<std::string, std::string>> tree;
        for (const auto& item : fs::recursive_directory_iterator(folder)) {
            const std::string name = fs::relative(item.path(), folder).string();
            tree.emplace_back(name, item.is_directory() ? "(folder)" : ReadText(item.path()));
        }
        std::sort(tree.begin(), tree.end());
        return tree;
    }

    std::string source = root.File("source");
    std::string archive = root.File("archive.zip");
};

TEST_F(ToolArchiveTest, ArchivesOfZipAndPythonExtractWhole)
{
    struct Case {
        const char* what;
        const char* program;
        const char* how; // the writer's mode, or zip's arguments
    };
    const Case cases[] = {
        {"zipfile, deflated", "python3", "plain"},
        {"zipfile, stored", "python3", "plain stored"},
        {"zipfile to a stream, deflated", "python3", "stream"},
        {"zipfile to a stream, stored", "python3", "stream stored"},
        {"zipfile to a stream, Zip64 descriptors", "python3", "stream zip64"},
        {"zipfile to a stream, stored, Zip64 descriptors", "python3", "stream stored zip64"},
        {"zip", "zip", "-r ARCHIVE *"},
        {"zip, stored", "zip", "-r -0 ARCHIVE *"},
        {"zip, descriptors forced", "zip", "-r -fd ARCHIVE *"},
        {"zip, descriptors forced, stored", "zip", "-r -fd -0 ARCHIVE *"},
        {"zip to a pipe", "zip", "-r - * | cat > ARCHIVE"},
        {"zip to a pipe, stored", "zip", "-r -0 - * | cat > ARCHIVE"},
    };
    // One run of Python (slow to start) writes all of its archives.
    std::string python =
        "cd " + Quoted(source) + " && python3 " + Quoted(root.File("writer.py")) + " .";
    // Archive i belongs to case i, whichever program writes it. Python's archives are all named on
    // one command line and written before the loop.
    std::vector<std::string> archives;
    for (const Case& c : cases) {
        archives.push_back(root.File("archive" + std::to_string(archives.size()) + ".zip"));
        if (std::string(c.program) == "python3")
            python += " " + Quoted(archives.back()) + " " + Quoted(c.how);
    }
    const bool hasPython = HasProgram("python3"), hasZip = HasProgram("zip");
    if (hasPython) {
        ASSERT_EQ(std::system(python.c_str()), 0) << python;
    }
    for (size_t i = 0; i < archives.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.what);
        const bool python = std::string(c.program) == "python3";
        // A missing program skips its cases with a printed line instead of failing them.
        if (!(python ? hasPython : hasZip)) {
            std::printf("Skipping \"%s\": %s is not installed (scripts/install-deps.sh).\n", c.what,
                        c.program);
            continue;
        }
        if (!python) {
            std::string how = c.how;
            // The 7 characters of ARCHIVE are replaced by the quoted path. In the pipe cases, zip
            // writes to "-" and cat stores the output, so zip cannot seek back into the archive.
            how.replace(how.find("ARCHIVE"), 7, Quoted(archives[i]));
            const std::string zip = "cd " + Quoted(source) + " && zip -q " + how;
            ASSERT_EQ(std::system(zip.c_str()), 0) << zip;
        }
        // The target is emptied for each case, so Tree sees only this archive's result.
        fs::remove_all(inside);
        mkdir(inside.c_str(), 0755);
        const ZipRecoveryResult result = Recover(ReadText(archives[i]));
        // The five files are top.txt, empty.txt, noise.bin, "false end.bin" and again.txt; folder
        // entries are not counted.
        EXPECT_EQ(result.extracted.size(), 5u);
        EXPECT_TRUE(result.skipped.empty()) << RecoveryListText(result, 0, 100);
        EXPECT_EQ(result.endNote, "");
        // Equal trees mean the same names, the same folders (folder/empty included) and the same
        // bytes.
        EXPECT_EQ(Tree(inside), Tree(source));
        ExpectNothingOutsideAndNoLeftovers();
    }
}

TEST_F(ToolArchiveTest, AnEntryStreamedThroughZipFromItsInput)
{
    if (!HasProgram("zip"))
        GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh)";
    // zip names the entry "-" and gives it a Zip64 field and 8-byte sizes after its data.
    ASSERT_EQ(std::system(("zip -q - - < " + Quoted(source + "/folder/noise.bin") + " | cat > " +
                           Quoted(archive))
                              .c_str()),
              0);
    const ZipRecoveryResult result = Recover(ReadText(archive));
    EXPECT_EQ(result.extracted, std::vector<wxString>{"-"});
    // The whole 1.5 MiB of noise must come back, and the empty endNote shows that the walk ended
    // without a complaint.
    EXPECT_EQ(ReadText(inside + "/-"), ReadText(source + "/folder/noise.bin"));
    EXPECT_EQ(result.endNote, "");
}

// A streamed stored entry ends at the descriptor that matches its bytes; with one of them
// damaged none matches, and the signed descriptor of its length before the next header ends
// it: the entry is said to be damaged and the entries after it still come out whole.
TEST_F(ToolArchiveTest, ADamagedByteInAStreamedStoredEntryLosesOnlyThatEntry)
{
    if (!HasProgram("zip"))
        GTEST_SKIP() << "zip is not installed (scripts/install-deps.sh)";
    const std::string lines = ReadText(source + "/top.txt");
    // f1 and f3 are lines, f2 is noise. Zip writes them with -0 (stored) and to a pipe, so each is
    // followed by a descriptor.
    Put("f1", lines);
    Put("f2", ReadText(source + "/folder/noise.bin"));
    Put("f3", lines + lines);
    ASSERT_EQ(std::system(("cd " + Quoted(source) + " && zip -q -0 - f1 f2 f3 | cat > " +
                           Quoted(archive))
                              .c_str()),
              0);
    std::string damaged = ReadText(archive);
    // Stored data appear in the archive as they are, so the first 64 bytes of lines locate f1's
    // data.
    const size_t f1 = damaged.find(lines.substr(0, 64));
    ASSERT_NE(f1, std::string::npos);
    // Flips one bit of the byte 1000 bytes into f1's data.
    damaged[f1 + 1000] ^= 0x20;
    const ZipRecoveryResult result = Recover(damaged);
    EXPECT_EQ(result.extracted,
              (std::vector<wxString>{"f1 (damaged) (CRC error)", "f2", "f3"}));
    // Comparing with == inside EXPECT_TRUE keeps a failure from printing megabytes of noise.
    EXPECT_TRUE(ReadText(inside + "/f2") == ReadText(source + "/f2"));
    EXPECT_TRUE(ReadText(inside + "/f3") == ReadText(source + "/f3"));
    const std::string f1Out = ReadText(inside + "/f1");
    // An equal length shows that f1 ended at the right place despite the damage.
    ASSERT_EQ(f1Out.size(), lines.size());
    // Only the damaged byte differs.
    std::string repaired = f1Out;
    repaired[1000] ^= 0x20;
    EXPECT_TRUE(repaired == lines);
    EXPECT_EQ(result.endNote, "");
}

TEST_F(ZipRecoveryTest, StoredEntriesWithSizesAfterTheirData)
{
    // "ab", then a descriptor signature, a CRC of 0x11111111 and both sizes 2 (the distance from
    // the data's start), then "cd". The CRC does not match "ab", so this false descriptor must not
    // end the entry, and all 20 bytes must land.
    const std::string hidden = std::string("ab") + "PK\x07\x08" + std::string(4, '\x11') +
                               std::string("\x02\0\0\0\x02\0\0\0", 8) + "cd";
    ZipTestEntry signed_{"signed.txt", hidden};
    signed_.descriptor = true;
    // kMaxPiece + 100 bytes make this entry, whose descriptor has no signature, cross one of the
    // reader's pieces.
    ZipTestEntry unsigned_{"unsigned.txt", std::string(ZipInput::kMaxPiece + 100, 'u')};
    unsigned_.descriptor = true;
    unsigned_.descriptorSignature = false;
    ZipTestEntry zip64{"zip64.txt", "stored, Zip64"};
    zip64.descriptor = zip64.zip64 = true;
    // Flag bit 1 is set, and method 14 is one recovery does not support. Both entries are skipped
    // with reasons, and the walk still reaches ok.txt.
    ZipTestEntry secret{"secret.txt", "encrypted"};
    secret.descriptor = true;
    secret.flags = 1;
    ZipTestEntry other{"other.txt", "another method"};
    other.descriptor = true;
    other.otherMethod = 14;
    const ZipRecoveryResult result =
        Recover(ZipEntry(signed_) + ZipEntry(unsigned_) + ZipEntry(zip64) + ZipEntry(secret) +
                ZipEntry(other) + ZipEntry(Named("ok.txt", "fine")) + ZipCentralDirectoryStart());
    EXPECT_EQ(result.extracted,
              (std::vector<wxString>{"signed.txt", "unsigned.txt", "zip64.txt", "ok.txt"}));
    EXPECT_EQ(ReadText(inside + "/signed.txt"), hidden);
    EXPECT_EQ(ReadText(inside + "/unsigned.txt"), unsigned_.data);
    EXPECT_EQ(ReadText(inside + "/zip64.txt"), "stored, Zip64");
    EXPECT_EQ(ReadText(inside + "/ok.txt"), "fine");
    EXPECT_EQ(result.skipped,
              (std::vector<wxString>{"secret.txt: it is encrypted",
                                     "other.txt: its compression method 14 is not supported"}));
    EXPECT_EQ(result.endNote, "");
}

TEST_F(ZipRecoveryTest, AStoredEntryWithoutItsDescriptorEndsTheWalkAndSaysSo)
{
    ZipTestEntry lost{"lost.txt", "no descriptor follows"};
    lost.descriptor = true;
    std::string entry = ZipEntry(lost);
    // The last 16 bytes are the signed descriptor (signature, CRC and two 4-byte sizes), so
    // cutting them leaves lost.txt with no end mark, and ok.txt after it goes unfound.
    entry.resize(entry.size() - 16);
    const ZipRecoveryResult result = Recover(entry + ZipEntry(Named("ok.txt", "fine")));
    EXPECT_EQ(result.extracted, std::vector<wxString>{"lost.txt (damaged)"});
    EXPECT_EQ(result.endNote,
              "The entry at 0x0 gives its sizes after its data, and no data descriptor follows "
              "it: the entries after it cannot be found.");
    // The list text puts the end note after a blank line.
    EXPECT_NE(RecoveryListText(result, 50, 5).Find("\n\nThe entry at 0x0 gives"), wxNOT_FOUND);
}

TEST_F(ZipRecoveryTest, AStreamedEntryPastTheInflateRatioIsStoppedAndTheWalkGoesOn)
{
    ZipTestEntry zeros{"zeros.bin", std::string(16 << 20, '\0'), true};
    zeros.descriptor = true;
    const std::string archive = ZipEntry(zeros) + ZipEntry(Named("ok.txt", "fine"));
    // The size of the zeros after deflate, which the bound below is checked against.
    const uint64_t compressed = RawDeflate(zeros.data).size();

    // Real deflate data stays below the bound.
    ZipRecoveryResult result = Recover(archive);
    EXPECT_EQ(result.extracted, (std::vector<wxString>{"zeros.bin", "ok.txt"}));
    EXPECT_EQ(fs::file_size(inside + "/zeros.bin"), zeros.data.size());

    fs::remove_all(inside);
    mkdir(inside.c_str(), 0755);
    MemoryDoc memory(std::vector<uint8_t>(archive.begin(), archive.end()));
    testing::internal::CaptureStdout();
    // The last two arguments give a ratio of 100 and a floor of 0x10000, so the file may grow only
    // to the larger of 100 × compressed and 0x10000. The walk goes on to ok.txt.
    result = RecoverZipEntries(*memory.doc, wxString::FromUTF8(inside), 100, 0x10000);
    console = testing::internal::GetCapturedStdout();
    ASSERT_EQ(result.extracted.size(), 2u);
    // The name carries the size written, out of the full size, then the reason for stopping.
    EXPECT_EQ(result.extracted[0], "zeros.bin (" +
                                       FormatByteSize(fs::file_size(inside + "/zeros.bin")) +
                                       " of " + FormatByteSize(zeros.data.size()) +
                                       ") (stopped: it grew past 100 times its compressed size)");
    EXPECT_LE(fs::file_size(inside + "/zeros.bin"), std::max<uint64_t>(100 * compressed, 0x10000));
    EXPECT_EQ(result.extracted[1], "ok.txt");
    EXPECT_EQ(ReadText(inside + "/ok.txt"), "fine");
}

// Zeros deflate about 1030 to 1, above what real data reaches: past the floor, an entry
// whose sizes follow its data stops there.
TEST_F(ZipRecoveryTest, AStreamedEntryOfZerosStopsPastTheFloorOfItsBound)
{
    // kInflateFloor plus 6 MiB of zeros. The output must stop no further than 1 MiB short of the
    // floor and never past it, under the default ratio of 1000.
    const uint64_t floor = ZipLocalReader::kInflateFloor;
    ZipTestEntry zeros{"zeros.bin", std::string(floor + (6 << 20), '\0'), true};
    zeros.descriptor = true;
    const ZipRecoveryResult result = Recover(ZipEntry(zeros) + ZipEntry(Named("ok.txt", "fine")));
    const uint64_t written = fs::file_size(inside + "/zeros.bin");
    EXPECT_LE(written, floor);
    EXPECT_GT(written, floor - (1 << 20));
    EXPECT_EQ(result.extracted,
              (std::vector<wxString>{"zeros.bin (" + FormatByteSize(written) + " of " +
                                         FormatByteSize(zeros.data.size()) +
                                         ") (stopped: it grew past 1000 times its compressed size)",
                                     "ok.txt"}));
}

TEST_F(ZipRecoveryTest, AStreamedEntryLargerThanTheFreeSpaceIsRemoved)
{
    // The hook makes the free space 1 MiB, and it is reset right after Recover so it reaches no
    // other code. Neither 3 MiB entry fits: each is removed and listed as skipped, while ok.txt
    // fits.
    SetFreeSpaceHook([] { return FileSystemSpace{uint64_t(1) << 20, uint64_t(1) << 30}; });
    ZipTestEntry deflated{"deflated.bin", std::string(3 << 20, 'd'), true};
    deflated.descriptor = true;
    ZipTestEntry stored{"stored.bin", std::string(3 << 20, 's')};
    stored.descriptor = true;
    const ZipRecoveryResult result =
        Recover(ZipEntry(deflated) + ZipEntry(stored) + ZipEntry(Named("ok.txt", "fine")));
    SetFreeSpaceHook(nullptr);
    EXPECT_EQ(result.extracted, std::vector<wxString>{"ok.txt"});
    const wxString why = ": it needs more than the " + FormatByteSize(1 << 20) + " that were free";
    EXPECT_EQ(result.skipped, (std::vector<wxString>{"deflated.bin" + why, "stored.bin" + why}));
    // Only ok.txt is below the target: neither entry left a partial file.
    EXPECT_EQ(Below(inside), std::vector<std::string>{"ok.txt"});
}

TEST_F(ZipRecoveryTest, FoldersAreMadeInsideTheTargetOnly)
{
    const ZipRecoveryResult result =
        Recover(ZipEntry(Named("a/", "")) + ZipEntry(Named("a/b/c/deep.txt", "deep")) +
                ZipEntry(Named("empty/", "")) + ZipEntry(Named("a\\win.txt", "win")));
    EXPECT_EQ(result.extracted, (std::vector<wxString>{"a/b/c/deep.txt", "a\\win.txt"}));
    EXPECT_TRUE(result.skipped.empty());
    EXPECT_EQ(ReadText(inside + "/a/b/c/deep.txt"), "deep");
    EXPECT_EQ(ReadText(inside + "/a/win.txt"), "win");
    EXPECT_TRUE(fs::is_directory(inside + "/empty"));
    ExpectNothingOutsideAndNoLeftovers();
}

struct HostileCase {
    const char* what;
    std::string entry; // the entry's bytes, or the damaged tail of the archive
    bool last;         // after ok.txt rather than before it
    // The names expected in result.extracted, in order.
    std::vector<wxString> extracted;
    const char* console; // a line the console shows
    // Sets up the target and outside folders before recovery, for example by planting a link.
    std::function<void(const std::string& inside, const std::string& outside)> prepare = nullptr;
    bool namedLikeArchive = false; // an open document reads the file of the entry's name
};

std::vector<HostileCase> HostileCases()
{
    ZipTestEntry badCrc = Named("bad.txt");
    badCrc.badCrc = true;
    ZipTestEntry badDeflatedCrc{"bad.z", "deflated", true};
    badDeflatedCrc.badCrc = true;
    // 64 MiB of zeros deflated, under a stated size of 1024; the output is cut at 1024 bytes.
    ZipTestEntry bomb{"bomb.bin", std::string(64 << 20, '\0'), true};
    bomb.statedSize = 1024;
    ZipTestEntry encrypted = Named("secret.txt");
    encrypted.flags = 1;
    ZipTestEntry bzip2 = Named("bzip2.txt");
    bzip2.otherMethod = 12;
    ZipTestEntry huge = Named("huge.bin");
    huge.zip64 = true;
    // A stated size of 2^62 bytes, given in Zip64 form, is far more than the free space, so the
    // entry is skipped.
    huge.statedSize = int64_t(1) << 62;
    // With bit 11 set, the bytes after x form no valid UTF-8 character and come out as one U+FFFD.
    ZipTestEntry pastUnicode = Named("x\xFB\xA4\xA4\xA4\xA4.txt");
    pastUnicode.flags = 1 << 11;
    // A whole entry with 10 data bytes. The cases cut it after 20 bytes (inside the 30-byte fixed
    // header), after 33 (into the 7-byte name), or 5 bytes short of its end.
    const std::string cutData = ZipEntry(Named("cut.txt", "0123456789"));
    const std::string named = ZipEntry(Named("named.txt"));
    // link(target, at) returns a prepare step that makes a symlink at the target folder plus at,
    // pointing to outside plus target. With "", the link points at the outside folder itself.
    const auto link = [](const std::string& target, const std::string& at) {
        return [target, at](const std::string& in, const std::string& out) {
            ASSERT_EQ(symlink((out + target).c_str(), (in + at).c_str()), 0);
        };
    };
    const char* dotParts = "skipped: its name holds an empty, \".\" or \"..\" part.";
    // The cut tails and the garbage follow ok.txt, whose entry takes 0x28 bytes: a 30-byte header,
    // the 6-byte name and 4 data bytes. That is why their notes name 0x28.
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
         "Folder folder/ is in place"},
        {"linked subfolder",
         ZipEntry(Named("sub/x")),
         false,
         {"ok.txt"},
         "sub/x: skipped: couldn't enter the folder \"sub\"",
         link("", "/sub")},
        {"folder entry of a linked folder",
         ZipEntry(Named("sub/", "")) + ZipEntry(Named("sub/x")),
         false,
         {"ok.txt"},
         "sub/: skipped: couldn't enter the folder \"sub\": it is a symbolic link, never "
         "followed.",
         link("", "/sub")},
        {"folder named by a dangling link",
         ZipEntry(Named("sub/x")),
         false,
         {"ok.txt"},
         "sub/x: skipped: couldn't enter the folder \"sub\": it is a symbolic link",
         link("/missing", "/sub")},
        {"a file where a folder is named",
         ZipEntry(Named("ok.txt/x")),
         true,
         {"ok.txt"},
         "ok.txt/x: skipped: couldn't enter the folder \"ok.txt\": Not a directory."},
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
    // Each case starts from fresh, empty folders.
    for (const HostileCase& c : HostileCases()) {
        SCOPED_TRACE(c.what);
        fs::remove_all(inside);
        fs::remove_all(outside);
        mkdir(inside.c_str(), 0755);
        mkdir(outside.c_str(), 0755);
        if (c.prepare)
            c.prepare(inside, outside);
        const std::string named = inside + "/named.txt";
        // named.txt holds "old", and the source's identity is set to that path, so the document
        // reads the very file the entry names. The entry is skipped, the file keeps "old", and a
        // message says it couldn't be deleted.
        if (c.namedLikeArchive)
            WriteWholeFile(named, {'o', 'l', 'd'});
        prompts.shown.clear();
        // Yes answers any overwrite question, such as the one the dangling link case raises.
        prompts.yesNoCancelAnswers = {YesNoCancel::Yes};
        const std::string ok = ZipEntry(Named("ok.txt", "fine"));
        const ZipRecoveryResult result =
            Recover(c.last ? ok + c.entry : c.entry + ok, [&](MemorySource& source) {
                if (c.namedLikeArchive)
                    source.identity = IdentifyPath(wxString::FromUTF8(named));
            });
        EXPECT_EQ(result.extracted, c.extracted);
        EXPECT_NE(console.find(c.console), std::string::npos) << console;
        // Each entry skipped on the console is in the result the box shows.
        size_t skippedLines = 0;
        // Counts every ": skipped: " on the console, moving one character past each match.
        for (size_t at = 0; (at = console.find(": skipped: ", at)) != std::string::npos; ++at)
            ++skippedLines;
        EXPECT_EQ(result.skipped.size(), skippedLines);
        // Whatever the case holds, ok.txt lands with its data.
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
    // A link at in/link that points to out/target, which does not exist.
    ASSERT_EQ(symlink((outside + "/target").c_str(), (inside + "/link").c_str()), 0);
    ZipTestEntry bomb{"bomb.bin", std::string(64 << 20, '\0'), true};
    bomb.statedSize = 1024;
    Recover(ZipEntry(Named("link", "linked")) + ZipEntry(bomb) + ZipEntry(Named("folder/", "")));
    EXPECT_EQ(prompts.Texts("question3"), std::vector<std::string>{"link exists.  Overwrite?"});
    // symlink_status looks at the link itself: a regular file there means the link was replaced,
    // not written through.
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(inside + "/link")));
    EXPECT_EQ(ReadText(inside + "/link"), "linked");
    // The bomb is cut at its stated 1024 bytes.
    EXPECT_EQ(fs::file_size(inside + "/bomb.bin"), 1024u);
    // folder is a real folder, not a link.
    EXPECT_TRUE(fs::is_directory(fs::symlink_status(inside + "/folder")));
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
    // No keeps "old" and goes on to second.txt. Yes overwrites. Cancel stops the walk: nothing is
    // listed, and second.txt is never written.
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
        // The overwrite question is the second prompt recorded, shown under the caption "ZIP
        // recovery".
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
    // Progress is cancelled at its first update, while big.bin's 3 MiB are being written. The old
    // file survives, nothing is listed, and cancelled stays false.
    prompts.cancelProgressAtUpdate = 1;
    const ZipRecoveryResult result = Recover(ZipEntry(Named("big.bin", std::string(3 << 20, 'b'))) +
                                             ZipEntry(Named("new.bin", std::string(3 << 20, 'n'))));
    EXPECT_TRUE(result.extracted.empty());
    EXPECT_FALSE(result.cancelled);
    EXPECT_EQ(ReadText(inside + "/big.bin"), "old");
    // Stopped at the second update, new.bin is not left behind in part.
    prompts.cancelProgressAtUpdate = 2;
    fs::remove(inside + "/big.bin");
    Recover(ZipEntry(Named("new.bin", std::string(3 << 20, 'n'))));
    EXPECT_FALSE(fs::exists(inside + "/new.bin"));
    ExpectNothingOutsideAndNoLeftovers();
}

TEST(RecoveryListTextTest, NamesTheFirstFiftyThenCounts)
{
    const auto extracted = [](std::vector<wxString> names) {
        ZipRecoveryResult result;
        result.extracted = std::move(names);
        return result;
    };
    // At most 50 names are listed, and in these calls at most 5 skip reasons.
    EXPECT_EQ(RecoveryListText(extracted({}), 50, 5), "No files were extracted.");
    EXPECT_EQ(RecoveryListText(extracted({"a", "b (1 byte of 2 bytes)"}), 50, 5),
              "These files were extracted:\n a\n b (1 byte of 2 bytes)");
    // A name's control characters would break the box's lines.
    EXPECT_EQ(RecoveryListText(extracted({"a\nb"}), 50, 5),
              wxString::FromUTF8("These files were extracted:\n a\u25D9b"));
    // Of 53 names, f0 to f49 are listed and the other 3 are counted. That gives 51 newlines: one
    // before each of the 50 names and one before the count.
    std::vector<wxString> many;
    for (int i = 0; i < 53; ++i)
        many.push_back(wxString::Format("f%d", i));
    const wxString text = RecoveryListText(extracted(many), 50, 5);
    EXPECT_TRUE(text.EndsWith("\n f49\nand 3 more (see the console)")) << text;
    EXPECT_EQ(text.Freq('\n'), 51);
}

TEST(RecoveryListTextTest, SaysWhatWasSkippedAndWhyTheWalkEnded)
{
    ZipRecoveryResult result;
    result.skipped = {"../x: its name holds an empty, \".\" or \"..\" part"};
    result.endNote = "No local header at 0x28.";
    // One entry gives the singular "1 entry was skipped", and the end note follows after a blank
    // line.
    EXPECT_EQ(RecoveryListText(result, 50, 5),
              "No files were extracted.\n\n1 entry was skipped:\n ../x: its name holds an "
              "empty, \".\" or \"..\" part\n\nNo local header at 0x28.");
    result.extracted = {"ok.txt"};
    result.endNote.clear();
    for (int i = 0; i < 7; ++i)
        result.skipped.push_back(wxString::Format("s%d: it is encrypted", i));
    // With a cap of 2, two of the eight skip reasons appear, followed by "and 6 more".
    EXPECT_EQ(RecoveryListText(result, 50, 2),
              "These files were extracted:\n ok.txt\n\n8 entries were skipped:\n ../x: its "
              "name holds an empty, \".\" or \"..\" part\n s0: it is encrypted\nand 6 more "
              "(see the console)");
}

} // namespace
