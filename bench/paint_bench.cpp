// The painting rows of the benchmarks, run by ohex_bench, which reads the one result line.
// Needs a display of at least 1920 x 1080 (bench/run.sh starts Xvfb).
// - ohex_bench_paint FILE FRAMES: a hex view filling a 1920 x 1080 client area over a file,
//   32 bytes a line, painted into its back buffer frame after frame:
//     frames N client WxH lines L still MEDIAN P99 scrolling MEDIAN P99   (seconds)
// - ohex_bench_paint --filemap FILE FRAMES: a 38 x 1080 file map over FILE after 50,000
//   one-byte overwrites at random offsets (fixed seed), redrawn after a selection change and
//   after a data change, beside a bare walk of the segment list:
//     filemap frames N segments S rects R selection MEDIAN P99 data MEDIAN P99 walk MEDIAN
//     growth BYTES
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/frame.h>
#include <wx/init.h>

#include "document/hexdoc.h"
#include "document/segment.h"
#include "hexview/changeflags.h"
#include "hexview/hexwnd.h"
#include "util/viewsettings.h"
#include "views/filemap.h"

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

template <class Fn>
double Timed(Fn&& fn)
{
    auto start = std::chrono::steady_clock::now();
    fn();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

uint64_t ResidentBytes()
{
    uint64_t total = 0, resident = 0;
    std::ifstream("/proc/self/statm") >> total >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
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

int MeasureFileMap(const char* path, int frames)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ohex_bench_paint", wxPoint(0, 0));
    auto* view = new HexWnd(frame, nullptr);
    frame->SetClientSize(600, kHeight);
    frame->Show();
    LetToolkitSettle();
    if (!view->IsCreated() || !view->OpenFile(wxString::FromUTF8(path), false))
        return Fail("the view could not open the file writable");
    HexDoc* doc = view->GetDocument();
    std::mt19937_64 random(20261216);
    const uint8_t byte = 0xA5;
    for (int i = 0; i < 50000; ++i)
        if (!doc->ReplaceAt(random() % doc->GetSize(), 1, &byte, 1))
            return Fail("an overwrite was refused");
    uint64_t segments = 0;
    for (const Segment* s = doc->GetHead()->m_pNext; s != doc->GetTail(); s = s->m_pNext)
        ++segments;

    const uint64_t before = ResidentBytes();
    auto* floating = new wxFrame(frame, wxID_ANY, "map", wxPoint(700, 0));
    auto* map = new FileMap(floating, wxSize(38, kHeight));
    floating->SetClientSize(38, kHeight);
    floating->Show();
    LetToolkitSettle();
    map->Invalidate(view, -1);
    if (map->GetGeometry().GetLengthAlong() != kHeight)
        return Fail("the map did not get 1080 pixels along");

    std::vector<double> selection, data, walk;
    for (int i = 0; i < frames; ++i) {
        view->SetSelection(uint64_t(i) * 4096, uint64_t(i) * 4096 + 100, 0, 0);
        selection.push_back(Timed([&] { map->Invalidate(view, CF_SELECTION); }));
        data.push_back(Timed([&] { map->Invalidate(view, CF_DATA); }));
        volatile uint64_t sum = 0;
        walk.push_back(Timed([&] {
            for (const Segment* s = doc->GetHead()->m_pNext; s != doc->GetTail(); s = s->m_pNext)
                sum = sum + s->m_nSourceOffset;
        }));
    }
    const uint64_t growth = ResidentBytes() - before;
    std::printf("filemap frames %d segments %llu rects %d selection %.9f %.9f data %.9f %.9f "
                "walk %.9f growth %llu\n",
                frames, (unsigned long long)segments, map->GetRectanglesDrawn(),
                Percentile(selection, 0.5), Percentile(selection, 0.99), Percentile(data, 0.5),
                Percentile(data, 0.99), Percentile(walk, 0.5), (unsigned long long)growth);
    std::fflush(stdout);
    frame->Destroy();
    LetToolkitSettle();
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const bool fileMap = argc == 4 && std::string(argv[1]) == "--filemap";
    if ((argc != 3 && !fileMap) || std::atoi(argv[argc - 1]) < 1)
        return Fail("usage: ohex_bench_paint [--filemap] FILE FRAMES");
    const char* path = argv[argc - 2];
    int frames = std::atoi(argv[argc - 1]);
    wxApp::SetInstance(new PaintApp);
    if (!wxEntryStart(argc, argv))
        return Fail("no display (run it under Xvfb with a 1920x1080 screen)");
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = fileMap ? MeasureFileMap(path, frames) : Measure(path, frames);
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
