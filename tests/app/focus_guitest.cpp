// Where the keys go after a command that shows a progress window or a box, and over which
// window a question asked during a run is modal: the program's own prompts in a real frame,
// the boxes answered and the keys pressed as a user does.
#include <algorithm>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <unistd.h>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/app.h>
#include <wx/checklst.h>
#include <wx/choicdlg.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/scriptedchoosers.h"
#include "app/waituntil.h"
#include "dialogs/aboutdialog.h"
#include "dialogs/copyformatdialog.h"
#include "dialogs/finddialog.h"
#include "dialogs/fontdialog.h"
#include "dialogs/gotodlg.h"
#include "dialogs/histogramdialog.h"
#include "dialogs/opendrivedialog.h"
#include "dialogs/pasteformatdialog.h"
#include "dialogs/pipeoutdialog.h"
#include "dialogs/processdialog.h"
#include "dialogs/recentchoice.h"
#include "dialogs/settingsdialog.h"
#include "dialogs/stringcollectdialog.h"
#include "document/hexdoc.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/desktop_gui.h"
#include "support/fat_fixtures.h"
#include "support/modaldrive_gui.h"
#include "support/zip_fixtures.h"
#include "toolkit/x11windows_gui.h"
#include "util/messagetext.h"
#include "util/sysutil.h"
#include "widgets/consolewindow_gui.h"
#include "widgets/progressdialog_gui.h"
#include "widgets/wxprompts_gui.h"

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace {

// The program's own prompts, watched: how many progress windows were shown and are still up;
// `onUpdate` runs at every progress update, as a user acts while a run goes on.
class WatchedPrompts : public WxPrompts {
public:
    std::unique_ptr<ProgressSink> StartProgress(uint64_t maximum, const wxString& message,
                                                const wxString& title,
                                                unsigned intervalMs) override
    {
        ++shown;
        return std::make_unique<Watched>(
            *this, WxPrompts::StartProgress(maximum, message, title, intervalMs));
    }

    int shown = 0;
    int up = 0;
    std::function<void()> onUpdate;

private:
    class Watched : public ProgressSink {
    public:
        Watched(WatchedPrompts& owner, std::unique_ptr<ProgressSink> real)
            : m_owner(owner), m_real(std::move(real))
        {
            ++m_owner.up;
        }
        ~Watched() override
        {
            m_real.reset();
            --m_owner.up;
        }
        bool UpdateProgress(uint64_t position, bool withRate, const wxString& extra) override
        {
            if (m_owner.onUpdate)
                m_owner.onUpdate();
            return m_real->UpdateProgress(position, withRate, extra);
        }

    private:
        WatchedPrompts& m_owner;
        std::unique_ptr<ProgressSink> m_real;
    };
};

// Lets every message box show and, once it is on the screen, presses Return (its default
// button) as a user would; keeps each box's text and parent. A box that Return did not close
// within a limit that only a fault reaches is closed, so that no test hangs in it.
class BoxAnswerer : public wxModalDialogHook, private wxTimer {
public:
    struct Box {
        wxString text;
        wxWeakRef<wxWindow> parent;
        bool overProgress; // its parent is a progress window
    };

    BoxAnswerer() { Register(); }
    ~BoxAnswerer() override
    {
        Stop();
        Unregister();
    }

    std::vector<Box> boxes;
    bool IsUp() const { return m_box != nullptr; }
    // Run while a box is up, until it returns true: only then is the box answered.
    std::function<bool()> beforeAnswer;

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* box = dynamic_cast<wxMessageDialog*>(dialog);
        if (!box)
            return wxID_NONE;
        boxes.push_back({box->GetMessage(), box->GetParent(),
                         dynamic_cast<oxProgressDialog*>(box->GetParent()) != nullptr});
        m_box = box;
        m_pressedAt.reset();
        Start(20);
        return wxID_NONE;
    }
    void Exit(wxDialog* dialog) override
    {
        if (dialog != m_box)
            return;
        m_box = nullptr;
        Stop();
    }

private:
    void Notify() override
    {
        auto* widget = static_cast<GtkWidget*>(m_box ? m_box->GetHandle() : nullptr);
        if (!widget || !gtk_widget_get_mapped(widget))
            return;
        if (beforeAnswer && !beforeAnswer())
            return;
        const auto now = std::chrono::steady_clock::now();
        if (!m_pressedAt) {
            m_pressedAt = now;
            wxUIActionSimulator().Char(WXK_RETURN);
        } else if (now - *m_pressedAt > std::chrono::seconds(30)) {
            ADD_FAILURE() << "Return did not answer \"" << m_box->GetMessage() << "\"";
            gtk_dialog_response(GTK_DIALOG(widget), GTK_RESPONSE_CANCEL);
        }
    }

    wxMessageDialog* m_box = nullptr;
    std::optional<std::chrono::steady_clock::time_point> m_pressedAt;
};

class FocusTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        WriteSettings("bDefaultReadOnly=0\n");
        // The comparison's report and the reverse map are written in the current folder.
        m_previousFolder = std::filesystem::current_path();
        std::filesystem::current_path(folder.Path());
        m_previousPrompts = InstallPrompts(&m_prompts);
    }
    void TearDown() override
    {
        InstallPrompts(m_previousPrompts);
        FrameFixture::TearDown();
        std::filesystem::current_path(m_previousFolder);
    }

    HexWnd* View() { return m_frame->GetActiveHexWnd(); }
    HexDoc* Doc() { return View()->State().GetDocument(); }

    // A frame over `args` with the pointer over the active view and the focus in it, as a
    // click there leaves them. The pointer stays there: the keys go where the focus is.
    void StartWithFocus(const std::vector<std::string>& args)
    {
        Start(args);
        ASSERT_NE(View(), nullptr);
        wxUIActionSimulator().MouseMove(View()->GetScreenRect().GetPosition() + wxPoint(5, 5));
        View()->SetFocus();
        ASSERT_TRUE(WaitUntil([this] { return View()->HasFocus(); }));
    }

    // A key pressed where the focus is now, and handled.
    void Press(int key)
    {
        const unsigned before = KeyReleasesSeen();
        wxUIActionSimulator().Char(key);
        ASSERT_TRUE(WaitForKeyReleases(before));
    }

    uint8_t ByteAt(uint64_t offset)
    {
        uint8_t byte = 0;
        EXPECT_TRUE(Doc()->Read(offset, 1, &byte));
        return byte;
    }

    // Once the command's windows are gone: Right moves the cursor (one byte on, or to the end
    // of a selection at `selectionEnd`) and a typed hex digit edits the byte there, without a
    // click into the view first.
    void ExpectKeysReachTheView(uint64_t selectionEnd = 0)
    {
        ASSERT_TRUE(WaitUntil([this] { return m_prompts.up == 0 && !m_boxes.IsUp(); }));
        const uint64_t moved = selectionEnd ? selectionEnd : View()->State().GetCursor() + 1;
        // The release of a command's key may come late: the keys' effects are waited for.
        wxUIActionSimulator().Char(WXK_RIGHT);
        ASSERT_TRUE(WaitUntil([&] { return View()->State().GetCursor() == moved; }))
            << "the focus is in " << FocusName();
        const uint8_t before = ByteAt(moved);
        wxUIActionSimulator().Char('A');
        EXPECT_TRUE(WaitUntil([&] { return ByteAt(moved) != before; }));
    }

    // The user presses the Cancel button of the progress window, with the mouse.
    void ClickCancel(wxWindow* progress)
    {
        wxWindow* cancel = progress->FindWindow(wxID_CANCEL);
        ASSERT_TRUE(cancel && cancel->IsEnabled());
        wxUIActionSimulator click;
        click.MouseMove(cancel->GetScreenRect().GetPosition() + cancel->GetSize() / 2);
        click.MouseClick();
        // The dialog takes its Cancel button away once it was pressed.
        ASSERT_TRUE(WaitUntil([cancel] { return !cancel->IsEnabled(); }));
    }

    // Where the toolkit and the X server have the keyboard, for a failure's message.
    std::string FocusName()
    {
        wxWindow* focus = wxWindow::FindFocus();
        std::string name = focus ? (wxString(focus->GetClassInfo()->GetClassName()) + " \"" +
                                    focus->GetName() + "\"").utf8_string()
                                 : "no window";
        name += m_frame && m_frame->IsActive() ? ", the frame active" : ", the frame inactive";
        if (m_frame && !m_frame->IsEnabled())
            name += " and disabled";
        const wxWindow* holder = XFocusHolder();
        return name + "; the X focus in " +
               (holder ? "\"" + holder->GetLabel().utf8_string() + "\"" : "no window of ours");
    }

    // The top-level window of ours that the X server sends the keys to now, if any.
    static const wxWindow* XFocusHolder()
    {
        Display* display = gdk_x11_get_default_xdisplay();
        Window w = 0;
        int revert = 0;
        XGetInputFocus(display, &w, &revert);
        // From the focused window up to the top-level window of ours it belongs to.
        while (w && w != PointerRoot && w != DefaultRootWindow(display)) {
            for (wxWindow* window : wxTopLevelWindows)
                if (X11WindowId(*window) == w)
                    return window;
            Window root = 0, parent = 0, *children = nullptr;
            unsigned count = 0;
            if (!XQueryTree(display, w, &root, &parent, &children, &count))
                break;
            if (children)
                XFree(children);
            w = parent;
        }
        return nullptr;
    }

    WatchedPrompts m_prompts;
    BoxAnswerer m_boxes;

private:
    UserPrompts* m_previousPrompts = nullptr;
    std::filesystem::path m_previousFolder;
};

const std::string kBytes(0x100, '\x11');

// With every side view shown, at the frame's opening size: they all refresh after the save
// and after each key.
TEST_F(FocusTest, KeysReachTheViewAfterASaveWithItsProgressWindow)
{
    WriteSettings("bDefaultReadOnly=0\nbDisasmView=1\nbFatView=1\nbExportView=1\n");
    m_startSize = wxDefaultSize;
    StartWithFocus({File("data.bin", kBytes)});
    Press('5');
    ASSERT_EQ(Doc()->GetSize(), 0x101u);
    wxUIActionSimulator().Char('S', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([this] { return !Doc()->IsModified(); }));
    EXPECT_EQ(m_prompts.shown, 1);
    ExpectKeysReachTheView();
}

TEST_F(FocusTest, KeysReachTheViewAfterTheComparisonsReportBox)
{
    std::string other = kBytes;
    other[0x40] = 'x';
    StartWithFocus({File("a.bin", kBytes), File("b.bin", other)});

    wxUIActionSimulator().Char(WXK_F9);
    ASSERT_TRUE(WaitUntil([this] { return m_boxes.boxes.size() == 1 && !m_boxes.IsUp(); }));
    EXPECT_EQ(m_prompts.shown, 1);
    ExpectKeysReachTheView();
}

TEST_F(FocusTest, KeysReachTheViewAfterTheCompressibilityResult)
{
    StartWithFocus({File("data.bin", kBytes)});
    SendCommand(IDM_COMPRESSABILITY);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_prompts.shown, 1);
    ExpectKeysReachTheView();
}

TEST_F(FocusTest, KeysReachTheViewAfterSwappingEightMebibytes)
{
    StartWithFocus({File("big.bin", std::string((8 << 20) + 0x100, '\x11'))});
    View()->SetSelection(8 << 20, 0, 0, 0);
    SendCommand(IDM_SWAP_BYTES_2);
    EXPECT_EQ(m_prompts.shown, 1);
    EXPECT_TRUE(m_boxes.boxes.empty());
    ExpectKeysReachTheView(8 << 20);
}

TEST_F(FocusTest, KeysReachTheViewAfterBuildingTheReverseMap)
{
    ToolImage image(folder.Path(), 16);
    ASSERT_TRUE(image.IsOk());
    StartWithFocus({image.Path()});
    ASSERT_TRUE(View()->GetFatVolume().IsValid());
    wxUIActionSimulator().Char(WXK_F6);
    ASSERT_TRUE(WaitUntil([this] { return m_prompts.shown == 1 && m_prompts.up == 0; }));
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, "Build backward FAT32?");
    EXPECT_TRUE(std::filesystem::exists(folder.File("backward.fat")));
    ExpectKeysReachTheView();
}

// ZIP recovery over an existing file asks whether to overwrite it while its progress window
// is up: the question is modal over that window, and once it is answered the window's Cancel
// still ends the run.
TEST_F(FocusTest, AQuestionDuringARunIsModalOverItsProgressWindow)
{
    File("h.txt", "old h");
    StartWithFocus({File("archive.zip", ZipEntry({"h.txt", std::string(0x1000, 'h')}) +
                                            ZipEntry({"i.txt", "new i"}) +
                                            ZipCentralDirectoryStart())});
    bool cancelled = false;
    m_prompts.onUpdate = [&] {
        if (m_boxes.boxes.size() != 1 || cancelled)
            return;
        cancelled = true;
        ASSERT_TRUE(m_boxes.boxes[0].overProgress)
            << "the question's parent is not the progress window";
        ClickCancel(m_boxes.boxes[0].parent);
    };
    SendCommand(IDM_ZIP_RECOVERY);
    ASSERT_TRUE(WaitUntil([this] { return m_prompts.up == 0 && !m_boxes.IsUp(); }));
    ASSERT_FALSE(m_boxes.boxes.empty());
    EXPECT_EQ(m_boxes.boxes[0].text, "h.txt exists.  Overwrite?");
    EXPECT_TRUE(cancelled);
    // Stopped while writing the replacement: the old file stays, the next entry never came.
    EXPECT_EQ(ReadWholeFile(folder.File("h.txt")), std::vector<uint8_t>({'o', 'l', 'd', ' ', 'h'}));
    EXPECT_FALSE(std::filesystem::exists(folder.File("i.txt")));
}

// Cancel in a swap's progress window asks "Are you sure you want to abort?" over that window.
TEST_F(FocusTest, TheAbortQuestionIsModalOverItsProgressWindow)
{
    std::string bytes(8 << 20, '\x11');
    bytes[bytes.size() - 2] = 'x';
    StartWithFocus({File("big.bin", bytes)});
    View()->SetSelection(0, bytes.size(), 0, 0);
    bool cancelled = false;
    m_prompts.onUpdate = [&] {
        if (cancelled)
            return;
        cancelled = true;
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<oxProgressDialog*>(window))
                ClickCancel(window);
    };
    SendCommand(IDM_SWAP_BYTES_2);
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_EQ(m_boxes.boxes[0].text, "Are you sure you want to abort?");
    EXPECT_TRUE(m_boxes.boxes[0].overProgress);
    // Answered Yes, its default: the swap stopped before the last piece.
    EXPECT_EQ(ByteAt(bytes.size() - 2), uint8_t('x'));
}

// How a user closes a dialog.
enum class CloseBy { Ok, Escape, CloseBox };

bool IsGoing(wxWindow* window) { return wxTheApp->IsScheduledForDestruction(window); }

// Once a window of class `Dialog` is up and has the keyboard, closes it as a user would: from a
// timer, which also runs inside a modal dialog's own loop.
template <class Dialog>
class CloseWhenUp : private wxTimer {
public:
    explicit CloseWhenUp(CloseBy how) : m_how(how) { Start(20); }
    ~CloseWhenUp() override { Stop(); }

    bool closed = false;

private:
    void Notify() override
    {
        // The histogram counts its bytes under a progress window once it is shown.
        for (wxWindow* window : wxTopLevelWindows)
            if (dynamic_cast<oxProgressDialog*>(window))
                return;
        for (wxWindow* window : wxTopLevelWindows) {
            auto* dialog = dynamic_cast<Dialog*>(window);
            if (!dialog || !dialog->IsShownOnScreen() || IsGoing(dialog))
                continue;
            // A window manager gives a new window the keyboard; without one it is raised.
            if (!dialog->IsActive()) {
                dialog->Raise();
                return;
            }
            Stop();
            closed = true;
            switch (m_how) {
            case CloseBy::Ok: wxUIActionSimulator().Char('O', wxMOD_ALT); break;
            case CloseBy::Escape: wxUIActionSimulator().Char(WXK_ESCAPE); break;
            // What the window manager sends for a click on the close box.
            case CloseBy::CloseBox: gtk_window_close(GTK_WINDOW(dialog->GetHandle())); break;
            }
            return;
        }
    }

    CloseBy m_how;
};

template <class Dialog>
bool IsUp()
{
    for (wxWindow* window : wxTopLevelWindows)
        if (dynamic_cast<Dialog*>(window) && window->IsShown() && !IsGoing(window))
            return true;
    return false;
}

class DialogFocusTest : public FocusTest {
protected:
    // In a frame of its own: opens a `Dialog` by pressing `keys` (each with its modifiers),
    // closes it `how`, and then the keys reach the view.
    template <class Dialog>
    void OpenCloseAndType(const std::vector<std::pair<int, int>>& keys, CloseBy how)
    {
        SCOPED_TRACE(how == CloseBy::Ok ? "OK" : how == CloseBy::Escape ? "Escape" : "close box");
        StartWithFocus({File("data.bin", kBytes)});
        CloseWhenUp<Dialog> close(how);
        for (const auto& [key, modifiers] : keys)
            wxUIActionSimulator().Char(key, modifiers);
        ASSERT_TRUE(WaitUntil([&] { return close.closed && !IsUp<Dialog>(); }));
        ExpectKeysReachTheView();
        m_frame->Destroy();
        PumpEvents();
        m_frame = nullptr;
    }

    // The focus in `control` of a dialog, which has the keyboard, and the pointer resting on
    // it: without a window manager the keys go to the window under the pointer once a box
    // that took them is gone.
    static void FocusInDialog(wxWindow* control)
    {
        ASSERT_TRUE(WaitUntil([&] { return control->IsShownOnScreen(); }));
        wxUIActionSimulator().MouseMove(control->GetScreenRect().GetPosition() +
                                        control->GetSize() / 2);
        wxGetTopLevelParent(control)->Raise();
        control->SetFocus();
        ASSERT_TRUE(WaitUntil([&] { return control->HasFocus(); }));
    }

    // Types `text` into `box`, which has the focus.
    static void Type(wxComboBox* box, const wxString& text)
    {
        wxUIActionSimulator().Text(text.utf8_str());
        ASSERT_TRUE(WaitUntil([&] { return box->GetValue() == text; })) << box->GetValue();
    }

    // Opens a `Dialog` by `key` with `modifiers` pressed in the view, runs `drive` inside it
    // and waits until it closed; the text of the first box shown.
    template <class Dialog>
    wxString BoxFrom(int key, int modifiers, std::function<void(Dialog&)> drive)
    {
        DriveWhenShown<Dialog> driver(std::move(drive));
        wxUIActionSimulator().Char(key, modifiers);
        EXPECT_TRUE(WaitUntil([&] { return driver.shown && !IsUp<Dialog>(); }));
        return m_boxes.boxes.empty() ? wxString() : m_boxes.boxes[0].text;
    }

    // Waits until the box the test's keys raised is shown and answered; true when it was,
    // and over `dialog`.
    bool BoxAnsweredOver(wxWindow* dialog)
    {
        if (!WaitUntil([this] { return !m_boxes.boxes.empty() && !m_boxes.IsUp(); }))
            return false;
        EXPECT_EQ(m_boxes.boxes.size(), 1u);
        return m_boxes.boxes[0].parent.get() == dialog;
    }
};

// The display settings dialog by its key, the histogram and the string collector by the Tools
// menu's keys, each closed in each of its ways.
TEST_F(DialogFocusTest, KeysReachTheViewAfterTheSettingsDialogCloses)
{
    for (CloseBy how : {CloseBy::Ok, CloseBy::Escape, CloseBy::CloseBox})
        OpenCloseAndType<SettingsDialog>({{'S', wxMOD_ALT}}, how);
}

TEST_F(DialogFocusTest, KeysReachTheViewAfterTheHistogramCloses)
{
    for (CloseBy how : {CloseBy::Escape, CloseBy::CloseBox})
        OpenCloseAndType<HistogramDialog>({{'T', wxMOD_ALT}, {'H', wxMOD_NONE}}, how);
}

// The drive and process lists, whose rows come from the system, closed without opening one.
TEST_F(DialogFocusTest, KeysReachTheViewAfterTheDriveAndProcessListsClose)
{
    for (CloseBy how : {CloseBy::Escape, CloseBy::CloseBox}) {
        OpenCloseAndType<OpenDriveDialog>({{'D', wxMOD_CONTROL}}, how);
        OpenCloseAndType<ProcessDialog>({{'O', wxMOD_CONTROL | wxMOD_SHIFT}}, how);
    }
}

// The other dialogs that a key opens, closed without doing what they offer.
TEST_F(DialogFocusTest, KeysReachTheViewAfterTheFormatFontPipeAndAboutDialogsClose)
{
    for (CloseBy how : {CloseBy::Escape, CloseBy::CloseBox}) {
        OpenCloseAndType<AboutDialog>({{WXK_F1, wxMOD_NONE}}, how);
        OpenCloseAndType<CopyFormatDialog>({{'C', wxMOD_CONTROL | wxMOD_SHIFT}}, how);
        OpenCloseAndType<PasteFormatDialog>({{'V', wxMOD_CONTROL | wxMOD_SHIFT}}, how);
        OpenCloseAndType<FontDialog>({{'F', wxMOD_ALT | wxMOD_SHIFT}}, how);
        OpenCloseAndType<oxPipeOutDialog>({{'S', wxMOD_CONTROL | wxMOD_SHIFT}}, how);
    }
}

TEST_F(DialogFocusTest, KeysReachTheViewAfterTheStringCollectorCloses)
{
    for (CloseBy how : {CloseBy::Escape, CloseBy::CloseBox})
        OpenCloseAndType<StringCollectDialog>({{'T', wxMOD_ALT}, {'C', wxMOD_NONE}}, how);
}

// A word too long for one line of a box.
const wxString kLongWord(kMessageMaxRun + 100, 'z');

// Whether no line of a box's text is longer than a box shows.
bool FitsTheScreen(const wxString& text)
{
    for (const wxString& line : wxSplit(text, '\n'))
        if (line.length() > kMessageLineWidth)
            return false;
    return true;
}

// A box raised from within a modal dialog is modal over that dialog, and once it is answered
// the dialog takes keys again: the Go-to dialog refuses an address it cannot read, and then
// takes one it can.
TEST_F(DialogFocusTest, TheGoToDialogsBoxIsModalOverItAndItTakesKeysAfterwards)
{
    StartWithFocus({File("data.bin", kBytes)});
    const wxString text = BoxFrom<GotoDlg2>('G', wxMOD_CONTROL, [this](GotoDlg2& dialog) {
        oxRecentChoice* address = dialog.GetPanel()->GetAddressBox();
        FocusInDialog(address);
        address->ChangeValue(kLongWord);
        wxUIActionSimulator().Char(WXK_RETURN);
        EXPECT_TRUE(BoxAnsweredOver(&dialog)) << "the box's parent is not the dialog";
        ASSERT_TRUE(dialog.IsModal());
        wxUIActionSimulator().Char('A', wxMOD_CONTROL);
        Type(address, "0x20");
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
    });
    EXPECT_TRUE(text.StartsWith("I don't understand")) << text;
    EXPECT_TRUE(FitsTheScreen(text)) << text;
    EXPECT_EQ(View()->State().GetCursor(), 0x20u);
    ExpectKeysReachTheView();
}

// The settings dialog refuses a code page over its own box, and Escape cancels it after.
TEST_F(DialogFocusTest, TheSettingsDialogsBoxIsModalOverItAndItTakesKeysAfterwards)
{
    StartWithFocus({File("data.bin", kBytes)});
    const wxString text = BoxFrom<SettingsDialog>('S', wxMOD_ALT, [this](SettingsDialog& dialog) {
        FocusInDialog(dialog.GetCodePageBox());
        dialog.GetCodePageBox()->ChangeValue(kLongWord);
        wxUIActionSimulator().Char('O', wxMOD_ALT);
        EXPECT_TRUE(BoxAnsweredOver(&dialog)) << "the box's parent is not the dialog";
        ASSERT_TRUE(dialog.IsModal());
        wxUIActionSimulator().Char(WXK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
    });
    EXPECT_TRUE(text.EndsWith("is not a valid code page.")) << text;
    EXPECT_TRUE(FitsTheScreen(text)) << text;
    ExpectKeysReachTheView();
}

// The search that the find dialog runs says what it did not find over the dialog; the keys
// reach the view once the dialog is gone, as after the two above.
TEST_F(DialogFocusTest, TheSearchsBoxIsModalOverTheFindDialog)
{
    StartWithFocus({File("data.bin", kBytes)});
    const wxString text = BoxFrom<FindDialog>('F', wxMOD_CONTROL, [this](FindDialog& dialog) {
        FocusInDialog(dialog.GetTextBox());
        Type(dialog.GetTextBox(), "absent");
        wxUIActionSimulator().Char(WXK_RETURN);
        EXPECT_TRUE(BoxAnsweredOver(&dialog)) << "the box's parent is not the dialog";
    });
    EXPECT_EQ(text, "Search string not found.");
    ExpectKeysReachTheView();
}

// The string collector is no modal dialog, but the box of a failed save of its list is over
// it, not behind it over the main frame.
TEST_F(DialogFocusTest, TheCollectorsSaveErrorIsOverTheCollector)
{
    ScriptedChoosers choosers;
    choosers.saveAnswers.push_back(folder.File("missing/strings.txt"));

    StartWithFocus({File("text.bin", std::string("a string of text\0another one\0", 29))});
    wxUIActionSimulator().Char('T', wxMOD_ALT);
    wxUIActionSimulator().Char('C');
    StringCollectDialog* dialog = nullptr;
    ASSERT_TRUE(WaitUntil([&] {
        const std::vector<StringCollectDialog*> open = OpenWindows<StringCollectDialog>();
        dialog = open.empty() ? nullptr : open.back();
        if (!dialog || !dialog->IsShownOnScreen())
            return false;
        // A window manager gives a new window the keyboard; without one it is raised.
        if (!dialog->IsActive())
            dialog->Raise();
        return dialog->IsActive();
    }));
    wxUIActionSimulator().Char(WXK_RETURN);
    ASSERT_TRUE(WaitUntil([&] { return dialog->GetStrings().GetCount() == 2; }));
    wxWindow* save = wxWindow::FindWindowByLabel("Save...", dialog);
    ASSERT_TRUE(save);
    ASSERT_TRUE(WaitUntil([&] { return save->IsShownOnScreen(); }));
    wxUIActionSimulator click;
    click.MouseMove(save->GetScreenRect().GetPosition() + save->GetSize() / 2);
    click.MouseClick();
    EXPECT_TRUE(BoxAnsweredOver(dialog)) << "the box's parent is not the collector";
    ASSERT_EQ(m_boxes.boxes.size(), 1u);
    EXPECT_TRUE(m_boxes.boxes[0].text.StartsWith("Couldn't write")) << m_boxes.boxes[0].text;
    dialog->Destroy();
}


// The client windows of the window manager, lowest first.
std::vector<unsigned long> StackingOrder()
{
    Display* display = gdk_x11_get_default_xdisplay();
    std::vector<unsigned long> order;
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    if (XGetWindowProperty(display, DefaultRootWindow(display),
                           XInternAtom(display, "_NET_CLIENT_LIST_STACKING", False), 0, 1024,
                           False, XA_WINDOW, &type, &format, &count, &after, &data) == Success &&
        data && format == 32) {
        const auto* ids = reinterpret_cast<const unsigned long*>(data);
        order.assign(ids, ids + count);
    }
    if (data)
        XFree(data);
    return order;
}

bool IsAbove(const wxWindow& upper, const wxWindow& lower)
{
    const std::vector<unsigned long> order = StackingOrder();
    const auto up = std::find(order.begin(), order.end(), X11WindowId(upper));
    const auto low = std::find(order.begin(), order.end(), X11WindowId(lower));
    return up != order.end() && low != order.end() && up > low;
}

oxConsoleWindow* Console()
{
    const std::vector<oxConsoleWindow*> open = OpenWindows<oxConsoleWindow>();
    return open.empty() ? nullptr : open.back();
}

// Under a window manager, with the "OX Console" of a start from a desktop up beside the frame:
// the commands run as a user runs them, their progress windows and boxes real.
class DesktopFocusTest : public DialogFocusTest {
protected:
    virtual Desktop::Manager WindowManager() const { return Desktop::Manager::Openbox; }

    void SetUp() override
    {
        DialogFocusTest::SetUp();
        if (!m_desktop.Start(WindowManager()))
            GTEST_SKIP() << Desktop::Name(WindowManager())
                         << " is not installed (scripts/install-deps.sh installs it) or did not "
                            "start: no window manager to move the focus";
        m_previousRevealer = SetConsoleRevealer(&RevealConsoleWindow);
        // As the program's start leaves them: what the commands print reaches the console at
        // once.
        std::setvbuf(stdout, nullptr, _IONBF, 0);
        OpenConsoleWindow("OX Console");
        ASSERT_TRUE(Console());
    }
    void TearDown() override
    {
        DialogFocusTest::TearDown();
        if (oxConsoleWindow* console = Console()) {
            console->Destroy();
            PumpEvents();
        }
        SetConsoleRevealer(m_previousRevealer);
    }

    // A file of `size` bytes that holds `bytes` at `offset` and zeros elsewhere, without
    // costing the disk more than those bytes.
    std::string SparseFile(const std::string& name, uint64_t size, uint64_t offset = 0,
                           const std::string& bytes = std::string())
    {
        const std::string path = folder.File(name);
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        EXPECT_GE(fd, 0);
        EXPECT_EQ(ftruncate(fd, off_t(size)), 0);
        if (!bytes.empty()) {
            EXPECT_EQ(pwrite(fd, bytes.data(), bytes.size(), off_t(offset)),
                      ssize_t(bytes.size()));
        }
        close(fd);
        return path;
    }

    // The frame over `args`, the focus in its view and the cursor on its first byte, as a
    // click there leaves them.
    void StartOnDesktop(const std::vector<std::string>& args)
    {
        StartWithFocus(args);
        ASSERT_GT(Doc()->GetSize(), 1u);
        View()->SetSelection(1, 1, 0, 0);
        // Where the first byte is when the click comes: the window manager may still have
        // been placing the frame when the pointer was moved. The click is handled once the
        // cursor is on that byte; a later one would move the cursor the test set.
        const auto clickFirstByte = [this] {
            const wxRect cell = View()->State().GetCellRect(0, 0, 1, 1, 0);
            wxUIActionSimulator click;
            click.MouseMove(View()->ClientToScreen(cell.GetPosition() + cell.GetSize() / 2));
            click.MouseClick();
        };
        const auto ready = [this] {
            return m_frame->IsActive() && View()->HasFocus() && View()->State().GetCursor() == 0;
        };
        clickFirstByte();
        // A window manager that kept the keyboard with the window of an earlier frame may
        // take the click for that one: the user then brings the frame up.
        if (!WaitUntil(ready, 5)) {
            m_frame->Raise();
            clickFirstByte();
        }
        ASSERT_TRUE(WaitUntil(ready)) << "the focus is in " << FocusName();
    }

    // Clicks `button` with the mouse.
    static void Click(wxWindow* button)
    {
        ASSERT_TRUE(button);
        ASSERT_TRUE(WaitUntil([&] { return button->IsShownOnScreen(); }));
        wxUIActionSimulator click;
        click.MouseMove(button->GetScreenRect().GetPosition() + button->GetSize() / 2);
        click.MouseClick();
    }

    // Presses `keys` in turn (each with its modifiers).
    static void PressKeys(const std::vector<std::pair<int, int>>& keys)
    {
        for (const auto& [key, modifiers] : keys)
            wxUIActionSimulator().Char(key, modifiers);
    }

    // Opens a `Dialog` by `keys`, runs `drive` inside it and waits until it closed.
    template <class Dialog>
    void RunDialog(const std::vector<std::pair<int, int>>& keys,
                   std::function<void(Dialog&)> drive)
    {
        DriveWhenShown<Dialog> driver(std::move(drive));
        PressKeys(keys);
        ASSERT_TRUE(WaitUntil([&] { return driver.shown && !IsUp<Dialog>(); }));
    }

    // Once every window of the command is gone and the frame has the keyboard again: a real
    // Right moves the cursor, or ends the selection, and (with `edit`) a real hex digit edits
    // the document, without a click into the view first.
    void ExpectKeysReachTheViewOnDesktop(bool edit = true)
    {
        ASSERT_TRUE(WaitUntil([this] { return m_prompts.up == 0 && !m_boxes.IsUp(); }));
        // As a user types once the frame is back in front: until the window manager has
        // moved the keyboard there, the keys go to the window that is closing.
        ASSERT_TRUE(WaitUntil([this] { return m_frame->IsActive() && XFocusHolder() == m_frame; }))
            << "the focus is in " << FocusName();
        const uint64_t cursor = View()->State().GetCursor(), anchor = View()->State().GetAnchor();
        wxUIActionSimulator().Char(WXK_RIGHT);
        ASSERT_TRUE(WaitUntil([&] {
            return View()->State().GetCursor() != cursor ||
                   (anchor != cursor && View()->State().GetAnchor() == View()->State().GetCursor());
        })) << "the focus is in " << FocusName();
        if (!edit)
            return;
        const uint64_t at = View()->State().GetCursor(), size = Doc()->GetSize();
        const uint8_t before = at < size ? ByteAt(at) : 0;
        wxUIActionSimulator().Char('A');
        EXPECT_TRUE(WaitUntil([&] {
            return Doc()->GetSize() != size || (at < size && ByteAt(at) != before);
        })) << "the focus is in " << FocusName();
    }

    // Types `text` into the search dialog's text box and searches forward.
    void Search(FindDialog& dialog, const wxString& text)
    {
        FocusInDialog(dialog.GetTextBox());
        Type(dialog.GetTextBox(), text);
        wxUIActionSimulator().Char(WXK_RETURN);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
    }

    // "Special Output" of the whole document into `target`, a command (`pipe`, given
    // `arguments`) or a file.
    void WriteSpecial(const wxString& target, bool pipe, const wxString& arguments = wxString())
    {
        RunDialog<oxPipeOutDialog>({{'S', wxMOD_CONTROL | wxMOD_SHIFT}}, [&](oxPipeOutDialog& d) {
            if (!pipe) {
                wxUIActionSimulator().Char('F', wxMOD_ALT);
                ASSERT_TRUE(WaitUntil([&] { return d.GetWhitherBox()->GetSelection() == 1; }));
            }
            FocusInDialog(d.GetTargetBox());
            Type(d.GetTargetBox(), target);
            if (!arguments.empty()) {
                FocusInDialog(d.GetArgumentsBox());
                Type(d.GetArgumentsBox(), arguments);
            }
            Click(d.FindWindow(wxID_OK));
            ASSERT_TRUE(WaitUntil([&] { return !d.IsModal(); }));
        });
    }

    Desktop m_desktop;

private:
    ConsoleRevealer m_previousRevealer = nullptr;
};

const uint64_t kMiB = 1 << 20;

// Each command ends with its windows gone and the focus where it was before, whichever of them
// it showed: a search started from the find dialog (found, not found, aborted), the string
// collector's run, Special Output into a pipe and into a file, the reverse FAT map and Add32.
TEST_F(DesktopFocusTest, KeysReachTheViewAfterEachCommandThatRan)
{
    struct Command {
        const char* name;
        std::function<void()> run;
        // What the boxes said, in order.
        std::vector<wxString> boxes;
    };
    const std::vector<Command> commands = {
        {"a search found after its progress window",
         [&] {
             StartOnDesktop({SparseFile("found.bin", 64 * kMiB, 60 * kMiB, "needle")});
             RunDialog<FindDialog>({{'F', wxMOD_CONTROL}},
                                   [&](FindDialog& d) { Search(d, "needle"); });
             uint64_t start = 0, end = 0;
             View()->State().GetSelectionRange(start, end);
             EXPECT_EQ(start, 60 * kMiB);
         },
         {}},
        {"a search not found",
         [&] {
             StartOnDesktop({SparseFile("absent.bin", 16 * kMiB)});
             RunDialog<FindDialog>({{'F', wxMOD_CONTROL}},
                                   [&](FindDialog& d) { Search(d, "absent"); });
         },
         {"Search string not found."}},
        {"a search aborted in its progress window",
         [&] {
             StartOnDesktop({SparseFile("long.bin", 1024 * kMiB)});
             m_prompts.onUpdate = [&] {
                 m_prompts.onUpdate = nullptr;
                 for (wxWindow* window : wxTopLevelWindows)
                     if (dynamic_cast<oxProgressDialog*>(window))
                         ClickCancel(window);
             };
             RunDialog<FindDialog>({{'F', wxMOD_CONTROL}},
                                   [&](FindDialog& d) { Search(d, "absent"); });
         },
         {"Are you sure you want to abort?"}},
        {"the string collector's run, then closing it",
         [&] {
             StartOnDesktop({SparseFile("strings.bin", 4 * kMiB, kMiB, "a string of text")});
             PressKeys({{'T', wxMOD_ALT}, {'C', wxMOD_NONE}});
             StringCollectDialog* dialog = nullptr;
             ASSERT_TRUE(WaitUntil([&] {
                 const std::vector<StringCollectDialog*> open = OpenWindows<StringCollectDialog>();
                 dialog = open.empty() ? nullptr : open.back();
                 return dialog && dialog->IsActive();
             }));
             Click(dialog->FindWindow(wxID_OK));
             ASSERT_TRUE(WaitUntil([&] { return dialog->GetStrings().GetCount() == 1; }));
             ASSERT_TRUE(WaitUntil([&] { return m_prompts.up == 0; }));
             gtk_window_close(GTK_WINDOW(dialog->GetHandle()));
             ASSERT_TRUE(WaitUntil([] { return !IsUp<StringCollectDialog>(); }));
         },
         {}},
        {"Special Output into a pipe",
         [&] {
             StartOnDesktop({File("data.bin", kBytes)});
             WriteSpecial("wc", true);
         },
         {}},
        {"Special Output into a file",
         [&] {
             StartOnDesktop({SparseFile("image.bin", 16 * kMiB)});
             WriteSpecial(folder.File("out.bin"), false);
             EXPECT_EQ(std::filesystem::file_size(folder.File("out.bin")), 16 * kMiB);
         },
         {}},
        {"building the reverse FAT map",
         [&] {
             ToolImage image(folder.Path(), 16);
             ASSERT_TRUE(image.IsOk());
             StartOnDesktop({image.Path()});
             wxUIActionSimulator().Char(WXK_F6);
             ASSERT_TRUE(WaitUntil([this] { return m_prompts.shown == 1 && m_prompts.up == 0; }));
             EXPECT_TRUE(std::filesystem::exists(folder.File("backward.fat")));
         },
         {"Build backward FAT32?"}},
        // Adding 0 reads every word and writes none: a run long enough for its progress window,
        // which shows only after half a second, at no cost in memory.
        {"Add32 over 1 GiB",
         [&] {
             StartOnDesktop({SparseFile("words.bin", 1024 * kMiB + 0x100)});
             View()->SetSelection(1024 * kMiB, 0, 0, 0);
             RunDialog<oxRecentChoiceDialog>(
                 {{'T', wxMOD_ALT}, {'O', wxMOD_NONE}, {'A', wxMOD_NONE}},
                 [&](oxRecentChoiceDialog& d) {
                     FocusInDialog(d.GetChoice());
                     wxUIActionSimulator().Char('A', wxMOD_CONTROL);
                     Type(d.GetChoice(), "0");
                     Click(d.FindWindow(wxID_OK));
                     ASSERT_TRUE(WaitUntil([&] { return !d.IsModal(); }));
                 });
             ASSERT_TRUE(WaitUntil([this] { return m_prompts.shown == 1 && m_prompts.up == 0; }));
         },
         {}},
    };
    for (const Command& command : commands) {
        SCOPED_TRACE(command.name);
        m_prompts.shown = 0;
        m_boxes.boxes.clear();
        command.run();
        EXPECT_GE(m_prompts.shown, 1) << "no progress window";
        std::vector<wxString> said;
        for (const BoxAnswerer::Box& box : m_boxes.boxes)
            said.push_back(box.text);
        EXPECT_EQ(said, command.boxes);
        ExpectKeysReachTheViewOnDesktop();
        EXPECT_FALSE(Console()->HasFocus() || Console()->GetTextCtrl()->HasFocus());
        m_frame->Destroy();
        PumpEvents();
        m_frame = nullptr;
        m_prompts.onUpdate = nullptr;
    }
}

// Closed by the user, the console comes back with a command's output, and without the focus;
// behind the frame, it comes up above it.
TEST_F(DesktopFocusTest, TheConsoleShowsAgainForACommandsOutputWithoutTheFocus)
{
    oxConsoleWindow* console = Console();
    StartOnDesktop({File("data.bin", kBytes)});
    gtk_window_close(GTK_WINDOW(console->GetHandle()));
    ASSERT_TRUE(WaitUntil([&] { return !console->IsShown(); }));
    WriteSpecial("echo", true, "hi");
    ASSERT_TRUE(WaitUntil([&] {
        return console->IsShownOnScreen() &&
               console->GetTextCtrl()->GetValue().Contains("The child process exited");
    })) << console->GetTextCtrl()->GetValue();
    EXPECT_TRUE(console->GetTextCtrl()->GetValue().Contains("\nhi\n"))
        << console->GetTextCtrl()->GetValue();
    ExpectKeysReachTheViewOnDesktop(false);
    EXPECT_FALSE(console->GetTextCtrl()->HasFocus());

    // In a second frame, as the console does not end with the first one.
    wxFrame* first = m_frame;
    StartOnDesktop({File("archive.zip", ZipEntry({"secret.txt", "x", false, 1}) +
                                            ZipEntry({"plain.txt", "plain"}) +
                                            ZipCentralDirectoryStart())});
    first->Destroy();
    PumpEvents();
    gtk_window_close(GTK_WINDOW(console->GetHandle()));
    ASSERT_TRUE(WaitUntil([&] { return !console->IsShown(); }));
    m_boxes.boxes.clear();
    PressKeys({{'T', wxMOD_ALT}, {'O', wxMOD_NONE}, {'Z', wxMOD_NONE}});
    ASSERT_TRUE(WaitUntil([&] { return m_boxes.boxes.size() == 1 && !m_boxes.IsUp(); }));
    EXPECT_TRUE(m_boxes.boxes[0].text.Contains("plain.txt")) << m_boxes.boxes[0].text;
    EXPECT_TRUE(WaitUntil([&] {
        return console->IsShownOnScreen() && console->GetTextCtrl()->GetValue().Contains(
                                                 "secret.txt: skipped: it is encrypted.");
    })) << console->GetTextCtrl()->GetValue();
    ExpectKeysReachTheViewOnDesktop(false);
    EXPECT_FALSE(console->GetTextCtrl()->HasFocus());

    // The user brings the frame up over the console: the next run brings the console up.
    std::filesystem::remove(folder.File("plain.txt"));
    gdk_window_lower(gtk_widget_get_window(console->GetHandle()));
    ASSERT_TRUE(WaitUntil([&] { return IsAbove(*m_frame, *console); }));
    m_boxes.boxes.clear();
    // As a window manager may do, the frame comes up with its box, over the console.
    bool raised = false;
    m_boxes.beforeAnswer = [&] {
        if (!raised)
            gdk_window_raise(gtk_widget_get_window(m_frame->GetHandle()));
        raised = true;
        return IsAbove(*m_frame, *console);
    };
    PressKeys({{'T', wxMOD_ALT}, {'O', wxMOD_NONE}, {'Z', wxMOD_NONE}});
    ASSERT_TRUE(WaitUntil([&] { return m_boxes.boxes.size() == 1 && !m_boxes.IsUp(); }));
    m_boxes.beforeAnswer = nullptr;
    EXPECT_TRUE(WaitUntil([&] { return IsAbove(*console, *m_frame); }))
        << "the console stayed behind the frame";
    ExpectKeysReachTheViewOnDesktop(false);
}

// The same under each window manager: openbox, and xfwm4, which itself activates a window's
// owner when the window closes, a progress window's the frame.
class ToolWindowFocusTest : public DesktopFocusTest,
                            public ::testing::WithParamInterface<Desktop::Manager> {
protected:
    Desktop::Manager WindowManager() const override { return GetParam(); }

    // The newest `Tool` window, once it has the keyboard, as the window manager gives it to a
    // window that opens.
    template <class Tool>
    Tool* WhenActive()
    {
        Tool* tool = nullptr;
        EXPECT_TRUE(WaitUntil([&] {
            const std::vector<Tool*> open = OpenWindows<Tool>();
            tool = open.empty() ? nullptr : open.back();
            return tool && tool->IsActive();
        })) << "the focus is in " << FocusName();
        return tool;
    }

    // Once the command's progress window has gone: `tool` has the keyboard on a control of its
    // own; a real Escape closes it, and then the keys reach the view.
    template <class Tool>
    void ExpectTheToolKeepsTheKeys(Tool* tool)
    {
        ASSERT_TRUE(WaitUntil([this] { return m_prompts.shown >= 1 && m_prompts.up == 0; }));
        EXPECT_TRUE(WaitUntil([&] {
            wxWindow* focus = wxWindow::FindFocus();
            return tool->IsActive() && XFocusHolder() == tool && focus && focus != tool &&
                   wxGetTopLevelParent(focus) == tool;
        })) << "the focus is in " << FocusName();
        const uint64_t size = Doc()->GetSize();
        const uint8_t first = ByteAt(0);
        wxUIActionSimulator().Char(WXK_ESCAPE);
        EXPECT_TRUE(WaitUntil([] { return !IsUp<Tool>(); }, 10))
            << "Escape did not close it; the focus is in " << FocusName();
        if (IsUp<Tool>()) {
            tool->Destroy();
            PumpEvents();
        }
        EXPECT_EQ(Doc()->GetSize(), size);
        EXPECT_EQ(ByteAt(0), first) << "a key reached the view";
        ExpectKeysReachTheViewOnDesktop();
    }

    // Opens the collector by its menu keys and runs it as it opens, with its "&Go" clicked.
    void RunTheCollector(StringCollectDialog*& dialog)
    {
        PressKeys({{'T', wxMOD_ALT}, {'C', wxMOD_NONE}});
        dialog = WhenActive<StringCollectDialog>();
        ASSERT_TRUE(dialog);
        Click(dialog->FindWindow(wxID_OK));
        ASSERT_TRUE(WaitUntil([&] { return dialog->GetStrings().GetCount() == 1; }));
    }

    // The user brings `window` up from outside the program, as a task bar or Alt+Tab does.
    static void ActivateFromOutside(const wxWindow& window)
    {
        Display* display = gdk_x11_get_default_xdisplay();
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = X11WindowId(window);
        event.xclient.message_type = XInternAtom(display, "_NET_ACTIVE_WINDOW", False);
        event.xclient.format = 32;
        event.xclient.data.l[0] = 2; // from a pager, as the user asked for it
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(display, DefaultRootWindow(display), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
        XFlush(display);
    }
};

// The collector's run leaves it the keys: Escape closes it, and no key reaches the view.
TEST_P(ToolWindowFocusTest, TheCollectorHasTheKeysAfterItsRun)
{
    StartOnDesktop({SparseFile("strings.bin", 4 * kMiB, kMiB, "a string of text")});
    StringCollectDialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunTheCollector(dialog));
    ExpectTheToolKeepsTheKeys(dialog);
}

// Brought up from outside after a search in the frame, whose windows disabled it, the collector
// has the keys on a control of its own.
TEST_P(ToolWindowFocusTest, TheCollectorBroughtUpFromOutsideHasTheKeys)
{
    StartOnDesktop({SparseFile("strings.bin", 16 * kMiB, kMiB, "a string of text")});
    StringCollectDialog* dialog = nullptr;
    ASSERT_NO_FATAL_FAILURE(RunTheCollector(dialog));
    ASSERT_TRUE(WaitUntil([&] { return m_prompts.up == 0 && dialog->IsActive(); }));
    // The user clicks into the frame and searches there.
    const wxRect cell = View()->State().GetCellRect(0, 0, 1, 1, 0);
    wxUIActionSimulator click;
    click.MouseMove(View()->ClientToScreen(cell.GetPosition() + cell.GetSize() / 2));
    click.MouseClick();
    ASSERT_TRUE(WaitUntil([this] { return m_frame->IsActive() && View()->HasFocus(); }))
        << "the focus is in " << FocusName();
    m_prompts.shown = 0;
    RunDialog<FindDialog>({{'F', wxMOD_CONTROL}}, [&](FindDialog& d) { Search(d, "absent"); });
    ASSERT_TRUE(WaitUntil([this] { return m_boxes.boxes.size() == 1 && !m_boxes.IsUp(); }));
    ASSERT_TRUE(WaitUntil([this] { return m_frame->IsActive() && View()->HasFocus(); }))
        << "the focus is in " << FocusName();
    ActivateFromOutside(*dialog);
    ExpectTheToolKeepsTheKeys(dialog);
}

// The histogram opens with the keys, once its count's progress window has gone.
TEST_P(ToolWindowFocusTest, TheHistogramHasTheKeysAfterItsCount)
{
    StartOnDesktop({SparseFile("bytes.bin", 64 * kMiB, kMiB, "some bytes")});
    PressKeys({{'T', wxMOD_ALT}, {'H', wxMOD_NONE}});
    ASSERT_TRUE(WaitUntil([] { return IsUp<HistogramDialog>(); }));
    HistogramDialog* dialog = OpenWindows<HistogramDialog>().back();
    ExpectTheToolKeepsTheKeys(dialog);
}

// In the comparison's chooser (more than two tabs), Space ticks the row that the arrow keys
// highlighted, and again clears it.
TEST_P(ToolWindowFocusTest, SpaceTicksTheRowTheArrowsHighlightInTheComparisonsChooser)
{
    StartOnDesktop({File("a.bin", kBytes), File("b.bin", kBytes), File("c.bin", kBytes)});
    RunDialog<wxMultiChoiceDialog>({{WXK_F9, wxMOD_NONE}}, [&](wxMultiChoiceDialog& d) {
        wxCheckListBox* list = nullptr;
        for (wxWindow* child : d.GetChildren())
            if (auto* rows = dynamic_cast<wxCheckListBox*>(child))
                list = rows;
        ASSERT_TRUE(list);
        ASSERT_TRUE(WaitUntil([&] { return d.IsActive() && list->HasFocus(); }))
            << "the focus is in " << FocusName();
        for (int key : {WXK_DOWN, WXK_UP}) {
            const int before = list->GetSelection();
            wxUIActionSimulator().Char(key);
            ASSERT_TRUE(WaitUntil([&] { return list->GetSelection() != before; }, 5))
                << "the arrow did not move the highlight from row " << before;
            const int row = list->GetSelection();
            for (int press = 0; press < 2; ++press) {
                const bool ticked = list->IsChecked(row);
                wxUIActionSimulator().Char(WXK_SPACE);
                EXPECT_TRUE(WaitUntil([&] { return list->IsChecked(row) != ticked; }, 5))
                    << "Space left row " << row << (ticked ? " ticked" : " clear");
            }
        }
        wxUIActionSimulator().Char(WXK_ESCAPE);
        ASSERT_TRUE(WaitUntil([&] { return !d.IsModal(); }));
    });
    EXPECT_TRUE(m_boxes.boxes.empty());
}

INSTANTIATE_TEST_SUITE_P(, ToolWindowFocusTest,
                         ::testing::Values(Desktop::Manager::Openbox, Desktop::Manager::Xfwm4),
                         [](const ::testing::TestParamInfo<Desktop::Manager>& info) {
                             return std::string(Desktop::Name(info.param));
                         });

} // namespace
