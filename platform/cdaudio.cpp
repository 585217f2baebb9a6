/*
 * Opens a CD drive through the Linux CD-ROM ioctls, unless an opener is installed. The descriptor
 * is wrapped in a drive object that owns it and closes it on destruction. The table of contents
 * gives each track's start block plus the lead-out, and audio is read one raw frame at a time.
 */
#include "platform/cdaudio.h"

#include <fcntl.h>
#include <linux/cdrom.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>

namespace {

CdAudioOpener g_opener;

class LinuxCdAudioDrive : public CdAudioDrive {
public:
    explicit LinuxCdAudioDrive(int fd) : m_fd(fd) {}
    ~LinuxCdAudioDrive() override { close(m_fd); }

    bool ReadTableOfContents(CdTableOfContents& toc, int& error) override
    {
        cdrom_tochdr header{};
        if (ioctl(m_fd, CDROMREADTOCHDR, &header) != 0) {
            error = errno;
            return false;
        }
        toc.firstTrack = header.cdth_trk0;
        toc.lastTrack = header.cdth_trk1;
        toc.startBlocks.clear();
        // The loop runs one past lastTrack to fetch the lead-out start, so startBlocks holds
        // lastTrack - firstTrack + 2 blocks and each track ends where the next starts. Example:
        // tracks 1 to 3 give 4 blocks.
        for (int track = toc.firstTrack; track <= toc.lastTrack + 1; ++track) {
            cdrom_tocentry entry{};
            entry.cdte_track = uint8_t(track <= toc.lastTrack ? track : CDROM_LEADOUT);
            entry.cdte_format = CDROM_LBA;
            if (ioctl(m_fd, CDROMREADTOCENTRY, &entry) != 0) {
                error = errno;
                return false;
            }
            toc.startBlocks.push_back(uint32_t(entry.cdte_addr.lba));
        }
        return true;
    }

    bool ReadFrame(uint32_t block, uint8_t* frame, int& error) override
    {
        cdrom_read_audio request{};
        request.addr.lba = int(block);
        request.addr_format = CDROM_LBA;
        request.nframes = 1;
        // frame must hold one raw audio frame, 2352 bytes.
        request.buf = frame;
        if (ioctl(m_fd, CDROMREADAUDIO, &request) != 0) {
            error = errno;
            return false;
        }
        return true;
    }

private:
    int m_fd;
};

} // namespace

std::unique_ptr<CdAudioDrive> OpenCdAudioDrive(const wxString& path, int& error)
{
    // An installed opener replaces the device code entirely.
    if (g_opener)
        return g_opener(path, error);
    // Without blocking: a drive without a disc still opens, and then says so when read.
    int fd = open(path.fn_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return nullptr;
    }
    // Fails on devices that are not CD drives, closing the descriptor before returning.
    if (ioctl(fd, CDROM_GET_CAPABILITY, 0) < 0) {
        error = errno;
        close(fd);
        return nullptr;
    }
    return std::make_unique<LinuxCdAudioDrive>(fd);
}

void SetCdAudioOpener(CdAudioOpener opener)
{
    g_opener = std::move(opener);
}
