#include "toolkit/filechooser_gui.h"

#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/filedlg.h>

#include "app/waituntil.h"
#include "support/doc_fixtures.h"

namespace {

// GTK's chooser holds names in the file system's bytes; one that is not UTF-8 (Latin-1 here,
// as on old media) comes through to the same bytes.
TEST(FileChooser, ANameThatIsNotUtf8ComesThroughWhole)
{
    // The chooser keeps its state in the settings store; here there is none to keep it in.
    g_setenv("GSETTINGS_BACKEND", "memory", true);
    TempFolder folder;
    const std::string latin1 = folder.File("\xE9t\xE9.bin");
    std::ofstream(latin1) << "bytes";
    wxFileDialog dialog(nullptr, "Open File", folder.Path(), wxString(), "*",
                        wxFD_OPEN | wxFD_MULTIPLE | wxFD_FILE_MUST_EXIST);
    auto* chooser = GTK_FILE_CHOOSER(dialog.GetHandle());
    ASSERT_TRUE(chooser);
    // The chooser, shown, reads its folder in its own time and selects the name then; OK
    // then ends it as a click would.
    dialog.CallAfter([&] {
        gtk_file_chooser_select_filename(chooser, latin1.c_str());
        WaitUntil([&] { return !ChosenFileNames(dialog).empty(); });
        gtk_dialog_response(GTK_DIALOG(chooser), GTK_RESPONSE_ACCEPT);
    });
    ASSERT_EQ(dialog.ShowModal(), wxID_OK);
    const wxArrayString names = ChosenFileNames(dialog);
    ASSERT_EQ(names.size(), 1u);
    EXPECT_EQ(std::string(names[0].fn_str()), latin1);
}

} // namespace
