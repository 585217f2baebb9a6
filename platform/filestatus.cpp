/*
 * Fills a FileStatus from stat, which follows symbolic links, and turns the owner and group ids
 * into names through the reentrant passwd and group lookups, each using a buffer sized by sysconf.
 * A name lookup that fails or finds no entry leaves that name empty, and the call still succeeds.
 * Only a failing stat makes ReadFileStatus return false.
 */
#include "platform/filestatus.h"

#include <grp.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

namespace {

std::vector<char> NameBuffer(int sysconfName)
{
    long size = sysconf(sysconfName);
    // sysconf returns -1 when the system sets no limit for the entry, and 16384 bytes are used
    // then.
    return std::vector<char>(size > 0 ? size_t(size) : 16384);
}

std::string OwnerName(uid_t uid)
{
    std::vector<char> buffer = NameBuffer(_SC_GETPW_R_SIZE_MAX);
    passwd entry;
    passwd* found = nullptr;
    if (getpwuid_r(uid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::string();
    return found->pw_name;
}

std::string GroupName(gid_t gid)
{
    std::vector<char> buffer = NameBuffer(_SC_GETGR_R_SIZE_MAX);
    group entry;
    group* found = nullptr;
    if (getgrgid_r(gid, &entry, buffer.data(), buffer.size(), &found) != 0 || !found)
        return std::string();
    return found->gr_name;
}

} // namespace

bool ReadFileStatus(const wxString& path, FileStatus& status, int& errorCode)
{
    struct stat info;
    if (stat(path.fn_str(), &info) != 0) {
        errorCode = errno;
        return false;
    }
    status.kind = IdentifyPath(path).kind;
    status.size = uint64_t(info.st_size);
    status.modified = info.st_mtime;
    status.accessed = info.st_atime;
    status.changed = info.st_ctime;
    // The mask 07777 keeps the nine permission bits plus the set-user-id, set-group-id and sticky
    // bits, and drops the file-type bits.
    status.mode = info.st_mode & 07777;
    status.ownerId = info.st_uid;
    status.groupId = info.st_gid;
    status.ownerName = OwnerName(info.st_uid);
    status.groupName = GroupName(info.st_gid);
    errorCode = 0;
    return true;
}
