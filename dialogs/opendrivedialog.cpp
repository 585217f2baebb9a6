/*
 * Lists the system's drives and volumes so the user can pick one to open, with read-only and
 * exact-size options. The constructor scans once through DriveEnumerator and keeps the rows in
 * m_rows in list order, so row k of the list is m_rows[k]. It then fills the list: AssignIcons
 * writes the fixed cells and icons, WriteSizeTexts writes the device and size cells that depend on
 * the exact-size option, and FitColumns sizes the columns. FitListToRows sizes the list to every
 * row but keeps the window within the screen's work area. OK or a double-click stores the options
 * and the chosen device path through TakeChoice. Toggling exact size rewrites only the
 * size-dependent cells.
 */
#include "dialogs/opendrivedialog.h"

#include <algorithm>

#include <wx/artprov.h>
#include <wx/button.h>
#include <wx/checkbox.h>
#include <wx/display.h>
#include <wx/imaglist.h>
#include <wx/listctrl.h>
#include <wx/sizer.h>

#include "util/volumes.h"
#include "widgets/listctrlutil_gui.h"

namespace {

// The event table routes the exact-size checkbox by this id.
enum { ID_EXACT_SIZE = 100 };
// Column indices; the header array in the constructor and every loop from COL_TYPE to COL_FS
// follow this order.
enum Column { COL_TYPE, COL_NUMBER, COL_DEVICE, COL_SIZE, COL_PATHS, COL_LABEL, COL_FS };

// The icon of a mounted volume stands for its kind of drive; of the unmounted ones only a disk
// has an icon.
wxArtID RowArtId(const DriveListInfo& row)
{
    // An empty wxArtID means the row gets no icon.
    if (row.m_paths.empty())
        return row.m_type == "Disk" ? wxART_HARDDISK : wxArtID();
    if (row.m_type == "USB Disk")
        return wxART_REMOVABLE;
    if (row.m_type == "CD/DVD")
        return wxART_CDROM;
    if (row.m_type == "Floppy")
        return wxART_FLOPPY;
    // Any other mounted type falls back to the hard-disk icon.
    return wxART_HARDDISK;
}

} // namespace

wxBEGIN_EVENT_TABLE(OpenDriveDialog, wxDialog)
    EVT_LIST_ITEM_ACTIVATED(wxID_ANY, OpenDriveDialog::OnActivated)
    EVT_BUTTON(wxID_OK, OpenDriveDialog::OnOK)
    EVT_CHECKBOX(ID_EXACT_SIZE, OpenDriveDialog::OnExactSize)
wxEND_EVENT_TABLE()

OpenDriveDialog::OpenDriveDialog(wxWindow* parent, bool readOnly, bool exactSize,
                                 const SysBlockRoots& roots)
    : wxDialog(parent, wxID_ANY, "Open Drive", wxDefaultPosition, wxDefaultSize,
               wxDEFAULT_DIALOG_STYLE | wxRESIZE_BORDER),
      m_isReadOnly(readOnly), m_isExactSize(exactSize)
{
    {
        // Scoped so the enumerator's destructor runs once the rows are built; later code uses only
        // m_rows.
        DriveEnumerator scan(roots);
        m_rows = BuildDriveRows(scan.GetDevices(), scan.GetVolumes());
    }

    m_list = new wxListCtrl(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                            wxLC_REPORT | wxLC_SINGLE_SEL);
    const char* const columns[] = {"Type", "#", "Device", "Size", "Path(s)", "Label", "FS"};
    for (int c = COL_TYPE; c <= COL_FS; ++c)
        m_list->InsertColumn(c, columns[c]);
    // AssignIcons inserts the rows, so it must run before WriteSizeTexts and FitColumns, which
    // address rows by index.
    AssignIcons();
    WriteSizeTexts();
    FitColumns();

    m_readOnlyBox = new wxCheckBox(this, wxID_ANY, "&Read only");
    m_readOnlyBox->SetValue(readOnly);
    m_exactSizeBox = new wxCheckBox(this, ID_EXACT_SIZE, "Show &exact size");
    m_exactSizeBox->SetValue(exactSize);
    auto* ok = new wxButton(this, wxID_OK, "&OK");
    ok->SetDefault();
    auto* buttons = new wxBoxSizer(wxHORIZONTAL);
    buttons->Add(m_readOnlyBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    buttons->Add(m_exactSizeBox, 0, wxALIGN_CENTER_VERTICAL | wxALL, 10);
    buttons->AddStretchSpacer();
    buttons->Add(ok, 0, wxALL, 10);
    buttons->Add(new wxButton(this, wxID_CANCEL, "&Cancel"), 0, wxALL, 10);
    auto* sizer = new wxBoxSizer(wxVERTICAL);
    sizer->Add(m_list, 1, wxEXPAND);
    sizer->Add(buttons, 0, wxEXPAND);
    SetSizer(sizer);
    FitListToRows();
}

void OpenDriveDialog::AssignIcons()
{
    const wxSize iconSize(16, 16);
    auto* images = new wxImageList(iconSize.x, iconSize.y, true);
    // Maps each art id to its image index so each kind of icon is loaded once; a failed load is
    // cached as -1 and not retried.
    std::vector<std::pair<wxArtID, int>> loaded;
    for (size_t k = 0; k < m_rows.size(); ++k) {
        const DriveListInfo& row = m_rows[k];
        const wxArtID art = RowArtId(row);
        int image = -1;
        if (!art.empty()) {
            auto known = std::find_if(loaded.begin(), loaded.end(),
                                      [&art](const auto& entry) { return entry.first == art; });
            if (known != loaded.end()) {
                image = known->second;
            } else {
                wxBitmap icon = wxArtProvider::GetBitmap(art, wxART_LIST, iconSize);
                if (icon.IsOk())
                    image = images->Add(icon);
                loaded.emplace_back(art, image);
            }
        }
        // An image of -1 shows the row without an icon.
        long item = m_list->InsertItem(static_cast<long>(k), row.m_type, image);
        m_list->SetItem(item, COL_NUMBER,
                        row.m_isPartition ? wxString() : wxString::Format("%d", row.m_number));
        m_list->SetItem(item, COL_PATHS, row.m_paths);
        m_list->SetItem(item, COL_LABEL, row.m_label);
        m_list->SetItem(item, COL_FS, row.m_fileSystem);
    }
    // AssignImageList gives the list ownership of the image list.
    m_list->AssignImageList(images, wxIMAGE_LIST_SMALL);
}

void OpenDriveDialog::WriteSizeTexts()
{
    for (size_t k = 0; k < m_rows.size(); ++k) {
        // Both texts depend on m_isExactSize, so this runs again whenever that option changes.
        m_list->SetItem(static_cast<long>(k), COL_DEVICE, DriveDeviceText(m_rows[k], m_isExactSize));
        m_list->SetItem(static_cast<long>(k), COL_SIZE, DriveSizeText(m_rows[k], m_isExactSize));
    }
}

void OpenDriveDialog::FitColumns()
{
    for (int c = COL_TYPE; c <= COL_FS; ++c)
        m_list->SetColumnWidth(c, wxLIST_AUTOSIZE_USEHEADER);
}

wxRect OpenDriveDialog::ScreenArea() const
{
    // Uses the parent's display when there is a parent; a window on no known display falls back to
    // display 0.
    const int display = wxDisplay::GetFromWindow(GetParent() ? GetParent() : this);
    return wxDisplay(display == wxNOT_FOUND ? 0u : static_cast<unsigned>(display))
        .GetClientArea();
}

void OpenDriveDialog::FitListToRows()
{
    // With no rows the list keeps its default size.
    if (!m_rows.empty()) {
        wxRect last;
        // The last row's rectangle gives the height of all rows and their width; GetBottom is
        // inclusive, so a bottom of 179 gives a height of 180.
        m_list->GetItemRect(static_cast<long>(m_rows.size() - 1), last);
        m_list->SetInitialSize(
            wxSize(std::max(ColumnsWidth(m_list), last.GetRight()) + 1, last.GetBottom() + 1));
    }
    Fit();
    // Dozens of devices must not push the buttons off the screen.
    const wxRect area = ScreenArea();
    const wxSize dialog = GetSize();
    // A 900-pixel-tall dialog on an 860-pixel work area shrinks the list by 40.
    const wxSize excess(std::max(0, dialog.x - area.width), std::max(0, dialog.y - area.height));
    if (excess.x > 0 || excess.y > 0) {
        m_list->SetInitialSize(m_list->GetSize() - excess);
        Fit();
    }
    // Locks the list's minimum at its final size, so the dialog cannot be shrunk below it.
    m_list->SetMinSize(m_list->GetSize());
}

void OpenDriveDialog::TakeChoice(long row)
{
    // The options are read even when no row is chosen, and m_devicePath then keeps its earlier
    // value.
    m_isReadOnly = m_readOnlyBox->GetValue();
    m_isExactSize = m_exactSizeBox->GetValue();
    if (row >= 0 && static_cast<size_t>(row) < m_rows.size())
        m_devicePath = m_rows[row].m_devicePath;
}

void OpenDriveDialog::OnOK(wxCommandEvent& event)
{
    // Searching from -1 finds the first selected row, or -1 when none is.
    TakeChoice(m_list->GetNextItem(-1, wxLIST_NEXT_ALL, wxLIST_STATE_SELECTED));
    // The event's id is wxID_OK here, the only id this handler is routed for.
    if (IsModal())
        EndModal(event.GetId());
}

void OpenDriveDialog::OnActivated(wxListEvent& event)
{
    TakeChoice(event.GetIndex());
    if (IsModal())
        EndModal(wxID_OK);
}

void OpenDriveDialog::OnExactSize(wxCommandEvent& event)
{
    m_isExactSize = event.IsChecked();
    WriteSizeTexts();
    FitColumns();
    // The window widens until the wider columns show, as far as the screen lets it.
    const int missing = ColumnsWidth(m_list) - m_list->GetClientSize().x;
    // Columns 50 pixels wider than the list's client area widen the window by 50, capped at the
    // work area's width; narrower columns never shrink it.
    if (missing > 0)
        SetSize(std::min(GetSize().x + missing, ScreenArea().width), GetSize().y);
}
