// Ordinary use prints no toolkit message (the test main fails a test on any): a new document
// and a device from "Open Drive" by their keys, a menu opened by the keyboard, an exit that
// saves, and a frame made smaller than it allows, as a window manager that ignores its least
// size may make it.
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/uiaction.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "dialogs/opendrivedialog.h"
#include "document/hexdoc.h"
#include "hexview/hexwnd.h"
#include "support/desktop_gui.h"
#include "support/modaldrive_gui.h"
#include "toolkit/x11windows_gui.h"

// Last: the X11 headers define names such as None and Bool as macros.
#include <gdk/gdkx.h>
#include <X11/Xlib.h>

namespace fs = std::filesystem;

namespace {

class ToolkitMessagesTest : public FrameFixture {
protected:
    HexWnd* View() { return m_frame->GetActiveHexWnd(); }

    // The frame over `args`, the pointer resting on its view and the keys going there.
    void StartWithFocus(const std::vector<std::string>& args)
    {
        Start(args);
        ASSERT_NE(View(), nullptr);
        wxUIActionSimulator().MouseMove(View()->GetScreenRect().GetPosition() + wxPoint(5, 5));
        View()->SetFocus();
        ASSERT_TRUE(WaitUntil([this] { return m_frame->IsActive() && View()->HasFocus(); }));
    }

    // A view other than `before` is active and has the keys: a real Right moves its cursor.
    void ExpectKeysReachANewView(HexWnd* before)
    {
        ASSERT_TRUE(WaitUntil([&] { return View() && View() != before; }));
        ASSERT_TRUE(WaitUntil([this] { return View()->HasFocus(); }));
        View()->SetSelection(0, 0, 0, 0);
        const unsigned releases = KeyReleasesSeen();
        wxUIActionSimulator().Char(WXK_RIGHT);
        ASSERT_TRUE(WaitForKeyReleases(releases));
        EXPECT_EQ(View()->State().GetCursor(), 1u);
    }

    Desktop m_desktop;
};

// Under a window manager, as a user's desktop runs one.
class DesktopMessagesTest : public ToolkitMessagesTest {
protected:
    void SetUp() override
    {
        ToolkitMessagesTest::SetUp();
        if (!m_desktop.Start())
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it) or "
                            "did not come up";
    }
};

// The first Ctrl+N turns the view into a tab beside the new one, the second adds a tab; the
// keys' releases and the next keys reach the new view each time.
TEST_F(DesktopMessagesTest, CtrlNOpensANewDocumentThatTakesTheKeys)
{
    StartWithFocus({File("data.bin", "0123456789")});
    for (size_t tabs : {2u, 3u}) {
        SCOPED_TRACE(tabs);
        HexWnd* before = View();
        const unsigned releases = KeyReleasesSeen();
        wxUIActionSimulator().Char('N', wxMOD_CONTROL);
        ASSERT_TRUE(WaitForKeyReleases(releases, 2)) << "the releases of Ctrl and N got lost";
        EXPECT_EQ(m_frame->GetHexWnds().size(), tabs);
        // The new document is empty: the cursor may rest on its end only.
        ASSERT_TRUE(View()->State().GetDocument()->ReplaceAt(
            0, 0, reinterpret_cast<const uint8_t*>("x"), 1));
        ExpectKeysReachANewView(before);
    }
}

// Runs `drive` inside the modal loop of the first dialog of class `Dialog`, and `after` as its
// ShowModal returns, before the code that showed it goes on.
template <class Dialog>
class DriveAndFollow : public DriveWhenShown<Dialog> {
public:
    DriveAndFollow(std::function<void(Dialog&)> drive, std::function<void()> after)
        : DriveWhenShown<Dialog>(std::move(drive)), m_after(std::move(after))
    {
    }

protected:
    void Exit(wxDialog* dialog) override
    {
        if (dynamic_cast<Dialog*>(dialog))
            m_after();
    }

private:
    std::function<void()> m_after;
};

// A disk image in a fixture folder that "Open Drive" lists, opened by Return on its row. The
// key goes up once the dialog is gone, in the frame, before the program is idle again: the
// moment a user's finger leaves it. Without a window manager the keys go to the window under
// the pointer.
TEST_F(ToolkitMessagesTest, ReturnInOpenDriveOpensTheDeviceInAViewThatTakesTheKeys)
{
    // A device node the fixture can make: sysfs writes a "/" in a kernel name as "!".
    const std::string image = "ohex-drive-" + std::to_string(getpid());
    const fs::path node = fs::path("/dev/shm") / image;
    std::ofstream(node, std::ios::binary) << std::string(4096, 'd');
    const fs::path device = fs::path(folder.Path()) / "sys/devices/virtual/block" / ("shm!" + image);
    fs::create_directories(device);
    std::ofstream(device / "dev") << "7:250\n";
    std::ofstream(device / "size") << "8\n";
    fs::create_directories(fs::path(folder.Path()) / "sys/block");
    fs::create_symlink(device, fs::path(folder.Path()) / "sys/block" / ("shm!" + image));
    SysBlockRoots roots;
    roots.sys = folder.File("sys");
    roots.mountInfo = folder.File("mountinfo");
    roots.udevData = folder.File("udev");
    std::ofstream(roots.mountInfo);

    StartWithFocus({File("data.bin", "0123456789")});
    m_frame->SetDriveRoots(roots);
    HexWnd* before = View();
    const wxPoint inView = View()->GetScreenRect().GetPosition() + wxPoint(5, 5);
    unsigned releases = 0;
    DriveAndFollow<OpenDriveDialog> driver(
        [](OpenDriveDialog& dialog) {
            wxListCtrl* list = dialog.GetList();
            ASSERT_EQ(list->GetItemCount(), 1);
            ASSERT_TRUE(WaitUntil([&] { return dialog.IsShownOnScreen(); }));
            wxUIActionSimulator().MouseMove(list->GetScreenRect().GetPosition() +
                                            list->GetSize() / 2);
            list->SetFocus();
            list->SetItemState(0, wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED,
                               wxLIST_STATE_SELECTED | wxLIST_STATE_FOCUSED);
            ASSERT_TRUE(WaitUntil([&] { return list->HasFocus(); }));
            wxUIActionSimulator().KeyDown(WXK_RETURN);
            ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
        },
        [&] {
            releases = KeyReleasesSeen();
            wxUIActionSimulator sim;
            sim.MouseMove(inView);
            sim.KeyUp(WXK_RETURN);
        });
    wxUIActionSimulator().Char('D', wxMOD_CONTROL);
    ASSERT_TRUE(WaitUntil([&] { return driver.shown && View() != before; }));
    EXPECT_TRUE(WaitForKeyReleases(releases)) << "the release of Return got lost";
    EXPECT_EQ(View()->State().GetDocument()->GetSize(), 4096u);
    ExpectKeysReachANewView(before);
    fs::remove(node);
}

// Whether the menu bar has a menu open.
bool MenuOpen(wxFrame* frame)
{
    return gtk_menu_shell_get_selected_item(GTK_MENU_SHELL(frame->GetMenuBar()->GetHandle()));
}

// The File menu opened by Alt+F and closed by Escape.
TEST_F(DesktopMessagesTest, AMenuOpenedByTheKeyboard)
{
    StartWithFocus({File("data.bin", "0123456789")});
    wxUIActionSimulator().Char('F', wxMOD_ALT);
    ASSERT_TRUE(WaitUntil([&] { return MenuOpen(m_frame); }));
    wxUIActionSimulator().Char(WXK_ESCAPE);
    ASSERT_TRUE(WaitUntil([&] { return !MenuOpen(m_frame); }));
}

// "E&xit" from the File menu by its keys on a changed document, "Save &All" by its key: the
// frame saves and goes.
TEST_F(DesktopMessagesTest, AnExitThatSavesAll)
{
    WriteSettings("bDefaultReadOnly=0\n");
    const std::string path = File("data.bin", "0123456789");
    StartWithFocus({path});
    ASSERT_TRUE(View()->State().GetDocument()->PutByte(0, 'X'));
    wxWeakRef<wxFrame> frame(m_frame);
    DriveWhenShown<ExitSaveDialog> driver([](ExitSaveDialog& dialog) {
        ASSERT_TRUE(WaitUntil([&] { return dialog.IsActive(); }));
        wxUIActionSimulator().Char('A', wxMOD_ALT);
        ASSERT_TRUE(WaitUntil([&] { return !dialog.IsModal(); }));
    });
    wxUIActionSimulator().Char('F', wxMOD_ALT);
    ASSERT_TRUE(WaitUntil([&] { return MenuOpen(m_frame); }));
    wxUIActionSimulator().Char('X');
    ASSERT_TRUE(WaitUntil([&] { return !frame; }));
    m_frame = nullptr;
    EXPECT_EQ(ReadWholeFile(path)[0], 'X');
}

// X resizes of the frame to less than its least size, as a window manager that ignores the
// least size makes them: the frame is laid out narrower before it takes back its least. Narrower than its menu bar, GTK's own menu bar would complain, which no view of the
// program can mend.
TEST_F(ToolkitMessagesTest, ResizesBelowTheLeastSize)
{
    m_startSize = wxDefaultSize;
    Start({File("data.bin", "0123456789")});
    std::vector<wxSize> laidOut;
    m_frame->Bind(wxEVT_SIZE, [&](wxSizeEvent& event) {
        laidOut.push_back(event.GetSize());
        event.Skip();
    });
    Display* display = gdk_x11_get_default_xdisplay();
    const wxSize least = m_frame->GetMinSize();
    for (const wxSize& size : {wxSize(800, 600), wxSize(600, 300), wxSize(400, 120)}) {
        SCOPED_TRACE(std::to_string(size.x) + " x " + std::to_string(size.y));
        laidOut.clear();
        XResizeWindow(display, Window(X11WindowId(*m_frame)), unsigned(size.x),
                      unsigned(size.y));
        XFlush(display);
        ASSERT_TRUE(WaitUntil([&] {
            const wxSize now = m_frame->GetSize();
            const bool squeezed = std::any_of(laidOut.begin(), laidOut.end(),
                                              [&](const wxSize& laid) { return laid.x < least.x; });
            return squeezed && now.x >= least.x && now.y >= least.y;
        })) << m_frame->GetSize().x << " x " << m_frame->GetSize().y;
    }
}

} // namespace
