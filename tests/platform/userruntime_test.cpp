/*
 * Tests the per-user runtime helpers. EnsurePrivateFolder makes or accepts only a real folder of
 * mode 0700 that the user owns. PrivateRuntimeFolder takes XDG_RUNTIME_DIR only when that folder
 * is private and absolute, and otherwise falls back to a folder under TMPDIR. SocketPeerUserId
 * reads the user at the other end of a local socket, InstanceMarker reports whether a lock file is
 * already held, and LocalConnectionDeadline ends a blocked read.
 */
#include "platform/userruntime.h"

#include <string>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <gtest/gtest.h>
#include <wx/utils.h>

#include "support/doc_fixtures.h"

namespace {

mode_t ModeOf(const std::string& path)
{
    struct stat status;
    // Keeps the permission and special bits only; a path that stat cannot read gives 0.
    return stat(path.c_str(), &status) == 0 ? status.st_mode & 07777 : 0;
}

TEST(UserRuntime, PrivateFolderIsMadeClosedAndCheckedToBeOurs)
{
    TempFolder folder;
    const std::string made = folder.File("made");
    wxString error;
    ASSERT_TRUE(EnsurePrivateFolder(made, error)) << error;
    EXPECT_EQ(ModeOf(made), 0700u);
    EXPECT_TRUE(EnsurePrivateFolder(made, error)); // already there

    const std::string open = folder.File("open");
    ASSERT_EQ(mkdir(open.c_str(), 0755), 0);
    // The umask can trim mkdir's mode, so chmod sets exactly 0755.
    chmod(open.c_str(), 0755);
    EXPECT_FALSE(EnsurePrivateFolder(open, error));
    EXPECT_NE(error.find("open to other users"), wxString::npos);

    const std::string link = folder.File("link");
    // The link points to a good private folder and is still refused: the path itself must be a
    // folder.
    ASSERT_EQ(symlink(made.c_str(), link.c_str()), 0);
    EXPECT_FALSE(EnsurePrivateFolder(link, error));
    EXPECT_NE(error.find("not a folder"), wxString::npos);

    const std::string other = folder.File("other");
    ASSERT_EQ(mkdir(other.c_str(), 0700), 0);
    // Giving a folder to another user usually needs privilege, so this part runs only when chown
    // succeeds.
    if (chown(other.c_str(), CurrentUserId() + 1, gid_t(-1)) == 0) {
        EXPECT_FALSE(EnsurePrivateFolder(other, error));
        EXPECT_NE(error.find("another user"), wxString::npos);
    }
}

TEST(UserRuntime, RuntimeFolderFromTheEnvironmentOnlyWhenPrivate)
{
    TempFolder folder;
    wxString saved, savedTemp;
    // The environment is shared by the whole test process, so both values are saved here and
    // restored at the end.
    const bool had = wxGetEnv("XDG_RUNTIME_DIR", &saved);
    const bool hadTemp = wxGetEnv("TMPDIR", &savedTemp);
    wxSetEnv("TMPDIR", folder.Path()); // the fallback is made inside the test's folder
    const std::string runtime = folder.File("runtime");
    ASSERT_EQ(mkdir(runtime.c_str(), 0700), 0);
    wxString error;
    wxSetEnv("XDG_RUNTIME_DIR", runtime);
    EXPECT_EQ(PrivateRuntimeFolder(error), wxString(runtime));

    // A folder others may enter is not used; the fallback is ours alone.
    chmod(runtime.c_str(), 0777);
    const wxString fallback = PrivateRuntimeFolder(error);
    // The fallback is named O_Hex- followed by the user id, inside TMPDIR, and is made with mode
    // 0700.
    EXPECT_EQ(fallback, wxString(folder.File(wxString::Format("O_Hex-%u", CurrentUserId()).ToStdString())));
    EXPECT_EQ(ModeOf(fallback.ToStdString()), 0700u);

    wxSetEnv("XDG_RUNTIME_DIR", "relative/path");
    // A relative path is refused as well, and the same fallback folder comes back.
    EXPECT_EQ(PrivateRuntimeFolder(error), fallback);
    if (had)
        wxSetEnv("XDG_RUNTIME_DIR", saved);
    else
        wxUnsetEnv("XDG_RUNTIME_DIR");
    if (hadTemp)
        wxSetEnv("TMPDIR", savedTemp);
    else
        wxUnsetEnv("TMPDIR");
}

TEST(UserRuntime, PeerOfALocalSocketIsThisUser)
{
    int pair[2];
    ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
    // The starting value differs from the real id, so a passing check shows that SocketPeerUserId
    // wrote it.
    uint32_t peer = CurrentUserId() + 1;
    EXPECT_TRUE(SocketPeerUserId(pair[0], peer));
    EXPECT_EQ(peer, CurrentUserId());
    close(pair[0]);
    close(pair[1]);
    EXPECT_FALSE(SocketPeerUserId(-1, peer));
}

TEST(UserRuntime, InstanceMarkerIsHeldWhileItsHolderLives)
{
    TempFolder folder;
    const wxString path = folder.File("marker");
    wxString error;
    bool held = true;
    {
        InstanceMarker first;
        // held tells whether another marker already holds the lock. It is false for the first
        // taker and true for a second marker on the same path in the same process.
        ASSERT_TRUE(first.Take(path, held, error)) << error;
        EXPECT_FALSE(held);
        InstanceMarker second;
        ASSERT_TRUE(second.Take(path, held, error)) << error;
        EXPECT_TRUE(held);
    }
    // The file stays behind; the lock went with its holder.
    InstanceMarker next;
    ASSERT_TRUE(next.Take(path, held, error)) << error;
    EXPECT_FALSE(held);
    EXPECT_EQ(ModeOf(path.ToStdString()), 0600u);
    // The folder does not exist, so the marker cannot be opened and the error says so.
    EXPECT_FALSE(next.Take(folder.File("missing/marker"), held, error));
    EXPECT_NE(error.find("Cannot open"), wxString::npos);
}

// A server that listens but never answers: the connect succeeds (the kernel queues it) and a
// read would wait for ever, but for the deadline.
TEST(UserRuntime, ADeadlineEndsAWaitOnALocalConnection)
{
    TempFolder folder;
    const std::string path = folder.File("socket");
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // Copies at most one byte less than sun_path, so the zeroed address keeps its ending NUL.
    path.copy(address.sun_path, sizeof address.sun_path - 1);
    const int server = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(bind(server, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    ASSERT_EQ(listen(server, 4), 0);
    const int client = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ASSERT_EQ(connect(client, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    {
        LocalConnectionDeadline deadline(path, 1);
        char byte = 0;
        // The read returns 0 bytes instead of blocking for ever, and Expired confirms that the
        // deadline ended it.
        EXPECT_EQ(recv(client, &byte, 1, 0), 0);
        EXPECT_TRUE(deadline.Expired());
    }
    {
        LocalConnectionDeadline unused(path, 60); // gone at once, without a wait
        EXPECT_FALSE(unused.Expired());
    }
    close(client);
    close(server);
}

} // namespace
