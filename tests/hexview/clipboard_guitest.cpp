// Copy, cut, paste and delete through the real clipboard, on documents without a view.

#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <numeric>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <wx/clipbrd.h>

#include "app/waituntil.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/segmentblob.h"
#include "hexview/clipboardmanager.h"
#include "hexview/editcommands.h"
#include "models/displaypane.h"
#include "platform/beep.h"
#include "settings/viewsettings.h"
#include "support/clipboardtext_gui.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// Counted by the beep hook that SetUp installs; reset at the start of each test.
int g_beeps = 0;

// Repeats A to Z: Letters(28) ends with "AB".
std::vector<uint8_t> Letters(size_t n)
{
    std::vector<uint8_t> bytes(n);
    for (size_t i = 0; i < n; ++i)
        bytes[i] = uint8_t('A' + i % 26);
    return bytes;
}

// The string's characters as bytes, without a terminator.
std::vector<uint8_t> Ascii(const std::string& text)
{
    return std::vector<uint8_t>(text.begin(), text.end());
}

// A document of odd length for the UTF-16 pane's cells.
constexpr char kLetters25[] = "abcdefghijklmnopqrstuvwxy";

// A paste-mode chooser that picks `chosen`.
PasteModeChooser ChooseMode(int chosen)
{
    // Accepts the dialog with `chosen`; a chooser returning false cancels, as
    // PasteOfNothingChangesNothing checks.
    return [chosen](int& mode) {
        mode = chosen;
        return true;
    };
}

bool HasXclip()
{
    // system returns 0 only when the shell finds the command.
    return std::system("command -v xclip > /dev/null") == 0;
}

// What `command` prints. Events are handled meanwhile, so that a command that asks this
// process for the clipboard gets its answer.
std::vector<uint8_t> OutputOf(const std::string& command)
{
    // The pipe is read on another thread while this thread waits in WaitUntil, which handles
    // events, so xclip can fetch the clipboard from this process.
    std::vector<uint8_t> out;
    std::atomic<bool> done{false};
    std::thread reader([&] {
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t got = 0;
            while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.insert(out.end(), buffer, buffer + got);
            pclose(pipe);
        }
        // Set only after pclose, so `out` is complete by the time WaitUntil sees it.
        done = true;
    });
    // If waiting times out the failure is recorded, and join still waits for the reader.
    EXPECT_TRUE(WaitUntil([&] { return done.load(); })) << command;
    reader.join();
    return out;
}

// Another program's clipboard: xclip offers `bytes` under `target` (its default text target
// when empty) until the clipboard changes hands.
void OfferWithXclip(const TempFolder& folder, const std::vector<uint8_t>& bytes,
                    const std::string& target)
{
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        // With the clipboard emptied, the IsSupported check below can only pass once xclip has
        // taken it over.
        wxTheClipboard->Clear();
    }
    const std::string file = folder.File("offered");
    WriteWholeFile(file, bytes);
    // -t is added only for a named target, so that xclip otherwise offers its default text.
    const std::string command = "xclip -selection clipboard" +
                                (target.empty() ? std::string() : " -t " + target) + " -i '" +
                                file + "'";
    ASSERT_EQ(std::system(command.c_str()), 0);
    // An empty target means plain text, so the wait is for Unicode text.
    const wxDataFormat format =
        target.empty() ? wxDataFormat(wxDF_UNICODETEXT) : wxDataFormat(wxString(target));
    ASSERT_TRUE(WaitUntil([&] {
        wxClipboardLocker locker;
        return !!locker && wxTheClipboard->IsSupported(format);
    }));
}

// A file with one document over it, closed the way a view closes it.
struct FileDoc {
    explicit FileDoc(const std::vector<uint8_t>& bytes, const std::string& name = "data.bin")
        : path(folder.File(name))
    {
        // The file is written first, then a FileDataSource opens it; the document is null when the
        // source has none.
        WriteWholeFile(path, bytes);
        source = new FileDataSource(path, false);
        doc = source->GetDocs().empty() ? nullptr : source->GetDocs()[0];
    }
    ~FileDoc() { Close(); }
    // Deletes every document and then releases the source, in that order; nulling both makes a
    // second call, such as the destructor's, do nothing.
    void Close()
    {
        if (!source)
            return;
        for (HexDoc* d : source->GetDocs())
            delete d;
        source->Release();
        source = nullptr;
        doc = nullptr;
    }
    // Declared before path, so it is constructed before path's initializer calls folder.File.
    TempFolder folder;
    std::string path;
    FileDataSource* source = nullptr;
    HexDoc* doc = nullptr;
};

class ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        g_beeps = 0;
        // The previous hook is kept so that TearDown can restore it.
        m_previousBeep = SetBeepHook([] { ++g_beeps; });
        // The hex column is the default pane; the other panes are chosen per test through
        // m_settings.pane.
        m_hexColumn.InitNumber(m_viewSettings, 8, 1, false, false, 16, 1);
        m_textPane.Init(m_viewSettings, DisplayPane::CodePageText, 8, 1);
        m_utf16Pane.Init(m_viewSettings, DisplayPane::Utf16Text, 8, 1);
        m_decimalWords.InitNumber(m_viewSettings, 8, 2, false, false, 10, 1);
        m_settings.pane = &m_hexColumn;
    }
    void TearDown() override
    {
        SetBeepHook(m_previousBeep);
        // Emptied after each test so that the next one does not paste this test's data.
        if (wxTheClipboard->Open()) {
            wxTheClipboard->Clear();
            wxTheClipboard->Close();
        }
    }

    // Places plain text the way another program would, with no private data beside it.
    static void PlaceText(const wxString& text)
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        ASSERT_TRUE(wxTheClipboard->SetData(new wxTextDataObject(text)));
    }
    // The UTF-16 pane active over lines of 15 bytes, whose last byte has no cell.
    EditSettings Utf16PaneOf15(int shift, int byteOrder, bool insert) const
    {
        // Starts from the fixture's settings and changes only the pane, line length, shift, byte
        // order and edit mode.
        EditSettings settings = m_settings;
        settings.pane = &m_utf16Pane;
        settings.lineBytes = 15;
        settings.lineStartShift = shift;
        settings.byteOrder = byteOrder;
        settings.insertMode = insert;
        return settings;
    }
    // Selection(start, end, 1, 0) runs forward from start to end; the format follows whatever pane
    // m_settings names.
    bool Copy(HexDoc& doc, uint64_t start, uint64_t end)
    {
        return EditCopy(m_clipboard, doc, Selection(start, end, 1, 0),
                        CopyFormat(CopyFormat::SameAsCurrentPane), m_settings);
    }

    // The test programs share one display and so one clipboard: take turns.
    ClipboardTurn m_turn;
    TempFolder m_folder;
    BeepHook m_previousBeep = nullptr;
    ViewSettings m_viewSettings;
    DisplayPane m_hexColumn, m_textPane, m_utf16Pane, m_decimalWords;
    EditSettings m_settings;
    ClipboardManager m_clipboard;
};

TEST_F(ClipboardTest, CopyThenPasteInOneDocumentAndIntoAnother)
{
    FileDoc first(Ascii("0123456789"));
    ASSERT_TRUE(first.doc);
    // Bytes 2..5 are "234", which the hex column renders as "32 33 34" with a CRLF.
    ASSERT_TRUE(Copy(*first.doc, 2, 5));
    EXPECT_EQ(ClipboardText(), "32 33 34\r\n");

    // Inserted at 0: the document becomes "234" + "0123456789", the cursor ends after the 3 pasted
    // bytes, and one changed range ends at 3.
    std::optional<Selection> after = EditPaste(m_clipboard, *first.doc, Selection(0), m_settings);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->cursor, 3u);
    EXPECT_EQ(after->anchor, 3u);
    EXPECT_EQ(ReadAllSegments(*first.doc), Ascii("2340123456789"));
    ASSERT_EQ(first.doc->GetChangedRanges().size(), 1u);
    EXPECT_EQ(first.doc->GetChangedRanges()[0].end, 3u);

    MemoryDoc second(Ascii("abcdef"));
    // The selected bytes 1..5 are replaced: "a" + "234" + "f".
    after = EditPaste(m_clipboard, *second.doc, Selection(1, 5, 1, 0), m_settings);
    ASSERT_TRUE(after);
    EXPECT_EQ(ReadAllSegments(*second.doc), Ascii("a234f"));
    // Pasted as segments of the first file, not as bytes.
    EXPECT_GT(CountReferencesIn(*second.doc, first.source), 0);

    EditSettings overwrite = m_settings;
    overwrite.insertMode = false;
    // Overwriting 3 bytes from offset 3 of the 5-byte "a234f" would run past the end, so the paste
    // is refused with one beep.
    EXPECT_FALSE(EditPaste(m_clipboard, *second.doc, Selection(3), overwrite));
    EXPECT_EQ(g_beeps, 1);
    // From offset 0 the 3 bytes overwrite "a23", giving "2344f".
    EXPECT_TRUE(EditPaste(m_clipboard, *second.doc, Selection(0), overwrite));
    EXPECT_EQ(ReadAllSegments(*second.doc), Ascii("2344f"));
}

TEST_F(ClipboardTest, CopyFollowsThePane)
{
    MemoryDoc m({0x41, 0x00, 0x42, 0x00, 0x03, 0x00});
    m_settings.pane = &m_utf16Pane;
    // Bytes 1..3 touch the cells at 0 and 2, so both whole cells are copied: "AB".
    ASSERT_TRUE(Copy(*m.doc, 1, 3));
    EXPECT_EQ(ClipboardText(), "AB");
    m_settings.pane = &m_decimalWords;
    ASSERT_TRUE(Copy(*m.doc, 2, 6));
    // Words 42 00 and 03 00, read little-endian, are 66 and 3, in five digits.
    EXPECT_EQ(ClipboardText(), "00066 00003\r\n");
    m_settings.byteOrder = 1;
    ASSERT_TRUE(Copy(*m.doc, 4, 6));
    // With byteOrder 1 the word 03 00 reads as 0x0300 = 768.
    EXPECT_EQ(ClipboardText(), "00768\r\n");
}

// The UTF-16 pane's cells begin where its lines begin and hold units in the view's byte
// order: a copy gives the characters the pane shows.
TEST_F(ClipboardTest, CopyFromTheUtf16PaneTakesItsCellsAsDrawn)
{
    // With a line shift of 1 the cells are bytes 1-2, 3-4 and 5-6, so the leading 'z' belongs to
    // no cell.
    const std::vector<uint8_t> shifted = {'z', 'A', 0, 'B', 0, 'C', 0};
    // In 7-byte lines the trailing '?' of each line has no cell and is left out of the copy.
    const std::vector<uint8_t> sevens = {'A', 0, 'B', 0, 'C', 0, '?', 'D', 0, 'E', 0, 'F', 0, '?'};
    const std::vector<uint8_t> bigEndian = {0, 'A', 0, 'B', 0, 'C'};
    struct {
        const char* name;
        std::vector<uint8_t> bytes;
        int lineBytes, shift, byteOrder;
        uint64_t start, end;
        wxString expected;
    } cases[] = {
        {"line shift 1", shifted, 16, 1, 0, 1, 7, "ABC"},
        {"line shift 1, inside cells", shifted, 16, 1, 0, 2, 4, "AB"},
        {"7 bytes a line", sevens, 7, 0, 0, 1, 13, "ABCDEF"},
        {"big-endian", bigEndian, 16, 0, 1, 0, 6, "ABC"},
    };
    // Each case changes the shared settings before it copies.
    for (const auto& c : cases) {
        MemoryDoc m(c.bytes);
        m_settings.pane = &m_utf16Pane;
        m_settings.lineBytes = c.lineBytes;
        m_settings.lineStartShift = c.shift;
        m_settings.byteOrder = c.byteOrder;
        ASSERT_TRUE(Copy(*m.doc, c.start, c.end)) << c.name;
        EXPECT_EQ(ClipboardText(), c.expected) << c.name;
        // "Raw string" as UTF-16 from another pane takes the same cells.
        CopyFormat raw(CopyFormat::RawString);
        raw.utf16 = true;
        m_settings.pane = &m_hexColumn;
        ASSERT_TRUE(EditCopy(m_clipboard, *m.doc, Selection(c.start, c.end, 1, 0), raw,
                             m_settings))
            << c.name;
        EXPECT_EQ(ClipboardText(), c.expected) << c.name;
    }
}

// Text pasted into the UTF-16 pane lands in its cells as drawn, in the view's byte order, from
// the start of the cell the selection begins in: the odd last byte of each line of 15 is passed
// over as typing passes it over, so the pane draws and copies back what was pasted.
TEST_F(ClipboardTest, PasteIntoTheUtf16PaneFillsItsCellsAsDrawn)
{
    // 25 letters, so the 15-byte lines end in an odd byte.
    const std::vector<uint8_t> letters = Ascii(kLetters25);
    struct {
        const char* name;
        int shift, byteOrder;
        bool insert;
        uint64_t start, end;
        uint64_t cell;        // the first byte pasted
        std::string expected; // the document from there on
        uint64_t size, cursor;
    } cases[] = {
        {"line shift 1", 1, 0, false, 11, 11, 11, std::string("A\0B\0pC\0stu", 10), 25, 18},
        {"line shift 3, big-endian, from a cell's second byte", 3, 1, false, 14, 14, 13,
         std::string("\0A\0Br\0Cuvw", 10), 25, 20},
        {"line shift 1, big-endian, inserting", 1, 1, true, 12, 12, 11,
         std::string("\0A\0Bl\0Cmno", 10), 31, 18},
        {"line shift 3, inserting over the cells the selection touches", 3, 0, true, 14, 20, 13,
         std::string("A\0B\0uC\0vwx", 10), 24, 20},
        {"line shift 1, ending in a line's last cell", 1, 0, false, 9, 9, 9,
         std::string("A\0B\0C\0pqr", 9), 25, 16},
    };
    // Worked case "line shift 1": lines start at 1 and 16, so the cells run 1-2 through 13-14 and
    // byte 15 has none. A, B and C land at 11, 13 and 16, 'p' at 15 is left alone, and the cursor
    // ends at 18.
    for (const auto& c : cases) {
        PlaceText("ABC");
        MemoryDoc m(letters);
        const EditSettings settings = Utf16PaneOf15(c.shift, c.byteOrder, c.insert);
        std::optional<Selection> after =
            EditPaste(m_clipboard, *m.doc, Selection(c.start, c.end, 1, 0), settings);
        ASSERT_TRUE(after) << c.name;
        const std::vector<uint8_t> bytes = ReadAllSegments(*m.doc);
        ASSERT_EQ(bytes.size(), c.size) << c.name;
        // Only the bytes from the first pasted cell on are compared; size covers the rest,
        // including the 6 bytes the inserting case adds.
        EXPECT_EQ(std::string(bytes.begin() + long(c.cell),
                              bytes.begin() + long(c.cell + c.expected.size())),
                  c.expected)
            << c.name;
        EXPECT_EQ(after->cursor, c.cursor) << c.name;
        // Copied back from the pane, the pasted units are the pasted text.
        ASSERT_TRUE(EditCopy(m_clipboard, *m.doc, Selection(c.cell, after->cursor, 1, 0),
                             CopyFormat(CopyFormat::SameAsCurrentPane), settings))
            << c.name;
        EXPECT_EQ(ClipboardText(), "ABC") << c.name;
    }
    EXPECT_EQ(g_beeps, 0);
}

// Cut takes the whole cells of the pane's selection, however the selection was made, and
// removes (or zeroes) exactly the bytes it copied, so a paste puts the document back.
TEST_F(ClipboardTest, CutRemovesTheBytesItCopied)
{
    const std::vector<uint8_t> letters = Ascii(kLetters25);
    struct {
        const char* name;
        int shift, byteOrder;
        bool insert;
        uint64_t anchor, cursor;
        uint64_t start, end; // the cells the cut takes
    } cases[] = {
        {"line shift 1, inside cells", 1, 0, true, 2, 6, 1, 7},
        {"line shift 3, big-endian, over a line end", 3, 1, true, 19, 14, 13, 20},
        {"line shift 1, ending on a byte without a cell", 1, 1, false, 12, 16, 11, 16},
        {"line shift 3, to the odd end", 3, 0, true, 23, 25, 22, 25},
    };
    for (const auto& c : cases) {
        MemoryDoc m(letters);
        const EditSettings settings = Utf16PaneOf15(c.shift, c.byteOrder, c.insert);
        // The anchor may come after the cursor, as in the case from 19 back to 14.
        const Selection selection(c.anchor, c.cursor, 1, 0);
        ASSERT_TRUE(EditCopy(m_clipboard, *m.doc, selection,
                             CopyFormat(CopyFormat::SameAsCurrentPane), settings))
            << c.name;
        const wxString copied = ClipboardText();

        // The cut copies the same whole cells the plain copy took: anchor 2 and cursor 6 with a
        // shift of 1 take the cells 1-2, 3-4 and 5-6, so bytes 1..7.
        Selection after = EditCut(m_clipboard, *m.doc, selection, settings);
        EXPECT_EQ(ClipboardText(), copied) << c.name;
        EXPECT_EQ(after.cursor, c.start) << c.name;
        std::vector<uint8_t> expected = letters;
        // Insert mode removes the bytes; overwrite mode sets them to zero and keeps the size.
        if (c.insert)
            expected.erase(expected.begin() + long(c.start), expected.begin() + long(c.end));
        else
            std::fill(expected.begin() + long(c.start), expected.begin() + long(c.end), 0);
        EXPECT_EQ(ReadAllSegments(*m.doc), expected) << c.name;

        // Pasting at the cut's cursor must restore the original letters in both modes.
        ASSERT_TRUE(EditPaste(m_clipboard, *m.doc, after, settings)) << c.name;
        EXPECT_EQ(ReadAllSegments(*m.doc), letters) << c.name;
    }
}

// "Raw string" places the bytes as text and Paste as "Raw" takes that text's bytes back.
TEST_F(ClipboardTest, RawCopyPastesBackAsRaw)
{
    // Control bytes and printable bytes both have to come back unchanged.
    for (const std::vector<uint8_t>& bytes : {std::vector<uint8_t>{7, 8}, Ascii("xyz")}) {
        MemoryDoc source(bytes);
        ASSERT_TRUE(EditCopy(m_clipboard, *source.doc, Selection(0, bytes.size(), 1, 0),
                             CopyFormat(CopyFormat::RawString), m_settings));
        MemoryDoc target(Ascii(""));
        auto raw = [](int& mode) {
            mode = PasteRaw;
            return true;
        };
        // Asks for raw mode directly, like ChooseMode(PasteRaw).
        ASSERT_TRUE(EditPasteAs(m_clipboard, *target.doc, Selection(0), m_settings, raw));
        EXPECT_EQ(ReadAllSegments(*target.doc), bytes);
    }
}

TEST_F(ClipboardTest, ARawCopyOffersItsBytesAsTheyAreToThisProgramAndOthers)
{
    if (!HasXclip())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    // Text cannot carry the zero byte, nor 81, 8D, 8F, 90 and 9D, which code page 1252 has no
    // characters for: the bytes go beside it.
    std::vector<uint8_t> every(256);
    std::iota(every.begin(), every.end(), 0);
    MemoryDoc source(every);
    m_settings.pane = &m_textPane;
    // Code page 1252 in the text pane, the case the note above describes.
    m_settings.codePage = 1252;
    ASSERT_TRUE(EditCopy(m_clipboard, *source.doc, Selection(0, 256, 1, 0),
                         CopyFormat(CopyFormat::RawString), m_settings));
    EXPECT_EQ(ClipboardManager::BytesFormat().GetId(), "application/octet-stream");
    // xclip reads the bytes format from this process through OutputOf, and gets all 256 bytes
    // unchanged.
    EXPECT_EQ(OutputOf("xclip -o -selection clipboard -t application/octet-stream"), every);

    MemoryDoc target(Ascii(""));
    ASSERT_TRUE(
        EditPasteAs(m_clipboard, *target.doc, Selection(0), m_settings, ChooseMode(PasteRaw)));
    EXPECT_EQ(ReadAllSegments(*target.doc), every);
    // The other modes read the text.
    MemoryDoc utf8(Ascii(""));
    ASSERT_TRUE(
        EditPasteAs(m_clipboard, *utf8.doc, Selection(0), m_settings, ChooseMode(PasteUtf8)));
    // A UTF-8 paste reads the text form, whose length differs from the 256 bytes that raw mode
    // returns.
    EXPECT_EQ(ReadAllSegments(*utf8.doc).size(), 406u);
}

TEST_F(ClipboardTest, BytesThatAnotherInstanceOffersPasteAsRaw)
{
    if (!HasXclip())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    // Zeros, 0xFF and 0x81 are bytes that text cannot carry, so they can only arrive through the
    // bytes format.
    const std::vector<uint8_t> bytes{0, 0xFF, 0x81, '\n', 0};
    OfferWithXclip(m_folder, bytes, "application/octet-stream");
    MemoryDoc target(Ascii("."));
    ASSERT_TRUE(
        EditPasteAs(m_clipboard, *target.doc, Selection(0), m_settings, ChooseMode(PasteRaw)));
    std::vector<uint8_t> expected = bytes;
    expected.push_back('.');
    // Inserted before the document's '.'.
    EXPECT_EQ(ReadAllSegments(*target.doc), expected);
}

TEST_F(ClipboardTest, TextThatIsNoUtf8PastesItsBytes)
{
    if (!HasXclip())
        GTEST_SKIP() << "xclip is not installed (scripts/install-deps.sh installs it)";
    // An empty target makes xclip offer this as text, and 0xE9 alone is not valid UTF-8.
    OfferWithXclip(m_folder, std::vector<uint8_t>{'A', 0xE9, 'B'}, "");
    const struct {
        int mode;
        std::vector<uint8_t> expected;
    } cases[] = {
        {PasteRaw, std::vector<uint8_t>{'A', 0xE9, 'B'}},
        // Read as text, the bad byte is the replacement character.
        {PasteUtf8, std::vector<uint8_t>{'A', 0xEF, 0xBF, 0xBD, 'B'}},
    };
    for (const auto& c : cases) {
        MemoryDoc target(Ascii(""));
        ASSERT_TRUE(
            EditPasteAs(m_clipboard, *target.doc, Selection(0), m_settings, ChooseMode(c.mode)))
            << c.mode;
        EXPECT_EQ(ReadAllSegments(*target.doc), c.expected) << c.mode;
    }
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(ClipboardTest, FailedRenderingStillOffersThePrivateFormat)
{
    MemoryDoc m(Ascii("abcd"));
    CopyFormat base36(CopyFormat::Integers);
    base36.base = 36;
    base36.wordSize = 1;
    ASSERT_TRUE(EditCopy(m_clipboard, *m.doc, Selection(0, 4, 1, 0), base36, m_settings));
    EXPECT_EQ(ClipboardText(), "<none>");
    MemoryDoc target(Ascii(""));
    ASSERT_TRUE(EditPaste(m_clipboard, *target.doc, Selection(0), m_settings));
    EXPECT_EQ(ReadAllSegments(*target.doc), Ascii("abcd"));
}

TEST_F(ClipboardTest, EmptySelectionCopiesNothing)
{
    MemoryDoc m(Ascii("xyz"));
    PlaceText("kept");
    // An empty selection copies nothing: the call returns false, the manager keeps no copy, and
    // the other text stays.
    EXPECT_FALSE(Copy(*m.doc, 1, 1));
    EXPECT_EQ(m_clipboard.GetCount(), 0);
    EXPECT_EQ(ClipboardText(), "kept");
}

// A rendering without any text (no whole word in the selection) must not wipe the clipboard.
TEST_F(ClipboardTest, ACopyWithoutTextLeavesTheClipboardAndSaysWhy)
{
    // Bytes 0..4 hold 1.5 as a little-endian float, and bytes 4..12 hold 1.5 as a little-endian
    // double.
    MemoryDoc m({0, 0, 0xC0, 0x3F, 0, 0, 0, 0, 0, 0, 0xF8, 0x3F});
    PlaceText("kept");
    ScriptedPrompts prompts;
    CopyFormat doubles(CopyFormat::Floats);
    doubles.wordSize = 8;
    // Four bytes hold no whole 8-byte word, so the copy is refused, the reason is shown, and the
    // clipboard is left as it was.
    EXPECT_FALSE(EditCopy(m_clipboard, *m.doc, Selection(0, 4, 1, 0), doubles, m_settings));
    EXPECT_EQ(ClipboardText(), "kept");
    EXPECT_EQ(m_clipboard.GetCount(), 0);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"Nothing was copied: The selection holds no whole word "
                                       "of 8 bytes.\nThe clipboard was left as it was."});

    ASSERT_TRUE(EditCopy(m_clipboard, *m.doc, Selection(4, 12, 1, 0), doubles, m_settings));
    EXPECT_EQ(ClipboardText(), "1.5\r\n");
    // A float column copies its words as floats.
    DisplayPane singles;
    singles.InitNumber(m_viewSettings, 8, 4, false, true, 10, 1);
    m_settings.pane = &singles;
    // Bytes 1..3 lie inside the float word at 0..4, so the whole word is copied: 1.5.
    ASSERT_TRUE(Copy(*m.doc, 1, 3));
    EXPECT_EQ(ClipboardText(), "1.5\r\n");
    m_settings.byteOrder = 1;
    // In C code the bytes keep document order even with byteOrder set to 1.
    ASSERT_TRUE(EditCopy(m_clipboard, *m.doc, Selection(0, 4, 1, 0),
                         CopyFormat(CopyFormat::CCode), m_settings));
    EXPECT_EQ(ClipboardText(), "unsigned char data[4] = {\r\n    0x00, 0x00, 0xC0, 0x3F\r\n};\r\n");
}

TEST_F(ClipboardTest, LongCopyPlacesTheCappedTextAndPastesEverything)
{
    // 3 MiB of letters: the placed text is cut to kMaxRenderLength, while the paste takes all of
    // the bytes.
    const size_t total = 3 * 0x100000;
    MemoryDoc m(Letters(total));
    m_settings.pane = &m_textPane;
    ASSERT_TRUE(Copy(*m.doc, 0, total));
    wxString text = ClipboardText();
    EXPECT_EQ(text.length(), size_t(CopyFormat::kMaxRenderLength));
    EXPECT_TRUE(text.StartsWith("ABCDEFG"));

    MemoryDoc target(Ascii("."));
    ASSERT_TRUE(EditPaste(m_clipboard, *target.doc, Selection(1), m_settings));
    std::vector<uint8_t> expected = Ascii(".");
    std::vector<uint8_t> letters = Letters(total);
    expected.insert(expected.end(), letters.begin(), letters.end());
    EXPECT_EQ(ReadAllSegments(*target.doc), expected);
}

TEST_F(ClipboardTest, PasteAfterTheCopiedDocumentClosed)
{
    auto first = std::make_unique<FileDoc>(Ascii("abcdef"));
    // Byte 2 becomes 'Z', so the copy includes edited data as well as bytes of the file.
    ASSERT_TRUE(first->doc->PutByte(2, 'Z')); // a byte of the modification buffer
    m_settings.pane = &m_textPane;
    ASSERT_TRUE(Copy(*first->doc, 1, 4));
    // Deletes the documents and releases the source while the manager still holds the copy.
    first.reset(); // the view let go of its source and deleted the document

    // Re-placing the stored copy renders from its own blob.
    ASSERT_TRUE(m_clipboard.PutPrevious());
    EXPECT_EQ(ClipboardText(), "bZd");
    MemoryDoc second(Ascii("12"));
    ASSERT_TRUE(EditPaste(m_clipboard, *second.doc, Selection(1), m_settings));
    EXPECT_EQ(ReadAllSegments(*second.doc), Ascii("1bZd2"));
}

TEST_F(ClipboardTest, SaveOverCopiedBytesKeepsTheCopy)
{
    ScriptedPrompts prompts;
    FileDoc f(Ascii("abcdef"));
    m_settings.pane = &m_textPane;
    // "abc" is copied before byte 1 is changed and saved over the file.
    ASSERT_TRUE(Copy(*f.doc, 0, 3));
    ASSERT_TRUE(f.doc->PutByte(1, 'X'));
    ASSERT_EQ(f.doc->Save(), SaveResult::Saved);
    ASSERT_EQ(ReadWholeFile(f.path), Ascii("aXcdef"));

    MemoryDoc target(Ascii(""));
    ASSERT_TRUE(EditPaste(m_clipboard, *target.doc, Selection(0), m_settings));
    // The paste still gives the bytes as they were when copied, not the saved 'X'.
    EXPECT_EQ(ReadAllSegments(*target.doc), Ascii("abc"));
    ASSERT_TRUE(m_clipboard.PutPrevious());
    EXPECT_EQ(ClipboardText(), "abc");
}

TEST_F(ClipboardTest, CutThenUndoThenRedo)
{
    FileDoc f(Ascii("abcdef"));
    // A backward selection from 4 to 1: "bcd" is removed, its hex is placed, and the cursor and
    // anchor end at 1.
    Selection after = EditCut(m_clipboard, *f.doc, Selection(4, 1, 1, 0), m_settings);
    EXPECT_EQ(after.cursor, 1u);
    EXPECT_EQ(after.anchor, 1u);
    EXPECT_EQ(ReadAllSegments(*f.doc), Ascii("aef"));
    EXPECT_EQ(ClipboardText(), "62 63 64\r\n");

    EXPECT_TRUE(EditUndo(*f.doc));
    EXPECT_EQ(ReadAllSegments(*f.doc), Ascii("abcdef"));
    // With nothing left to undo, the call returns false and beeps once.
    EXPECT_FALSE(EditUndo(*f.doc));
    EXPECT_EQ(g_beeps, 1);
    EXPECT_TRUE(EditRedo(*f.doc));
    EXPECT_EQ(ReadAllSegments(*f.doc), Ascii("aef"));
    EXPECT_FALSE(EditRedo(*f.doc));
    EXPECT_EQ(g_beeps, 2);

    // With nothing selected only the byte at the cursor goes, and nothing is copied.
    EditCut(m_clipboard, *f.doc, Selection(1), m_settings);
    EXPECT_EQ(ReadAllSegments(*f.doc), Ascii("af"));
    EXPECT_EQ(ClipboardText(), "62 63 64\r\n");
}

TEST_F(ClipboardTest, DeleteInOverwriteModeFillsWithZeros)
{
    const size_t size = 0x100000;
    MemoryDoc m(Letters(size + 2));
    EditSettings overwrite = m_settings;
    overwrite.insertMode = false;
    // In overwrite mode the selected mebibyte becomes zeros and the size stays the same.
    Selection after = EditDelete(*m.doc, Selection(1, size + 1, 1, 0), overwrite);
    EXPECT_EQ(after.cursor, 1u);
    EXPECT_EQ(m.doc->GetSize(), size + 2);
    std::vector<uint8_t> expected(size + 2, 0);
    expected.front() = 'A';
    expected.back() = Letters(size + 2).back();
    EXPECT_EQ(ReadAllSegments(*m.doc), expected);
    EXPECT_EQ(CheckSegmentList(*m.doc), "");
    // One repeated byte, not a mebibyte of zeros.
    SegmentBlob zeros(m.doc->SerializeRange(1, size));
    BlobRecord record;
    ASSERT_EQ(zeros.GetSegmentCount(), 1u);
    ASSERT_TRUE(zeros.GetRecord(0, record));
    EXPECT_TRUE(record.repeat);
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(ClipboardTest, TextOfAnotherProgramInEachMode)
{
    struct {
        const char* name;
        wxString text;
        const DisplayPane* pane;
        int mode;
        std::vector<uint8_t> expected;
    } cases[] = {
        {"auto, hex column", "41 42", &m_hexColumn, PasteAuto, {0x41, 0x42}},
        {"auto, code-page pane", "41 42", &m_textPane, PasteAuto, Ascii("41 42")},
        {"auto, other text in the hex column", "hi", &m_hexColumn, PasteAuto, {'h', 0, 'i', 0}},
        {"raw", wxString(L"A\u00E9"), &m_textPane, PasteRaw, {'A', 0xC3, 0xA9}},
        {"locale", wxString(L"\u20AC"), &m_textPane, PasteLocale, {0x80}},
        {"UTF-8", wxString(L"\u00E9"), &m_textPane, PasteUtf8, {0xC3, 0xA9}},
        {"UTF-16", "A", &m_textPane, PasteUtf16, {'A', 0}},
        {"UTF-32", "A", &m_textPane, PasteUtf32, {'A', 0, 0, 0}},
        {"escaped", "\\x01\\n", &m_textPane, PasteEscaped, {1, 10}},
        {"hex", "c0 de", &m_textPane, PasteHex, {0xC0, 0xDE}},
    };
    // Each case places its text and pastes it in front of the document's single '.'.
    for (const auto& c : cases) {
        PlaceText(c.text);
        MemoryDoc m(Ascii("."));
        EditSettings settings = m_settings;
        settings.pane = c.pane;
        bool asked = false;
        bool openWhileAsked = true;
        // Records whether the clipboard was open while the mode was being chosen; the paste must
        // have closed it by then.
        auto choose = [&](int& mode) {
            asked = true;
            openWhileAsked = wxTheClipboard->IsOpened();
            mode = c.mode;
            return true;
        };
        std::optional<Selection> after =
            c.mode == PasteAuto ? EditPaste(m_clipboard, *m.doc, Selection(0), settings)
                                : EditPasteAs(m_clipboard, *m.doc, Selection(0), settings, choose);
        ASSERT_TRUE(after) << c.name;
        // The cursor ends just after the pasted bytes.
        EXPECT_EQ(after->cursor, c.expected.size()) << c.name;
        std::vector<uint8_t> expected = c.expected;
        expected.push_back('.');
        EXPECT_EQ(ReadAllSegments(*m.doc), expected) << c.name;
        if (c.mode != PasteAuto) {
            EXPECT_TRUE(asked) << c.name;
            EXPECT_FALSE(openWhileAsked) << c.name;
        }
    }
    EXPECT_EQ(g_beeps, 0);
}

TEST_F(ClipboardTest, PasteOfNothingChangesNothing)
{
    MemoryDoc m(Ascii("abc"));
    const Selection all(0, 3, 1, 0);
    PlaceText("41");
    // A cancelled choice returns nothing and does not beep.
    EXPECT_FALSE(EditPasteAs(m_clipboard, *m.doc, all, m_settings, [](int&) { return false; }));
    EXPECT_EQ(g_beeps, 0); // cancelled
    PlaceText(" ");
    // A single blank read as hex gives no bytes, so the paste fails with a beep.
    EXPECT_FALSE(EditPasteAs(m_clipboard, *m.doc, all, m_settings, ChooseMode(PasteHex)));
    EXPECT_EQ(g_beeps, 1);

    ScriptedPrompts prompts;
    PlaceText(wxString(L"\u0100"));
    // U+0100 cannot be taken as escaped bytes: one message is shown and the document stays "abc".
    EXPECT_FALSE(EditPasteAs(m_clipboard, *m.doc, all, m_settings, ChooseMode(PasteEscaped)));
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(ReadAllSegments(*m.doc), Ascii("abc"));
}

TEST_F(ClipboardTest, AnotherInstancesPrivateDataPastesItsText)
{
    MemoryDoc own(Ascii("own"));
    ASSERT_TRUE(Copy(*own.doc, 0, 3));
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        auto* data = new wxDataObjectComposite;
        // Private data whose token is not this instance's, next to the text "theirs"; this
        // replaces the copy made above.
        data->Add(new HexDataObject(std::string(HexDataObject::kTokenSize, 'x') + "blob"), true);
        data->Add(new wxTextDataObject("theirs"));
        ASSERT_TRUE(wxTheClipboard->SetData(data));
    }
    MemoryDoc target(Ascii(""));
    m_settings.pane = &m_textPane;
    ASSERT_TRUE(EditPaste(m_clipboard, *target.doc, Selection(0), m_settings));
    // The foreign private data is passed over and its text is pasted.
    EXPECT_EQ(ReadAllSegments(*target.doc), Ascii("theirs"));
}

struct CountingRenderer : PrivateDataRenderer {
    // Counts each call and returns the token for the serial it is given.
    std::string RenderPrivateData(uint64_t copySerial) const override
    {
        ++calls;
        return HexDataObject::MakeToken(copySerial);
    }
    mutable int calls = 0;
};

TEST_F(ClipboardTest, PrivateDataWaitsForARequest)
{
    CountingRenderer renderer;
    auto link = std::make_shared<const PrivateDataRenderer*>(&renderer);
    {
        wxClipboardLocker locker;
        ASSERT_TRUE(!!locker);
        // Placing the data does not call the renderer.
        ASSERT_TRUE(wxTheClipboard->SetData(new HexDataObject(link, 7)));
    }
    EXPECT_EQ(renderer.calls, 0);
    wxClipboardLocker locker;
    HexDataObject received;
    // Reading the data calls the renderer once, and the token for serial 7 is found.
    ASSERT_TRUE(wxTheClipboard->GetData(received));
    EXPECT_EQ(renderer.calls, 1);
    EXPECT_TRUE(received.HasToken(HexDataObject::MakeToken(7)));
    // Once the renderer is gone the data is only a terminator.
    *link = nullptr;
    wxTheClipboard->SetData(new HexDataObject(link, 8));
    HexDataObject afterwards;
    ASSERT_TRUE(wxTheClipboard->GetData(afterwards));
    EXPECT_EQ(afterwards.GetData(), std::string(1, '\0'));
}

TEST_F(ClipboardTest, PrivateDataIsRenderedOnRequestWithThisInstancesToken)
{
    MemoryDoc m(Ascii("abc"));
    ASSERT_TRUE(Copy(*m.doc, 0, 2));
    wxClipboardLocker locker;
    ASSERT_TRUE(!!locker);
    ASSERT_TRUE(wxTheClipboard->IsSupported(HexDataObject::PrivateFormat()));
    HexDataObject received;
    ASSERT_TRUE(wxTheClipboard->GetData(received));
    std::string blob;
    ASSERT_TRUE(m_clipboard.GetBlob(blob));
    // The private data begins with this instance's 16-character id; after the token comes the
    // manager's blob and a NUL.
    EXPECT_EQ(received.GetData().substr(0, 16), HexDataObject::InstanceId());
    EXPECT_EQ(received.GetData().substr(HexDataObject::kTokenSize), blob + '\0');
}

} // namespace
