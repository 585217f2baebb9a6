/*
 * Each test drives a real oxFrame through FrameFixture. It starts the frame over a command line,
 * then acts on it through menu commands, event handlers or public methods. It then checks the hex
 * views, notebook, centre pane, title, settings file and the prompts recorded by ScriptedPrompts.
 * SetUp empties the settings file and the in-memory settings before each test, so any setting a
 * test needs is written with WriteSettings before Start. Close reports whether the frame went, so
 * one frame can be refused a close and then closed.
 */
#include "app/oxframe.h"

#include <fstream>
#include <iterator>
#include <string>
#include <vector>
#include <sys/stat.h>

#include <gtest/gtest.h>
#include <wx/aui/auibook.h>
#include <wx/clipbrd.h>
#include <wx/testing.h>
#include <wx/weakref.h>

#include "app/frame_fixture.h"
#include "dialogs/exitsavedialog.h"
#include "document/hexdoc.h"
#include "hexview/hexwnd.h"

namespace {

using FrameTest = FrameFixture;

TEST_F(FrameTest, StartsWithOneNewDocumentAndNoTabs)
{
    // With nothing on the command line the frame still makes one empty document and shows it
    // directly in the centre pane, with the notebook hidden.
    Start({});
    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_EQ(m_frame->GetActiveHexWnd(), views[0]);
    EXPECT_EQ(CentreWindow(), views[0]);
    EXPECT_FALSE(m_frame->GetNotebook()->IsShown());
    ASSERT_NE(views[0]->State().GetDocument(), nullptr);
    EXPECT_EQ(views[0]->State().GetDocSize(), 0u);
    EXPECT_EQ(m_frame->GetTitle(), views[0]->GetTitle() + " - Oxbow Hex");
    // prompts.shown records the prompts the frame showed; a plain start shows none.
    EXPECT_TRUE(prompts.shown.empty());
}

TEST_F(FrameTest, TwoFilesGiveTwoTabsTheFirstActive)
{
    // Two files move both views into the notebook, which then takes the centre pane in place of a
    // single view.
    Start({File("a.bin"), File("b.bin")});
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    EXPECT_TRUE(notebook->IsShown());
    EXPECT_EQ(CentreWindow(), notebook);
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(notebook->GetSelection(), 0);
    EXPECT_EQ(m_frame->GetActiveHexWnd(), notebook->GetPage(0));
    // File returns a path inside the test's folder, but the tab shows only the file name.
    EXPECT_EQ(notebook->GetPageText(1), "b.bin");
    EXPECT_EQ(m_frame->GetTitle(), "a.bin - Oxbow Hex");
}

TEST_F(FrameTest, ClosingOneOfTwoTabsReturnsToTheCentrePane)
{
    Start({File("a.bin"), File("b.bin")});
    // Kept before closing: CloseTab closes the active view, the first one, so the second is the
    // one expected to survive.
    HexWnd* second = m_frame->GetHexWnds()[1];
    CloseTab();
    EXPECT_FALSE(m_frame->GetNotebook()->IsShown());
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 0u);
    ASSERT_EQ(m_frame->GetHexWnds().size(), 1u);
    EXPECT_EQ(m_frame->GetHexWnds()[0], second);
    EXPECT_EQ(CentreWindow(), second);
    // Leaving the notebook puts the surviving view back on the frame itself.
    EXPECT_EQ(second->GetParent(), m_frame);
    EXPECT_EQ(m_frame->GetActiveHexWnd(), second);
    EXPECT_EQ(m_frame->GetTitle(), "b.bin - Oxbow Hex");
}

TEST_F(FrameTest, ClosingTheOnlyViewLeavesAPanelUntilTheNextOpen)
{
    Start({File("a.bin")});
    CloseTab();
    EXPECT_EQ(m_frame->GetActiveHexWnd(), nullptr);
    EXPECT_TRUE(m_frame->GetHexWnds().empty());
    EXPECT_EQ(m_frame->GetTitle(), "Oxbow Hex");
    // With no view left, the centre pane holds a placeholder window named "panel".
    EXPECT_EQ(CentreWindow()->GetName(), "panel");
    CloseTab(); // nothing to close: nothing happens

    m_frame->OpenPath(File("b.bin"), true);
    ASSERT_EQ(m_frame->GetHexWnds().size(), 1u);
    EXPECT_EQ(CentreWindow(), m_frame->GetActiveHexWnd());
    EXPECT_FALSE(m_frame->GetNotebook()->IsShown());
    EXPECT_EQ(m_frame->GetTitle(), "b.bin - Oxbow Hex");

    // A second file turns the view into a tab.
    m_frame->OpenPath(File("c.bin"), true);
    EXPECT_TRUE(m_frame->GetNotebook()->IsShown());
    EXPECT_EQ(m_frame->GetNotebook()->GetPageCount(), 2u);
    // The newly opened file becomes the selected tab, index 1.
    EXPECT_EQ(m_frame->GetNotebook()->GetSelection(), 1);
    EXPECT_EQ(m_frame->GetTitle(), "c.bin - Oxbow Hex");
}

TEST_F(FrameTest, CloseAsksAboutAModifiedDocumentInAnInactiveTab)
{
    // The settings file is written before Start so the new frame reads it; each test that edits a
    // document sets bDefaultReadOnly=0 this way.
    WriteSettings("bDefaultReadOnly=0\n");
    const std::string b = File("b.bin", "bbbb");
    Start({File("a.bin"), b});
    HexWnd* inactive = m_frame->GetHexWnds()[1];
    // The modified document is deliberately not the active one, so the close has to look past the
    // active view.
    ASSERT_NE(m_frame->GetActiveHexWnd(), inactive);
    ASSERT_TRUE(inactive->State().GetDocument()->PutByte(0, 'X'));

    // Cancel keeps the frame, so Close returns false because its weak reference still sees the
    // frame.
    wxTEST_DIALOG(EXPECT_FALSE(Close()), AnswerExitSave(ExitSaveDialog::kCancel));
    EXPECT_EQ(m_frame->GetHexWnds().size(), 2u);
    EXPECT_EQ(ReadSetting("WindowPlacement"), "<missing>"); // nothing written

    // Save All writes b.bin's edited first byte to disk and lets the frame go, storing the window
    // placement as it closes.
    wxTEST_DIALOG(EXPECT_TRUE(Close()), AnswerExitSave(ExitSaveDialog::kSaveAll));
    EXPECT_EQ(ReadWholeFile(b), (std::vector<uint8_t>{'X', 'b', 'b', 'b'}));
    EXPECT_NE(ReadSetting("WindowPlacement"), "<missing>");
}

// "Save State" leaves the documents as they are on disk; the settings are written as at every
// close.
TEST_F(FrameTest, SaveStateClosesWithoutSavingTheDocuments)
{
    WriteSettings("bDefaultReadOnly=0\n");
    const std::string a = File("a.bin", "aaaa");
    Start({a});
    ASSERT_TRUE(m_frame->GetActiveHexWnd()->State().GetDocument()->PutByte(0, 'X'));
    // Save State lets the frame close while the edit never reaches a.bin, yet the placement is
    // still written.
    wxTEST_DIALOG(EXPECT_TRUE(Close()), AnswerExitSave(ExitSaveDialog::kSaveState));
    EXPECT_EQ(ReadWholeFile(a), (std::vector<uint8_t>{'a', 'a', 'a', 'a'}));
    EXPECT_NE(ReadSetting("WindowPlacement"), "<missing>");
}

TEST_F(FrameTest, SaveAllThatDoesNotSaveKeepsTheFrameOpen)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({});
    // a.bin joins the empty document from Start, which stays first in GetHexWnds.
    m_frame->OpenPath(File("a.bin"), false);
    HexWnd* fresh = m_frame->GetHexWnds()[0];
    // Inserting three bytes at offset 0 modifies the untitled document, so Save All has to ask
    // where to save it.
    ASSERT_TRUE(
        fresh->State().GetDocument()->ReplaceAt(0, 0, reinterpret_cast<const uint8_t*>("new"), 3));
    // The new document needs a file name; the chooser is cancelled.
    wxTEST_DIALOG(EXPECT_FALSE(Close()), AnswerExitSave(ExitSaveDialog::kSaveAll));
    // Exactly one save chooser was shown and cancelled, and both views remain.
    EXPECT_EQ(prompts.Texts("save").size(), 1u);
    EXPECT_EQ(m_frame->GetHexWnds().size(), 2u);

    // Save None discards the edit so the close goes through; Close then clears m_frame, leaving
    // TearDown nothing to destroy.
    wxTEST_DIALOG(EXPECT_TRUE(Close()), AnswerExitSave(ExitSaveDialog::kSaveNone));
}

TEST_F(FrameTest, ClosingAModifiedTabAsksAboutItsDocument)
{
    WriteSettings("bDefaultReadOnly=0\n");
    Start({File("a.bin"), File("b.bin"), File("c.bin")});
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    HexWnd* first = m_frame->GetHexWnds()[0];
    ASSERT_TRUE(first->State().GetDocument()->PutByte(1, 'X'));

    // The notebook's close button asks first and deletes only when allowed.
    wxAuiNotebookEvent close(wxEVT_AUINOTEBOOK_PAGE_CLOSE, notebook->GetId());
    close.SetEventObject(notebook);
    // Selection 0 names the modified first page as the page being closed.
    close.SetSelection(0);
    wxTEST_DIALOG(notebook->GetEventHandler()->ProcessEvent(close),
                  AnswerExitSave(ExitSaveDialog::kCancel));
    // Answered Cancel, the handler vetoes the event, so the page stays and is still active.
    EXPECT_FALSE(close.IsAllowed());
    EXPECT_EQ(m_frame->GetActiveHexWnd(), first);

    // Close tab on it, answered Save None: the tab goes, the next becomes active.
    wxTEST_DIALOG(CloseTab(), AnswerExitSave(ExitSaveDialog::kSaveNone));
    EXPECT_EQ(notebook->GetPageCount(), 2u);
    // Whichever page the notebook selects after the close, the frame's active view follows it.
    EXPECT_EQ(m_frame->GetActiveHexWnd(), notebook->GetPage(size_t(notebook->GetSelection())));
    for (HexWnd* view : m_frame->GetHexWnds())
        EXPECT_NE(view, first);
}

TEST_F(FrameTest, WindowPlacementIsWrittenAndReadBack)
{
    // Larger than the least size of the frame, which holds the hex view's lines and the side
    // views that are on.
    WriteSettings("WindowPlacement=100 50 1500 700 0\n");
    Start({});
    // The stored placement "x y width height flag" sets the frame's rectangle, overriding the
    // fixture's m_startSize.
    EXPECT_EQ(m_frame->GetRect(), wxRect(100, 50, 1500, 700));
    // The rectangle changed before closing must replace the stored one, written back as "120 60
    // 1450 650 0".
    m_frame->SetSize(120, 60, 1450, 650);
    PumpEvents();
    ASSERT_TRUE(Close());
    EXPECT_EQ(ReadSetting("WindowPlacement"), "120 60 1450 650 0");
    // The docking layout is stored under Perspective at the same close.
    EXPECT_NE(ReadSetting("Perspective"), "<missing>");

    // A second Start, possible because Close cleared m_frame, reads the placement just written.
    Start({});
    EXPECT_EQ(m_frame->GetRect(), wxRect(120, 60, 1450, 650));
}

TEST_F(FrameTest, AFolderOrAFifoIsRefusedWithAMessage)
{
    const std::string fifo = folder.File("pipe");
    // mkfifo with mode 0600 makes a named pipe in the test's folder.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    Start({fifo, folder.Path()});
    ASSERT_EQ(m_frame->GetHexWnds().size(), 1u); // the new document
    const std::vector<std::string> messages = prompts.Texts("message");
    ASSERT_EQ(messages.size(), 2u);
    // The messages follow command-line order: the pipe first, then the folder.
    EXPECT_NE(messages[0].find("a named pipe (FIFO)"), std::string::npos);
    EXPECT_NE(messages[1].find("a folder"), std::string::npos);
}

TEST_F(FrameTest, WildcardsOpenEachMatchAndHelpOpensNothing)
{
    File("one.bin");
    File("two.bin");
    // The test goes back to this directory at the end, because the later relative patterns, given
    // an empty folder, are still matched in the test's folder.
    const wxString previous = wxGetCwd();
    // --help shows one message and opens no file, leaving only the empty document.
    Start({"--help"});
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(m_frame->GetHexWnds().size(), 1u);

    // The second argument is the folder that *.bin is matched in; its two matches join the
    // existing view, giving three.
    m_frame->ProcessCommandLine("ohex *.bin", folder.Path());
    EXPECT_EQ(m_frame->GetHexWnds().size(), 3u);
    m_frame->ProcessCommandLine("ohex *.none", wxString());
    // A pattern that matches nothing is reported exactly as typed.
    EXPECT_EQ(prompts.Texts("message").back(), "No files found matching *.none");

    ASSERT_EQ(mkdir(folder.File("sub").c_str(), 0700), 0);
    File("sub/three.bin");
    // The folder part of the pattern is kept, so sub/t*.bin matches only three.bin, giving four
    // views.
    m_frame->ProcessCommandLine("ohex sub/t*.bin", wxString());
    EXPECT_EQ(m_frame->GetHexWnds().size(), 4u);
    m_frame->ProcessCommandLine("ohex sub/*.none", wxString());
    EXPECT_EQ(prompts.Texts("message").back(), "No files found matching sub/*.none");
    wxSetWorkingDirectory(previous);
}

} // namespace

namespace {

// Presses the close button of the notebook's tab row, as the user would.
void PressTabCloseButton(wxAuiNotebook* notebook)
{
    // The tab row is the wxAuiTabCtrl child of the notebook, and the button event is sent to it as
    // its own close button would send it.
    for (wxWindow* child : notebook->GetChildren())
        if (auto* tabs = dynamic_cast<wxAuiTabCtrl*>(child)) {
            wxAuiNotebookEvent press(wxEVT_AUINOTEBOOK_BUTTON, tabs->GetId());
            press.SetEventObject(tabs);
            press.SetInt(wxAUI_BUTTON_CLOSE);
            // Selection -1 names no tab; the test below expects the active tab to close.
            press.SetSelection(-1);
            tabs->GetEventHandler()->ProcessEvent(press);
            PumpEvents();
            return;
        }
    // Reached only when the notebook has no tab-row child.
    ADD_FAILURE() << "no tab row";
}

TEST_F(FrameTest, TheTabCloseButtonClosesTheActiveTabAndForgetsIt)
{
    Start({File("a.bin"), File("b.bin"), File("c.bin")});
    wxAuiNotebook* notebook = m_frame->GetNotebook();
    // Selecting the middle tab gives the press a tab that is neither first nor last.
    notebook->SetSelection(1);
    PumpEvents();
    // A weak reference turns null once the view is destroyed, which shows the frame no longer
    // holds it.
    wxWeakRef<HexWnd> closed(m_frame->GetActiveHexWnd());
    ASSERT_EQ(closed.get(), notebook->GetPage(1));

    PressTabCloseButton(notebook);
    EXPECT_FALSE(closed);
    ASSERT_EQ(notebook->GetPageCount(), 2u);
    EXPECT_EQ(m_frame->GetActiveHexWnd(), notebook->GetPage(size_t(notebook->GetSelection())));

    // A second press leaves one file, and its view moves out of the notebook into the centre pane.
    PressTabCloseButton(notebook);
    EXPECT_FALSE(notebook->IsShown());
    ASSERT_EQ(m_frame->GetHexWnds().size(), 1u);
    EXPECT_EQ(m_frame->GetActiveHexWnd(), m_frame->GetHexWnds()[0]);
    EXPECT_EQ(CentreWindow(), m_frame->GetHexWnds()[0]);
}

TEST_F(FrameTest, ProcessesAndDropsOpenOrSaySo)
{
    // no-such-program has no PID, which gives one message, yet a read-only view with a title other
    // than "[No file]" still opens.
    Start({"-p", "0", "-e", "no-such-program"});
    std::vector<HexWnd*> views = m_frame->GetHexWnds();
    ASSERT_EQ(views.size(), 1u);
    EXPECT_TRUE(views[0]->State().IsReadOnly());
    EXPECT_NE(views[0]->GetTitle(), "[No file]");
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_EQ(prompts.Texts("message")[0], "Couldn't get PID for 'no-such-program'");

    // One existing file and one path that does not exist.
    wxArrayString dropped;
    dropped.Add(File("dropped.bin"));
    dropped.Add(folder.File("missing.bin"));
    // OpenFiles returns true although one path failed; only the existing file adds a view.
    EXPECT_TRUE(m_frame->OpenFiles(0, 0, dropped));
    EXPECT_EQ(m_frame->GetHexWnds().size(), 2u);
    EXPECT_EQ(prompts.Texts("message").back(), "Couldn't open some files.");
    // Trying to open the missing path does not create it.
    EXPECT_FALSE(wxFileExists(folder.File("missing.bin")));
}

TEST_F(FrameTest, FullScreenKeepsThePlacementAndABadLayoutFallsBack)
{
    // The unreadable Perspective is ignored, so the centre pane is still shown, and bToolBar=1
    // shows the toolbar pane.
    WriteSettings("WindowPlacement=10 20 640 480 0\nPerspective=not a layout\nbToolBar=1\n");
    Start({});
    EXPECT_TRUE(CentreWindow()->IsShown());
    EXPECT_TRUE(m_frame->GetDockingManager().GetPane("Toolbar1").IsShown());
    wxCommandEvent event(wxEVT_MENU);
    m_frame->OnViewToolBar(event);
    EXPECT_FALSE(m_frame->GetDockingManager().GetPane("Toolbar1").IsShown());
    // Full screen is entered before closing, yet the placement written at close stays the one
    // stored before it.
    m_frame->OnFullScreen(event);
    PumpEvents();
    // Large enough for the docked panes: squeezed below their scroll bars, GTK complains.
    m_frame->SetSize(0, 0, 640, 400);
    ASSERT_TRUE(Close());
    EXPECT_EQ(ReadSetting("WindowPlacement"), "10 20 640 480 0");
    // Switching the toolbar off is saved as 0.
    EXPECT_EQ(ReadSetting("bToolBar"), "0");
}

} // namespace

// What a user does in one sitting: open, select, copy, paste, type, undo, redo, save, reopen.
TEST_F(FrameTest, AnEditingSessionEndsInTheFile)
{
    // Overwrite mode (bInsertMode=0) keeps the file at ten bytes through the paste and the typing.
    WriteSettings("bDefaultReadOnly=0\nbInsertMode=0\n");
    const std::string path = File("a.bin");
    Start({path});
    HexWnd* view = m_frame->GetActiveHexWnd();
    ASSERT_NE(view, nullptr);
    auto typeChar = [&](wchar_t ch) {
        wxKeyEvent event(wxEVT_CHAR);
        event.m_uniChar = ch;
        event.m_keyCode = int(ch);
        event.SetEventObject(view);
        view->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    };
    const int bytePane = 1;

    // Traced on "0123456789": copying bytes 0-1 and pasting them over 6-7 gives "0123450189", and
    // typing 4 then 1 at offset 0 overwrites the first byte with 0x41, 'A'. Undo and redo cancel
    // out, so the file ends as "A123450189".
    view->SetSelection(0, 2, bytePane, 0);
    SendCommand(121); // copy "01"
    view->Select(6, 6, bytePane, 0, 17);
    SendCommand(123); // paste over "67"
    view->Select(0, 0, bytePane, 0, 17);
    typeChar(L'4');
    typeChar(L'1'); // 0x41 over "0"
    SendCommand(145); // undo the typing
    SendCommand(146); // and redo it
    // Saved through the document rather than a command, then read back from disk to check what
    // reached the file.
    ASSERT_EQ(view->State().GetDocument()->Save(), SaveResult::Saved);

    std::ifstream reopened(path, std::ios::binary);
    std::string bytes((std::istreambuf_iterator<char>(reopened)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, "A123450189");
}

TEST_F(FrameTest, CopyAndPasteGoThroughTheFramesClipboard)
{
    // Insert mode this time: the pasted bytes push the rest along, so the size grows from 10 to
    // 12.
    WriteSettings("bDefaultReadOnly=0\nbInsertMode=1\n");
    Start({File("a.bin")});
    HexWnd* view = m_frame->GetActiveHexWnd();
    ASSERT_NE(view, nullptr);
    view->SetSelection(0, 2, 0, 0);
    SendCommand(121); // copy
    ASSERT_TRUE(view->MoveCursor(5, false, 0, 0, 0));
    SendCommand(123); // paste

    HexDoc* doc = view->State().GetDocument();
    ASSERT_EQ(doc->GetSize(), 12u);
    std::string bytes(12, '\0');
    ASSERT_TRUE(doc->Read(0, 12, reinterpret_cast<uint8_t*>(&bytes[0])));
    // "01" inserted before byte 5 of "0123456789" gives "012340156789".
    EXPECT_EQ(bytes, "012340156789");
}

// A copy always fills the first of the stored copies, so paste previous places that one again.
TEST_F(FrameTest, PastePreviousPlacesTheStoredCopyAgainAndPastes)
{
    WriteSettings("bDefaultReadOnly=0\nbInsertMode=0\n");
    Start({File("a.bin")});
    HexWnd* view = m_frame->GetActiveHexWnd();
    ASSERT_NE(view, nullptr);
    std::string bytes(10, '\0');
    auto read = [&] {
        EXPECT_TRUE(
            view->State().GetDocument()->Read(0, 10, reinterpret_cast<uint8_t*>(&bytes[0])));
        return bytes;
    };
    SendCommand(158); // nothing copied yet: nothing happens
    EXPECT_EQ(read(), "0123456789");

    view->SetSelection(0, 2, 1, 0);
    SendCommand(121); // "01"
    view->SetSelection(2, 4, 1, 0);
    SendCommand(121); // "23"
    wxTheClipboard->Open();
    // Text put on the system clipboard, as another program would, replaces neither of the frame's
    // stored copies.
    wxTheClipboard->SetData(new wxTextDataObject("zz")); // another program's text
    wxTheClipboard->Close();
    view->Select(8, 8, 1, 0, 17);
    // Paste previous over bytes 8-9 places "23", the latest copy, rather than "zz" or the older
    // "01", turning "0123456789" into "0123456723".
    SendCommand(158);
    EXPECT_EQ(read(), "0123456723");
}
