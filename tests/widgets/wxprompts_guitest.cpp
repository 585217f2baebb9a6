/*
 * Shows the file properties dialog for a real temporary file and reads back what it displays.
 * ReadDialogTexts answers whatever modal dialog comes up with OK, keeping a message box's message
 * and every static text label, and Contains looks for an exact match. Once the file is removed,
 * the same call must show a box whose message starts with the couldn't-read text naming the path.
 */
#include <gtest/gtest.h>
#include <unistd.h>
#include <wx/ffile.h>
#include <wx/filefn.h>
#include <wx/msgdlg.h>
#include <wx/stattext.h>
#include <wx/testing.h>

#include "widgets/wxprompts_gui.h"

namespace {

// Closes any dialog and keeps the labels of its texts.
class ReadDialogTexts : public wxExpectModalBase<wxDialog, ReadDialogTexts> {
public:
    explicit ReadDialogTexts(std::vector<wxString>* texts) : m_texts(texts) {}

protected:
    int OnInvoked(wxDialog* dialog) const override
    {
        // A message box's text is its message, not a child label, so it is kept first and an error
        // box puts it at index 0.
        if (auto* box = dynamic_cast<wxMessageDialog*>(dialog))
            m_texts->push_back(box->GetMessage());
        for (wxWindow* child : dialog->GetChildren())
            if (auto* text = dynamic_cast<wxStaticText*>(child))
                m_texts->push_back(text->GetLabel());
        return wxID_OK;
    }

private:
    std::vector<wxString>* m_texts;
};

bool Contains(const std::vector<wxString>& texts, const wxString& wanted)
{
    return std::find(texts.begin(), texts.end(), wanted) != texts.end();
}

} // namespace

TEST(WxPrompts, PropertiesShowTheFileFromItsStatus)
{
    wxString path = wxString::Format("%s/props-%d.bin", testing::TempDir(), int(getpid()));
    {
        wxFFile file(path, "wb");
        ASSERT_TRUE(file.IsOpened());
        // 1234 bytes, so the size line with its thousands separator can be matched exactly.
        ASSERT_TRUE(file.Write(std::string(1234, 'x').data(), 1234) == 1234);
    }
    WxPrompts prompts;
    std::vector<wxString> texts;
    wxTEST_DIALOG(prompts.ShowFileProperties(path), ReadDialogTexts(&texts));
    EXPECT_TRUE(Contains(texts, path));
    EXPECT_TRUE(Contains(texts, "a regular file"));
    EXPECT_TRUE(Contains(texts, "1,234 bytes"));
    wxRemoveFile(path);

    texts.clear();
    wxTEST_DIALOG(prompts.ShowFileProperties(path), ReadDialogTexts(&texts));
    ASSERT_FALSE(texts.empty());
    EXPECT_TRUE(texts[0].StartsWith("Couldn't read the properties of \"" + path + "\".\n"))
        << texts[0];
}
