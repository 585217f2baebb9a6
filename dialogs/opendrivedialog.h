// "Open Drive": the disks, their partitions and the volumes, for opening a raw device.
#pragma once

#include <vector>

#include <wx/dialog.h>

#include "models/driverows.h"
#include "platform/sysblock.h"

class wxCheckBox;
class wxListCtrl;
class wxListEvent;

class OpenDriveDialog : public wxDialog {
public:
    // Scans the drives under `roots`. `readOnly` and `exactSize` are the boxes' first states.
    OpenDriveDialog(wxWindow* parent, bool readOnly, bool exactSize,
                    const SysBlockRoots& roots = SysBlockRoots());

    // The chosen row's device; empty when OK was pressed with no row selected.
    const wxString& GetDevicePath() const { return m_devicePath; }
    bool IsReadOnly() const { return m_isReadOnly; }
    bool IsExactSize() const { return m_isExactSize; }

    wxListCtrl* GetList() const { return m_list; }

    virtual void OnOK(wxCommandEvent& event);
    virtual void OnActivated(wxListEvent& event);
    virtual void OnExactSize(wxCommandEvent& event);

private:
    void WriteSizeTexts();
    void AssignIcons();
    // Takes both boxes and, for a row that exists, its device.
    void TakeChoice(long row);
    // Each column as wide as its header and its texts.
    void FitColumns();
    // The work area of the screen the window is on.
    wxRect ScreenArea() const;
    // The list shows every row, unless that would not fit on the screen.
    void FitListToRows();

    std::vector<DriveListInfo> m_rows;
    wxListCtrl* m_list;
    wxCheckBox* m_readOnlyBox;
    wxCheckBox* m_exactSizeBox;
    wxString m_devicePath;
    bool m_isReadOnly;
    bool m_isExactSize;

    wxDECLARE_EVENT_TABLE();
};
