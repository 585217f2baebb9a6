/*
 * Builds a throwaway sysfs tree, mountinfo file and udev folder for each test, hands their paths
 * to OpenDriveDialog through SysBlockRoots, and checks the rows, icons, sizes and choices the
 * dialog reports. SetUp lays out one disk sda with two partitions, of which only sda1 is mounted
 * and labelled, plus sixty loop devices, so the list holds many rows. Each test builds the dialog
 * first and then, where it needs the modal loop, acts on it inside the callback given to
 * RunModalWith, reading the results once that call has returned. The last test moves the real
 * pointer, so it depends on the dialog being shown on a display.
 */
#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/listctrl.h>
#include <wx/uiaction.h>

#include "dialogs/opendrivedialog.h"
#include "app/waituntil.h"
#include "support/guiutil_gui.h"
#include "support/modaldrive_gui.h"
#include "widgets/listctrlutil_gui.h"

namespace fs = std::filesystem;

namespace {

// Fetches only the image field of a row by asking GetItem with the image mask; the tests read -1
// as a row drawn without an icon.
int RowImage(wxListCtrl* list, long row)
{
    wxListItem item;
    item.SetId(row);
    item.SetMask(wxLIST_MASK_IMAGE);
    list->GetItem(item);
    return item.GetImage();
}

// A disk with two partitions, one mounted, and many loop devices, in a folder of its own.
class OpenDriveDialogTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The process id and the test name keep concurrent runs and separate tests out of each
        // other's trees, and remove_all clears anything a crashed earlier run left behind.
        m_root = fs::path(testing::TempDir()) /
                 ("drivepicker-" + std::to_string(getpid()) + "-" +
                  testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(m_root);
        // The dialog reads these three paths in place of the system's block device, mount and udev
        // sources.
        m_roots.sys = (m_root / "sys").string();
        m_roots.mountInfo = (m_root / "mountinfo").string();
        m_roots.udevData = (m_root / "udev").string();

        // sda has 2097152 sectors, which at 512 bytes each is the 1,073,741,824 bytes the tests
        // expect, and its partitions start at 2048 and 8192 sectors.
        fs::path sda = AddDevice("sda", "8:0", "2097152");
        AddPartition(sda / "sda1", "1", "8:1", "2048", "4096");
        AddPartition(sda / "sda2", "2", "8:2", "8192", "8192");
        // loop0 to loop59, each 2048 sectors, with device numbers 7:0 to 7:59.
        for (int i = 0; i < kLoops; ++i)
            AddDevice("loop" + std::to_string(i), "7:" + std::to_string(i), "2048");
        // A single mountinfo line puts device 8:1, which is sda1, at /mnt/data, and the dialog
        // shows that path with a trailing slash.
        Write("mountinfo", "27 1 8:1 / /mnt/data rw,relatime - ext4 /dev/sda1 rw\n");
        // The udev record is named after the block device number 8:1 and gives sda1 its file
        // system type and label.
        Write("udev/b8:1", "E:ID_FS_TYPE=ext4\nE:ID_FS_LABEL=DATA\n");
    }
    void TearDown() override { fs::remove_all(m_root); }

    // Writes text to a path under m_root, creating any missing folders first.
    void Write(const fs::path& relative, const std::string& text)
    {
        fs::path path = m_root / relative;
        fs::create_directories(path.parent_path());
        std::ofstream(path) << text;
    }
    // Mirrors sysfs: the real folder lives under devices/virtual/block and sys/block holds a
    // relative link to it. The returned path is relative to m_root, so partition folders can be
    // nested under it and still go through Write.
    fs::path AddDevice(const std::string& name, const std::string& dev, const std::string& sectors)
    {
        fs::path folder = fs::path("sys/devices/virtual/block") / name;
        Write(folder / "dev", dev + "\n");
        Write(folder / "size", sectors + "\n");
        fs::create_directories(m_root / "sys/block");
        // The link target is resolved from sys/block, so ../devices reaches the sibling folder.
        fs::create_symlink(fs::path("../devices/virtual/block") / name, m_root / "sys/block" / name);
        return folder;
    }
    // The partition file marks the folder as a partition and gives its number; start and size are
    // counted in sectors.
    void AddPartition(const fs::path& folder, const std::string& number, const std::string& dev,
                      const std::string& start, const std::string& sectors)
    {
        Write(folder / "partition", number + "\n");
        Write(folder / "dev", dev + "\n");
        Write(folder / "start", start + "\n");
        Write(folder / "size", sectors + "\n");
    }

    // Enough loop devices that an unbounded list would make the dialog taller than most screens.
    static constexpr int kLoops = 60;
    fs::path m_root;
    SysBlockRoots m_roots;
};

TEST_F(OpenDriveDialogTest, ListsTheRowsAndReturnsTheChosenDevice)
{
    // The modal loop is needed only for the final step, so the list is checked straight after
    // construction.
    OpenDriveDialog dialog(nullptr, true, false, m_roots);
    wxListCtrl* list = dialog.GetList();
    // One row for the disk, one for each of its two partitions, and one for each loop device.
    ASSERT_EQ(list->GetItemCount(), 3 + kLoops);
    // Devices come in name order: the loop devices, then the disk and its partitions.
    const long disk = kLoops;
    // Because "loop" sorts before "sda", the disk row sits at index 60, sda1 at 61 and sda2 at 62.
    const long partition = kLoops + 1;
    EXPECT_EQ(list->GetItemText(0, 2), "loop0");
    // sda2 starts at 8192 sectors × 512 = 4,194,304 bytes, shown as 4.00 MB; its partition file
    // says 2 and the row says Partition 1.
    EXPECT_EQ(list->GetItemText(disk + 2, 2), "Partition 1 at 4.00 MB");
    EXPECT_EQ(list->GetItemText(disk, 0), "Disk");
    EXPECT_EQ(list->GetItemText(partition, 0), "Partition");
    // The partition row leaves column 1 empty.
    EXPECT_EQ(list->GetItemText(partition, 1), "");
    // sda1 starts at 2048 × 512 = 1,048,576 bytes (1.00 MB) and spans 4096 sectors (2.00 MB); its
    // partition file says 1 and the row says Partition 0.
    EXPECT_EQ(list->GetItemText(partition, 2), "Partition 0 at 1.00 MB");
    EXPECT_EQ(list->GetItemText(partition, 3), "2.00 MB");
    EXPECT_EQ(list->GetItemText(partition, 4), "/mnt/data/");
    EXPECT_EQ(list->GetItemText(partition, 5), "DATA");
    EXPECT_EQ(list->GetItemText(partition, 6), "ext4");

    // A mounted volume and an unmounted disk show the disk icon, an unmounted partition none.
    EXPECT_EQ(RowImage(list, disk), RowImage(list, partition));
    // loop0, an unmounted whole device, shares the disk icon.
    EXPECT_EQ(RowImage(list, 0), RowImage(list, disk));
    EXPECT_EQ(RowImage(list, disk + 2), -1);

    // Dozens of loop devices still leave the dialog inside the screen.
    wxRect area = wxDisplay(0u).GetClientArea();
    // The client area of display 0 excludes panels, so the dialog must fit inside what is usable.
    EXPECT_LE(dialog.GetSize().y, area.height);
    EXPECT_LE(dialog.GetSize().x, area.width);

    // While the dialog is modal the callback selects sda1, turns on the box with id 100 ("Show
    // exact size") and presses OK.
    int result = RunModalWith(dialog, [&] {
        list->SetItemState(partition, wxLIST_STATE_SELECTED, wxLIST_STATE_SELECTED);
        ToggleCheckBox(wxDynamicCast(dialog.FindWindow(100), wxCheckBox), true);
        ClickButton(&dialog, wxID_OK);
    });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetDevicePath(), "/dev/sda1");
    EXPECT_TRUE(dialog.IsReadOnly());
    EXPECT_TRUE(dialog.IsExactSize());
    // After the box is turned on, the same cells show byte counts with thousands separators: 2048
    // × 512 = 1,048,576.
    EXPECT_EQ(list->GetItemText(partition, 2), "Partition 0 at 1,048,576");
    EXPECT_EQ(list->GetItemText(partition, 3), "2,097,152");
    EXPECT_EQ(list->GetItemText(disk, 3), "1,073,741,824");
}

TEST_F(OpenDriveDialogTest, OkWithoutARowOpensNothing)
{
    // No row is selected before OK.
    OpenDriveDialog dialog(nullptr, false, true, m_roots);
    // OK with nothing selected still returns wxID_OK; only the device path stays empty.
    int result = RunModalWith(dialog, [&] { ClickButton(&dialog, wxID_OK); });
    EXPECT_EQ(result, wxID_OK);
    EXPECT_EQ(dialog.GetDevicePath(), "");
    EXPECT_FALSE(dialog.IsReadOnly());
    // In this dialog the disk row already shows its exact byte count before any click.
    EXPECT_EQ(dialog.GetList()->GetItemText(kLoops, 3), "1,073,741,824");
}

// Every column at least as wide as its longest cell's text, and all of them within the list.
void ExpectColumnsFitTheirTexts(wxListCtrl* list)
{
    // Sums the column widths while checking each one, so the final check also catches columns that
    // fit their texts but run past the list's client width.
    int right = 0;
    for (int c = 0; c < list->GetColumnCount(); ++c) {
        int longest = 0;
        for (long row = 0; row < list->GetItemCount(); ++row)
            longest = std::max(longest, list->GetTextExtent(list->GetItemText(row, c)).x);
        EXPECT_GE(list->GetColumnWidth(c), longest) << "column " << c;
        right += list->GetColumnWidth(c);
    }
    EXPECT_LE(right, list->GetClientSize().x);
}

// A click on "Show exact size" writes longer texts into two columns: they widen to show them,
// and the window with them.
TEST_F(OpenDriveDialogTest, TheColumnsFitTheirTextsAfterTheExactSizeBoxIsClicked)
{
    // Here the size column starts rounded, so the first click below switches it to exact and the
    // second switches it back.
    OpenDriveDialog dialog(nullptr, true, false, m_roots);
    wxListCtrl* list = dialog.GetList();
    auto* box = wxDynamicCast(dialog.FindWindow(100), wxCheckBox);
    ASSERT_NE(box, nullptr);
    RunModalWith(dialog, [&] {
        // Real mouse input needs the box's screen position, which is only valid once the box is
        // shown.
        ASSERT_TRUE(WaitUntil([&] { return box->IsShownOnScreen(); }));
        ExpectColumnsFitTheirTexts(list);
        for (const char* size : {"1,073,741,824", "1.00 GB"}) {
            wxUIActionSimulator click;
            // The pointer goes 8 pixels in from the box's left edge at half its height, onto the
            // tick square rather than the end of the label.
            click.MouseMove(box->GetScreenRect().GetPosition() + wxPoint(8, box->GetSize().y / 2));
            click.MouseClick();
            SCOPED_TRACE(size);
            // Waiting for the size text proves the click was handled before the widths are
            // measured.
            ASSERT_TRUE(WaitUntil([&] { return list->GetItemText(kLoops, 3) == size; }));
            // The wider window arrives from the X server in its own time.
            EXPECT_TRUE(WaitUntil([&] {
                // Measuring too early would compare the new texts against the old layout.
                return IsLaidOut(&dialog) && IsLaidOut(list) &&
                       ColumnsWidth(list) <= list->GetClientSize().x;
            }));
            ExpectColumnsFitTheirTexts(list);
        }
    });
}

} // namespace
