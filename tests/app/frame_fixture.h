// A fixture that starts main frames over command lines, with a settings file of the test
// program's own, and the helpers the frame tests share.
#pragma once

#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <wx/app.h>
#include <wx/listctrl.h>
#include <wx/log.h>
#include <wx/testing.h>
#include <wx/uiaction.h>
#include <wx/weakref.h>

#include "app/oxframe.h"
#include "dialogs/exitsavedialog.h"
#include "models/cmdline.h"
#include "settings/appsettings.h"
#include "settings/settingsfile.h"
#include "settings/viewsettings.h"
#include "support/doc_fixtures.h"
#include "support/guiutil_gui.h"
#include "support/scripted_prompts.h"
#include "views/dataview.h"

// Answers the unsaved-documents question with `choice` instead of showing it.
class AnswerExitSave : public wxExpectModalBase<ExitSaveDialog, AnswerExitSave> {
public:
    explicit AnswerExitSave(int choice) : m_choice(choice) {}

protected:
    int OnInvoked(ExitSaveDialog*) const override { return m_choice; }

private:
    int m_choice;
};

// The top-level windows of class `Dialog` that are not on their way out, oldest first.
template <class Dialog>
std::vector<Dialog*> OpenWindows()
{
    std::vector<Dialog*> found;
    for (wxWindow* w : wxTopLevelWindows)
        if (auto* d = dynamic_cast<Dialog*>(w); d && !wxTheApp->IsScheduledForDestruction(d))
            found.push_back(d);
    return found;
}

// The settings file of this test program: its own folder, decided before anything reads it.
inline const wxString& FrameTestSettingsFile()
{
    static TempFolder folder;
    static const wxString path = [] {
        SetConfigFolderOverride(folder.Path());
        return GetSettingsFilePath();
    }();
    return path;
}

class FrameFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A logged error must fail a test, not wait in a message box.
        delete wxLog::SetActiveTarget(new wxLogStderr);
        if (wxFileExists(FrameTestSettingsFile()))
            wxRemoveFile(FrameTestSettingsFile());
        GetAppSettings() = AppSettings();
        LastUsedViewSettings() = ViewSettings();
    }

    void TearDown() override
    {
        if (m_frame) {
            m_frame->Destroy();
            PumpEvents();
        }
    }

    // A file in the test's folder; its path.
    std::string File(const std::string& name, const std::string& bytes = "0123456789")
    {
        std::ofstream(folder.File(name), std::ios::binary) << bytes;
        return folder.File(name);
    }

    // A menu command sent to the frame, as a menu or a key sends it.
    void SendCommand(int id)
    {
        wxCommandEvent event(wxEVT_MENU, id);
        m_frame->GetEventHandler()->ProcessEvent(event);
        PumpEvents();
    }

    void WriteSettings(const std::string& text)
    {
        std::ofstream(FrameTestSettingsFile().ToStdString()) << text;
    }

    wxString ReadSetting(const wxString& key)
    {
        std::unique_ptr<wxFileConfig> config = OpenSettingsFile(FrameTestSettingsFile());
        return config->Read(key, "<missing>");
    }

    // A shown frame of class `Frame` over the command line "ohex" followed by `args`.
    template <class Frame = oxFrame>
    Frame* Start(const std::vector<std::string>& args)
    {
        wxArrayString items;
        items.Add("ohex");
        for (const std::string& arg : args)
            items.Add(wxString::FromUTF8(arg));
        auto* frame = new Frame(false, RebuildCommandLine(items), wxString());
        m_frame = frame;
        // A stored placement still wins when the frame is shown.
        if (m_startSize != wxDefaultSize)
            m_frame->SetSize(m_startSize);
        m_frame->Show();
        PumpEvents();
        return frame;
    }

    // Closes the frame as its close box would; true when it went.
    bool Close()
    {
        wxWeakRef<wxFrame> alive(m_frame);
        m_frame->Close(false);
        PumpEvents();
        if (alive)
            return false;
        m_frame = nullptr;
        return true;
    }

    wxWindow* CentreWindow() { return m_frame->GetDockingManager().GetPane("HexWnd").window; }

    void CloseTab()
    {
        wxCommandEvent event(wxEVT_MENU);
        m_frame->OnCloseTab(event);
        PumpEvents();
    }

    // Clicks a row of a list in side view `view` with the mouse, twice for `twice`; the other
    // side views are hidden to give the list their room on the screen.
    void ClickListRow(DataView* view, wxListCtrl* list, long row, bool twice)
    {
        wxAuiManager& manager = m_frame->GetDockingManager();
        for (DataView* other : m_frame->GetSideViews())
            if (other != view)
                manager.GetPane(other->GetWindow()).Hide();
        manager.Update();
        PumpEvents();
        wxRect rect;
        ASSERT_TRUE(list->GetItemRect(row, rect));
        wxUIActionSimulator sim;
        sim.MouseMove(list->ClientToScreen(wxPoint(rect.x + 20, rect.y + rect.height / 2)));
        PumpEvents();
        if (twice)
            sim.MouseDblClick();
        else
            sim.MouseClick();
        PumpEvents();
    }

    TempFolder folder;
    ScriptedPrompts prompts;
    oxFrame* m_frame = nullptr;
    // The size Start gives a frame: one with room for the side views beside the hex view,
    // which give way in a small frame. wxDefaultSize starts it as the program does.
    wxSize m_startSize = wxSize(1600, 1000);
};
