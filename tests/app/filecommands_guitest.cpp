/*
 * Drives the frame's file commands through a real frame: opening from the chooser, from link
 * files, from another process's handle and by special name; Save As; Write special to a file, a
 * FIFO or a command; toggling read-only; and New. Modal dialogs are answered by the
 * wxExpectModalBase subclasses below, which wxTEST_DIALOG expects in the order listed, while file
 * choosers take their answers from the queues in `choosers` and other prompts are recorded in
 * `prompts`. Tests that create child processes, FIFOs, sockets or threads release them before
 * their final assertions, so a failure does not leave them behind.
 */
#include <cerrno>
#include <fcntl.h>
#include <fstream>
#include <iterator>
#include <signal.h>
#include <spawn.h>
#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/checkbox.h>
#include <wx/filefn.h>
#include <wx/listctrl.h>
#include <wx/radiobox.h>
#include <wx/testing.h>
#include <wx/textdlg.h>

#include "app/frame_fixture.h"
#include "app/oxframe.h"
#include "app/scriptedchoosers.h"
#include "app/waituntil.h"
#include "dialogs/exitsavedialog.h"
#include "dialogs/pipeoutdialog.h"
#include "dialogs/processdialog.h"
#include "dialogs/recentchoice.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"

// Passed to posix_spawn so the child shell inherits the test's environment.
extern char** environ;

namespace {

// Picks the row of `pid` in "Open Process" and reports the read-only box.
class AnswerProcess : public wxExpectModalBase<ProcessDialog, AnswerProcess> {
public:
    AnswerProcess(pid_t pid, bool* boxEnabled) : m_pid(pid), m_boxEnabled(boxEnabled) {}

protected:
    // Records the enabled state of the dialog's check box (the last one found, if there are
    // several). It selects every row whose pid matches; if no row matches, it still answers OK
    // with nothing selected.
    int OnInvoked(ProcessDialog* dialog) const override
    {
        for (wxWindow* child : dialog->GetChildren())
            if (auto* box = wxDynamicCast(child, wxCheckBox))
                *m_boxEnabled = box->IsEnabled();
        wxListCtrl* list = dialog->GetList();
        for (int row = 0; row < list->GetItemCount(); ++row)
            if (dialog->GetPid(row) == uint32_t(m_pid))
                list->SetItemState(row, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        return wxID_OK;
    }

private:
    pid_t m_pid;
    bool* m_boxEnabled;
};

// Types `text` into the handle prompt and ends it with `button`.
class AnswerHandle : public wxExpectModalBase<wxTextEntryDialog, AnswerHandle> {
public:
    AnswerHandle(const wxString& text, int button) : m_text(text), m_button(button) {}

protected:
    // The text is set even when `button` is Cancel, so a test can confirm that a cancelled prompt
    // opens nothing.
    int OnInvoked(wxTextEntryDialog* dialog) const override
    {
        dialog->SetValue(m_text);
        return m_button;
    }

private:
    wxString m_text;
    int m_button;
};

// Chooses "Special &file" with `target` in "Special Output" and reports what was preselected.
class AnswerSpecialOutput : public wxExpectModalBase<oxPipeOutDialog, AnswerSpecialOutput> {
public:
    AnswerSpecialOutput(const std::string& target, int* preselected)
        : m_target(target), m_preselected(preselected)
    {
    }

protected:
    // Reads the "what" choice before changing anything, so the test sees the frame's default: 0
    // for the whole document, 1 for the selection.
    int OnInvoked(oxPipeOutDialog* dialog) const override
    {
        *m_preselected = dialog->GetWhatBox()->GetSelection();
        dialog->GetWhitherBox()->SetSelection(1);
        dialog->GetTargetBox()->SetValue(wxString::FromUTF8(m_target));
        return wxID_OK;
    }

private:
    std::string m_target;
    int* m_preselected;
};

// Chooses "&Pipe to process" in "Special Output" with the command `target`, its `arguments`
// and its working `directory`.
class AnswerPipeOutput : public wxExpectModalBase<oxPipeOutDialog, AnswerPipeOutput> {
public:
    AnswerPipeOutput(const std::string& target, const std::string& arguments,
                     const std::string& directory)
        : m_target(target), m_arguments(arguments), m_directory(directory)
    {
    }

protected:
    // The label is checked with its mnemonic removed, so if the row order of the box changes, the
    // wrong destination is caught.
    int OnInvoked(oxPipeOutDialog* dialog) const override
    {
        dialog->GetWhitherBox()->SetSelection(0);
        EXPECT_EQ(wxStripMenuCodes(dialog->GetWhitherBox()->GetStringSelection()),
                  "Pipe to process");
        dialog->GetTargetBox()->SetValue(wxString::FromUTF8(m_target));
        dialog->GetArgumentsBox()->SetValue(wxString::FromUTF8(m_arguments));
        dialog->GetDirectoryBox()->SetValue(wxString::FromUTF8(m_directory));
        return wxID_OK;
    }

private:
    std::string m_target, m_arguments, m_directory;
};

// Enters `name` in "Open Special" as its OK button would.
class AnswerSpecialName : public wxExpectModalBase<oxRecentChoiceDialog, AnswerSpecialName> {
public:
    explicit AnswerSpecialName(const std::string& name) : m_name(name) {}

protected:
    // The frame reads the name from the choice control after this returns wxID_OK.
    int OnInvoked(oxRecentChoiceDialog* dialog) const override
    {
        dialog->GetChoice()->SetValue(wxString::FromUTF8(m_name));
        dialog->GetChoice()->SaveHistory();
        return wxID_OK;
    }

private:
    std::string m_name;
};

// Returns an empty string if the file cannot be opened, because the two iterators are then equal
// from the start.
std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Reads the whole document into a string of its size; the size is narrowed to uint32_t for Read.
std::string DocumentBytes(HexDoc* doc)
{
    std::string bytes(size_t(doc->GetSize()), '\0');
    EXPECT_TRUE(doc->Read(0, uint32_t(bytes.size()), reinterpret_cast<uint8_t*>(&bytes[0])));
    return bytes;
}

class FileCommandsTest : public FrameFixture {
protected:
    HexWnd* Active() { return m_frame->GetActiveHexWnd(); }

    // Opens `path` writable in a frame of its own and overwrites its first two bytes.
    HexDoc* StartEdited(const std::string& path)
    {
        // The settings must be written before Start, or the document opens read-only.
        WriteSettings("bDefaultReadOnly=0\n");
        Start({path});
        HexDoc* doc = Active()->State().GetDocument();
        const uint8_t edit[] = {'A', 'B'};
        // Overwrites two bytes in place, so "0123456789" reads "AB23456789".
        EXPECT_TRUE(doc->ReplaceAt(0, 2, edit, 2));
        return doc;
    }

    ScriptedChoosers choosers;
};

// The unticked read-only box becomes the default. readOnlyShown {true, false} shows that the
// second chooser opened with the box preset to that new default. The second open has no queued
// answer, so it acts as a cancel.
TEST_F(FileCommandsTest, ThreeChosenFilesOpenThreeTabsAndTheReadOnlyBoxBecomesTheDefault)
{
    Start({});
    choosers.openAnswers.push_back({{File("a.bin"), File("b.bin"), File("c.bin")}, false});
    SendCommand(IDM_OPEN_FILE);
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    ASSERT_EQ(notebook->GetPageCount(), 4u); // the first, empty document stays
    const char* const names[] = {"a.bin", "b.bin", "c.bin"};
    for (size_t i = 0; i < 3; ++i) {
        auto* view = dynamic_cast<HexWnd*>(notebook->GetPage(i + 1));
        ASSERT_NE(view, nullptr);
        EXPECT_EQ(view->GetTitle(), names[i]);
        EXPECT_FALSE(view->State().IsReadOnly());
    }
    EXPECT_EQ(Active(), notebook->GetPage(3));
    EXPECT_FALSE(GetAppSettings().bDefaultReadOnly);

    SendCommand(IDM_OPEN_FILE); // cancelled: nothing more opens
    EXPECT_EQ(choosers.readOnlyShown, (std::vector<bool>{true, false}));
    EXPECT_EQ(notebook->GetPageCount(), 4u);
    EXPECT_TRUE(prompts.shown.empty());
}

// The first choice has the folder link first, and Yes to browse drops dropped.bin and opens the
// chooser again in that folder. Of the second choice, the first file.desktop gets Yes and opens
// target.bin, the second gets No and opens the link file itself, and gone.desktop asks nothing and
// opens as is. That gives 4 views including the first, empty one.
TEST_F(FileCommandsTest, LinkFilesOfferTheirTargetsAndFoldersToBrowse)
{
    Start({});
    const std::string target = File("target.bin", "target");
    const std::string toFile = File("file.desktop", "[Desktop Entry]\nType=Link\nURL=file://" +
                                                        target + "\n");
    const std::string toFolder =
        File("folder.desktop", "[Desktop Entry]\nType=Link\nURL=file://" + folder.Path() + "\n");
    const std::string toNothing = File("gone.desktop", "[Desktop Entry]\nType=Link\nURL=file://" +
                                                           folder.File("gone") + "\n");
    // Browse there: the rest of the first choice is dropped and the chooser opens there.
    // Then Yes opens the target, No the link file itself, and a gone target asks nothing.
    choosers.openAnswers.push_back({{toFolder, File("dropped.bin")}, true});
    choosers.openAnswers.push_back({{toFile, toFile, toNothing}, true});
    prompts.yesNoAnswers = {true, true, false};
    SendCommand(IDM_OPEN_FILE);

    EXPECT_EQ(choosers.openFolders, (std::vector<std::string>{"", folder.Path()}));
    EXPECT_EQ(prompts.Texts("question"),
              (std::vector<std::string>{"Link target is a directory.  Browse there?",
                                        "Open target file '" + target + "'?",
                                        "Open target file '" + target + "'?"}));
    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[1]->GetTitle(), "target.bin");
    EXPECT_EQ(views[2]->GetTitle(), "file.desktop");
    EXPECT_EQ(DocumentBytes(views[2]->State().GetDocument()), ReadFile(toFile));
    EXPECT_EQ(views[3]->GetTitle(), "gone.desktop");
}

// Save As writes the edited bytes to the copy, while the view keeps the same document and the
// frame keeps the source's title.
TEST_F(FileCommandsTest, SaveAsWritesTheWholeEditedDocumentAndLeavesTheSourceUntouched)
{
    const std::string source = File("source.bin", "0123456789");
    HexDoc* doc = StartEdited(source);
    const std::string copy = folder.File("copy.bin");
    choosers.saveAnswers.push_back(copy);
    SendCommand(IDM_SAVE_AS);
    EXPECT_EQ(ReadFile(copy), "AB23456789");
    EXPECT_EQ(ReadFile(source), "0123456789");
    EXPECT_EQ(Active()->State().GetDocument(), doc);
    EXPECT_EQ(DocumentBytes(doc), "AB23456789");
    EXPECT_EQ(m_frame->GetTitle(), "source.bin - Oxbow Hex");
    EXPECT_TRUE(prompts.Texts("message").empty());
}

// Names that are not UTF-8 (here Latin-1, as on old media) are opened and written byte for byte.
TEST_F(FileCommandsTest, NamesThatAreNotUtf8OpenAndSaveByteForByte)
{
    // File names are handled as raw bytes. The title shows U+FFFD for each byte that is not valid
    // UTF-8, while the source's file name still matches the original bytes exactly.
    Start({});
    const std::string source = File("\xE9t\xE9.bin", "0123456789");
    choosers.openAnswers.push_back({{source}, false});
    SendCommand(IDM_OPEN_FILE);
    ASSERT_EQ(m_frame->GetHexWnds().size(), 2u);
    HexWnd* view = m_frame->GetHexWnds()[1];
    ASSERT_TRUE(view->State().GetSource());
    EXPECT_EQ(std::string(view->State().GetSource()->GetFileName().fn_str()), source);
    EXPECT_EQ(m_frame->GetTitle(), "\uFFFDt\uFFFD.bin - Oxbow Hex");

    const std::string copy = folder.File("copie \xE0 \xE9" "crire.bin");
    choosers.saveAnswers.push_back(copy);
    SendCommand(IDM_SAVE_AS);
    EXPECT_EQ(ReadFile(copy), "0123456789");
    EXPECT_TRUE(prompts.Texts("message").empty());
}

// Saving over the document's own source still writes every byte, and undo can go back to
// "0123456789".
TEST_F(FileCommandsTest, SaveAsOntoTheDocumentsOwnFileKeepsBothIntact)
{
    const std::string source = File("source.bin", "0123456789");
    HexDoc* doc = StartEdited(source);
    choosers.saveAnswers.push_back(source);
    SendCommand(IDM_SAVE_AS);
    EXPECT_EQ(ReadFile(source), "AB23456789");
    EXPECT_EQ(DocumentBytes(doc), "AB23456789");
    EXPECT_TRUE(prompts.Texts("message").empty());
    // Undo still has the bytes the new file no longer holds.
    EXPECT_TRUE(doc->Undo());
    EXPECT_EQ(DocumentBytes(doc), "0123456789");
}

// A failed Save As or file output says what went wrong, once.
TEST_F(FileCommandsTest, AFailedSaveAsOrWriteSpecialSaysWhatWentWrongOnce)
{
    // A directory that does not exist makes opening the output fail, and both commands report that
    // with one message each.
    StartEdited(File("source.bin", "0123456789"));
    const std::string nowhere = folder.File("missing/copy.bin");
    choosers.saveAnswers.push_back(nowhere);
    SendCommand(IDM_SAVE_AS);
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Couldn't open file for output."});
    prompts.shown.clear();
    int preselected = -1;
    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL), AnswerSpecialOutput(nowhere, &preselected));
    EXPECT_EQ(prompts.Texts("message"), std::vector<std::string>{"Couldn't open file for output."});

    // A document whose source cannot be read there: the read failure is the one message, and
    // no file is left under the name.
    MemorySource* source = MemorySource::Create(std::vector<uint8_t>(0x30000, 7));
    // Only the single byte at 0x20000 is unreadable. The message names that offset, and the partly
    // written copy is removed.
    source->unreadableStart = 0x20000;
    source->unreadableEnd = 0x20001;
    ASSERT_TRUE(Active()->SetDataSource(source));
    const std::string copy = folder.File("copy.bin");
    prompts.shown.clear();
    choosers.saveAnswers.push_back(copy);
    SendCommand(IDM_SAVE_AS);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"Couldn't read the document at 0x20000."});
    EXPECT_FALSE(wxFileExists(copy));
}

// The three large files open read-only by default. The selection and the scroll position are set
// so the test can check that they survive the view being replaced.
TEST_F(FileCommandsTest, ToggleReadOnlyKeepsTheViewsPlaceAndAsksFirstWhenModified)
{
    const std::string big(0x10000, 'x');
    Start({File("a.bin", big), File("b.bin", big), File("c.bin", big)});
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    notebook->SetSelection(1);
    PumpEvents();
    HexWnd* before = Active();
    ASSERT_EQ(before, notebook->GetPage(1));
    ASSERT_TRUE(before->State().IsReadOnly());
    before->SetSelection(0x4000, 0x4010, 0, 0);
    before->ScrollTo(0x300, -1);
    const uint64_t topLine = before->State().GetTopLine();
    ASSERT_GT(topLine, 0u);

    // Toggling makes a new view in the same tab at index 1, with the same anchor, cursor and top
    // line.
    SendCommand(IDM_TOGGLE_READ_ONLY);
    HexWnd* after = Active();
    ASSERT_NE(after, nullptr);
    EXPECT_NE(after, before);
    ASSERT_EQ(notebook->GetPageCount(), 3u);
    EXPECT_EQ(notebook->GetPage(1), after);
    EXPECT_EQ(notebook->GetPageText(1), "b.bin");
    EXPECT_FALSE(after->State().IsReadOnly());
    EXPECT_EQ(after->State().GetAnchor(), 0x4000u);
    EXPECT_EQ(after->State().GetCursor(), 0x4010u);
    EXPECT_EQ(after->State().GetTopLine(), topLine);

    // Unsaved changes are asked about: Cancel keeps the view as it is.
    const uint8_t byte = 'y';
    // One modified byte makes the toggle ask about saving. Cancel keeps the view and the change,
    // while kSaveNone discards the change, so b.bin on disk still holds the original bytes.
    ASSERT_TRUE(after->State().GetDocument()->ReplaceAt(0, 1, &byte, 1));
    wxTEST_DIALOG(SendCommand(IDM_TOGGLE_READ_ONLY), AnswerExitSave(ExitSaveDialog::kCancel));
    EXPECT_EQ(Active(), after);
    EXPECT_TRUE(after->State().GetDocument()->IsModified());
    wxTEST_DIALOG(SendCommand(IDM_TOGGLE_READ_ONLY), AnswerExitSave(ExitSaveDialog::kSaveNone));
    EXPECT_NE(Active(), after);
    EXPECT_TRUE(Active()->State().IsReadOnly());
    EXPECT_EQ(ReadFile(folder.File("b.bin")), big);
}

// Reopened without the unsaved insertion, the file is shorter than the selection: the
// selection ends at the file's end, and Write special writes what it then holds.
TEST_F(FileCommandsTest, ToggleReadOnlyWithoutTheChangesKeepsTheSelectionInsideTheFile)
{
    // Inserting 20 zero bytes gives a 30-byte document with the selection 5..30. After the toggle
    // discards the insertion the file has 10 bytes, so the cursor is clamped to 10 and the anchor
    // stays at 5. Write special then preselects the selection and writes offsets 5..9, which are
    // "56789".
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin", "0123456789")});
    const uint8_t inserted[20] = {};
    ASSERT_TRUE(Active()->State().GetDocument()->ReplaceAt(0, 0, inserted, sizeof inserted));
    Active()->SetSelection(5, 30, 0, 0);
    ASSERT_EQ(Active()->State().GetCursor(), 30u);

    wxTEST_DIALOG(SendCommand(IDM_TOGGLE_READ_ONLY), AnswerExitSave(ExitSaveDialog::kSaveNone));
    HexWnd* view = Active();
    ASSERT_TRUE(view->State().IsReadOnly());
    ASSERT_EQ(view->State().GetDocSize(), 10u);
    EXPECT_EQ(view->State().GetAnchor(), 5u);
    EXPECT_EQ(view->State().GetCursor(), 10u);

    const std::string out = folder.File("out.bin");
    int preselected = -1;
    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL), AnswerSpecialOutput(out, &preselected));
    EXPECT_EQ(preselected, 1); // the selection
    EXPECT_TRUE(prompts.Texts("message").empty());
    EXPECT_EQ(ReadFile(out), "56789");
}

TEST_F(FileCommandsTest, ToggleReadOnlyReplacesTheCentrePaneAndLeavesNewDocumentsAlone)
{
    // With a single document the view fills the centre pane instead of a tab, so the replacement
    // must take that pane and the notebook stays hidden.
    Start({File("a.bin")});
    HexWnd* before = Active();
    SendCommand(IDM_TOGGLE_READ_ONLY);
    ASSERT_NE(Active(), before);
    EXPECT_EQ(CentreWindow(), Active());
    EXPECT_FALSE(m_frame->GetNotebook()->IsShown());
    EXPECT_FALSE(Active()->State().IsReadOnly());

    // A new document has no file to reopen, so toggling leaves its view in place and asks nothing.
    SendCommand(IDM_NEW_FILE);
    HexWnd* empty = Active();
    SendCommand(IDM_TOGGLE_READ_ONLY);
    EXPECT_EQ(Active(), empty);
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(FileCommandsTest, NewFileInTheSameWindowAsksFirstWhenModified)
{
    // bReuseWindow makes New replace the document in the same view, so unsaved changes are asked
    // about first. Cancel keeps a.bin, and kSaveNone empties the view and leaves the file on disk
    // unchanged.
    WriteSettings("bDefaultReadOnly=0\nbReuseWindow=1\n");
    Start({File("a.bin")});
    HexWnd* view = Active();
    const uint8_t byte = 'y';
    ASSERT_TRUE(view->State().GetDocument()->ReplaceAt(0, 1, &byte, 1));
    wxTEST_DIALOG(SendCommand(IDM_NEW_FILE), AnswerExitSave(ExitSaveDialog::kCancel));
    EXPECT_EQ(view->GetTitle(), "a.bin");
    wxTEST_DIALOG(SendCommand(IDM_NEW_FILE), AnswerExitSave(ExitSaveDialog::kSaveNone));
    EXPECT_EQ(Active(), view);
    EXPECT_EQ(view->State().GetDocSize(), 0u);
    EXPECT_EQ(m_frame->GetTitle(), view->GetTitle() + " - Oxbow Hex");
    EXPECT_EQ(ReadFile(folder.File("a.bin")), "0123456789");
}

// Opening a handle of the test's own process leaves the read-only box disabled. Cancel opens
// nothing, and "zero" is refused because it is not a number.
TEST_F(FileCommandsTest, ACancelledOrUnreadableHandlePromptOpensNothing)
{
    Start({});
    bool boxEnabled = true;
    wxTEST_DIALOG(SendCommand(IDM_OPEN_FOREIGN_FILE), AnswerProcess(getpid(), &boxEnabled),
                  AnswerHandle("0", wxID_CANCEL));
    EXPECT_FALSE(boxEnabled);
    wxTEST_DIALOG(SendCommand(IDM_OPEN_FOREIGN_FILE), AnswerProcess(getpid(), &boxEnabled),
                  AnswerHandle("zero", wxID_OK));
    EXPECT_EQ(m_frame->GetHexWnds().size(), 1u);
    EXPECT_EQ(prompts.Texts("message"),
              (std::vector<std::string>{"\"zero\" is not a file handle number."}));

    // A pipe would be drained, not read: refused with a message.
    int ends[2];
    // Both ends of the pipe are closed right after the command, whether or not the frame refused
    // the descriptor.
    ASSERT_EQ(pipe(ends), 0);
    prompts.shown.clear();
    wxTEST_DIALOG(SendCommand(IDM_OPEN_FOREIGN_FILE), AnswerProcess(getpid(), &boxEnabled),
                  AnswerHandle(std::to_string(ends[0]), wxID_OK));
    close(ends[0]);
    close(ends[1]);
    EXPECT_EQ(m_frame->GetHexWnds().size(), 1u);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("a named pipe (FIFO)"), std::string::npos);
}

TEST_F(FileCommandsTest, OpenTestFileReadsTheFileTheSettingsNameIntoMemory)
{
    // The settings name the file, and the command loads its bytes into a new view.
    const std::string path = File("test.bin", "test bytes");
    WriteSettings("TestFile=" + path + "\n");
    Start({});
    SendCommand(IDM_OPEN_TEST_FILE);
    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(DocumentBytes(views[1]->State().GetDocument()), "test bytes");
}

TEST_F(FileCommandsTest, AForeignHandleOfAChildProcessOpensItsFile)
{
    Start({});
    const std::string path = File("held.bin", "held by another process");
    // The child holds the file open on descriptor 7 while it sleeps.
    std::string script = "exec sleep 600 7<\"$1\"";
    char* argv[] = {const_cast<char*>("/bin/sh"), const_cast<char*>("-c"), &script[0],
                    const_cast<char*>("sh"), const_cast<char*>(path.c_str()), nullptr};
    pid_t child = 0;
    ASSERT_EQ(posix_spawn(&child, "/bin/sh", nullptr, nullptr, argv, environ), 0);
    const std::string link = "/proc/" + std::to_string(child) + "/fd/7";
    struct stat st;
    // Waits until /proc shows descriptor 7, because before that the child may not be holding the
    // file yet.
    const bool holding = WaitUntil([&] { return stat(link.c_str(), &st) == 0; });

    bool boxEnabled = true;
    if (holding)
        wxTEST_DIALOG(SendCommand(IDM_OPEN_FOREIGN_FILE), AnswerProcess(child, &boxEnabled),
                      AnswerHandle("7", wxID_OK));
    // The child is killed and reaped before ASSERT_TRUE(holding), so a failed assertion does not
    // leave it running.
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
    ASSERT_TRUE(holding);

    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 2u);
    EXPECT_EQ(Active(), views[1]);
    EXPECT_EQ(views[1]->GetTitle(), "held.bin");
    EXPECT_TRUE(views[1]->State().IsReadOnly());
    EXPECT_EQ(DocumentBytes(views[1]->State().GetDocument()), "held by another process");
    EXPECT_TRUE(prompts.Texts("message").empty());
}

TEST_F(FileCommandsTest, WriteSpecialToAFifoWritesOnlyWhileAProgramReads)
{
    Start({File("a.bin", "0123456789")});
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    int preselected = -1;
    // With no reader on the FIFO the frame reports that nothing is reading. No progress is shown,
    // so nothing was written.
    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL), AnswerSpecialOutput(fifo, &preselected));
    EXPECT_EQ(preselected, 0); // nothing selected: the whole document
    EXPECT_EQ(prompts.Texts("message"),
              (std::vector<std::string>{"No program is reading from \"" + fifo + "\"."}));
    EXPECT_TRUE(prompts.Texts("progress").empty());

    // With a reader the whole document goes through.
    const int reader = open(fifo.c_str(), O_RDONLY | O_NONBLOCK);
    ASSERT_GE(reader, 0);
    prompts.shown.clear();
    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL), AnswerSpecialOutput(fifo, &preselected));
    char bytes[32] = {};
    const ssize_t got = read(reader, bytes, sizeof bytes);
    close(reader);
    EXPECT_EQ(std::string(bytes, got > 0 ? size_t(got) : 0), "0123456789");
    EXPECT_TRUE(prompts.Texts("message").empty());
}

TEST_F(FileCommandsTest, WriteSpecialPipesTheSelectionIntoACommand)
{
    Start({File("a.bin", "0123456789")});
    // The selection covers offsets 2..5, so the command receives "2345". The arguments are given
    // as one string in shell-style quoting, and the command runs in the test folder.
    Active()->SetSelection(2, 6, 0, 0);
    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL),
                  AnswerPipeOutput("sh", "-c 'cat > out.bin'", folder.Path()));
    EXPECT_EQ(ReadFile(folder.File("out.bin")), "2345");
    EXPECT_EQ(prompts.Texts("progress"), std::vector<std::string>{"Writing"});
    EXPECT_TRUE(prompts.Texts("message").empty());

    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL),
                  AnswerPipeOutput("no-such-command-here", "", folder.Path()));
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>{"Couldn't find no-such-command-here"});
}

TEST_F(FileCommandsTest, APipeRunKeepsTheFrameAndEndsWhenItsViewCloses)
{
    // 16 MiB makes the run long enough for progress to be reported. On the first progress call,
    // Close must fail to close the frame, and closing the tab ends the run. Returning true
    // afterwards does not resume it: "finished" is never created and out.bin stays shorter than
    // the document.
    const size_t size = 16 << 20;
    Start({File("big.bin", std::string(size, 'x'))});
    bool first = true, frameStayed = false;
    prompts.onProgress = [&] {
        if (first) {
            first = false;
            frameStayed = !Close();
            CloseTab();
        }
        return true;
    };
    wxTEST_DIALOG(SendCommand(IDM_WRITE_SPECIAL),
                  AnswerPipeOutput("sh", "-c 'cat > out.bin; echo > finished'", folder.Path()));
    EXPECT_TRUE(frameStayed);
    EXPECT_EQ(Active(), nullptr);
    EXPECT_FALSE(wxFileExists(folder.File("finished")));
    EXPECT_LT(ReadFile(folder.File("out.bin")).size(), size);
}

TEST_F(FileCommandsTest, OpenSpecialReadsAPipeRefusesASocketAndOpensOthersReadOnly)
{
    // The writer thread's open blocks until the frame opens the FIFO for reading, so it has to run
    // alongside the dialog and is joined only afterwards. The frame reads until the writer closes,
    // giving 5 bytes.
    WriteSettings("bDefaultReadOnly=0\n");
    Start({});
    // A pipe is read until its writer goes, into a tab of its own.
    const std::string fifo = folder.File("fifo");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::thread writer([&] {
        const int fd = open(fifo.c_str(), O_WRONLY | O_CLOEXEC);
        ASSERT_GE(fd, 0);
        ASSERT_EQ(write(fd, "piped", 5), 5);
        close(fd);
    });
    wxTEST_DIALOG(SendCommand(IDM_OPEN_SPECIAL), AnswerSpecialName(fifo));
    writer.join();
    ASSERT_EQ(m_frame->GetHexWnds().size(), 2u);
    EXPECT_EQ(m_frame->GetHexWnds()[1]->GetTitle(), "fifo");
    HexDoc* piped = m_frame->GetHexWnds()[1]->State().GetDocument();
    ASSERT_EQ(piped->GetSize(), 5u);
    EXPECT_EQ(piped->GetAt(0), 'p');
    EXPECT_TRUE(prompts.Texts("message").empty());

    // A socket cannot be opened as a file.
    const std::string socketPath = folder.File("socket");
    // A bound Unix socket exists in the file system, but it is refused with a message naming its
    // kind, and no view opens.
    const int listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    std::snprintf(address.sun_path, sizeof address.sun_path, "%s", socketPath.c_str());
    ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    wxTEST_DIALOG(SendCommand(IDM_OPEN_SPECIAL), AnswerSpecialName(socketPath));
    close(listening);
    EXPECT_EQ(m_frame->GetHexWnds().size(), 2u);
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("a socket, which cannot be opened as a file"),
              std::string::npos)
        << prompts.Texts("message")[0];

    // A pattern names entries of the current folder.
    File("x1.bin");
    File("x2.bin");
    const wxString previousFolder = wxGetCwd();
    // The pattern is matched in the working directory, which is restored straight away. Both
    // matches open read-only even though the default is writable.
    ASSERT_TRUE(wxSetWorkingDirectory(folder.Path()));
    wxTEST_DIALOG(SendCommand(IDM_OPEN_SPECIAL), AnswerSpecialName("x?.bin"));
    wxSetWorkingDirectory(previousFolder);
    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 4u);
    EXPECT_EQ(views[2]->GetTitle(), "x1.bin");
    EXPECT_TRUE(views[2]->State().IsReadOnly());
    EXPECT_TRUE(views[3]->State().IsReadOnly());
}

} // namespace
