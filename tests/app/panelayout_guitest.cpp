// What the default layout shows: the docked region list and structure view at the frame's
// opening size and at a large one.
#include <fstream>
#include <string>

#include <gtest/gtest.h>
#include <wx/button.h>
#include <wx/filename.h>
#include <wx/listctrl.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "hexview/hexwnd.h"
#include "util/regionlist.h"
#include "views/doclist.h"
#include "views/structureview.h"

namespace {

const char kStructures[] =
    "struct hdr { int count; short kind; char name[8]; int64 stamp; int next; int last; };\n";

// The rows a report list has room for: the height below its header over a row's height.
int VisibleRows(wxListCtrl* list)
{
    wxRect row;
    if (list->GetItemCount() == 0 || !list->GetItemRect(0, row) || row.height <= 0)
        return 0;
    int header = 0;
    for (wxWindow* child : list->GetChildren())
        if (child->GetPosition().y == 0 && child->GetSize().y < list->GetClientSize().y)
            header = std::max(header, child->GetSize().y);
    return (list->GetClientSize().y - header) / row.height;
}

// Where column `column` ends, in the list's client coordinates.
int ColumnRight(wxListCtrl* list, int column)
{
    int right = 0;
    for (int c = 0; c <= column; ++c)
        right += list->GetColumnWidth(c);
    return right;
}

class PaneLayoutTest : public FrameFixture, public ::testing::WithParamInterface<wxSize> {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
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

    // The frame at the size under test, its panes laid out for it.
    void StartAtSize(const std::vector<std::string>& args)
    {
        Start(args);
        m_frame->SetSize(GetParam());
        wxWindow* ranges = m_frame->GetDocList();
        ASSERT_TRUE(WaitUntil([&] {
            return m_frame->GetSize() == GetParam() &&
                   ranges->GetScreenRect().GetRight() > m_frame->GetScreenRect().GetRight() - 30;
        }));
        PumpEvents();
    }

    wxListCtrl* Ranges() { return m_frame->GetDocList()->GetList(); }
    wxListCtrl* Members() { return m_frame->GetStructureView()->GetMemberList(); }
};

TEST_P(PaneLayoutTest, TheRegionListAndTheStructureViewShowTheirRowsAndColumns)
{
    StartAtSize({"-p", "0"});
    ASSERT_GT(Ranges()->GetItemCount(), 5);
    EXPECT_GE(VisibleRows(Ranges()), 5);
    for (int column : {kColumnOffset, kColumnSize, kColumnAccess})
        EXPECT_LE(ColumnRight(Ranges(), column), Ranges()->GetClientSize().x) << column;

    ASSERT_EQ(Members()->GetItemCount(), 6);
    EXPECT_GE(VisibleRows(Members()), 5);
    for (int column : {StructureView::kNameColumn, StructureView::kTypeColumn,
                       StructureView::kValueColumn})
        EXPECT_LE(ColumnRight(Members(), column), Members()->GetClientSize().x) << column;

    // Two buttons, apart, each wide enough for its label.
    auto* next = wxDynamicCast(m_frame->GetStructureView()->FindWindow(StructureView::ID_NEXT),
                               wxButton);
    auto* prev = wxDynamicCast(m_frame->GetStructureView()->FindWindow(StructureView::ID_PREV),
                               wxButton);
    ASSERT_TRUE(next && prev);
    EXPECT_GE(prev->GetPosition().x - next->GetRect().GetRight(), 3);
    for (wxButton* button : {next, prev})
        EXPECT_GT(button->GetSize().x, button->GetTextExtent(button->GetLabelText()).x);
}

INSTANTIATE_TEST_SUITE_P(Sizes, PaneLayoutTest,
                         ::testing::Values(wxSize(600, 500), wxSize(1600, 1000)),
                         [](const ::testing::TestParamInfo<wxSize>& info) {
                             return std::to_string(info.param.x) + "x" +
                                    std::to_string(info.param.y);
                         });

} // namespace
