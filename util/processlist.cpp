/*
 * Takes a snapshot of the running processes from the proc file system and keeps names, paths, ids,
 * descriptions, window titles and icon indexes in parallel vectors with the same indexes. The
 * constructor lists the process ids and reads each one's executable link and short name. Then,
 * only when a title source has been installed through InstallProcessWindowTitles, it matches
 * windows to processes by id. The title source is a process-wide pointer read at construction, so
 * it must be installed before a list is made for titles to appear.
 */
#include "util/processlist.h"

#include <cstdio>

#include "platform/procfs.h"
#include "util/sysutil.h"
#include "util/userprompts.h"

namespace {

// Not owned; each ProcessList constructor reads it.
ProcessWindowTitles* g_windowTitles = nullptr;

// The executable's file name. The kernel marks an executable replaced since the start (as by
// an upgrade) with " (deleted)", which is no part of its name.
wxString ExecutableName(const std::string& path)
{
    // Example: "/usr/bin/editor (deleted)" gives "editor". A name that is exactly " (deleted)"
    // keeps it, since the name must be longer than the marker.
    static const std::string kDeleted = " (deleted)";
    size_t slash = path.rfind('/');
    std::string name = path.substr(slash == std::string::npos ? 0 : slash + 1);
    if (name.size() > kDeleted.size() &&
        name.compare(name.size() - kDeleted.size(), kDeleted.size(), kDeleted) == 0)
        name.erase(name.size() - kDeleted.size());
    return wxString::FromUTF8(name.c_str());
}

} // namespace

ProcessWindowTitles* InstallProcessWindowTitles(ProcessWindowTitles* titles)
{
    ProcessWindowTitles* previous = g_windowTitles;
    g_windowTitles = titles;
    return previous;
}

ProcessList::ProcessList(const wxString& procRoot)
{
    ProcFs procfs(procRoot.utf8_string());
    std::vector<int> pids;
    int error = 0;
    // On failure every vector stays empty, so GetCount is 0 and no accessor has an index to use.
    if (!procfs.ListPids(pids, &error)) {
        wxString message = "Cannot list the running processes (" + procRoot + "):\n" +
                           GetErrorText(error);
        std::fprintf(stderr, "%s", message.utf8_str().data());
        Prompts().ShowMessage(message, "Oxbow Hex");
        return;
    }
    for (int pid : pids) {
        std::string exe, comm;
        // A process whose executable link cannot be read but whose short name can is still listed,
        // with that short name and an empty path.
        bool hasExe = procfs.ReadExe(pid, exe);
        // A process that exits during the walk is no longer part of the snapshot.
        if (!procfs.ReadComm(pid, comm) && !hasExe)
            continue;
        m_names.push_back(hasExe ? ExecutableName(exe) : wxString::FromUTF8(comm.c_str()));
        m_paths.push_back(hasExe ? wxString::FromUTF8(exe.c_str()) : wxString());
        m_pids.push_back(static_cast<uint32_t>(pid));
        m_descriptions.push_back(GetFileDescription(m_paths.back()));
    }
    // Sized after the loop so that all six vectors have the same length.
    m_windowTitles.assign(m_names.size(), wxString());
    m_iconIndexes.assign(m_names.size(), -1);

    if (!g_windowTitles)
        return;
    // A process's own console or a tool window of it may come before its main window.
    std::vector<const ProcessWindow*> chosen(m_pids.size(), nullptr);
    const std::vector<ProcessWindow> windows = g_windowTitles->ListWindowTitles();
    for (const ProcessWindow& window : windows) {
        for (size_t i = 0; i < m_pids.size(); ++i)
            if (m_pids[i] == window.pid) {
                const ProcessWindow* best = chosen[i];
                // A window that belongs to no other beats one that does. Among windows of the same
                // kind only a strictly larger area replaces the choice, so the first of equal
                // windows stays. The pointers point into `windows`, which lives until the titles
                // are copied below.
                if (!best || (best->transient && !window.transient) ||
                    (best->transient == window.transient && window.area > best->area))
                    chosen[i] = &window;
                // Stops at the first entry with this id.
                break;
            }
    }
    for (size_t i = 0; i < m_pids.size(); ++i)
        if (chosen[i])
            m_windowTitles[i] = chosen[i]->title;
}

wxString ProcessList::GetNameByPid(uint32_t pid) const
{
    for (size_t i = 0; i < m_pids.size(); ++i)
        if (m_pids[i] == pid)
            return m_names[i];
    return wxString();
}

uint32_t ProcessList::FindPid(const wxString& name) const
{
    for (size_t i = 0; i < m_names.size(); ++i)
        if (m_names[i].IsSameAs(name, false))
            return m_pids[i];
    return 0;
}
