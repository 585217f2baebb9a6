/*
 * Supplies the GUI side of the process list: window titles read from the display, turned into
 * ProcessWindow entries, and small executable icons for ProcessList. DisplayProcessWindowTitles
 * hands out one function-static DisplayTitles. CreateImageList fills an image list with an icon
 * for each process that has a path and records that icon's index per process.
 */
#include "widgets/processlist_gui.h"

#include <cstdio>

#include <wx/artprov.h>
#include <wx/filename.h>
#include <wx/imaglist.h>

#include "toolkit/x11windows_gui.h"

namespace {

class DisplayTitles : public ProcessWindowTitles {
public:
    std::vector<ProcessWindow> ListWindowTitles() override
    {
        std::vector<ProcessWindow> windows;
        for (const DisplayWindowTitle& window : ListDisplayWindowTitles())
            windows.push_back(ProcessWindow{window.pid, wxString::FromUTF8(window.title.c_str()),
                                            window.transient, window.area});
        return windows;
    }
};

const wxSize kIconSize(16, 16);

// The icon theme's icon named like the executable, else the generic executable icon, at
// 16 x 16.
wxBitmap ExecutableIcon(const wxString& path)
{
    // The lookup uses the executable's file name without its directory.
    wxBitmap icon = wxArtProvider::GetBitmap(wxFileName(path).GetFullName(), wxART_OTHER,
                                             kIconSize);
    if (!icon.IsOk())
        icon = wxArtProvider::GetBitmap(wxART_EXECUTABLE_FILE, wxART_OTHER, kIconSize);
    // Icons given at another size are rescaled so that every image matches the image list's size.
    if (icon.IsOk() && icon.GetSize() != kIconSize)
        icon = wxBitmap(icon.ConvertToImage().Rescale(kIconSize.x, kIconSize.y,
                                                      wxIMAGE_QUALITY_HIGH));
    return icon;
}

} // namespace

ProcessWindowTitles& DisplayProcessWindowTitles()
{
    // One instance for the life of the process, made on the first call.
    static DisplayTitles titles;
    return titles;
}

wxImageList* ProcessList::CreateImageList()
{
    // Room is reserved for one image per process.
    wxImageList* images = new wxImageList(kIconSize.x, kIconSize.y, true,
                                          static_cast<int>(GetCount()));
    for (size_t i = 0; i < GetCount(); ++i) {
        const wxString& shown = m_paths[i].empty() ? m_names[i] : m_paths[i];
        std::printf("\n%2d: %s", static_cast<int>(i), shown.utf8_str().data());
        // A row without a path, or whose icon fails to load or to be added, keeps whatever index
        // m_iconIndexes already held.
        if (m_paths[i].empty())
            continue;
        wxBitmap icon = ExecutableIcon(m_paths[i]);
        if (!icon.IsOk())
            continue;
        int index = images->Add(icon);
        if (index < 0)
            continue;
        m_iconIndexes[i] = index;
        std::printf(" file #%d %dx%d", index, icon.GetWidth(), icon.GetHeight());
    }
    std::printf("\n");
    return images;
}
