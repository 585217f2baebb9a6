/*
 * Builds the about dialog without showing it, reads its text line by line and checks the OK
 * button's label. Only the label of the last static text child is kept, so the test relies on that
 * label holding the whole about text.
 */
#include "dialogs/aboutdialog.h"

#include <regex>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/stattext.h>
#include <wx/stdpaths.h>
#include <wx/tokenzr.h>

namespace {

TEST(AboutDialog, SaysWhatWhereAndWhom)
{
    AboutDialog dialog(nullptr);
    EXPECT_EQ(dialog.GetTitle(), "About O.Hex");
    wxString text;
    for (wxWindow* child : dialog.GetChildren())
        if (auto* label = wxDynamicCast(child, wxStaticText))
            text = label->GetLabel();
    // wxTOKEN_RET_EMPTY_ALL keeps empty tokens, so the blank separator survives as lines[4] and
    // the fixed indexes below stay in place.
    const wxArrayString lines = wxStringTokenize(text, "\n", wxTOKEN_RET_EMPTY_ALL);
    ASSERT_GE(lines.size(), 7u);
    EXPECT_EQ(lines[0], "Oxbow Hex is a futuristic yet fatally flawed hex editor for Windows (and "
                        "someday, Linux).");
#ifdef NDEBUG
    const char* build = "Release";
#else
    const char* build = "Debug";
#endif
    // The date the about text was compiled, as __DATE__ gives it.
    EXPECT_TRUE(
        std::regex_match(lines[1].ToStdString(),
                         std::regex(std::string(build) + " Unicode build compiled "
                                                         "[A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}")))
        << lines[1];
    // The executable's directory, not the executable's full path.
    EXPECT_EQ(lines[2],
              "File path: " + wxFileName(wxStandardPaths::Get().GetExecutablePath()).GetPath());
    EXPECT_EQ(lines[3], "Current directory: " + wxGetCwd());
    EXPECT_EQ(lines[4], "");
    EXPECT_EQ(lines[5], "Credit goes to");
    // Each line after the heading is an indented credit, four spaces deep.
    for (size_t i = 6; i < lines.size(); ++i)
        EXPECT_TRUE(lines[i].StartsWith("    ")) << lines[i];
    // Matching the newline plus indent checks that wxWidgets is credited at the start of its own
    // line.
    EXPECT_NE(text.Find("\n    wxWidgets"), wxNOT_FOUND);

    auto* groovy = wxDynamicCast(dialog.FindWindow(wxID_OK), wxButton);
    ASSERT_NE(groovy, nullptr);
    EXPECT_EQ(groovy->GetLabel(), "&Groovy!");
}

} // namespace
