// What the default layout shows: the docked region list and structure view at the frame's
// opening size and at a large one, the region list's sash, and every side view at once.
#include <algorithm>
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/aui/aui.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>
#include <wx/statusbr.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "hexview/hexwnd.h"
#include "models/regionlist.h"
#include "views/doclist.h"
#include "views/exportview.h"
#include "views/numberview.h"
#include "views/structureview.h"
#include "widgets/listctrlutil_gui.h"

namespace {

const char kStructures[] =
    "struct hdr { int count; short kind; char name[8]; int64 stamp; int next; int last; };\n";

// The rows a report list has room for.
int VisibleRows(wxListCtrl* list)
{
    wxRect row;
    if (list->GetItemCount() == 0 || !list->GetItemRect(0, row) || row.height <= 0)
        return 0;
    return ReportRowsWindow(list)->GetClientSize().y / row.height;
}

// Where column `column` ends, and the width its rows are shown in.
int ColumnRight(wxListCtrl* list, int column)
{
    int right = 0;
    for (int c = 0; c <= column; ++c)
        right += list->GetColumnWidth(c);
    return right;
}

int RowsWidth(wxListCtrl* list)
{
    return ReportRowsWindow(list)->GetClientSize().x;
}

struct LayoutCase {
    wxSize size;
    bool process;
};

std::string CaseName(const LayoutCase& layout)
{
    return std::to_string(layout.size.x) + "x" + std::to_string(layout.size.y) +
           (layout.process ? "Process" : "File");
}

void PrintTo(const LayoutCase& layout, std::ostream* out)
{
    *out << CaseName(layout);
}

class PaneLayoutTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        m_startSize = wxDefaultSize;
        FrameTestSettingsFile();
        // The settings folder may have gone with the test that made it.
        wxFileName::Mkdir(wxFileName(GetStructuresFilePath()).GetPath(), wxS_DIR_DEFAULT,
                          wxPATH_MKDIR_FULL);
        std::ofstream(GetStructuresFilePath().utf8_string(), std::ios::binary) << kStructures;
    }

    void TearDown() override
    {
        FrameFixture::TearDown();
        wxRemoveFile(GetStructuresFilePath());
    }

    // The frame at `size`, or as wide as the hex view needs, its panes laid out for it.
    void StartAtSize(const std::vector<std::string>& args, const wxSize& size)
    {
        Start(args);
        m_frame->SetSize(size);
        ASSERT_TRUE(WaitUntil([&] {
            wxSize expected = size;
            expected.IncTo(m_frame->GetMinSize());
            return m_frame->GetSize() == expected &&
                   m_frame->GetDocList()->GetScreenRect().GetBottom() >
                       m_frame->GetScreenRect().GetBottom() - 60;
        }));
        PumpEvents();
    }

    // The hex view shows its lines, of `lineBytes` bytes or more, whole up to 16 bytes, and
    // longer ones scroll sideways; every side view shown has at least its least size, inside
    // the frame.
    void ExpectEveryPaneHasRoom(int lineBytes)
    {
        auto* hex = dynamic_cast<HexWnd*>(CentreWindow());
        ASSERT_TRUE(hex);
        EXPECT_GE(hex->State().GetSettings().iLineBytes, lineBytes);
        if (hex->State().GetSettings().iLineBytes <= 16) {
            EXPECT_GE(hex->GetClientSize().x, hex->State().GetLineWidth());
        } else if (hex->GetClientSize().x < hex->State().GetLineWidth()) {
            EXPECT_GT(hex->GetScrollRange(wxHORIZONTAL), hex->GetScrollThumb(wxHORIZONTAL));
        }
        const wxRect client(m_frame->GetClientAreaOrigin(), m_frame->GetClientSize());
        for (DataView* view : m_frame->GetSideViews()) {
            wxWindow* window = view->GetWindow();
            if (!window->IsShown())
                continue;
            SCOPED_TRACE(view->GetTitle().utf8_string());
            const wxSize least = view->GetPaneLeastSize();
            EXPECT_GE(window->GetSize().x, std::max(least.x, 20));
            EXPECT_GE(window->GetSize().y, std::max(least.y, 20));
            EXPECT_TRUE(client.Contains(window->GetRect())) << window->GetRect().GetBottom();
        }
    }

    wxListCtrl* Ranges() { return m_frame->GetDocList()->GetList(); }
    wxListCtrl* Members() { return m_frame->GetStructureView()->GetMemberList(); }
};

class DefaultLayoutTest : public PaneLayoutTest,
                          public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(DefaultLayoutTest, TheRegionListAndTheStructureViewShowTheirRowsAndColumns)
{
    const LayoutCase& param = GetParam();
    StartAtSize(param.process ? std::vector<std::string>{"-p", "0"}
                              : std::vector<std::string>{File("data.bin", std::string(64, 'x'))},
                param.size);
    ASSERT_GT(Ranges()->GetItemCount(), 0);
    EXPECT_GE(VisibleRows(Ranges()), 5);
    if (param.process && param.size.x >= 1000) {
        ASSERT_GT(Ranges()->GetItemCount(), 5);
        for (int column : {kColumnOffset, kColumnSize, kColumnAccess})
            EXPECT_LE(ColumnRight(Ranges(), column), RowsWidth(Ranges())) << column;
    }

    // The frame makes room for the side views that are on beside the hex view's 16 bytes a
    // line: every view shown keeps its least size inside the frame.
    ExpectEveryPaneHasRoom(16);
    // The structure view, which is on, shows its members and buttons whole.
    ASSERT_TRUE(m_frame->GetStructureView()->IsShown());
    {
        ASSERT_EQ(Members()->GetItemCount(), 6);
        EXPECT_GE(VisibleRows(Members()), 5);
        for (int column :
             {StructureView::kNameColumn, StructureView::kTypeColumn, StructureView::kValueColumn})
            EXPECT_LE(ColumnRight(Members(), column), RowsWidth(Members())) << column;

        // Two buttons, apart, each wide enough for its label.
        auto* next = wxDynamicCast(m_frame->GetStructureView()->FindWindow(StructureView::ID_NEXT),
                                   wxButton);
        auto* prev = wxDynamicCast(m_frame->GetStructureView()->FindWindow(StructureView::ID_PREV),
                                   wxButton);
        ASSERT_TRUE(next && prev);
        EXPECT_FALSE(next->GetRect().Intersects(prev->GetRect()));
        EXPECT_GE(prev->GetPosition().x - next->GetRect().GetRight(), 3);
        for (wxButton* button : {next, prev})
            EXPECT_GT(button->GetSize().x, button->GetTextExtent(button->GetLabelText()).x);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, DefaultLayoutTest,
    ::testing::Values(LayoutCase{{600, 500}, false}, LayoutCase{{600, 500}, true},
                      LayoutCase{{1600, 1000}, false}, LayoutCase{{1600, 1000}, true}),
    [](const ::testing::TestParamInfo<LayoutCase>& info) { return CaseName(info.param); });

// A drag of the sash above the region list's caption makes the list higher, and it stays
// docked.
TEST_F(PaneLayoutTest, DraggingTheRegionListsSashResizesIt)
{
    StartAtSize({File("data.bin")}, wxSize(600, 500));
    wxAuiManager& manager = m_frame->GetDockingManager();
    wxAuiDockArt* art = manager.GetArtProvider();
    wxWindow* ranges = m_frame->GetDocList();
    const int before = ranges->GetSize().y;
    const wxRect screen = ranges->GetScreenRect();
    const int sashY = screen.y - art->GetMetric(wxAUI_DOCKART_CAPTION_SIZE) -
                      art->GetMetric(wxAUI_DOCKART_PANE_BORDER_SIZE) -
                      art->GetMetric(wxAUI_DOCKART_SASH_SIZE) / 2 - 1;
    const wxPoint start(screen.x + screen.width / 2, sashY);

    wxUIActionSimulator sim;
    sim.MouseMove(start);
    PumpEvents();
    sim.MouseDown();
    PumpEvents();
    for (int step = 1; step <= 6; ++step) {
        sim.MouseMove(start - wxPoint(0, 10 * step));
        PumpEvents();
    }
    sim.MouseUp();
    ASSERT_TRUE(WaitUntil(
        [&] { return ranges->GetSize().y != before || !manager.GetPane(ranges).IsDocked(); }, 5));
    PumpEvents();
    EXPECT_TRUE(manager.GetPane(ranges).IsDocked());
    EXPECT_GE(ranges->GetSize().y, before + 50);
    EXPECT_EQ(ranges->GetParent(), m_frame);
}

// With every side view on at the opening size, no pane is squeezed away (the toolkit's
// complaints about too small controls fail the test, too).
TEST_F(PaneLayoutTest, EverySideViewKeepsRoomAtTheOpeningSize)
{
    WriteSettings("bDisasmView=1\nbFatView=1\nbExportView=1\n");
    StartAtSize({"-p", "0"}, wxSize(600, 500));
    ASSERT_EQ(m_frame->GetSideViews().size(), 9u);
    for (DataView* view : m_frame->GetSideViews()) {
        if (!view->GetWindow()->IsShown())
            continue;
        const wxSize size = view->GetWindow()->GetSize();
        EXPECT_GE(size.x, 20) << view->GetTitle();
        EXPECT_GE(size.y, 20) << view->GetTitle();
    }
    EXPECT_GE(CentreWindow()->GetSize().x, 20);
}

// The frame from its first-start size up to a large one, with the default views and with
// every view on: the hex view keeps 16 bytes a line with its panes whole, every side view
// shown has at least its least size inside the frame, the large frame shows the number view
// whole, and the status bar shows all its fields. A GTK or GLib message from
// the start on fails the test, too.
struct ResizeCase {
    const char* name;
    const char* settings;
    int lineBytes;
};

class ResizeLayoutTest : public PaneLayoutTest, public ::testing::WithParamInterface<ResizeCase> {};

TEST_P(ResizeLayoutTest, TheHexViewKeepsItsLinesAndTheSideViewsTheirRoom)
{
    WriteSettings(GetParam().settings);
    Start({File("data.bin", std::string(4096, 'x'))});
    ASSERT_TRUE(dynamic_cast<HexWnd*>(CentreWindow()));
    const wxSize sizes[] = {{600, 500}, {800, 600}, {1024, 768}, {1280, 900}, {1600, 1000},
                            {700, 550}};
    for (const wxSize& size : sizes) {
        SCOPED_TRACE(std::to_string(size.x) + "x" + std::to_string(size.y));
        m_frame->SetSize(size);
        wxSize expected = size;
        ASSERT_TRUE(WaitUntil([&] {
            expected = size;
            expected.IncTo(m_frame->GetMinSize());
            return m_frame->GetSize() == expected;
        }));
        PumpEvents();

        ExpectEveryPaneHasRoom(GetParam().lineBytes);
        // With every view on, the columns at the right share what the hex view leaves.
        if (size == wxSize(1600, 1000) && !m_frame->GetExportView()) {
            for (DataView* view : {static_cast<DataView*>(m_frame->GetNumberView())})
                if (view) {
                    SCOPED_TRACE(view->GetTitle().utf8_string());
                    ASSERT_TRUE(view->GetWindow()->IsShown());
                    EXPECT_GE(view->GetWindow()->GetSize().y, view->GetPaneContentSize().y);
                    EXPECT_GE(view->GetWindow()->GetSize().x, view->GetPaneContentSize().x);
                }
        }
        wxStatusBar* bar = m_frame->GetStatusBar();
        ASSERT_TRUE(bar);
        for (int field = 1; field < bar->GetFieldsCount(); ++field) {
            wxRect rect;
            ASSERT_TRUE(bar->GetFieldRect(field, rect));
            EXPECT_GT(rect.width, 0) << field;
            EXPECT_LE(rect.GetRight(), bar->GetClientSize().x) << field;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Views, ResizeLayoutTest,
    ::testing::Values(ResizeCase{"Default", "", 16},
                      ResizeCase{"AllViews", "bDisasmView=1\nbFatView=1\nbExportView=1\n", 16},
                      ResizeCase{"LongLines",
                                 "bDisasmView=1\nbFatView=1\nbExportView=1\niLineBytes=24\n",
                                 24}),
    [](const ::testing::TestParamInfo<ResizeCase>& info) { return info.param.name; });

} // namespace
