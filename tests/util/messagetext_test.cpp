/*
 * Checks FitMessageText, which wraps long lines at blanks to kMessageLineWidth and shortens an
 * overlong run of characters by cutting out its middle; text that already fits comes back
 * unchanged.
 */
#include "util/messagetext.h"

#include <gtest/gtest.h>

namespace {

// Counts characters since the last newline and keeps the largest such count.
size_t LongestLine(const wxString& text)
{
    size_t longest = 0, length = 0;
    for (wxUniChar ch : text) {
        length = ch == '\n' ? 0 : length + 1;
        longest = std::max(longest, length);
    }
    return longest;
}

TEST(MessageText, ShortTextsStayAsTheyAre)
{
    for (const char* text :
         {"", "Problem.", "Couldn't open file for output.\n\"/tmp/a b\" is a folder.",
          "line one\n\nline three\n"})
        EXPECT_EQ(FitMessageText(text), text);
}

TEST(MessageText, AVeryLongPathIsShortenedInTheMiddle)
{
    const wxString path = "/start" + wxString(100000, 'x') + "/end.bin";
    const wxString fitted = FitMessageText("Couldn't open " + path + ".\nError code 2");
    EXPECT_LT(fitted.length(), 400u);
    EXPECT_LE(LongestLine(fitted), kMessageLineWidth);
    // The blank before the path became a line break, and both ends of the path survive the cut.
    EXPECT_TRUE(fitted.StartsWith("Couldn't open\n/startxxx")) << fitted;
    EXPECT_TRUE(fitted.EndsWith("xxx/end.bin.\nError code 2")) << fitted;
    // The three-byte UTF-8 sequence between two x's marks where the middle was removed.
    EXPECT_NE(fitted.find(wxString::FromUTF8("x\xE2\x80\xA6x")), wxString::npos) << fitted;
    // A run at the limit keeps every character; it is only wrapped.
    const wxString atLimit(kMessageMaxRun, 'y');
    wxString joined = FitMessageText(atLimit);
    joined.Replace("\n", "");
    EXPECT_EQ(joined, atLimit);
}

TEST(MessageText, LongLinesWrapAtBlanks)
{
    wxString sentence;
    // Sixty seven-character words give a 420-character line that must be wrapped several times.
    for (int i = 0; i < 60; ++i)
        sentence += wxString::Format("word%02d ", i);
    const wxString fitted = FitMessageText(sentence + "\nlast");
    EXPECT_LE(LongestLine(fitted), kMessageLineWidth);
    EXPECT_GT(fitted.Freq('\n'), 4);
    // Only blanks became line breaks: no word is cut.
    wxString back = fitted;
    back.Replace("\n", " ");
    EXPECT_EQ(back, sentence + " last");
}

} // namespace
