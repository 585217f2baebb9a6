// The frame and its side views on a desktop whose work area is smaller than the screen, under
// a window manager: side views that are ticked are on screen, chosen ones at once; the frame
// stays inside the work area whatever the length of its lines, and keeps room for the hex
// view's lines at its least size; every dialog and tool window stays inside it too.
#include <functional>
#include <set>
#include <string>

#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <wx/menu.h>
#include <wx/modalhook.h>
#include <wx/msgdlg.h>

#include "app/frame_fixture.h"
#include "app/waituntil.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "support/desktop_gui.h"
#include "widgets/wxprompts_gui.h"

namespace {

struct Toggle {
    int command;
    const char* title;
    bool AppSettings::*flag;
};

const Toggle kToggles[] = {
    {IDM_VIEW_FILE_MAP, "Map", &AppSettings::bFileMap},
    {IDM_VIEW_DOC_LIST, "Ranges", &AppSettings::bDocList},
    {IDM_VIEW_NUMBER_VIEW, "Numbers", &AppSettings::bNumberView},
    {IDM_VIEW_STRING_VIEW, "String", &AppSettings::bStringView},
    {IDM_VIEW_STRUCTURE_VIEW, "Structure", &AppSettings::bStructureView},
    {IDM_VIEW_DISASM_VIEW, "Disassembly", &AppSettings::bDisasmView},
    {IDM_VIEW_FAT_VIEW, "FAT32", &AppSettings::bFatView},
    {IDM_VIEW_EXPORT_VIEW, "Exports", &AppSettings::bExportView},
};

// Where a shown window is, with its window manager's frame, once it has stood still there.
wxRect PlacedRect(wxWindow* window)
{
    wxRect last;
    int still = 0;
    EXPECT_TRUE(WaitUntil([&] {
        const wxRect now = Desktop::FrameRect(window);
        still = now == last && gtk_widget_get_mapped(window->GetHandle()) ? still + 1 : 0;
        last = now;
        return still > 50;
    }));
    return last;
}

class ScreenFitTest : public FrameFixture {
protected:
    void SetUp() override
    {
        FrameFixture::SetUp();
        // As the program starts: the size the frame makes for itself.
        m_startSize = wxDefaultSize;
    }

    // openbox with a work area of `workArea`.
    void StartDesktop(const wxSize& workArea)
    {
        if (!m_desktop.Start(workArea))
            GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it) or "
                            "did not come up";
    }

    DataView* ViewTitled(const wxString& title)
    {
        for (DataView* view : m_frame->GetSideViews())
            if (view->GetTitle() == title)
                return view;
        return nullptr;
    }

    // Whether the view's window is shown with a size inside the frame's client area.
    bool OnScreen(const DataView* view)
    {
        const wxWindow* window = view ? view->GetWindow() : nullptr;
        const wxRect client(wxPoint(0, 0), m_frame->GetClientSize());
        return window && window->IsShown() && window->GetSize().x >= 20 &&
               window->GetSize().y >= 20 && client.Contains(window->GetRect());
    }

    // Every toggled view is ticked exactly when it is on screen.
    void ExpectTicksSayWhatIsShown()
    {
        for (const Toggle& toggle : kToggles) {
            SCOPED_TRACE(toggle.title);
            const bool ticked = m_frame->GetMenuBar()->IsChecked(toggle.command);
            EXPECT_EQ(ticked, GetAppSettings().*toggle.flag);
            EXPECT_EQ(ticked, OnScreen(ViewTitled(toggle.title)))
                << "ticked " << ticked << ", window "
                << (ViewTitled(toggle.title) ? ViewTitled(toggle.title)->GetWindow()->IsShown()
                                              : false);
        }
    }

    // The frame has settled: the size it asked for is the one the window manager gave it.
    void WaitForFrameSize()
    {
        wxSize last;
        int still = 0;
        ASSERT_TRUE(WaitUntil([&] {
            const wxSize now = m_frame->GetSize();
            still = now == last ? still + 1 : 0;
            last = now;
            return still > 50 && m_frame->IsShownOnScreen();
        }));
    }

    void ExpectFrameInsideWorkArea()
    {
        const wxRect work = Desktop::WorkArea();
        const wxRect frame = m_frame->GetScreenRect();
        EXPECT_LE(frame.width, work.width);
        EXPECT_LE(frame.height, work.height);
        EXPECT_TRUE(work.Contains(frame))
            << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
    }

    Desktop m_desktop;
};

// Side views chosen from the menu, one after another, at the first-start size: each is on
// screen at once and ticked, and every view the menu ticks is on screen. On a small work area
// not every view has room: a chosen view takes the place of another, which is unticked, never
// ticked and hidden.
struct ChoiceCase {
    const char* name;
    wxSize workArea;
    const char* settings;
    std::vector<int> chosen;
    // How many of the toggled views can be on at once.
    size_t mostOn;
};

class ChosenViewTest : public ScreenFitTest, public ::testing::WithParamInterface<ChoiceCase> {};

TEST_P(ChosenViewTest, AChosenSideViewIsOnScreen)
{
    StartDesktop(GetParam().workArea);
    WriteSettings(GetParam().settings);
    Start({File("data.bin", std::string(4096, 'x'))});
    WaitForFrameSize();
    ExpectTicksSayWhatIsShown();
    ExpectFrameInsideWorkArea();
    for (int command : GetParam().chosen) {
        SCOPED_TRACE(command);
        // One that made way before is chosen again.
        if (m_frame->GetMenuBar()->IsChecked(command))
            SendCommand(command);
        SendCommand(command);
        WaitForFrameSize();
        EXPECT_TRUE(m_frame->GetMenuBar()->IsChecked(command));
        ExpectTicksSayWhatIsShown();
        ExpectFrameInsideWorkArea();
    }
    size_t on = 0;
    for (const Toggle& toggle : kToggles)
        on += GetAppSettings().*toggle.flag ? 1 : 0;
    EXPECT_LE(on, GetParam().mostOn);
}

INSTANTIATE_TEST_SUITE_P(
    WorkAreas, ChosenViewTest,
    ::testing::Values(ChoiceCase{"Roomy",
                                 {1600, 1000},
                                 "",
                                 {IDM_VIEW_DISASM_VIEW, IDM_VIEW_FAT_VIEW, IDM_VIEW_EXPORT_VIEW},
                                 8},
                      ChoiceCase{"Full",
                                 {1280, 720},
                                 "bDisasmView=1\nbFatView=1\n",
                                 {IDM_VIEW_EXPORT_VIEW, IDM_VIEW_NUMBER_VIEW,
                                  IDM_VIEW_STRING_VIEW},
                                 7}),
    [](const ::testing::TestParamInfo<ChoiceCase>& info) { return info.param.name; });

// A start with more views on than the work area has room for: every ticked view is on
// screen, and the frame inside the work area.
TEST_F(ScreenFitTest, AtStartEveryTickedViewIsOnScreen)
{
    StartDesktop(wxSize(1280, 720));
    WriteSettings("bDisasmView=1\nbFatView=1\nbExportView=1\n");
    Start({"-p", "0"});
    WaitForFrameSize();
    ExpectTicksSayWhatIsShown();
    ExpectFrameInsideWorkArea();
    EXPECT_TRUE(OnScreen(ViewTitled("Document History")));
}

// A file handed over by a second start opens in a tab: the views at the right keep their
// columns and widths.
TEST_F(ScreenFitTest, AHandedOverFileLeavesTheRightHandViewsInTheirColumns)
{
    StartDesktop(wxSize(1600, 1000));
    WriteSettings("bDisasmView=1\n");
    Start({File("first.bin", std::string(4096, 'x'))});
    WaitForFrameSize();
    auto rightViews = [&] {
        std::vector<wxRect> rects;
        for (DataView* view : m_frame->GetSideViews())
            if (view->GetDefaultDirection() == DataView::kRight && view->GetWindow()->IsShown())
                rects.push_back(view->GetWindow()->GetRect());
        return rects;
    };
    auto columns = [](const std::vector<wxRect>& rects) {
        std::set<int> lefts;
        for (const wxRect& rect : rects)
            lefts.insert(rect.x);
        return lefts.size();
    };
    const std::vector<wxRect> before = rightViews();
    ASSERT_GE(columns(before), 2u);
    wxArrayString line;
    line.Add("ohex");
    line.Add(File("second.bin", std::string(4096, 'y')));
    m_frame->TakeHandedOverCommandLine(RebuildCommandLine(line), wxString());
    ASSERT_TRUE(WaitUntil([&] { return m_frame->GetHexWnds().size() == 2; }));
    WaitForFrameSize();
    PumpEvents();
    const std::vector<wxRect> after = rightViews();
    ASSERT_EQ(after.size(), before.size());
    EXPECT_EQ(columns(after), columns(before));
    for (size_t i = 0; i < after.size(); ++i)
        EXPECT_GE(after[i].width, before[i].width) << i;
    ExpectTicksSayWhatIsShown();
}

// Lines of any length leave the frame inside the work area, shown; lines wider than the view
// scroll sideways.
class LineLengthTest : public ScreenFitTest, public ::testing::WithParamInterface<int> {};

TEST_P(LineLengthTest, TheFrameFitsTheWorkArea)
{
    StartDesktop(wxSize(1280, 800));
    WriteSettings("iLineBytes=" + std::to_string(GetParam()) + "\nbAdjustLineBytes=0\n");
    // Enough for more lines than the view shows.
    Start({File("data.bin", std::string(16 * 65536, 'x'))});
    WaitForFrameSize();
    ExpectFrameInsideWorkArea();
    auto* hex = dynamic_cast<HexWnd*>(CentreWindow());
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->State().GetSettings().iLineBytes, GetParam());
    EXPECT_GE(hex->State().GetVisibleLines(), 8);
    if (hex->State().GetLineWidth() > hex->GetClientSize().x) {
        EXPECT_GT(hex->GetScrollRange(wxHORIZONTAL), hex->GetScrollThumb(wxHORIZONTAL));
    }
    ExpectTicksSayWhatIsShown();
}

INSTANTIATE_TEST_SUITE_P(Bytes, LineLengthTest, ::testing::Values(1, 16, 64, 65536));

// A stored placement opens inside the work area: one smaller than the frame's least size
// near the work area's bottom right, which the frame outgrows, and one partly off its top left.
class StoredPlacementTest : public ScreenFitTest, public ::testing::WithParamInterface<const char*> {};

TEST_P(StoredPlacementTest, TheFrameOpensInsideTheWorkArea)
{
    StartDesktop(wxSize(1280, 800));
    WriteSettings(std::string("WindowPlacement=") + GetParam() + "\n");
    Start({File("data.bin", std::string(4096, 'x'))});
    const wxRect frame = PlacedRect(m_frame);
    EXPECT_TRUE(Desktop::WorkArea().Contains(frame))
        << frame.x << "," << frame.y << " " << frame.width << "x" << frame.height;
}

INSTANTIATE_TEST_SUITE_P(Placements, StoredPlacementTest,
                         ::testing::Values("320 420 960 378 0", "-300 -200 900 500 0"));

// Made as small as it gets, the frame keeps room for the hex view's lines: whole lines of 16
// bytes, and several of them above the region list.
TEST_F(ScreenFitTest, TheHexViewKeepsItsLinesAtTheLeastSize)
{
    StartDesktop(wxSize(1600, 1000));
    Start({File("data.bin", std::string(70000, 'x'))});
    WaitForFrameSize();
    m_frame->SetSize(wxSize(300, 200));
    WaitForFrameSize();
    auto* hex = dynamic_cast<HexWnd*>(CentreWindow());
    ASSERT_TRUE(hex);
    EXPECT_EQ(hex->State().GetSettings().iLineBytes, 16);
    EXPECT_GE(hex->GetClientSize().x, hex->State().GetLineWidth());
    EXPECT_GE(hex->State().GetVisibleLines(), 8);
    ExpectTicksSayWhatIsShown();
}

// The program's dialogs that are shown, but the console and the frame: where each is.
std::vector<std::pair<wxString, wxRect>> ShownDialogs()
{
    std::vector<std::pair<wxString, wxRect>> found;
    for (wxDialog* dialog : OpenWindows<wxDialog>())
        if (dialog->IsShown())
            found.emplace_back(dialog->GetTitle(), PlacedRect(dialog));
    return found;
}

// While alive, each window shown modally is measured once it is placed and then cancelled.
class MeasureModalWindows : public wxModalDialogHook {
public:
    MeasureModalWindows() { Register(); }
    ~MeasureModalWindows() override { Unregister(); }

    std::vector<std::pair<wxString, wxRect>> placed;

protected:
    int Enter(wxDialog* dialog) override
    {
        dialog->CallAfter([this, dialog] {
            placed.emplace_back(dialog->GetTitle(), PlacedRect(dialog));
            // A message box runs GTK's own modal loop.
            if (dynamic_cast<wxMessageDialog*>(dialog))
                gtk_dialog_response(GTK_DIALOG(dialog->GetHandle()), GTK_RESPONSE_CANCEL);
            else
                dialog->EndModal(dynamic_cast<ExitSaveDialog*>(dialog) ? int(ExitSaveDialog::kCancel)
                                                                        : int(wxID_CANCEL));
        });
        return wxID_NONE;
    }
    void Exit(wxDialog*) override {}
};

struct DialogCase {
    const char* name;
    std::function<void()> open;
};

// Shown over a frame at the bottom right of a work area lower than some of them, each dialog,
// tool window, progress window and box the program shows is inside the work area.
TEST_F(ScreenFitTest, EveryDialogFitsTheWorkArea)
{
    // Lower than the tallest of them, away from the screen's corner.
    const wxRect work(100, 300, 1200, 480);
    if (!m_desktop.Start(work))
        GTEST_SKIP() << "openbox is not installed (scripts/install-deps.sh installs it)";
    // The side views off, so that the frame is small.
    WriteSettings("bNumberView=0\nbStringView=0\nbStructureView=0\nbDefaultReadOnly=0\n");
    Start({File("data.bin", std::string(4096, 'x'))});
    WaitForFrameSize();
    const wxSize frameSize = Desktop::FrameRect(m_frame).GetSize();
    m_frame->Move(work.GetRight() + 1 - frameSize.x, work.GetBottom() + 1 - frameSize.y);
    ASSERT_TRUE(WaitUntil([&] {
        return Desktop::FrameRect(m_frame).GetBottomRight() == work.GetBottomRight();
    }));

    const auto command = [this](int id) { return [this, id] { SendCommand(id); }; };
    // A progress window is up only while its run lasts.
    std::vector<std::pair<wxString, wxRect>> progressWindows;
    const DialogCase cases[] = {
        {"Copy Format", command(IDM_COPY_AS)},
        {"Display settings", command(IDM_SETTINGS)},
        {"Find", command(IDM_FIND)},
        {"Go to", command(IDM_GOTO_ADDRESS)},
        {"Open Drive", command(IDM_OPEN_DRIVE)},
        {"Open Process", command(IDM_OPEN_PROCESS)},
        {"Open Special", command(IDM_OPEN_SPECIAL)},
        {"Special Output", command(IDM_WRITE_SPECIAL)},
        {"Font", command(IDM_FONT)},
        {"About", command(IDM_ABOUT)},
        {"Histogram", command(IDM_HISTOGRAM)},
        {"String collector", command(IDM_COLLECT_STRINGS)},
        {"Exit question",
         [this] {
             SendCommand(IDM_DELETE);
             m_frame->Close(false);
         }},
        {"Message box", [] { WxPrompts().ShowMessage("The end of the file.", "Message"); }},
        {"Properties", [this] { WxPrompts().ShowFileProperties(folder.File("data.bin")); }},
        {"Progress window",
         [&] {
             auto progress = WxPrompts().StartProgress(100, "Counting.", "Progress", 100);
             progressWindows = ShownDialogs();
         }},
    };
    for (const DialogCase& dialogCase : cases) {
        SCOPED_TRACE(dialogCase.name);
        progressWindows.clear();
        MeasureModalWindows modal;
        dialogCase.open();
        PumpEvents();
        std::vector<std::pair<wxString, wxRect>> placed = modal.placed;
        placed.insert(placed.end(), progressWindows.begin(), progressWindows.end());
        // The tool windows stay open beside the frame.
        for (const auto& window : ShownDialogs())
            placed.push_back(window);
        for (wxDialog* dialog : OpenWindows<wxDialog>())
            if (dialog->IsShown())
                dialog->Destroy();
        PumpEvents();
        ASSERT_FALSE(placed.empty()) << "nothing was shown";
        for (const auto& [title, rect] : placed)
            EXPECT_TRUE(work.Contains(rect)) << "\"" << title << "\" at " << rect.x << ","
                                             << rect.y << " " << rect.width << "x"
                                             << rect.height;
    }
}

} // namespace
