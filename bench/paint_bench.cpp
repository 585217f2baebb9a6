// The full-repaint row of the benchmarks: a hex view filling a 1920 x 1080 client area over a
// file, 32 bytes a line, painted into its back buffer frame after frame. Needs a display of at
// least that size (bench/run.sh starts Xvfb); ohex_bench runs it and reads its one result line:
//   frames N client WxH lines L still MEDIAN P99 scrolling MEDIAN P99   (seconds)
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "hexview/hexwnd.h"
#include "util/viewsettings.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kLineBytes = 32;

class PaintApp : public wxApp {
public:
    bool OnInit() override { return true; }
};

void LetToolkitSettle()
{
    for (int round = 0; round < 10; ++round) {
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    wxTheApp->ProcessIdle();
}

double Percentile(std::vector<double> values, double fraction)
{
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values.empty() ? 0 : values[std::max<size_t>(rank, 1) - 1];
}

double TimedRender(HexWnd& view, wxBitmap& bitmap)
{
    auto start = std::chrono::steady_clock::now();
    view.RenderToBitmap(bitmap);
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

int Fail(const char* what)
{
    std::fprintf(stderr, "ohex_bench_paint: %s\n", what);
    return 1;
}

// Paints `frames` frames of the same screen, then `frames` frames each a page further on.
int Measure(const char* path, int frames)
{
    wxRect screen = wxDisplay(0u).GetGeometry();
    if (screen.width < kWidth || screen.height < kHeight)
        return Fail("the display is smaller than 1920x1080");
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ohex_bench_paint", wxPoint(0, 0));
    auto* view = new HexWnd(frame, nullptr);
    frame->SetClientSize(kWidth, kHeight);
    frame->Show();
    LetToolkitSettle();
    if (!view->IsCreated() || !view->OpenFile(wxString::FromUTF8(path), true))
        return Fail("the view could not open the file");
    ViewSettings settings = view->GetSettings();
    settings.iLineBytes = kLineBytes;
    settings.bAdjustLineBytes = false;
    view->ApplySettings(settings);
    LetToolkitSettle();
    // The view's scroll bars take their room out of the window: grow the frame by that much.
    wxSize bars = view->GetSize() - view->GetClientSize();
    frame->SetClientSize(kWidth + bars.x, kHeight + bars.y);
    LetToolkitSettle();
    wxSize client = view->GetClientSize();
    if (client.x != kWidth || client.y != kHeight) {
        std::fprintf(stderr, "ohex_bench_paint: client area %dx%d\n", client.x, client.y);
        return Fail("the view did not get a 1920x1080 client area");
    }

    wxBitmap bitmap(client);
    TimedRender(*view, bitmap); // the first paint builds the glyph cache
    std::vector<double> still, scrolling;
    for (int i = 0; i < frames; ++i)
        still.push_back(TimedRender(*view, bitmap));
    const uint64_t page = uint64_t(std::max(view->GetVisibleLines(), 1));
    const uint64_t lines = view->GetLineCount();
    for (int i = 0; i < frames; ++i) {
        view->ScrollTo(lines > page ? (uint64_t(i) + 1) * page % (lines - page) : 0, -1);
        scrolling.push_back(TimedRender(*view, bitmap));
    }
    std::printf("frames %d client %dx%d lines %d still %.9f %.9f scrolling %.9f %.9f\n", frames,
                client.x, client.y, view->GetVisibleLines(), Percentile(still, 0.5),
                Percentile(still, 0.99), Percentile(scrolling, 0.5), Percentile(scrolling, 0.99));
    std::fflush(stdout);
    frame->Destroy();
    LetToolkitSettle();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || std::atoi(argv[2]) < 1)
        return Fail("usage: ohex_bench_paint FILE FRAMES");
    const char* path = argv[1];
    int frames = std::atoi(argv[2]);
    wxApp::SetInstance(new PaintApp);
    if (!wxEntryStart(argc, argv))
        return Fail("no display (run it under Xvfb with a 1920x1080 screen)");
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = Measure(path, frames);
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
