// The frame's docking manager draws only what a paint reaches outside the panes' windows.
#include "widgets/dockingmanager_gui.h"

#include <gtest/gtest.h>
#include <wx/aui/dockart.h>
#include <wx/dcclient.h>
#include <wx/frame.h>

#include "app/waituntil.h"

namespace {

class CountingArt : public wxAuiDefaultDockArt {
public:
    void DrawCaption(wxDC& dc, wxWindow* window, const wxString& text, const wxRect& rect,
                     wxAuiPaneInfo& pane) override
    {
        ++captions;
        wxAuiDefaultDockArt::DrawCaption(dc, window, text, rect, pane);
    }
    int captions = 0;
};

// A window that counts its paints.
class Painted : public wxWindow {
public:
    explicit Painted(wxWindow* parent) : wxWindow(parent, wxID_ANY)
    {
        Bind(wxEVT_PAINT, [this](wxPaintEvent&) {
            wxPaintDC dc(this);
            ++paints;
        });
    }
    int paints = 0;
};

class DockingManagerTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        m_frame = new wxFrame(nullptr, wxID_ANY, "docking", wxPoint(0, 0), wxSize(600, 400));
        m_manager.SetManagedWindow(m_frame);
        m_manager.SetArtProvider(m_art = new CountingArt);
        m_centre = new Painted(m_frame);
        m_manager.AddPane(m_centre, wxAuiPaneInfo().CenterPane().Name("centre"));
        for (const char* name : {"one", "two", "three"}) {
            auto* side = new Painted(m_frame);
            m_sides.push_back(side);
            m_manager.AddPane(side, wxAuiPaneInfo().Right().Name(name).Caption(name));
        }
        m_manager.Update();
        m_frame->Show();
        ASSERT_TRUE(WaitUntil([this] { return m_centre->paints > 0 && m_art->captions >= 3; }));
        PumpEvents();
        // Whatever the first layout left to draw is drawn now.
        m_frame->Update();
    }
    void TearDown() override
    {
        m_manager.UnInit();
        m_frame->Destroy();
        PumpEvents();
    }

    // Repaints part of `window` at once, as a view does after a change.
    static void RepaintNow(Painted* window, const wxRect& rect)
    {
        const int before = window->paints;
        window->Refresh(false, &rect);
        window->Update();
        ASSERT_TRUE(WaitUntil([&] { return window->paints > before; }));
    }

    wxFrame* m_frame = nullptr;
    DockingManager m_manager;
    CountingArt* m_art = nullptr;
    Painted* m_centre = nullptr;
    std::vector<Painted*> m_sides;
};

TEST_F(DockingManagerTest, RepaintsInsideThePanesDrawNoCaption)
{
    m_art->captions = 0;
    RepaintNow(m_centre, wxRect(m_centre->GetClientSize()));
    // Two windows far apart: their bounding box reaches over the captions between them.
    const wxRect corner(0, 0, 10, 10);
    m_centre->Refresh(false, &corner);
    RepaintNow(m_sides.back(), wxRect(m_sides.back()->GetClientSize()));
    PumpEvents();
    EXPECT_EQ(m_art->captions, 0);
}

TEST_F(DockingManagerTest, AWholeFramePaintDrawsEveryCaption)
{
    m_art->captions = 0;
    m_frame->Refresh();
    m_frame->Update();
    ASSERT_TRUE(WaitUntil([this] { return m_art->captions >= 3; }));
    PumpEvents();
    EXPECT_EQ(m_art->captions, 3);
}

} // namespace
