// The debug console's text: what it shows of the bytes written, the 1 MiB it keeps, and the
// hand-over between the reading thread and the GUI thread.
#include <string>
#include <thread>

#include <gtest/gtest.h>

#include "models/consoletext.h"

namespace {

// A display that follows the changes as the console window does, counting in characters.
class ShownText {
public:
    explicit ShownText(size_t limit) : m_text(limit) {}

    // Applies each Change as the window would: it drops the removed characters from the front,
    // adds the new text, and then checks the result against the whole kept text. A mismatch fails
    // at the write that caused it.
    void Append(const std::string& bytes)
    {
        const ConsoleText::Change change = m_text.Append(bytes.data(), bytes.size());
        std::u32string added = Characters(change.added);
        ASSERT_LE(change.removed, m_shown.size());
        m_shown.erase(0, change.removed);
        m_shown += added;
        EXPECT_EQ(m_shown, Characters(m_text.GetText()));
    }
    const std::string& Text() const { return m_text.GetText(); }

private:
    // Decodes well-formed UTF-8, which the kept text is in these tests. The lead byte gives the
    // length, and 0x7F >> length masks its payload, so C3 A9 gives 3 << 6 | 0x29 = 0xE9.
    static std::u32string Characters(const std::string& utf8)
    {
        std::u32string characters;
        for (size_t i = 0; i < utf8.size();) {
            const auto lead = static_cast<unsigned char>(utf8[i]);
            const size_t length = lead < 0x80 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
            char32_t c = length == 1 ? lead : lead & (0x7F >> length);
            for (size_t k = 1; k < length; ++k)
                c = c << 6 | (static_cast<unsigned char>(utf8[i + k]) & 0x3F);
            characters += c;
            i += length;
        }
        return characters;
    }

    ConsoleText m_text;
    std::u32string m_shown;
};

// The mark, as UTF-8, that takes the place of bytes that are no character.
const std::string kMark = "\xEF\xBF\xBD";

TEST(ConsoleText, ShowsTextAndMarksWhatIsNoCharacter)
{
    // A carriage return before a line feed is dropped, and control bytes other than tab and
    // newline are marked. In bad UTF-8, each byte that cannot start or continue a character gets
    // its own mark, while a cut sequence gets one mark.
    const struct {
        std::string written, shown;
    } cases[] = {
        {"plain line\n\tindented\n", "plain line\n\tindented\n"},
        {"crlf\r\nend", "crlf\nend"},
        {std::string("nul\0bell\a del\x7F", 14), "nul" + kMark + "bell" + kMark + " del" + kMark},
        {"\x1B[31mred", kMark + "[31mred"},
        {"caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"latin1 caf\xE9!", "latin1 caf" + kMark + "!"},
        {"\xC0\xAF overlong", kMark + kMark + " overlong"},
        {"\xED\xA0\x80 surrogate", kMark + kMark + kMark + " surrogate"},
        {"\xE2\x82 cut", kMark + " cut"},
        {"\xFF\xFE", kMark + kMark},
    };
    for (const auto& c : cases) {
        ShownText text(kConsoleTextLimit);
        text.Append(c.written);
        EXPECT_EQ(text.Text(), c.shown) << c.written;
    }
}

// Bytes of an unfinished character are held back until they complete; if another byte arrives
// first, the held bytes become one mark.
TEST(ConsoleText, ACharacterSplitBetweenWritesWaitsForItsRest)
{
    ShownText text(kConsoleTextLimit);
    text.Append("euro \xE2");
    EXPECT_EQ(text.Text(), "euro ");
    text.Append("\x82");
    EXPECT_EQ(text.Text(), "euro ");
    text.Append("\xAC!");
    EXPECT_EQ(text.Text(), "euro \xE2\x82\xAC!");
    text.Append("\xF0\x9F");
    text.Append("x");
    EXPECT_EQ(text.Text(), "euro \xE2\x82\xAC!" + kMark + "x");
}

TEST(ConsoleText, KeepsTheLastLinesWithinTheLimit)
{
    ShownText text(20);
    text.Append("first line\n");
    text.Append("second\n");
    EXPECT_EQ(text.Text(), "first line\nsecond\n");
    text.Append("third\n"); // 24 bytes: the first line goes
    EXPECT_EQ(text.Text(), "second\nthird\n");
    // After 18 + 6 bytes and now 13 + 14 bytes, the oldest whole line goes each time, and 27 - 7
    // leaves exactly the 20 allowed.
    text.Append("\xE2\x82\xAC\xE2\x82\xAC fourth\n");
    EXPECT_EQ(text.Text(), "third\n\xE2\x82\xAC\xE2\x82\xAC fourth\n");
    // One line longer than the limit: its last bytes, from a character on.
    text.Append("abcdefghijklmnop\xE2\x82\xAC\xE2\x82\xAC");
    EXPECT_EQ(text.Text(), "cdefghijklmnop\xE2\x82\xAC\xE2\x82\xAC");
    // The unended line grows with this write; once it ends and only "last" fits, everything before
    // it goes.
    text.Append(std::string(50, 'z') + "\nlast");
    EXPECT_EQ(text.Text(), "last");
}

TEST(ConsoleText, MoreThanAMebibyteKeepsTheLastMebibyte)
{
    ShownText text(kConsoleTextLimit);
    // The writes add 12000 lines of 101 bytes, more than the limit. At 1 MiB, the last 10381 whole
    // lines, 1048481 bytes, are kept.
    const std::string line = std::string(99, '.') + "\n";
    // Written a hundred lines at a time: the display is checked against the whole text after
    // every write.
    for (int i = 0; i < 12000; i += 100) {
        std::string lines;
        for (int k = i; k < i + 100; ++k)
            lines += std::to_string(k % 10) + line;
        text.Append(lines);
    }
    EXPECT_LE(text.Text().size(), kConsoleTextLimit);
    EXPECT_GT(text.Text().size(), kConsoleTextLimit - line.size() - 1);
    EXPECT_EQ(text.Text().substr(text.Text().size() - 101), "9" + line);
    EXPECT_EQ(text.Text().size() % 101, 0u) << "whole lines";
}

TEST(ConsoleInbox, TellsOnceUntilTakenAndKeepsTheNewestBytes)
{
    // Put returns true only when it finds the inbox empty, so the reader is told once per batch.
    // Past 8 bytes the oldest bytes are dropped, so 5 + 4 bytes lose the "1".
    ConsoleInbox inbox(8);
    EXPECT_TRUE(inbox.Put("ab", 2));
    EXPECT_FALSE(inbox.Put("cd", 2));
    EXPECT_EQ(inbox.Take(), "abcd");
    EXPECT_EQ(inbox.Take(), "");
    EXPECT_TRUE(inbox.Put("12345", 5));
    EXPECT_FALSE(inbox.Put("6789", 4));
    EXPECT_EQ(inbox.Take(), "23456789");
    EXPECT_TRUE(inbox.Put("0123456789abc", 13));
    EXPECT_EQ(inbox.Take(), "56789abc");
}

// Dropped bytes would leave the shown text starting in the middle of a line.
TEST(ConsoleInbox, DropsWholeLinesWhereItCan)
{
    // Overflow first drops whole lines from the front, so 6 + 4 bytes lose "ab\n". A line still
    // too long is cut to its last 8 bytes, moved on to the next character start, so the é's second
    // byte goes as well.
    ConsoleInbox inbox(8);
    inbox.Put("ab\ncd\n", 6);
    inbox.Put("efg\n", 4);
    EXPECT_EQ(inbox.Take(), "cd\nefg\n");
    inbox.Put("abc\ndefgh\nij\n", 13);
    EXPECT_EQ(inbox.Take(), "ij\n") << "a write larger than the limit";
    inbox.Put("a\nbcdefghijk\n", 13);
    EXPECT_EQ(inbox.Take(), "efghijk\n") << "a line longer than the limit is cut";
    inbox.Put("abc\xC3\xA9" "defghij", 12);
    EXPECT_EQ(inbox.Take(), "defghij") << "at a character";
}

TEST(ConsoleInbox, NothingIsLostBetweenTwoThreads)
{
    // Ten-byte writes never fill this limit, so every byte arrives and each Take holds only whole
    // writes.
    ConsoleInbox inbox(kConsoleTextLimit);
    std::thread writer([&inbox] {
        for (int i = 0; i < 20000; ++i)
            inbox.Put("0123456789", 10);
    });
    size_t taken = 0;
    while (taken < 200000) {
        const std::string bytes = inbox.Take();
        ASSERT_EQ(bytes.size() % 10, 0u);
        taken += bytes.size();
    }
    writer.join();
    EXPECT_EQ(taken, 200000u);
    EXPECT_EQ(inbox.Take(), "");
}

} // namespace
