// Saves that must never damage a file or lose what a document shows: several sources over one
// file or disk, a copy-out too large for memory, a full file system, a cancelled write, a
// file deleted or replaced while open, a file system without modes or owners, and a file with
// more than one name.
#include <fcntl.h>
#include <linux/blkpg.h>
#include <linux/fs.h>
#include <sys/ioctl.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <utility>

#include <gtest/gtest.h>

#include "document/diskdatasource.h"
#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/segmentblob.h"
#include "document/spillbuffer.h"
#include "platform/errors.h"
#include "support/doc_fixtures.h"
#include "support/fat_fixtures.h"
#include "support/scripted_prompts.h"

namespace {

// One tab: a file source of its own and its document.
struct Tab {
    explicit Tab(const std::string& path) : source(new FileDataSource(path, false))
    {
        EXPECT_TRUE(source->IsOpen());
        doc = source->GetDocs()[0];
        doc->SetView(&view);
    }
    ~Tab() { Dispose(source); }
    FileDataSource* source;
    HexDoc* doc;
    RecordingView view;
};

std::vector<uint8_t> Shown(HexDoc& doc)
{
    std::vector<uint8_t> bytes(static_cast<size_t>(doc.GetSize()));
    EXPECT_TRUE(doc.Read(0, static_cast<uint32_t>(bytes.size()), bytes.data()));
    return bytes;
}

// A small tmpfs the test mounts for itself, to fill up.
class SmallFileSystem {
public:
    explicit SmallFileSystem(const char* size)
    {
        if (mount("tmpfs", m_folder.Path().c_str(), "tmpfs", 0, size) == 0)
            m_mounted = true;
    }
    ~SmallFileSystem()
    {
        if (m_mounted)
            umount2(m_folder.Path().c_str(), MNT_DETACH);
    }
    bool Mounted() const { return m_mounted; }
    std::string File(const std::string& name) const { return m_folder.File(name); }
    const std::string& Path() const { return m_folder.Path(); }

private:
    TempFolder m_folder;
    bool m_mounted = false;
};

// A small btrfs over a loop device, a file system that writes every overwrite to new blocks.
class CopyOnWriteFileSystem {
public:
    CopyOnWriteFileSystem()
    {
        if (geteuid() != 0) {
            m_why = "mounting needs root";
            return;
        }
        const std::string image = m_folder.File("btrfs.img"), mountPoint = m_folder.File("m");
        const std::string make = "truncate -s 128M '" + image + "' && mkfs.btrfs -q '" + image +
                                 "' >/dev/null 2>&1 && mkdir '" + mountPoint +
                                 "' && mount -o loop '" + image + "' '" + mountPoint + "' 2>&1";
        if (std::system(make.c_str()) != 0) {
            m_why = "cannot make and mount a btrfs (mkfs.btrfs and loop devices needed)";
            return;
        }
        m_mountPoint = mountPoint;
    }
    ~CopyOnWriteFileSystem()
    {
        if (!m_mountPoint.empty())
            umount2(m_mountPoint.c_str(), 0);
    }
    // Empty when mounted; otherwise why not.
    const std::string& WhyNot() const { return m_why; }
    const std::string& Path() const { return m_mountPoint; }

private:
    TempFolder m_folder;
    std::string m_mountPoint, m_why;
};

// Lowers the limit of descriptors so that exactly `count` more can be opened, and puts the
// old limit back when it goes. Descriptors take the lowest free number, below the limit.
class DescriptorLimit {
public:
    explicit DescriptorLimit(unsigned count)
    {
        EXPECT_EQ(getrlimit(RLIMIT_NOFILE, &m_previous), 0);
        std::vector<int> taken;
        for (unsigned i = 0; i < count; ++i)
            taken.push_back(dup(0));
        rlimit lowered = m_previous;
        lowered.rlim_cur = rlim_t(taken.back()) + 1;
        for (int fd : taken)
            close(fd);
        EXPECT_EQ(setrlimit(RLIMIT_NOFILE, &lowered), 0);
    }
    ~DescriptorLimit() { setrlimit(RLIMIT_NOFILE, &m_previous); }

private:
    rlimit m_previous;
};

// Writes a file in `folder` until the file system has no room left.
void FillFileSystem(const std::string& folder)
{
    int fd = open((folder + "/filler").c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    ASSERT_GE(fd, 0);
    std::vector<uint8_t> block(1 << 20, 0x5A);
    for (size_t piece = block.size(); piece >= 512;) {
        if (write(fd, block.data(), piece) < 0)
            piece /= 2;
    }
    fsync(fd);
    close(fd);
}

// A FAT image mounted through FUSE (fusefat): a file system that holds no modes, owners or
// hard links, as network and phone mounts often are.
class FuseFat {
public:
    // The image and the mount point go into `folder`.
    explicit FuseFat(const std::string& folder) : m_folder(folder), m_mountPoint(folder + "/mnt")
    {
        if (access("/dev/fuse", R_OK | W_OK) != 0) {
            m_why = "/dev/fuse is not there or not ours";
            return;
        }
        if (RunTool(m_folder, {"mkfs.fat", "-C", "fat.img", "4096"}) != 0) {
            m_why = "mkfs.fat could not make an image";
            return;
        }
        mkdir(m_mountPoint.c_str(), 0700);
        struct stat outside, inside;
        if (RunTool(m_folder, {"fusefat", "-o", "rw+", "fat.img", "mnt"}) != 0 ||
            stat(m_folder.c_str(), &outside) != 0) {
            m_why = "fusefat could not mount the image";
            return;
        }
        m_mounted = true;
        for (int i = 0; stat(m_mountPoint.c_str(), &inside) != 0 || inside.st_dev == outside.st_dev;
             ++i) {
            if (i == 500) {
                m_why = "the FUSE mount did not appear";
                return;
            }
            usleep(10000);
        }
    }
    ~FuseFat()
    {
        if (m_mounted && RunTool(m_folder, {"umount", "mnt"}) != 0)
            RunTool(m_folder, {"umount", "-l", "mnt"});
    }
    // Empty when the image is mounted; otherwise why not.
    const std::string& WhyNot() const { return m_why; }
    const std::string& Path() const { return m_mountPoint; }
    std::string File(const std::string& name) const { return m_mountPoint + "/" + name; }

private:
    std::string m_folder;
    std::string m_mountPoint;
    std::string m_why;
    bool m_mounted = false;
};

// Failures injected for the length of a scope.
struct AttributeFailure {
    explicit AttributeFailure(FileAttributeHook hook) { SetFileAttributeHook(std::move(hook)); }
    ~AttributeFailure() { SetFileAttributeHook({}); }
};

struct OpenFailure {
    explicit OpenFailure(FileOpenHook hook) { SetFileOpenHook(std::move(hook)); }
    ~OpenFailure() { SetFileOpenHook({}); }
};

TEST(SaveSafety, BytesPastedFromASecondTabOfTheFileAreNotWrittenInPlace)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string path = folder.File("shared.bin");
    std::vector<uint8_t> original = ScrambledBytes(3 << 20);
    WriteWholeFile(path, original);
    Tab first(path), second(path);
    std::string copied = second.doc->SerializeRange(0, 2 << 20);
    ASSERT_TRUE(first.doc->ReplaceSegments(1 << 20, 2 << 20, copied, false));
    EXPECT_FALSE(first.doc->CanSaveInPlace());
    prompts.saveFileNames.push_back(path);
    EXPECT_EQ(first.doc->Save(), SaveResult::Saved);
    std::vector<uint8_t> expected(original.begin(), original.begin() + (1 << 20));
    expected.insert(expected.end(), original.begin(), original.begin() + (2 << 20));
    EXPECT_EQ(ReadWholeFile(path), expected);
    EXPECT_EQ(Shown(*first.doc), expected);
    EXPECT_EQ(Shown(*second.doc), original); // it still reads the file it opened
    EXPECT_FALSE(second.doc->CanSaveInPlace());
}

TEST(SaveSafety, ATruncatingSaveKeepsWhatASecondTabShowsAndCanUndo)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string path = folder.File("shared.bin");
    std::vector<uint8_t> original = ScrambledBytes(1000);
    WriteWholeFile(path, original);
    Tab first(path), second(path);
    ASSERT_TRUE(second.doc->PutByte(0, 0x22));
    ASSERT_TRUE(first.doc->PutByte(0, 0x11));
    ASSERT_TRUE(first.doc->DeleteRange(900, 100));
    ASSERT_TRUE(first.doc->CanSaveInPlace());
    EXPECT_EQ(first.doc->Save(), SaveResult::Saved);

    std::vector<uint8_t> saved(original.begin(), original.begin() + 900);
    saved[0] = 0x11;
    EXPECT_EQ(ReadWholeFile(path), saved);
    std::vector<uint8_t> secondShows = original;
    secondShows[0] = 0x22;
    EXPECT_EQ(Shown(*second.doc), secondShows); // the cut tail included
    EXPECT_EQ(CheckSegmentList(*second.doc), "");
    ASSERT_TRUE(second.doc->Undo());
    EXPECT_EQ(second.doc->GetAt(0), original[0]);
    ASSERT_TRUE(first.doc->Undo());
    ASSERT_TRUE(first.doc->Undo());
    EXPECT_EQ(Shown(*first.doc), original);
    EXPECT_TRUE(prompts.Texts("message").empty());

    // The second tab's file was cut under it: it is not written into in place.
    ASSERT_TRUE(second.doc->Redo());
    EXPECT_EQ(second.doc->Save(), SaveResult::Cancelled);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>({"\"" + path +
                                        "\" is now 900 bytes long; it was 1,000 bytes when opened."}));
    EXPECT_EQ(prompts.Texts("save").size(), 1u);
    EXPECT_EQ(ReadWholeFile(path), saved);
}

TEST(SaveSafety, AnInPlaceSaveShowsInAnotherTabThatHasNotChangedThoseBytes)
{
    TempFolder folder;
    std::string path = folder.File("shared.bin");
    std::vector<uint8_t> original = ScrambledBytes(5000);
    WriteWholeFile(path, original);
    Tab first(path), second(path);
    EXPECT_EQ(second.doc->GetAt(100), original[100]); // cached now
    ASSERT_TRUE(first.doc->PutByte(100, 0x5A));
    EXPECT_EQ(first.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(second.doc->GetAt(100), 0x5A);
    EXPECT_FALSE(second.doc->IsModified());
    EXPECT_FALSE(second.view.changes.empty());
}

TEST(SaveSafety, ADocumentOverlappingTheSavedRegionFollowsItsSource)
{
    MemoryDoc module(ScrambledBytes(100));
    HexDoc* region = module.source->AddDoc(20, 10, "- region");
    ASSERT_TRUE(module.doc->PutByte(0, 0xEE)); // an edit of its own elsewhere
    ASSERT_TRUE(region->PutByte(5, 0xAB));
    ASSERT_TRUE(region->CanSaveInPlace());
    EXPECT_EQ(region->Save(), SaveResult::Saved);
    EXPECT_EQ(module.doc->GetAt(25), 0xAB);
    EXPECT_EQ(module.doc->GetAt(0), 0xEE);
    EXPECT_TRUE(module.doc->IsModified()); // by its own edit only
    ASSERT_TRUE(module.doc->Undo());
    EXPECT_FALSE(module.doc->IsModified());
    // One piece over the source again: it follows what the source holds.
    const Segment* first = module.doc->GetHead()->m_pNext;
    EXPECT_EQ(first->m_pSource, module.source);
    EXPECT_EQ(first->m_nLength, 100u);
    module.source->bytes[50] = 0x42;
    module.doc->ClearCache();
    EXPECT_EQ(module.doc->GetAt(50), 0x42);
    delete region;
}

// A save that moves bytes rewrites the whole source: a region's document over it keeps the
// bytes it showed, and its own save then writes them where it lies.
TEST(SaveSafety, AWholeRewriteLeavesAnOverlappingDocumentItsBytes)
{
    const std::vector<uint8_t> original = ScrambledBytes(100);
    MemoryDoc module(original);
    HexDoc* region = module.source->AddDoc(20, 10, "- region");
    const std::vector<uint8_t> shown(original.begin() + 20, original.begin() + 30);
    uint8_t b = 0x5A;
    ASSERT_TRUE(module.doc->ReplaceAt(0, 0, &b, 1)); // everything moves
    ASSERT_FALSE(module.doc->CanSaveInPlace());
    EXPECT_EQ(module.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(module.source->bytes[0], 0x5A);
    EXPECT_EQ(ReadAllSegments(*region), shown);
    EXPECT_EQ(CheckSegmentList(*region), "");
    ASSERT_TRUE(region->CanSaveInPlace());
    EXPECT_EQ(region->Save(), SaveResult::Saved);
    EXPECT_EQ(std::vector<uint8_t>(module.source->bytes.begin() + 20,
                                   module.source->bytes.begin() + 30),
              shown);
    EXPECT_EQ(module.doc->GetAt(20), shown[0]); // a view of the source where it saved in place
    delete region;
}

// A window onto a byte vector shared with others, each at its own place on it, standing for a
// disk and its partitions.
class StorageWindow : public DataSource {
public:
    StorageWindow(std::vector<uint8_t>& storage, uint64_t base, uint64_t length)
        : m_storage(storage), m_base(base), m_length(length)
    {
        m_bWriteAccess = true;
        m_bOpened = true;
        AddDoc(0, length, "window");
    }
    bool Read(uint64_t offset, uint32_t size, uint8_t* buffer) override
    {
        if (offset + size > m_length)
            return false;
        std::copy_n(m_storage.begin() + long(m_base + offset), size, buffer);
        return true;
    }
    bool Write(uint64_t offset, uint32_t size, const uint8_t* data) override
    {
        if (offset + size > m_length)
            return false;
        std::copy_n(data, size, m_storage.begin() + long(m_base + offset));
        return true;
    }
    StoragePlace GetStoragePlace() const override
    {
        StoragePlace place;
        place.known = place.blockDevice = true;
        place.device = 0x800;
        place.base = m_base;
        return place;
    }

private:
    ~StorageWindow() override = default;
    std::vector<uint8_t>& m_storage;
    uint64_t m_base, m_length;
};

TEST(SaveSafety, APartitionSaveKeepsTheDisksUndoAndShowsInItsView)
{
    std::vector<uint8_t> storage = ScrambledBytes(4096);
    const std::vector<uint8_t> original = storage;
    auto* disk = new StorageWindow(storage, 0, 4096);
    auto* partition = new StorageWindow(storage, 1024, 2048);
    HexDoc* diskDoc = disk->GetDocs()[0];
    HexDoc* partDoc = partition->GetDocs()[0];
    uint8_t b = 0x99;
    ASSERT_TRUE(diskDoc->ReplaceAt(1030, 1, &b, 1)); // its undo step names disk byte 1030
    StoredBlob copied(diskDoc->SerializeRange(1500, 4)); // a stored copy from the disk
    ASSERT_TRUE(partDoc->PutByte(6, 0x77));   // disk byte 1030
    ASSERT_TRUE(partDoc->PutByte(477, 0x66)); // disk byte 1501
    ASSERT_TRUE(partDoc->CanSaveInPlace());
    EXPECT_EQ(partDoc->Save(), SaveResult::Saved);
    EXPECT_EQ(storage[1030], 0x77);
    EXPECT_EQ(diskDoc->GetAt(1501), 0x66); // a view of the disk shows what it holds
    EXPECT_EQ(diskDoc->GetAt(1030), 0x99);
    ASSERT_TRUE(diskDoc->Undo());
    EXPECT_EQ(diskDoc->GetAt(1030), original[1030]);
    ASSERT_TRUE(partDoc->ReplaceSegments(0, 4, copied.GetBytes(), false));
    std::vector<uint8_t> pasted(4);
    ASSERT_TRUE(partDoc->Read(0, 4, pasted.data()));
    EXPECT_EQ(pasted, std::vector<uint8_t>(original.begin() + 1500, original.begin() + 1504));
    Dispose(partition);
    Dispose(disk);
}

// Binds a free loop device to `image` with losetup's `options`: the device's path, or empty
// with `why` set.
std::string AttachLoop(const std::string& image, const std::string& options, std::string& why)
{
    std::string device;
    std::string command = "losetup -f --show " + options + " '" + image + "' 2>&1";
    if (FILE* out = popen(command.c_str(), "r")) {
        char line[256] = {};
        if (std::fgets(line, sizeof line, out))
            device = line;
        if (pclose(out) != 0) {
            why = "losetup: " + device;
            return std::string();
        }
    }
    while (!device.empty() && std::isspace(static_cast<unsigned char>(device.back())))
        device.pop_back();
    if (device.empty())
        why = "losetup gave no device";
    return device;
}

// A loop device bound to an image file, unbound by the destructor.
class LoopDevice {
public:
    LoopDevice(const std::string& image, const std::string& options)
    {
        m_device = AttachLoop(image, options, m_why);
    }
    ~LoopDevice()
    {
        if (!m_device.empty())
            (void)std::system(("losetup -d " + m_device).c_str());
    }
    LoopDevice(const LoopDevice&) = delete;
    LoopDevice& operator=(const LoopDevice&) = delete;
    // Empty when the device is there; otherwise why not.
    const std::string& WhyNot() const { return m_why; }
    const std::string& Path() const { return m_device; }

private:
    std::string m_device, m_why;
};

// A disk source opened for writing and its document, disposed by the destructor, so that a
// failed assertion leaves no device open.
struct OpenDisk {
    explicit OpenDisk(const std::string& path) : source(new DiskDataSource(wxString(path), false))
    {
        EXPECT_TRUE(source->IsOpen()) << path;
        doc = source->IsOpen() ? source->GetDocs()[0] : nullptr;
    }
    ~OpenDisk() { Dispose(source); }
    OpenDisk(const OpenDisk&) = delete;
    OpenDisk& operator=(const OpenDisk&) = delete;
    DiskDataSource* source;
    HexDoc* doc;
};

// A loop device over a disk image with one partition at 1 MiB, 1 MiB long, the way the
// system shows a real disk: the disk and its partition are two devices, each with a cache.
class LoopDisk {
public:
    static constexpr uint64_t kPartitionStart = 1 << 20, kPartitionLength = 1 << 20;

    explicit LoopDisk(const std::string& image)
    {
        std::vector<uint8_t> bytes = ScrambledBytes(4 << 20);
        uint8_t* entry = bytes.data() + 446;
        std::fill(entry, entry + 64, 0);
        entry[4] = 0x83;
        const uint32_t startSector = kPartitionStart / 512, sectors = kPartitionLength / 512;
        std::memcpy(entry + 8, &startSector, 4);
        std::memcpy(entry + 12, &sectors, 4);
        bytes[510] = 0x55;
        bytes[511] = 0xAA;
        WriteWholeFile(image, bytes);
        m_device = AttachLoop(image, "-P", m_why);
        if (m_device.empty())
            return;
        m_partition = m_device + "p1";
        // Some kernels read no partition tables: the partition is then added by hand.
        if (access(m_partition.c_str(), F_OK) != 0)
            AddPartition();
    }
    ~LoopDisk()
    {
        if (!m_device.empty())
            (void)std::system(("losetup -d " + m_device).c_str());
    }
    // Empty when the devices are there; otherwise why not.
    const std::string& WhyNot() const { return m_why; }
    const std::string& Disk() const { return m_device; }
    const std::string& Partition() const { return m_partition; }

private:
    void AddPartition()
    {
        int fd = open(m_device.c_str(), O_RDONLY | O_CLOEXEC);
        blkpg_partition part = {};
        part.start = kPartitionStart;
        part.length = kPartitionLength;
        part.pno = 1;
        blkpg_ioctl_arg arg = {};
        arg.op = BLKPG_ADD_PARTITION;
        arg.datalen = sizeof part;
        arg.data = &part;
        if (fd < 0 || ioctl(fd, BLKPG, &arg) != 0)
            m_why = "cannot add a partition to " + m_device + ": " + std::strerror(errno);
        if (fd >= 0)
            close(fd);
        // The device node follows the partition.
        for (int i = 0; m_why.empty() && access(m_partition.c_str(), F_OK) != 0; ++i) {
            if (i == 500)
                m_why = m_partition + " did not appear";
            usleep(10000);
        }
    }

    std::string m_device, m_partition, m_why;
};

// Edits saved through the disk and through its partition in turn, then undone and saved in
// each: the image holds exactly what was saved every time, though the system keeps stale
// bytes for the device that did not write.
TEST(SaveSafety, ADiskAndItsPartitionSavedInTurnKeepEachOthersBytes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    for (bool diskFirst : {true, false}) {
        SCOPED_TRACE(diskFirst ? "disk first" : "partition first");
        TempFolder folder;
        std::string image = folder.File("disk.img");
        LoopDisk loop(image);
        if (!loop.WhyNot().empty())
            GTEST_SKIP() << "no loop device: " << loop.WhyNot();
        ScriptedPrompts prompts;
        std::vector<uint8_t> expected = ReadWholeFile(image);
        DiskDataSource* disk = new DiskDataSource(wxString(loop.Disk()), false);
        DiskDataSource* partition = new DiskDataSource(wxString(loop.Partition()), false);
        ASSERT_TRUE(disk->IsOpen());
        ASSERT_TRUE(partition->IsOpen());
        struct Side {
            HexDoc* doc;
            uint64_t base; // where the document's offset 0 lies in the image
        };
        Side diskSide{disk->GetDocs()[0], 0};
        Side partSide{partition->GetDocs()[0], LoopDisk::kPartitionStart};
        ASSERT_EQ(partSide.doc->GetSize(), LoopDisk::kPartitionLength);
        Side first = diskFirst ? diskSide : partSide;
        Side second = diskFirst ? partSide : diskSide;
        const uint64_t firstAt = LoopDisk::kPartitionStart + 200;
        const uint64_t secondAt = LoopDisk::kPartitionStart + 100; // the same sector
        auto shows = [&](Side side, uint64_t at) { return side.doc->GetAt(at - side.base); };
        auto expectImage = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_EQ(ReadWholeFile(image), expected);
            for (uint64_t at : {firstAt, secondAt}) {
                EXPECT_EQ(shows(first, at), expected[at]);
                EXPECT_EQ(shows(second, at), expected[at]);
            }
        };
        expectImage("opening");

        ASSERT_TRUE(first.doc->PutByte(firstAt - first.base, 0xB2));
        EXPECT_EQ(first.doc->Save(), SaveResult::Saved);
        expected[firstAt] = 0xB2;
        expectImage("the first save");
        ASSERT_TRUE(second.doc->PutByte(secondAt - second.base, 0xA1));
        EXPECT_EQ(second.doc->Save(), SaveResult::Saved);
        expected[secondAt] = 0xA1;
        expectImage("the second save");

        const std::vector<uint8_t> original = ScrambledBytes(4 << 20);
        ASSERT_TRUE(first.doc->Undo());
        EXPECT_EQ(first.doc->Save(), SaveResult::Saved);
        expected[firstAt] = original[firstAt];
        expectImage("undo and save in the first");
        ASSERT_TRUE(second.doc->Undo());
        EXPECT_EQ(second.doc->Save(), SaveResult::Saved);
        expected[secondAt] = original[secondAt];
        expectImage("undo and save in the second");
        EXPECT_TRUE(prompts.Texts("message").empty());
        Dispose(partition);
        Dispose(disk);
    }
}

// Two loop devices over one image, one over the whole of it and one over a window of it made
// with an offset and a size limit, the way users reach a partition the kernel makes no device
// for; the image is open as a file too. Edits saved through two of them in turn, then undone
// and saved in each: the image holds exactly what was saved every time, and every document
// and a stored copy show what they should, though the system keeps a cache for each device.
TEST(SaveSafety, TwoLoopDevicesOverOneImageSavedInTurnKeepEachOthersBytes)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    // The window starts inside a page of the image and ends before the image does.
    const uint64_t windowStart = (1 << 20) + 1536, windowLength = 1 << 20;
    const std::string windowOptions =
        "-o " + std::to_string(windowStart) + " --sizelimit " + std::to_string(windowLength);
    enum Which { kWhole, kWindow, kFile };
    const char* const names[] = {"whole", "window", "file"};
    const std::pair<Which, Which> orders[] = {
        {kWhole, kWindow}, {kWindow, kWhole}, {kFile, kWindow}, {kWindow, kFile}};
    for (auto [firstSide, secondSide] : orders) {
        SCOPED_TRACE(std::string(names[firstSide]) + " first, then " + names[secondSide]);
        TempFolder folder;
        std::string image = folder.File("disk.img");
        const std::vector<uint8_t> original = ScrambledBytes(4 << 20);
        WriteWholeFile(image, original);
        LoopDevice wholeLoop(image, "");
        LoopDevice windowLoop(image, windowOptions);
        for (const LoopDevice* loop : {&wholeLoop, &windowLoop})
            if (!loop->WhyNot().empty())
                GTEST_SKIP() << "no loop device: " << loop->WhyNot();
        ScriptedPrompts prompts;
        std::vector<uint8_t> expected = original;
        OpenDisk whole(wholeLoop.Path()), window(windowLoop.Path());
        ASSERT_TRUE(whole.doc && window.doc);
        Tab file(image);
        struct Side {
            HexDoc* doc;
            uint64_t base; // where the document's offset 0 lies in the image
        };
        const Side sides[] = {{whole.doc, 0}, {window.doc, windowStart}, {file.doc, 0}};
        ASSERT_EQ(window.doc->GetSize(), windowLength);
        Side first = sides[firstSide], second = sides[secondSide];
        const uint64_t firstAt = windowStart + 200;
        const uint64_t secondAt = windowStart + 100; // the same sector
        auto shows = [&](Side side, uint64_t at) { return side.doc->GetAt(at - side.base); };
        auto expectImage = [&](const char* after) {
            SCOPED_TRACE(after);
            EXPECT_TRUE(ReadWholeFile(image) == expected);
            for (uint64_t at : {firstAt, secondAt})
                for (const Side& side : sides)
                    EXPECT_EQ(shows(side, at), expected[at]);
        };
        expectImage("opening");
        // The first document's copy of the byte that the second save overwrites.
        StoredBlob copied(first.doc->SerializeRange(secondAt - first.base, 1));

        ASSERT_TRUE(first.doc->PutByte(firstAt - first.base, 0xB2));
        EXPECT_EQ(first.doc->Save(), SaveResult::Saved);
        expected[firstAt] = 0xB2;
        expectImage("the first save");
        ASSERT_TRUE(second.doc->PutByte(secondAt - second.base, 0xA1));
        EXPECT_EQ(second.doc->Save(), SaveResult::Saved);
        expected[secondAt] = 0xA1;
        expectImage("the second save");
        uint8_t kept = 0;
        ASSERT_TRUE(SegmentBlob(copied.GetBytes()).ReadData(1, &kept));
        EXPECT_EQ(kept, original[secondAt]) << "the copy shows what the second save wrote";

        ASSERT_TRUE(first.doc->Undo());
        EXPECT_EQ(first.doc->Save(), SaveResult::Saved);
        expected[firstAt] = original[firstAt];
        expectImage("undo and save in the first");
        ASSERT_TRUE(second.doc->Undo());
        EXPECT_EQ(second.doc->Save(), SaveResult::Saved);
        expected[secondAt] = original[secondAt];
        expectImage("undo and save in the second");
        EXPECT_TRUE(prompts.Texts("message").empty());
    }
}

// A whole save of an image puts a new file under its name, while a loop device over it (or its
// partition) goes on reading the old file, which the image's undo steps read too: a save
// through the device keeps for them the bytes it overwrites.
TEST(SaveSafety, ASaveThroughALoopDeviceOverAReplacedImageKeepsTheImagesUndo)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    for (bool throughPartition : {false, true}) {
        SCOPED_TRACE(throughPartition ? "through its partition" : "through the loop device");
        TempFolder folder;
        const std::string image = folder.File("disk.img");
        LoopDisk loop(image);
        if (!loop.WhyNot().empty())
            GTEST_SKIP() << "no loop device: " << loop.WhyNot();
        const std::vector<uint8_t> original = ReadWholeFile(image);
        ScriptedPrompts prompts;
        Tab file(image);
        OpenDisk device(throughPartition ? loop.Partition() : loop.Disk());
        ASSERT_TRUE(device.doc);
        const uint64_t base = throughPartition ? LoopDisk::kPartitionStart : 0;
        const uint64_t at = LoopDisk::kPartitionStart + 0x80000;
        const uint8_t inserted = 0x11;
        ASSERT_TRUE(file.doc->PutByte(at, original[at] ^ 0x5A));
        ASSERT_TRUE(file.doc->ReplaceAt(0, 0, &inserted, 1));
        prompts.saveFileNames.push_back(image);
        ASSERT_EQ(file.doc->Save(), SaveResult::Saved); // too large to rewrite: a new file
        ASSERT_EQ(ReadWholeFile(image).size(), original.size() + 1);

        ASSERT_TRUE(device.doc->PutByte(at - base, original[at] ^ 0xA5));
        ASSERT_EQ(device.doc->Save(), SaveResult::Saved);
        ASSERT_TRUE(file.doc->Undo());
        ASSERT_TRUE(file.doc->Undo());
        EXPECT_EQ(file.doc->GetAt(at), original[at]) << "undo shows the byte the device wrote";
        EXPECT_TRUE(Shown(*file.doc) == original);
        EXPECT_EQ(device.doc->GetAt(at - base), original[at] ^ 0xA5);
        EXPECT_TRUE(prompts.Texts("message").empty());
    }
}

// A loop device over an image open in a tab writes into the image: it is never output, named
// by its path or given as an open descriptor.
TEST(SaveSafety, ALoopDeviceOverAnOpenImageIsNeverOutput)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    TempFolder folder;
    const std::string image = folder.File("disk.img");
    const std::vector<uint8_t> original = ScrambledBytes(1 << 20);
    WriteWholeFile(image, original);
    LoopDevice loop(image, "");
    if (!loop.WhyNot().empty())
        GTEST_SKIP() << "no loop device: " << loop.WhyNot();
    ScriptedPrompts prompts;
    Tab file(image);
    MemoryDoc output(ScrambledBytes(4096, 7));
    EXPECT_EQ(output.doc->WriteRange(loop.Path(), 0, 4096), SaveResult::Failed);
    int fd = open(loop.Path().c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    EXPECT_EQ(output.doc->WriteRangeToHandle(fd, 0, 4096, "out"), SaveResult::Failed);
    close(fd);
    EXPECT_TRUE(ReadWholeFile(image) == original);
    EXPECT_TRUE(Shown(*file.doc) == original);
    const std::vector<std::string> messages = prompts.Texts("message");
    ASSERT_EQ(messages.size(), 2u);
    for (const std::string& m : messages)
        EXPECT_NE(m.find("that an open document reads"), std::string::npos) << m;
}

// Another writer changed a sector, and its neighbour in the same page, after the device read
// it: writing part of the sector keeps those bytes, so the sector comes from the device and
// not from the pages the system still holds of it.
TEST(SaveSafety, APartialSectorWriteKeepsWhatAnotherWriterPutInTheSector)
{
    if (geteuid() != 0)
        GTEST_SKIP() << "loop devices need root";
    TempFolder folder;
    std::string image = folder.File("disk.img");
    std::vector<uint8_t> expected = ScrambledBytes(1 << 20);
    WriteWholeFile(image, expected);
    LoopDevice loop(image, "");
    if (!loop.WhyNot().empty())
        GTEST_SKIP() << "no loop device: " << loop.WhyNot();
    OpenDisk disk(loop.Path());
    ASSERT_TRUE(disk.doc);
    const uint64_t at = 3 * 4096 + 2 * 512 + 17;
    uint8_t byte = 0;
    ASSERT_TRUE(disk.source->Read(at, 1, &byte)); // the system now holds the sector's page

    int fd = open(image.c_str(), O_WRONLY | O_CLOEXEC);
    ASSERT_GE(fd, 0) << std::strerror(errno);
    for (uint64_t other : {at + 1, at + 512}) {
        expected[other] ^= 0xFF;
        EXPECT_EQ(pwrite(fd, &expected[other], 1, off_t(other)), 1);
    }
    EXPECT_EQ(fsync(fd), 0);
    close(fd);

    byte ^= 0xFF;
    ASSERT_TRUE(disk.source->Write(at, 1, &byte));
    ASSERT_TRUE(disk.source->Flush());
    expected[at] = byte;
    EXPECT_TRUE(ReadWholeFile(image) == expected);
}

TEST(SaveSafety, ALargeCopyOutGoesToATemporaryFile)
{
    SpillBuffer::SetMemoryLimit(0x1000);
    std::vector<uint8_t> original = ScrambledBytes(0x20000);
    MemoryDoc f(original);
    ASSERT_TRUE(f.doc->DeleteRange(0, 0x20000));
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_TRUE(f.source->bytes.empty());
    ASSERT_TRUE(f.doc->Undo());
    EXPECT_EQ(ReadAllSegments(*f.doc), original);
    SpillBuffer::SetMemoryLimit(0);
}

TEST(SaveSafety, ACopyOutThatCannotBeKeptFailsTheSaveAndWritesNothing)
{
    ScriptedPrompts prompts;
    SpillBuffer::SetMemoryLimit(0x1000);
    const char* previous = std::getenv("TMPDIR");
    std::string saved = previous ? previous : "";
    setenv("TMPDIR", "/nonexistent-folder", 1);
    std::vector<uint8_t> original = ScrambledBytes(0x20000);
    MemoryDoc f(original);
    ASSERT_TRUE(f.doc->DeleteRange(0, 0x20000));
    EXPECT_EQ(f.doc->Save(), SaveResult::Failed);
    if (previous)
        setenv("TMPDIR", saved.c_str(), 1);
    else
        unsetenv("TMPDIR");
    SpillBuffer::SetMemoryLimit(0);
    EXPECT_EQ(f.source->bytes, original);
    EXPECT_TRUE(f.source->writes.empty());
    EXPECT_TRUE(f.doc->IsModified());
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("128 kB"), std::string::npos)
        << prompts.Texts("message")[0];
}

TEST(SaveSafety, AFailedRewriteOnAFullFileSystemLeavesTheFileAsItWas)
{
    SmallFileSystem fs("size=1m");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    ScriptedPrompts prompts;
    std::string path = fs.File("full.bin");
    std::vector<uint8_t> original = ScrambledBytes(921600);
    WriteWholeFile(path, original);
    Tab tab(path);
    uint8_t b = 1;
    ASSERT_TRUE(tab.doc->ReplaceAt(0, 0, &b, 1));
    std::vector<uint8_t> shown = Shown(*tab.doc);
    EXPECT_EQ(tab.doc->Save(), SaveResult::Failed);
    EXPECT_EQ(ReadWholeFile(path), original);
    EXPECT_EQ(FolderEntries(fs.Path()), std::vector<std::string>({"full.bin"}));
    EXPECT_EQ(Shown(*tab.doc), shown);
    EXPECT_TRUE(tab.doc->IsModified());
}

// An in-place save that grows the file takes its room first: without room it changes
// nothing, and once there is room the same save goes through in place.
TEST(SaveSafety, AGrowingSaveOnAFullFileSystemLeavesTheFileAsItWas)
{
    SmallFileSystem fs("size=2m");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    std::string path = fs.File("grow.bin");
    const std::vector<uint8_t> original = ScrambledBytes(600 << 10);
    WriteWholeFile(path, original);
    std::string filler = fs.File("filler");
    WriteWholeFile(filler, std::vector<uint8_t>((2048 - 600 - 64) << 10, 0));
    Tab tab(path);
    ASSERT_TRUE(tab.doc->PutByte(10, 0xEE));
    std::vector<uint8_t> tail = ScrambledBytes(200 << 10, 5);
    ASSERT_TRUE(tab.doc->ReplaceAt(tab.doc->GetSize(), 0, tail.data(), uint32_t(tail.size())));
    std::vector<uint8_t> edited = Shown(*tab.doc);
    ASSERT_TRUE(tab.doc->CanSaveInPlace());
    {
        ScriptedPrompts prompts;
        EXPECT_EQ(tab.doc->Save(), SaveResult::Failed);
        EXPECT_EQ(ReadWholeFile(path), original);
        ASSERT_EQ(prompts.Texts("message").size(), 1u);
        EXPECT_NE(prompts.Texts("message")[0].find("the file is as it was"), std::string::npos)
            << prompts.Texts("message")[0];
        EXPECT_TRUE(prompts.Texts("save").empty());
    }
    ASSERT_EQ(unlink(filler.c_str()), 0);
    ScriptedPrompts prompts;
    EXPECT_EQ(tab.doc->Save(), SaveResult::Saved);
    EXPECT_TRUE(prompts.Texts("save").empty());
    EXPECT_EQ(ReadWholeFile(path), edited);
    EXPECT_EQ(FolderEntries(fs.Path()), std::vector<std::string>({"grow.bin"}));
}

// Where room cannot be reserved ahead, the new tail goes first, so a failure there still
// leaves the old bytes alone.
TEST(SaveSafety, AGrowingSaveWithoutReservedRoomWritesTheTailFirst)
{
    ScriptedPrompts prompts;
    const std::vector<uint8_t> original = ScrambledBytes(100);
    MemoryDoc f(original);
    ASSERT_TRUE(f.doc->PutByte(10, 0xEE));
    std::vector<uint8_t> tail = ScrambledBytes(50, 7);
    ASSERT_TRUE(f.doc->ReplaceAt(100, 0, tail.data(), 50));
    f.source->failWritesAfter = 20;
    EXPECT_EQ(f.doc->Save(), SaveResult::Failed);
    EXPECT_EQ(f.source->bytes, original);
    EXPECT_EQ(prompts.Texts("message").size(), 1u);
    f.source->failWritesAfter = -1;
    f.source->writes.clear();
    std::vector<uint8_t> edited = ReadAllSegments(*f.doc);
    EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(f.source->bytes, edited);
    ASSERT_EQ(f.source->writes.size(), 2u);
    EXPECT_EQ(f.source->writes[0].offset, 100u);
    EXPECT_EQ(f.source->writes[1].offset, 10u);
}

TEST(SaveSafety, AWriteToANewNameThatFailsOrIsCancelledLeavesNothingThere)
{
    SmallFileSystem fs("size=1m");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    MemoryDoc big(ScrambledBytes(2 << 20));
    {
        ScriptedPrompts prompts;
        EXPECT_EQ(big.doc->WriteRange(fs.File("new.bin"), 0, 2 << 20), SaveResult::Failed);
        EXPECT_TRUE(FolderEntries(fs.Path()).empty());
    }
    std::string existing = fs.File("old.bin");
    WriteWholeFile(existing, ScrambledBytes(100, 9));
    ScriptedPrompts prompts;
    prompts.cancelProgressAtUpdate = 1;
    prompts.yesNoAnswers.push_back(true);
    // Zeros, which the new file holds as holes: more pieces than the file system has room for
    // go out before the cancel.
    MemoryDoc zeros(std::vector<uint8_t>(3 << 20));
    EXPECT_EQ(zeros.doc->WriteRange(existing, 0, 3 << 20), SaveResult::Cancelled);
    EXPECT_EQ(ReadWholeFile(existing), ScrambledBytes(100, 9));
    EXPECT_EQ(FolderEntries(fs.Path()), std::vector<std::string>({"old.bin"}));
}

TEST(SaveSafety, ANewFileGetsTheModeANewFileWouldHave)
{
    TempFolder folder;
    mode_t mask = umask(027);
    MemoryDoc f(ScrambledBytes(10));
    std::string path = folder.File("made.bin");
    EXPECT_EQ(f.doc->WriteRange(path, 0, 10), SaveResult::Saved);
    umask(mask);
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);
    EXPECT_EQ(ReadWholeFile(path), ScrambledBytes(10));
}

TEST(SaveSafety, AFileDeletedOrReplacedWhileOpenIsNotSavedIntoUnseen)
{
    struct Case {
        const char* name;
        bool replace;
    } cases[] = {{"deleted", false}, {"replaced", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        TempFolder folder;
        std::string path = folder.File("gone.bin");
        WriteWholeFile(path, ScrambledBytes(100));
        Tab tab(path);
        ASSERT_TRUE(tab.doc->PutByte(0, 0x44));
        ASSERT_EQ(unlink(path.c_str()), 0);
        if (c.replace)
            WriteWholeFile(path, ScrambledBytes(100, 3));
        std::string elsewhere = folder.File("kept.bin");
        prompts.saveFileNames.push_back(elsewhere);
        EXPECT_EQ(tab.doc->Save(), SaveResult::Saved);
        ASSERT_EQ(prompts.Texts("message").size(), 1u);
        EXPECT_EQ(prompts.Texts("message")[0],
                  "\"" + path + "\" was deleted or replaced since it was opened.");
        EXPECT_EQ(prompts.Texts("save").size(), 1u);
        EXPECT_EQ(ReadWholeFile(elsewhere)[0], 0x44);
        if (c.replace) {
            EXPECT_EQ(ReadWholeFile(path), ScrambledBytes(100, 3));
        }
    }
}

// Runs inside the old length can need new room too: a hole of a sparse file takes blocks
// when written. On a full file system the save takes that room first, so it fails before it
// writes a byte, whether the file keeps its size or grows; with room again it saves in place.
TEST(SaveSafety, AnInPlaceSaveIntoAHoleOnAFullFileSystemWritesNothing)
{
    for (bool grows : {false, true}) {
        SCOPED_TRACE(grows ? "growing" : "same size");
        SmallFileSystem fs("size=2m");
        if (!fs.Mounted())
            GTEST_SKIP() << "cannot mount a tmpfs here";
        std::string path = fs.File("sparse.bin");
        std::vector<uint8_t> original(4 << 20, 0);
        const std::vector<uint8_t> head = ScrambledBytes(64 << 10);
        std::copy(head.begin(), head.end(), original.begin());
        {
            int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_CLOEXEC, 0644);
            ASSERT_GE(fd, 0);
            ASSERT_EQ(pwrite(fd, head.data(), head.size(), 0), ssize_t(head.size()));
            ASSERT_EQ(ftruncate(fd, off_t(original.size())), 0);
            close(fd);
        }
        Tab tab(path);
        ASSERT_TRUE(tab.doc->PutByte(100, 0xEE));
        std::vector<uint8_t> inHole = ScrambledBytes(256 << 10, 3);
        ASSERT_TRUE(tab.doc->ReplaceAt(1 << 20, uint64_t(inHole.size()), inHole.data(),
                                       uint32_t(inHole.size())));
        if (grows) {
            std::vector<uint8_t> tail = ScrambledBytes(4096, 9);
            ASSERT_TRUE(
                tab.doc->ReplaceAt(tab.doc->GetSize(), 0, tail.data(), uint32_t(tail.size())));
        }
        ASSERT_TRUE(tab.doc->CanSaveInPlace());
        const std::vector<uint8_t> edited = Shown(*tab.doc);
        FillFileSystem(fs.Path());
        {
            ScriptedPrompts prompts;
            EXPECT_EQ(tab.doc->Save(), SaveResult::Failed);
            EXPECT_TRUE(ReadWholeFile(path) == original);
            ASSERT_EQ(prompts.Texts("message").size(), 1u);
            EXPECT_NE(prompts.Texts("message")[0].find("the file is as it was"), std::string::npos)
                << prompts.Texts("message")[0];
            EXPECT_TRUE(prompts.Texts("save").empty());
        }
        EXPECT_TRUE(Shown(*tab.doc) == edited);
        ASSERT_EQ(unlink(fs.File("filler").c_str()), 0);
        ScriptedPrompts prompts;
        EXPECT_EQ(tab.doc->Save(), SaveResult::Saved);
        EXPECT_TRUE(prompts.Texts("save").empty());
        EXPECT_TRUE(ReadWholeFile(path) == edited);
    }
}

// A write that still fails partway puts back what the save wrote before it, and cuts off what
// it added, so the source is byte for byte as it was; where putting back fails too, the one
// message names the ranges that may hold new bytes. Either way the document keeps its edits
// and a later save goes through in place.
TEST(SaveSafety, AWriteFailingPartwayPutsTheOldBytesBack)
{
    struct Case {
        const char* name;
        bool grows;
        int64_t failedWriteCall;  // only this write fails
        int64_t failWritesAfter;  // every write past this many bytes fails
        const char* expected;
    } cases[] = {
        {"second of three runs", false, 1, -1, "The old bytes were put back"},
        {"second run of a growing save", true, 1, -1, "The old bytes were put back"},
        {"putting back fails too", false, -1, 1, "new bytes may lie at 0xA-0xB, 0x32-0x33"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedPrompts prompts;
        const std::vector<uint8_t> original = ScrambledBytes(100);
        MemoryDoc f(original);
        for (uint64_t at : {10, 50, 90})
            ASSERT_TRUE(f.doc->PutByte(at, 0xEE));
        if (c.grows) {
            std::vector<uint8_t> tail = ScrambledBytes(30, 4);
            ASSERT_TRUE(f.doc->ReplaceAt(100, 0, tail.data(), 30));
        }
        const std::vector<uint8_t> edited = ReadAllSegments(*f.doc);
        f.source->failedWriteCall = c.failedWriteCall;
        f.source->failWritesAfter = c.failWritesAfter;
        EXPECT_EQ(f.doc->Save(), SaveResult::Failed);
        if (c.failWritesAfter < 0) {
            EXPECT_EQ(f.source->bytes, original);
        }
        ASSERT_EQ(prompts.Texts("message").size(), 1u);
        EXPECT_NE(prompts.Texts("message")[0].find(c.expected), std::string::npos)
            << prompts.Texts("message")[0];
        EXPECT_EQ(ReadAllSegments(*f.doc), edited);
        EXPECT_TRUE(f.doc->IsModified());

        f.source->failedWriteCall = f.source->failWritesAfter = -1;
        EXPECT_EQ(f.doc->Save(), SaveResult::Saved);
        EXPECT_EQ(f.source->bytes, edited);
        EXPECT_TRUE(prompts.Texts("save").empty());
    }
}

// Where every overwrite takes new blocks, room cannot be taken ahead: the save checks that
// the free space covers the runs, and on a full file system writes nothing.
TEST(SaveSafety, AnOverwriteOnAFullCopyOnWriteFileSystemWritesNothing)
{
    CopyOnWriteFileSystem fs;
    if (!fs.WhyNot().empty())
        GTEST_SKIP() << fs.WhyNot();
    const std::string path = fs.Path() + "/data.bin";
    const std::vector<uint8_t> original = ScrambledBytes(16 << 20);
    WriteWholeFile(path, original);
    Tab tab(path);
    const std::vector<uint8_t> run = ScrambledBytes(8 << 20, 5);
    ASSERT_TRUE(tab.doc->ReplaceAt(1 << 20, run.size(), run.data(), uint32_t(run.size())));
    const std::vector<uint8_t> edited = Shown(*tab.doc);
    FillFileSystem(fs.Path());
    {
        ScriptedPrompts prompts;
        EXPECT_EQ(tab.doc->Save(), SaveResult::Failed);
        EXPECT_TRUE(ReadWholeFile(path) == original);
        ASSERT_EQ(prompts.Texts("message").size(), 1u);
        EXPECT_NE(prompts.Texts("message")[0].find("There is no room"), std::string::npos)
            << prompts.Texts("message")[0];
    }
    ASSERT_EQ(unlink((fs.Path() + "/filler").c_str()), 0);
    sync();
    ScriptedPrompts prompts;
    EXPECT_EQ(tab.doc->Save(), SaveResult::Saved);
    EXPECT_TRUE(prompts.Texts("save").empty());
    EXPECT_TRUE(ReadWholeFile(path) == edited);
}

// Each whole-file save supersedes the old file, whose bytes undo steps still name. Only a
// few superseded files stay open; the others give up what is named of them and close, so
// saves go on working however many there are, under a descriptor limit the saves would pass
// long before the end, and undo still reaches the first bytes.
TEST(SaveSafety, ManyWholeFileSavesKeepUndoWithinTheDescriptorLimit)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    const std::string path = folder.File("saved.bin");
    const std::vector<uint8_t> original = ScrambledBytes(4096);
    WriteWholeFile(path, original);
    Tab tab(path);
    auto limit = std::make_unique<DescriptorLimit>(24);
    std::vector<uint8_t> expected = original;
    for (unsigned i = 0; i < 120; ++i) {
        SCOPED_TRACE(i);
        expected[i * 7] = uint8_t(i);
        ASSERT_TRUE(tab.doc->PutByte(i * 7, uint8_t(i)));
        ASSERT_EQ(tab.doc->WriteRange(path, 0, tab.doc->GetSize()), SaveResult::Saved);
        ASSERT_FALSE(tab.doc->IsModified());
        ASSERT_TRUE(ReadWholeFile(path) == expected);
    }
    EXPECT_TRUE(prompts.Texts("message").empty());
    limit.reset();
    for (unsigned i = 0; i < 120; ++i)
        ASSERT_TRUE(tab.doc->Undo());
    EXPECT_TRUE(Shown(*tab.doc) == original);
}

// When the old file can be neither kept open nor copied out of, the save stops before it
// replaces anything, and says so.
TEST(SaveSafety, AWholeFileSaveThatCannotKeepWhatUndoNeedsReplacesNothing)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    const std::string path = folder.File("kept.bin");
    const std::vector<uint8_t> original = ScrambledBytes(0x20000);
    WriteWholeFile(path, original);
    Tab tab(path);
    ASSERT_TRUE(tab.doc->DeleteRange(0, 0x10000));
    const std::vector<uint8_t> edited = Shown(*tab.doc);
    SpillBuffer::SetMemoryLimit(0x1000);
    const char* tmp = std::getenv("TMPDIR");
    const std::string savedTmp = tmp ? tmp : "";
    setenv("TMPDIR", "/nonexistent-folder", 1);
    // No second descriptor on the old file, as when the process has used up its descriptors.
    SetDuplicateHook([] { return EMFILE; });
    const SaveResult result = tab.doc->WriteRange(path, 0, tab.doc->GetSize());
    SetDuplicateHook({});
    if (tmp)
        setenv("TMPDIR", savedTmp.c_str(), 1);
    else
        unsetenv("TMPDIR");
    SpillBuffer::SetMemoryLimit(0);
    EXPECT_EQ(result, SaveResult::Failed);
    EXPECT_TRUE(ReadWholeFile(path) == original);
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"kept.bin"}));
    ASSERT_EQ(prompts.Texts("message").size(), 1u);
    EXPECT_NE(prompts.Texts("message")[0].find("so it was not replaced"), std::string::npos)
        << prompts.Texts("message")[0];
    EXPECT_TRUE(tab.doc->IsModified());
    EXPECT_TRUE(Shown(*tab.doc) == edited);
    ASSERT_TRUE(tab.doc->Undo());
    EXPECT_TRUE(Shown(*tab.doc) == original);
}

// Without a second descriptor on the old file, what undo needs of it is copied out: the save
// goes through, and undo still reaches the first bytes.
TEST(SaveSafety, AWholeFileSaveThatCannotKeepTheOldFileOpenCopiesOutWhatUndoNeeds)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    const std::string path = folder.File("kept.bin");
    const std::vector<uint8_t> original = ScrambledBytes(0x20000);
    WriteWholeFile(path, original);
    Tab tab(path);
    ASSERT_TRUE(tab.doc->DeleteRange(0, 0x10000));
    const std::vector<uint8_t> edited = Shown(*tab.doc);
    SetDuplicateHook([] { return EMFILE; });
    const SaveResult result = tab.doc->WriteRange(path, 0, tab.doc->GetSize());
    SetDuplicateHook({});
    EXPECT_EQ(result, SaveResult::Saved);
    EXPECT_TRUE(prompts.Texts("message").empty());
    EXPECT_TRUE(ReadWholeFile(path) == edited);
    EXPECT_FALSE(tab.doc->IsModified());
    ASSERT_TRUE(tab.doc->Undo());
    EXPECT_TRUE(Shown(*tab.doc) == original);
}

TEST(SaveSafety, WholeFileSavesGoThroughOnAFileSystemWithoutModesOrOwners)
{
    TempFolder folder;
    FuseFat fat(folder.Path());
    if (!fat.WhyNot().empty())
        GTEST_SKIP() << "no FUSE FAT mount: " << fat.WhyNot();
    ScriptedPrompts prompts;
    const std::vector<uint8_t> bytes = ScrambledBytes(5000);
    MemoryDoc f(bytes);
    std::string existing = fat.File("old.bin");
    WriteWholeFile(existing, ScrambledBytes(3000, 9));
    EXPECT_EQ(f.doc->WriteRange(existing, 0, 5000), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(existing), bytes);
    std::string made = fat.File("new.bin");
    EXPECT_EQ(f.doc->WriteRange(made, 1000, 2000), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(made),
              std::vector<uint8_t>(bytes.begin() + 1000, bytes.begin() + 3000));

    // The whole rewrite of a small file that a tab has open there.
    Tab tab(existing);
    uint8_t b = 0x77;
    ASSERT_TRUE(tab.doc->ReplaceAt(0, 0, &b, 1));
    std::vector<uint8_t> edited = Shown(*tab.doc);
    EXPECT_EQ(tab.doc->Save(), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(existing), edited);
    EXPECT_EQ(Shown(*tab.doc), edited);
    EXPECT_FALSE(tab.doc->IsModified());
    EXPECT_EQ(FolderEntriesButFuseHidden(fat.Path()),
              std::vector<std::string>({"new.bin", "old.bin"}));
    EXPECT_TRUE(prompts.Texts("message").empty());
}

// Where the file system cannot hold a mode or an owner the save goes on without it, and says
// so on the console; any other failure to copy them fails the save and leaves the file alone.
// On the FAT mount the temporary file has a name, which must go as well.
TEST(SaveSafety, AModeOrOwnerTheFileSystemCannotHoldIsLeftOutOtherFailuresAreNot)
{
    struct Case {
        FileAttribute attribute;
        int error;
        bool saves;
    } cases[] = {
        {FileAttribute::Mode, ENOSYS, true},      {FileAttribute::Mode, EPERM, true},
        {FileAttribute::Mode, EOPNOTSUPP, true},  {FileAttribute::Mode, ENOTSUP, true},
        {FileAttribute::Owner, ENOSYS, true},     {FileAttribute::Owner, EPERM, true},
        {FileAttribute::Owner, EOPNOTSUPP, true}, {FileAttribute::Mode, EIO, false},
        {FileAttribute::Mode, EACCES, false},     {FileAttribute::Owner, EIO, false},
    };
    // Only root gives a file an owner.
    const bool root = geteuid() == 0;
    TempFolder top;
    FuseFat fat(top.Path());
    const std::string plain = top.File("plain");
    ASSERT_EQ(mkdir(plain.c_str(), 0700), 0);
    std::vector<std::string> folders = {plain};
    if (fat.WhyNot().empty())
        folders.push_back(fat.Path());
    const std::vector<uint8_t> old = ScrambledBytes(100, 3), bytes = ScrambledBytes(200);
    MemoryDoc f(bytes);
    for (const std::string& folder : folders) {
        for (const Case& c : cases) {
            if (c.attribute == FileAttribute::Owner && !root)
                continue;
            const char* what = c.attribute == FileAttribute::Mode ? "modes" : "owners";
            SCOPED_TRACE(folder + ": " + what + ", " + std::strerror(c.error));
            ScriptedPrompts prompts;
            std::string path = folder + "/t.bin";
            WriteWholeFile(path, old);
            AttributeFailure failure(
                [&c](FileAttribute attribute) { return attribute == c.attribute ? c.error : 0; });
            testing::internal::CaptureStdout();
            SaveResult result = f.doc->WriteRange(path, 0, bytes.size());
            std::string console = testing::internal::GetCapturedStdout();
            EXPECT_EQ(FolderEntriesButFuseHidden(folder), std::vector<std::string>({"t.bin"}));
            if (c.saves) {
                EXPECT_EQ(result, SaveResult::Saved);
                EXPECT_EQ(ReadWholeFile(path), bytes);
                EXPECT_TRUE(prompts.Texts("message").empty());
                EXPECT_NE(console.find(std::string("its file system keeps no file ") + what),
                          std::string::npos)
                    << console;
            } else {
                EXPECT_EQ(result, SaveResult::Failed);
                EXPECT_EQ(ReadWholeFile(path), old);
                EXPECT_EQ(prompts.Texts("message"),
                          std::vector<std::string>({"Couldn't open file for output."}));
            }
            unlink(path.c_str());
        }
    }
    if (!root)
        GTEST_SKIP() << "the owner cases need root: only root copies a file's owner";
}

// A file with a second name that a whole-file save writes (the small-file rewrite, or a write
// of the whole document onto it): the file itself takes the new bytes, under both names, and
// what undo steps, copies and the tab over the other name named of its old bytes is kept.
TEST(SaveSafety, AWholeFileSaveOfALinkedFileKeepsItsOtherNames)
{
    for (bool throughSave : {true, false}) {
        SCOPED_TRACE(throughSave ? "Save" : "WriteRange");
        ScriptedPrompts prompts;
        TempFolder folder;
        std::string path = folder.File("a.bin"), other = folder.File("b.bin");
        const std::vector<uint8_t> original = ScrambledBytes(5000);
        WriteWholeFile(path, original);
        ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
        struct stat before;
        ASSERT_EQ(stat(path.c_str(), &before), 0);
        Tab first(path), second(other);
        ASSERT_TRUE(second.doc->PutByte(10, 0x22));
        StoredBlob copied(first.doc->SerializeRange(0, 100));
        ASSERT_TRUE(first.doc->PutByte(100, 0x55));
        uint8_t b = 0x77;
        ASSERT_TRUE(first.doc->ReplaceAt(0, 0, &b, 1)); // everything moves
        ASSERT_FALSE(first.doc->CanSaveInPlace());
        const std::vector<uint8_t> edited = Shown(*first.doc);

        SaveResult result =
            throughSave ? first.doc->Save() : first.doc->WriteRange(path, 0, first.doc->GetSize());
        EXPECT_EQ(result, SaveResult::Saved);
        EXPECT_EQ(ReadWholeFile(path), edited);
        EXPECT_EQ(ReadWholeFile(other), edited);
        struct stat one, two;
        ASSERT_EQ(stat(path.c_str(), &one), 0);
        ASSERT_EQ(stat(other.c_str(), &two), 0);
        EXPECT_EQ(one.st_ino, before.st_ino);
        EXPECT_EQ(two.st_ino, before.st_ino);
        EXPECT_EQ(one.st_nlink, 2u);
        EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"a.bin", "b.bin"}));
        EXPECT_TRUE(prompts.Texts("message").empty());

        // The saving tab reads the file again, as one piece.
        EXPECT_FALSE(first.doc->IsModified());
        EXPECT_EQ(first.doc->GetHead()->m_pNext->m_pNext, first.doc->GetTail());
        EXPECT_EQ(Shown(*first.doc), edited);
        EXPECT_TRUE(first.doc->CanSaveInPlace());
        ASSERT_TRUE(first.doc->Undo());
        ASSERT_TRUE(first.doc->Undo());
        EXPECT_EQ(Shown(*first.doc), original);
        // The other tab goes on showing the file it opened, with its own edit, whose undo
        // restores the byte it replaced; the copy still pastes the old bytes.
        std::vector<uint8_t> secondShows = original;
        secondShows[10] = 0x22;
        EXPECT_EQ(Shown(*second.doc), secondShows);
        EXPECT_EQ(CheckSegmentList(*second.doc), "");
        EXPECT_FALSE(second.doc->CanSaveInPlace()); // the file no longer holds what it shows
        ASSERT_TRUE(second.doc->Undo());
        EXPECT_EQ(second.doc->GetAt(10), original[10]);
        ASSERT_TRUE(second.doc->ReplaceSegments(0, 100, copied.GetBytes(), false));
        std::vector<uint8_t> pasted(100);
        ASSERT_TRUE(second.doc->Read(0, 100, pasted.data()));
        EXPECT_EQ(pasted, std::vector<uint8_t>(original.begin(), original.begin() + 100));
    }
}

// A tab over one name of a file with two, and a model of it cell by cell: each byte it shows,
// and the offset of the file it reads that byte from, if any. A cell read from the file where
// it lies is a view of the file where a save writes over bytes in place; after a whole new
// content, and everywhere else, every cell keeps its byte.
class LinkedTab {
public:
    struct Cell {
        uint8_t value;
        int64_t fileOffset; // -1: not read from the file
    };

    LinkedTab(const std::string& path, const std::vector<uint8_t>& bytes)
        : m_path(path), m_tab(path)
    {
        for (size_t i = 0; i < bytes.size(); ++i)
            m_cells.push_back({bytes[i], int64_t(i)});
    }

    HexDoc& Doc() { return *m_tab.doc; }

    void Replace(size_t offset, size_t oldLength, const std::vector<uint8_t>& bytes)
    {
        ASSERT_TRUE(m_tab.doc->ReplaceAt(offset, oldLength, bytes.data(),
                                         uint32_t(bytes.size()), bytes.empty() ? 0 : 1));
        Step step{offset, {m_cells.begin() + long(offset),
                           m_cells.begin() + long(offset + oldLength)},
                  bytes.size()};
        m_cells.erase(m_cells.begin() + long(offset), m_cells.begin() + long(offset + oldLength));
        for (size_t i = 0; i < bytes.size(); ++i)
            m_cells.insert(m_cells.begin() + long(offset + i), Cell{bytes[i], -1});
        m_undo.push_back(std::move(step));
    }

    void Undo()
    {
        ASSERT_TRUE(m_tab.doc->Undo());
        Step step = std::move(m_undo.back());
        m_undo.pop_back();
        m_cells.erase(m_cells.begin() + long(step.offset),
                      m_cells.begin() + long(step.offset + step.inserted));
        m_cells.insert(m_cells.begin() + long(step.offset), step.removed.begin(),
                       step.removed.end());
    }

    // Saves: a tab whose file took a whole new content through the other name asks for a
    // name, and is given its own.
    void Save(ScriptedPrompts& prompts, std::vector<LinkedTab*> tabs, std::vector<uint8_t>& file)
    {
        const bool inPlace = m_tab.doc->CanSaveInPlace();
        EXPECT_FALSE(inPlace && m_replaced);
        prompts.saveFileNames = {m_path};
        ASSERT_EQ(m_tab.doc->Save(), SaveResult::Saved);
        EXPECT_EQ(prompts.saveFileNames.empty(), m_replaced) << "asked for a name";
        prompts.saveFileNames.clear();
        const std::vector<uint8_t> old = file;
        file = Values();
        auto overwritten = [&](int64_t at) {
            return at >= 0 && (size_t(at) >= file.size() || file[size_t(at)] != old[size_t(at)]);
        };
        for (LinkedTab* t : tabs) {
            for (Step& step : t->m_undo)
                for (Cell& c : step.removed)
                    if (!inPlace || overwritten(c.fileOffset))
                        c.fileOffset = -1;
            if (t == this)
                continue;
            t->m_replaced = t->m_replaced || !inPlace;
            for (size_t i = 0; i < t->m_cells.size(); ++i) {
                Cell& c = t->m_cells[i];
                if (inPlace && c.fileOffset == int64_t(i) && i < file.size())
                    c.value = file[i];
                else if (!inPlace || overwritten(c.fileOffset))
                    c.fileOffset = -1;
            }
        }
        for (size_t i = 0; i < m_cells.size(); ++i)
            m_cells[i].fileOffset = int64_t(i);
        m_replaced = false;
        EXPECT_EQ(ReadWholeFile(m_path), file);
        EXPECT_FALSE(m_tab.doc->IsModified());
        for (LinkedTab* t : tabs) {
            SCOPED_TRACE(t->m_path);
            EXPECT_EQ(Shown(*t->m_tab.doc), t->Values());
            EXPECT_EQ(CheckSegmentList(*t->m_tab.doc), "");
        }
    }

private:
    struct Step {
        size_t offset;
        std::vector<Cell> removed;
        size_t inserted;
    };

    std::vector<uint8_t> Values() const
    {
        std::vector<uint8_t> values;
        for (const Cell& c : m_cells)
            values.push_back(c.value);
        return values;
    }

    std::string m_path;
    Tab m_tab;
    std::vector<Cell> m_cells;
    std::vector<Step> m_undo;
    bool m_replaced = false;
};

// Two names of one file in two tabs: an insert, a delete and an overwrite saved through either
// name, then a save of the other tab's own edit, then undo in each and save. A whole new
// content leaves the other tab showing the file it opened, with its own edit, and its next
// save (under the name it gives) writes what it shows; an in-place save shows in it.
TEST(SaveSafety, TwoNamesOfAFileInTwoTabsEachSaveWhatTheyShow)
{
    struct Case {
        const char* name;
        size_t offset, oldLength;
        std::vector<uint8_t> bytes;
    };
    const Case cases[] = {
        {"insert", 0, 0, {0xA1, 0xA2}},
        {"delete", 100, 5, {}},
        {"overwrite", 10, 1, {0xB7}},
    };
    for (const Case& c : cases) {
        for (int saver : {0, 1}) {
            SCOPED_TRACE(std::string(c.name) + " through " + (saver ? "t.link" : "t.bin"));
            ScriptedPrompts prompts;
            TempFolder folder;
            std::vector<uint8_t> file = ScrambledBytes(3000);
            const std::vector<uint8_t> original = file;
            WriteWholeFile(folder.File("t.bin"), file);
            ASSERT_EQ(link(folder.File("t.bin").c_str(), folder.File("t.link").c_str()), 0);
            LinkedTab first(folder.File("t.bin"), file), second(folder.File("t.link"), file);
            std::vector<LinkedTab*> tabs = {&first, &second};
            LinkedTab& saving = *tabs[saver];
            LinkedTab& other = *tabs[1 - saver];
            other.Replace(40, 1, {0xC3});
            saving.Replace(c.offset, c.oldLength, c.bytes);
            EXPECT_EQ(saving.Doc().CanSaveInPlace(), c.bytes.size() == c.oldLength);
            saving.Save(prompts, tabs, file);
            other.Save(prompts, tabs, file);
            saving.Undo();
            saving.Save(prompts, tabs, file);
            other.Undo();
            other.Save(prompts, tabs, file);
            EXPECT_EQ(file, original);
            if (HasFailure())
                return;
        }
    }
}

// A range of a document written onto another name of its own file is a whole new content
// for the file: the document goes on showing its bytes, and no longer saves in place.
TEST(SaveSafety, ARangeWrittenOntoAnotherNameOfItsOwnFileLeavesTheDocumentItsBytes)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string path = folder.File("t.bin"), other = folder.File("t.link");
    const std::vector<uint8_t> original = ScrambledBytes(3000);
    WriteWholeFile(path, original);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    Tab tab(path);
    EXPECT_EQ(tab.doc->WriteRange(other, 1000, 500), SaveResult::Saved);
    EXPECT_EQ(ReadWholeFile(path),
              std::vector<uint8_t>(original.begin() + 1000, original.begin() + 1500));
    EXPECT_EQ(Shown(*tab.doc), original);
    EXPECT_EQ(CheckSegmentList(*tab.doc), "");
    EXPECT_FALSE(tab.doc->CanSaveInPlace());
    EXPECT_TRUE(prompts.Texts("message").empty());
}

// A linked file that could not be opened is as it was: nothing of the new content is left
// beside it, and the message says the new file could not be put in its place.
TEST(SaveSafety, ACopyIntoALinkedFileThatCannotOpenItLeavesItAsItWas)
{
    ScriptedPrompts prompts;
    TempFolder folder;
    std::string path = folder.File("a.bin"), other = folder.File("b.bin");
    const std::vector<uint8_t> original = ScrambledBytes(5000);
    WriteWholeFile(path, original);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    Tab tab(path);
    uint8_t b = 0x77;
    ASSERT_TRUE(tab.doc->ReplaceAt(0, 0, &b, 1));
    const std::vector<uint8_t> edited = Shown(*tab.doc);
    {
        FileIdentity target = IdentifyPath(path);
        OpenFailure failure([&target](const wxString& name, bool readWrite) {
            return readWrite && IdentifyPath(name).SameFile(target) ? EIO : 0;
        });
        EXPECT_EQ(tab.doc->Save(), SaveResult::Failed);
    }
    EXPECT_EQ(FolderEntries(folder.Path()), std::vector<std::string>({"a.bin", "b.bin"}));
    EXPECT_EQ(ReadWholeFile(path), original);
    EXPECT_EQ(prompts.Texts("message"),
              std::vector<std::string>({"Couldn't put the new file in place of \"" + path +
                                        "\".\n" + SystemErrorText(EIO)}));
    EXPECT_EQ(Shown(*tab.doc), edited);
    EXPECT_TRUE(tab.doc->IsModified());
}

// A copy that fails once it has written into the linked file keeps the whole new content in
// a file of its own, and says where: here the holes of a sparse file find no room.
TEST(SaveSafety, AFailedCopyIntoALinkedFileKeepsTheNewContentInANamedFile)
{
    SmallFileSystem fs("size=1m");
    if (!fs.Mounted())
        GTEST_SKIP() << "cannot mount a tmpfs here";
    ScriptedPrompts prompts;
    std::string path = fs.File("a.bin"), other = fs.File("b.bin");
    std::vector<uint8_t> original = ScrambledBytes(4096);
    original.resize(512 << 10);
    WriteWholeFile(path, std::vector<uint8_t>(original.begin(), original.begin() + 4096));
    ASSERT_EQ(truncate(path.c_str(), off_t(original.size())), 0);
    ASSERT_EQ(link(path.c_str(), other.c_str()), 0);
    WriteWholeFile(fs.File("filler"), std::vector<uint8_t>((1024 - 4 - 64) << 10, 1));
    Tab tab(path);
    uint8_t b = 0x77;
    ASSERT_TRUE(tab.doc->ReplaceAt(0, 0, &b, 1));
    const std::vector<uint8_t> edited = Shown(*tab.doc);
    EXPECT_EQ(tab.doc->Save(), SaveResult::Failed);
    std::vector<std::string> entries = FolderEntries(fs.Path());
    ASSERT_EQ(entries.size(), 4u);
    std::string kept = entries[0]; // a hidden name sorts first
    EXPECT_EQ(kept.rfind(".a.bin.", 0), 0u) << kept;
    EXPECT_EQ(ReadWholeFile(fs.File(kept)), edited);
    char* real = realpath(fs.Path().c_str(), nullptr);
    ASSERT_NE(real, nullptr);
    std::string keptPath = std::string(real) + "/" + kept;
    std::free(real);
    EXPECT_EQ(
        prompts.Texts("message"),
        std::vector<std::string>({"Couldn't copy the new content into \"" + path +
                                  "\", so it may be damaged.\n" + SystemErrorText(ENOSPC) +
                                  "\nThe whole new content is kept in \"" + keptPath + "\"."}));
    EXPECT_EQ(Shown(*tab.doc), edited);
    EXPECT_TRUE(tab.doc->IsModified());
}

} // namespace
