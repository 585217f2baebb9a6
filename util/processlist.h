// A snapshot of the running processes: per process its name, executable path, id, main window
// title, description and icon index. Filled once by the constructor; make a new one to see
// changes.
#pragma once

#include <cstdint>
#include <utility>
#include <vector>

#include <wx/string.h>

class wxImageList;

// A visible top-level window with a non-empty title, and the id of the process that owns it.
struct ProcessWindow {
    uint32_t pid = 0;
    wxString title;
    bool transient = false; // it belongs to another window (a dialog, a tool window)
    uint64_t area = 0;      // width times height, in pixels
};

// Where window titles come from: the GUI installs one that asks the display; without it the
// titles stay empty.
class ProcessWindowTitles {
public:
    virtual ~ProcessWindowTitles() = default;
    // The windows in the display's order.
    virtual std::vector<ProcessWindow> ListWindowTitles() = 0;
};

// Installs `titles` (not owned; nullptr for none) and returns the previous one.
ProcessWindowTitles* InstallProcessWindowTitles(ProcessWindowTitles* titles);

class ProcessList {
public:
    // Takes the snapshot from the proc file system at `procRoot`. When the processes cannot be
    // listed, says so through the installed UserPrompts and leaves the list empty.
    explicit ProcessList(const wxString& procRoot = "/proc");

    size_t GetCount() const { return m_names.size(); }
    // The executable's file name (the process's short name when the executable is unknown).
    const wxString& GetName(size_t i) const { return m_names[i]; }
    // The executable's path; empty when the process could not be looked at.
    const wxString& GetPath(size_t i) const { return m_paths[i]; }
    uint32_t GetPid(size_t i) const { return m_pids[i]; }
    // The title of the process's main window, or empty: of its windows that belong to no other,
    // the largest (the first of equals), else the largest of those that do.
    const wxString& GetWindowTitle(size_t i) const { return m_windowTitles[i]; }
    // Empty: executables here carry no description.
    const wxString& GetDescription(size_t i) const { return m_descriptions[i]; }
    // The index in the image list made by CreateImageList; -1 before and without an icon.
    int GetIconIndex(size_t i) const { return m_iconIndexes[i]; }

    // The name of process `pid`; empty when it is not in the list.
    wxString GetNameByPid(uint32_t pid) const;
    // The id of the first process whose name equals `name` ignoring case; 0 when none.
    uint32_t FindPid(const wxString& name) const;

    // A new list of 16 x 16 icons, one per process with a path, which the caller owns; sets the
    // icon indexes. Part of the GUI library.
    wxImageList* CreateImageList();

private:
    std::vector<wxString> m_names;
    std::vector<wxString> m_paths;
    std::vector<uint32_t> m_pids;
    std::vector<int> m_iconIndexes;
    std::vector<wxString> m_windowTitles;
    std::vector<wxString> m_descriptions;
};
