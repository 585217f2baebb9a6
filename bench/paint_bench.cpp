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
// - ohex_bench_paint --disasm FILE: the disassembly view filling in the listing of the whole
//   file, and one SetValue of the same text into a plain text control beside it:
//     disasm lines L pieces P longest STEP whole TIME setvalue TIME   (seconds)
// - ohex_bench_paint --add32 FILE RUNS: Add32 (adding 1) over the first MiB of FILE as the
//   program's window runs it, the default side views shown, until every view is current;
//   beside the engine alone over the same document without a view, and the whole command
//   with its prompt (answered at once):
//     add32 runs N window MEDIAN engine MEDIAN command MEDIAN notices N fastest window MIN
//     engine MIN
//   (seconds; the notices the view had of one command)
// - ohex_bench_paint --find-window FILE RUNS, --save-window FILE COPY RUNS,
//   --histogram-window FILE RUNS: a command of the program's window with its progress window,
//   in the main frame with its default side views, from the command to its end; beside its
//   engine over the same document, without a progress window or a view:
//     KIND runs N window MEDIAN engine MEDIAN fastest window MIN engine MIN   (seconds)
// - ohex_bench_paint --find-dialog FILE RUNS: Return in the Find dialog, its hex box filled,
//   from the key to the match selected and the dialog gone; beside the F3 key in the hex view
//   for the same bytes, from the key to the match selected; both keys pressed on the display:
//     finddialog runs N window MEDIAN engine MEDIAN fastest window MIN engine MIN
//   ("window" the dialog's Return, "engine" F3).
//   The find is F3 (menu command "Find Next") for the file's last 13 bytes from its start; the
//   save inserts a byte in the middle and saves through "Save File" (answered COPY) to a new
//   file, which it deletes after each run; the histogram covers the whole file.
// - ohex_bench_paint --sideviews RUNS: the region list rebuilt over 65,000 regions sorted by
//   size; the document history filled from 100,000 undo steps, and refreshed after one more:
//     regions N rebuild MEDIAN P99
//     history N fill MEDIAN P99 refresh MEDIAN P99
#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <random>
#include <string>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include <wx/app.h>
#include <wx/bitmap.h>
#include <wx/display.h>
#include <wx/evtloop.h>
#include <wx/frame.h>
#include <wx/init.h>
#include <wx/sizer.h>
#include <wx/modalhook.h>
#include <wx/timer.h>
#include <wx/uiaction.h>

#include "app/oxframe.h"
#include "dialogs/finddialog.h"
#include "dialogs/histogramdialog.h"
#include "dialogs/recentchoice.h"
#include "document/docview.h"
#include "document/hexdoc.h"
#include "document/segment.h"
#include "document/unsaveddatasource.h"
#include "hexview/changeflags.h"
#include "hexview/commandids.h"
#include "hexview/hexwnd.h"
#include "models/cmdline.h"
#include "document/search.h"
#include "models/regionlist.h"
#include "settings/appsettings.h"
#include "util/scrollmath.h"
#include "settings/settingsfile.h"
#include "settings/viewsettings.h"
#include "tools/hextools.h"
#include "tools/histogram.h"
#include "util/bytebuffer.h"
#include "views/disasmview.h"
#include "views/dochistoryview.h"
#include "views/doclist.h"
#include "views/filemap.h"
#include "widgets/wxprompts_gui.h"

namespace {

constexpr int kWidth = 1920, kHeight = 1080, kLineBytes = 32;
// A process may map about as many regions; an editing session may leave that many steps.
constexpr int kRegions = 65000, kSteps = 100000;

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

// LetToolkitSettle, then all the drawing that waits in the frame done: GTK 3 draws at the
// ticks of its frame clock, which a yield does not wait for.
void LetFrameSettle(wxWindow& frame)
{
    LetToolkitSettle();
    frame.Update();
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
    ViewSettings settings = view->State().GetSettings();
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
    const uint64_t page = uint64_t(std::max(view->State().GetVisibleLines(), 1));
    const uint64_t lines = view->State().GetLineCount();
    for (int i = 0; i < frames; ++i) {
        view->ScrollTo(lines > page ? (uint64_t(i) + 1) * page % (lines - page) : 0, -1);
        scrolling.push_back(TimedRender(*view, bitmap));
    }
    std::printf("frames %d client %dx%d lines %d still %.9f %.9f scrolling %.9f %.9f\n", frames,
                client.x, client.y, view->State().GetVisibleLines(), Percentile(still, 0.5),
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
    HexDoc* doc = view->State().GetDocument();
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

// Runs an event loop from a start until a condition holds and the toolkit has done the work
// that follows (laying out the text): until the next idle time. A timer of 2 ms shows the
// longest time the loop was kept from its ticks.
class LoopTimer : public wxTimer {
public:
    using Clock = std::chrono::steady_clock;

    explicit LoopTimer(std::function<bool()> done) : m_done(std::move(done))
    {
        wxTheApp->Bind(wxEVT_IDLE, &LoopTimer::OnIdle, this);
    }
    ~LoopTimer() override { wxTheApp->Unbind(wxEVT_IDLE, &LoopTimer::OnIdle, this); }

    void Run(const std::function<void()>& start)
    {
        wxGUIEventLoop loop;
        m_loop = &loop;
        m_start = m_last = Clock::now();
        start();
        Start(2);
        loop.Run();
        m_loop = nullptr;
    }
    void Notify() override
    {
        const Clock::time_point now = Clock::now();
        longest = std::max(longest, std::chrono::duration<double>(now - m_last).count());
        m_last = now;
        if (!m_bDone && m_done()) {
            m_bDone = true;
            wxWakeUpIdle();
        }
    }

    double longest = 0, whole = 0;

private:
    void OnIdle(wxIdleEvent& event)
    {
        event.Skip();
        if (!m_bDone || !m_loop || !m_loop->IsRunning())
            return;
        whole = std::chrono::duration<double>(Clock::now() - m_start).count();
        Stop();
        m_loop->Exit();
    }

    std::function<bool()> m_done;
    wxGUIEventLoop* m_loop = nullptr;
    bool m_bDone = false;
    Clock::time_point m_start, m_last;
};

// The disassembly view over the whole file (one listing), then one SetValue of its text into a
// plain control of the same kind beside it.
int MeasureDisasm(const char* path)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ohex_bench_paint", wxPoint(0, 0),
                              wxSize(1800, 1000));
    auto* view = new HexWnd(frame, nullptr);
    auto* disasm = new DisasmView(frame);
    auto* plain = new wxTextCtrl(frame, wxID_ANY, wxString(), wxDefaultPosition, wxDefaultSize,
                                 wxTE_MULTILINE | wxTE_READONLY | wxTE_DONTWRAP);
    plain->SetFont(disasm->GetFont());
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* window : {static_cast<wxWindow*>(view), static_cast<wxWindow*>(disasm),
                             static_cast<wxWindow*>(plain)})
        sizer->Add(window, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    LetToolkitSettle();
    if (!view->IsCreated() || !view->OpenFile(wxString::FromUTF8(path), true))
        return Fail("the view could not open the file");
    view->Select(0, view->State().GetDocSize(), 0, 0, 0);
    LetToolkitSettle();

    LoopTimer filling([disasm] { return disasm->GetPendingFlags() == 0 && !disasm->IsFilling(); });
    filling.Run([&] {
        disasm->Invalidate(view, CF_SELECTION);
        wxWakeUpIdle();
    });
    const std::string& listing = disasm->GetListing();
    bool set = false;
    LoopTimer setting([&set] { return set; });
    setting.Run([&] {
        plain->SetValue(wxString::FromAscii(listing.c_str()));
        set = true;
    });
    std::printf("disasm lines %d pieces %d longest %.9f whole %.9f setvalue %.9f\n",
                int(std::count(listing.begin(), listing.end(), '\n')), disasm->GetPiecesShown(),
                filling.longest, filling.whole, setting.whole);
    std::fflush(stdout);
    frame->Destroy();
    LetToolkitSettle();
    return 0;
}

// The region list rebuilt and its columns sized over kRegions regions sorted by size. Drawing
// the shown rows comes after, and costs the same for any number of rows.
void MeasureRegionList(HexWnd& view, DocList& list, int runs)
{
    DataSource* source = new UnsavedDataSource();
    uint32_t seed = 12345;
    for (int i = 1; i < kRegions; ++i) {
        seed = seed * 1664525 + 1013904223;
        source->AddDoc(uint64_t(i) << 16, 0x1000 + (seed >> 8) % 0x100000,
                       wxString::Format("region %d", i));
    }
    view.SetDataSource(source);
    view.m_nRegionSortColumn = kColumnSize;
    std::vector<double> times;
    for (int run = 0; run < runs; ++run) {
        list.Invalidate(nullptr, CF_ALL);
        list.UpdateView();
        times.push_back(Timed([&] {
            list.Invalidate(&view, CF_ALL);
            list.UpdateView();
        }));
    }
    std::printf("regions %zu rebuild %.9f %.9f\n", list.GetRows().size(), Percentile(times, 0.5),
                Percentile(times, 0.99));
}

// The history filled from kSteps steps, and refreshed after one more typed byte.
void MeasureHistory(HexWnd& view, DocHistoryView& history, int runs)
{
    view.NewDocument();
    HexDoc& doc = *view.State().GetDocument();
    uint8_t byte = 0;
    // Without the view, which would redraw after each step.
    doc.SetView(nullptr);
    doc.ReplaceAt(0, 0, &byte, 1);
    for (int step = 1; step < kSteps; ++step, ++byte)
        doc.ReplaceAt(0, 1, &byte, 1);
    doc.SetView(&view);
    std::vector<double> fills, refreshes;
    for (int run = 0; run < runs; ++run) {
        history.Invalidate(nullptr, CF_ALL);
        history.UpdateView();
        fills.push_back(Timed([&] {
            history.Invalidate(&view, CF_ALL);
            history.UpdateView();
        }));
    }
    const size_t filled = history.GetSteps().size();
    for (int run = 0; run < runs; ++run, ++byte) {
        doc.ReplaceAt(0, 1, &byte, 1);
        refreshes.push_back(Timed([&] {
            history.Invalidate(&view, CF_DATA);
            history.UpdateView();
        }));
    }
    std::printf("history %zu fill %.9f %.9f refresh %.9f %.9f\n", filled,
                Percentile(fills, 0.5), Percentile(fills, 0.99), Percentile(refreshes, 0.5),
                Percentile(refreshes, 0.99));
}

int MeasureSideViews(int runs)
{
    auto* frame = new wxFrame(nullptr, wxID_ANY, "ohex_bench_paint", wxPoint(0, 0),
                              wxSize(1200, 800));
    auto* regionsView = new HexWnd(frame, nullptr);
    auto* editView = new HexWnd(frame, nullptr);
    auto* list = new DocList(frame);
    auto* history = new DocHistoryView(frame);
    auto* sizer = new wxBoxSizer(wxHORIZONTAL);
    for (wxWindow* window : std::initializer_list<wxWindow*>{regionsView, editView, list, history})
        sizer->Add(window, 1, wxEXPAND);
    frame->SetSizer(sizer);
    frame->Show();
    LetToolkitSettle();
    MeasureRegionList(*regionsView, *list, runs);
    MeasureHistory(*editView, *history, runs);
    std::fflush(stdout);
    frame->Destroy();
    LetToolkitSettle();
    return 0;
}


// Answers Add32's prompt with "1" at once, as a user would type it and press OK.
class AnswerAdd32 : public wxModalDialogHook {
public:
    AnswerAdd32() { Register(); }
    ~AnswerAdd32() override { Unregister(); }

protected:
    int Enter(wxDialog* dialog) override
    {
        auto* prompt = dynamic_cast<oxRecentChoiceDialog*>(dialog);
        if (!prompt)
            return wxID_NONE;
        prompt->GetChoice()->SetValue("1");
        prompt->GetChoice()->SaveHistory();
        return wxID_OK;
    }
    void Exit(wxDialog*) override {}
};

// Counts the document's notices on their way to the hex view.
class CountingView : public DocView {
public:
    explicit CountingView(DocView& view) : m_view(view) {}
    Selection GetSelection() const override { return m_view.GetSelection(); }
    void OnDataChanged(uint64_t offset, uint64_t oldLength, uint64_t newLength) override
    {
        ++notices;
        m_view.OnDataChanged(offset, oldLength, newLength);
    }
    void RestoreSelection(const Selection& s) override { m_view.RestoreSelection(s); }
    void ScrollToCursor() override { m_view.ScrollToCursor(); }
    void ScrollToRange(uint64_t start, uint64_t end, int flags, int pane) override
    {
        m_view.ScrollToRange(start, end, flags, pane);
    }
    void SetModified(bool modified) override { m_view.SetModified(modified); }

    int notices = 0;

private:
    DocView& m_view;
};

bool ViewsCurrent(const oxFrame& frame)
{
    for (const DataView* view : frame.GetSideViews())
        if (view->GetPendingFlags() != 0)
            return false;
    return true;
}

// The program's main frame (its default size and side views) over a file opened writable, with
// a settings file of its own, for as long as it lives.
class FrameOverFile {
public:
    explicit FrameOverFile(const char* path)
    {
        if (!mkdtemp(m_folder))
            return;
        SetConfigFolderOverride(m_folder);
        m_settings = GetSettingsFilePath();
        std::ofstream(m_settings.ToStdString()) << "bDefaultReadOnly=0\n";
        wxArrayString commandLine;
        commandLine.Add("ohex");
        commandLine.Add(wxString::FromUTF8(path));
        frame = new oxFrame(false, RebuildCommandLine(commandLine), wxString());
        frame->Show();
        LetToolkitSettle();
        view = frame->GetActiveHexWnd();
        doc = view ? view->State().GetDocument() : nullptr;
        if (doc && doc->IsReadOnly())
            doc = nullptr;
    }
    ~FrameOverFile()
    {
        if (frame) {
            frame->Destroy();
            LetToolkitSettle();
        }
        if (!m_settings.empty())
            wxRemoveFile(m_settings);
        rmdir(m_folder);
    }
    FrameOverFile(const FrameOverFile&) = delete;
    FrameOverFile& operator=(const FrameOverFile&) = delete;

    oxFrame* frame = nullptr;
    HexWnd* view = nullptr;
    HexDoc* doc = nullptr; // none unless the file opened writable

private:
    char m_folder[32] = "/tmp/ohex-bench-frame-XXXXXX";
    wxString m_settings;
};

int MeasureAdd32(const char* path, int runs)
{
    FrameOverFile opened(path);
    oxFrame* frame = opened.frame;
    HexWnd* view = opened.view;
    HexDoc* doc = opened.doc;
    const uint64_t length = 1u << 20;
    if (!doc || doc->GetSize() < length)
        return Fail("the frame did not open the file writable");
    view->Select(0, length, 0, 0, 0);
    LetToolkitSettle();

    AnswerAdd32 answer;
    CountingView counting(*view);
    doc->SetView(&counting);
    std::vector<double> window, engine, command;
    int notices = 0;
    const auto untilViewsCurrent = [frame] {
        while (!ViewsCurrent(*frame))
            wxTheApp->ProcessIdle();
    };
    for (int run = 0; run < runs; ++run) {
        // The whole command, its prompt included; then its edit alone with the views current.
        const int before = counting.notices;
        command.push_back(Timed([&] {
            wxCommandEvent add(wxEVT_MENU, IDM_ADD32);
            frame->GetEventHandler()->ProcessEvent(add);
            untilViewsCurrent();
        }));
        notices = std::max(notices, counting.notices - before);
        // What the command left for the toolkit to draw is drawn before the edit is timed.
        LetFrameSettle(*frame);
        window.push_back(Timed([&] {
            AddToWords(*doc, 0, length, 1);
            untilViewsCurrent();
        }));
        doc->SetView(nullptr);
        engine.push_back(Timed([&] { AddToWords(*doc, 0, length, 1); }));
        doc->SetView(&counting);
        view->OnDataChanged(0, length, length);
        LetFrameSettle(*frame);
    }
    std::printf("add32 runs %d window %.9f engine %.9f command %.9f notices %d fastest window "
                "%.9f engine %.9f\n",
                runs, Percentile(window, 0.5), Percentile(engine, 0.5), Percentile(command, 0.5),
                notices, Percentile(window, 0), Percentile(engine, 0));
    std::fflush(stdout);
    doc->SetView(view);
    return 0;
}

// The program's own prompts, but "Save File" answers the path set here, and while `windowed`
// is off a progress display has no window: the engine's runs.
class WindowRowPrompts : public WxPrompts {
public:
    WindowRowPrompts() : m_previous(InstallPrompts(this)) {}
    ~WindowRowPrompts() override { InstallPrompts(m_previous); }
    WindowRowPrompts(const WindowRowPrompts&) = delete;
    WindowRowPrompts& operator=(const WindowRowPrompts&) = delete;

    bool AskSaveFileName(const wxString&, const wxString&, wxString& path) override
    {
        path = savePath;
        return !path.empty();
    }
    std::unique_ptr<ProgressSink> StartProgress(uint64_t maximum, const wxString& message,
                                                const wxString& title,
                                                unsigned intervalMs) override
    {
        if (windowed)
            return WxPrompts::StartProgress(maximum, message, title, intervalMs);
        return std::make_unique<Unstoppable>();
    }

    bool windowed = true;
    wxString savePath;

private:
    class Unstoppable : public ProgressSink {
    public:
        bool UpdateProgress(uint64_t, bool, const wxString&) override { return true; }
    };
    UserPrompts* m_previous;
};

// One command of the frame, sent as its menu or key sends it, until it returns.
double TimedCommand(oxFrame& frame, int id)
{
    return Timed([&] {
        wxCommandEvent command(wxEVT_MENU, id);
        frame.GetEventHandler()->ProcessEvent(command);
    });
}

void PrintWindowRow(const char* kind, const std::vector<double>& window,
                    const std::vector<double>& engine)
{
    std::printf("%s runs %zu window %.9f engine %.9f fastest window %.9f engine %.9f\n", kind,
                window.size(), Percentile(window, 0.5), Percentile(engine, 0.5),
                Percentile(window, 0), Percentile(engine, 0));
    std::fflush(stdout);
}

// Reads the whole file once, so that the runs find it in the page cache.
void ReadIntoPageCache(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    std::vector<char> piece(1 << 20);
    while (fd >= 0 && read(fd, piece.data(), piece.size()) > 0) {
    }
    if (fd >= 0)
        close(fd);
}

// How many of the file's last bytes the find rows look for from its start (random data: found
// only there).
constexpr uint32_t kFindTargetLength = 13;

// Those bytes, with the search options the find rows use; an error text when the file is too
// small or its end cannot be read.
const char* PrepareFindTarget(const FrameOverFile& opened, std::vector<uint8_t>& pattern)
{
    HexDoc* doc = opened.doc;
    if (!doc || doc->GetSize() < 2 * kSearchBlockSize)
        return "the frame did not open the file";
    pattern.resize(kFindTargetLength);
    if (!doc->Read(doc->GetSize() - kFindTargetLength, kFindTargetLength, pattern.data()))
        return "the file's end could not be read";
    AppSettings& settings = GetAppSettings();
    settings.find_bIgnoreCase = false;
    settings.bFindAllRegions = false;
    return nullptr;
}

// F3 from the file's start for its last 13 bytes (random data: found only there).
int MeasureFindWindow(const char* path, int runs)
{
    ReadIntoPageCache(path);
    FrameOverFile opened(path);
    std::vector<uint8_t> pattern;
    if (const char* error = PrepareFindTarget(opened, pattern))
        return Fail(error);
    HexDoc* doc = opened.doc;
    const uint64_t size = doc->GetSize();
    const uint32_t length = kFindTargetLength;
    GetAppSettings().findPattern = pattern;
    WindowRowPrompts prompts;
    std::vector<double> window, engine;
    for (int run = 0; run < runs; ++run) {
        opened.view->Select(0, 0, 0, 0, ScrollMath::kScrollToCursor);
        LetFrameSettle(*opened.frame);
        prompts.windowed = true;
        window.push_back(TimedCommand(*opened.frame, IDM_FIND_NEXT));
        if (opened.view->State().GetAnchor() != size - length)
            return Fail("F3 did not select the match");
        LetFrameSettle(*opened.frame);
        prompts.windowed = false;
        uint64_t start = 0, end = size;
        int found = 0;
        engine.push_back(Timed([&] { found = doc->Find(pattern.data(), length, 0, true, start, end); }));
        if (found != kSearchFound || start != size - length)
            return Fail("the search did not find the match");
    }
    PrintWindowRow("findwindow", window, engine);
    return 0;
}

// Once the Find dialog is up with the keyboard in its text box, fills its hex box and presses
// Return on the display, noting when.
class ReturnInFindDialog : private wxTimer {
public:
    explicit ReturnInFindDialog(const std::vector<uint8_t>& pattern)
        : m_hex(BytesToHex(pattern.data(), pattern.size())),
          m_deadline(std::chrono::steady_clock::now() + std::chrono::seconds(20))
    {
        Start(5);
    }
    ~ReturnInFindDialog() override { Stop(); }

    bool pressed = false;
    std::chrono::steady_clock::time_point pressedAt;

private:
    void Notify() override
    {
        FindDialog* dialog = nullptr;
        for (wxWindow* shown : wxTopLevelWindows)
            if (auto* find = dynamic_cast<FindDialog*>(shown); find && find->IsShownOnScreen())
                dialog = find;
        if (!dialog)
            return;
        if (std::chrono::steady_clock::now() > m_deadline) {
            Stop();
            dialog->EndModal(wxID_CANCEL);
            return;
        }
        wxWindow* focus = wxWindow::FindFocus();
        if (!dialog->IsActive() || !focus || wxGetTopLevelParent(focus) != dialog)
            return;
        Stop();
        dialog->GetHexBox()->SetValue(m_hex);
        LetToolkitSettle();
        pressed = true;
        pressedAt = std::chrono::steady_clock::now();
        wxUIActionSimulator().Char(WXK_RETURN);
    }

    wxString m_hex;
    std::chrono::steady_clock::time_point m_deadline;
};

// F3 pressed on the display with the keyboard in the hex view, until the match at `target` is
// selected; seconds from the key, or a negative number when the keyboard never reached it.
double TimedF3Key(FrameOverFile& opened, uint64_t target)
{
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (wxWindow::FindFocus() != opened.view || !opened.frame->IsActive()) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        opened.view->SetFocus();
        LetToolkitSettle();
    }
    const auto start = std::chrono::steady_clock::now();
    wxUIActionSimulator().Char(WXK_F3);
    while (opened.view->State().GetAnchor() != target) {
        if (std::chrono::steady_clock::now() > deadline)
            return -1;
        wxTheApp->ProcessPendingEvents();
        wxYield();
    }
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

// Return in the Find dialog (from the key to the dialog's end, the match selected) beside the
// F3 key, both for the file's last 13 bytes from its start.
int MeasureFindDialog(const char* path, int runs)
{
    ReadIntoPageCache(path);
    FrameOverFile opened(path);
    std::vector<uint8_t> pattern;
    if (const char* error = PrepareFindTarget(opened, pattern))
        return Fail(error);
    const uint64_t size = opened.doc->GetSize();
    const uint32_t length = kFindTargetLength;
    WindowRowPrompts prompts;
    std::vector<double> dialog, f3;
    for (int run = 0; run < runs; ++run) {
        opened.view->Select(0, 0, 0, 0, ScrollMath::kScrollToCursor);
        opened.view->SetFocus();
        LetFrameSettle(*opened.frame);
        {
            ReturnInFindDialog user(pattern);
            wxCommandEvent find(wxEVT_MENU, IDM_FIND);
            opened.frame->GetEventHandler()->ProcessEvent(find);
            if (!user.pressed)
                return Fail("the Find dialog never had the keyboard");
            dialog.push_back(std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                           user.pressedAt)
                                 .count());
        }
        if (opened.view->State().GetAnchor() != size - length)
            return Fail("Return in the Find dialog did not select the match");
        opened.view->Select(0, 0, 0, 0, ScrollMath::kScrollToCursor);
        LetFrameSettle(*opened.frame);
        const double key = TimedF3Key(opened, size - length);
        if (key < 0)
            return Fail("F3 on the display did not select the match");
        f3.push_back(key);
    }
    PrintWindowRow("finddialog", dialog, f3);
    return 0;
}

void SyncFileSystemOf(const char* path)
{
    const int fd = open(path, O_RDONLY | O_CLOEXEC);
    if (fd >= 0) {
        syncfs(fd);
        close(fd);
    }
}

// One byte inserted in the middle, the document saved through "Save File" to `copy`; the
// insert is undone after each save, and the copy deleted.
int MeasureSaveWindow(const char* path, const char* copy, int runs)
{
    FrameOverFile opened(path);
    HexDoc* doc = opened.doc;
    if (!doc || doc->GetSize() < 2)
        return Fail("the frame did not open the file writable");
    const uint64_t size = doc->GetSize();
    WindowRowPrompts prompts;
    prompts.savePath = wxString::FromUTF8(copy);
    std::vector<double> window, engine;
    const uint8_t byte = 0x5A;
    const auto savedWhole = [&] {
        struct stat status {};
        const bool whole = stat(copy, &status) == 0 && uint64_t(status.st_size) == size + 1;
        unlink(copy);
        return whole;
    };
    for (int run = 0; run < runs; ++run) {
        for (bool inWindow : {true, false}) {
            if (!doc->ReplaceAt(size / 2, 0, &byte, 1))
                return Fail("the insert was refused");
            LetFrameSettle(*opened.frame);
            SyncFileSystemOf(path);
            prompts.windowed = inWindow;
            if (inWindow) {
                window.push_back(TimedCommand(*opened.frame, IDM_SAVE));
            } else {
                doc->SetView(nullptr);
                engine.push_back(Timed([&] { doc->Save(); }));
                doc->SetView(opened.view);
            }
            if (!savedWhole())
                return Fail("the save did not write the whole document");
            if (!doc->Undo() || doc->GetSize() != size)
                return Fail("the insert could not be undone");
            opened.view->OnDataChanged(0, size, size);
            LetFrameSettle(*opened.frame);
        }
    }
    PrintWindowRow("savewindow", window, engine);
    return 0;
}

// The histogram command over the whole file, its window closed after each run.
int MeasureHistogramWindow(const char* path, int runs)
{
    ReadIntoPageCache(path);
    FrameOverFile opened(path);
    HexDoc* doc = opened.doc;
    if (!doc || doc->GetSize() == 0)
        return Fail("the frame did not open the file");
    WindowRowPrompts prompts;
    std::vector<double> window, engine;
    for (int run = 0; run < runs; ++run) {
        opened.view->Select(0, 0, 0, 0, 0);
        LetFrameSettle(*opened.frame);
        prompts.windowed = true;
        window.push_back(TimedCommand(*opened.frame, IDM_HISTOGRAM));
        for (wxWindow* shown : wxTopLevelWindows)
            if (dynamic_cast<HistogramDialog*>(shown))
                shown->Destroy();
        LetFrameSettle(*opened.frame);
        prompts.windowed = false;
        HistogramData data;
        engine.push_back(Timed([&] { data.Build(*doc, 0, doc->GetSize(), "bench"); }));
        if (data.bytesCounted != doc->GetSize())
            return Fail("the histogram did not count every byte");
    }
    PrintWindowRow("histogramwindow", window, engine);
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool fileMap = argc == 4 && mode == "--filemap";
    const bool disasm = argc == 3 && mode == "--disasm";
    const bool sideViews = argc == 3 && mode == "--sideviews";
    const bool add32 = argc == 4 && mode == "--add32";
    const bool findWindow = argc == 4 && mode == "--find-window";
    const bool saveWindow = argc == 5 && mode == "--save-window";
    const bool histogramWindow = argc == 4 && mode == "--histogram-window";
    const bool findDialog = argc == 4 && mode == "--find-dialog";
    const bool withMode =
        fileMap || add32 || findWindow || saveWindow || histogramWindow || findDialog;
    if (!disasm && ((argc != 3 && !withMode) || std::atoi(argv[argc - 1]) < 1))
        return Fail("usage: ohex_bench_paint [--filemap] FILE FRAMES, --disasm FILE, "
                    "--add32 FILE RUNS, --find-window FILE RUNS, --save-window FILE COPY RUNS, "
                    "--histogram-window FILE RUNS, --find-dialog FILE RUNS or --sideviews RUNS");
    const char* path = saveWindow ? argv[2] : argv[argc - 2 + (disasm ? 1 : 0)];
    int frames = disasm ? 0 : std::atoi(argv[argc - 1]);
    // Overlay scroll bars take room or not as the toolkit's timing has it, which now and then
    // left the view short of its client area; classic ones always take it (as in the GUI tests).
    if (!fileMap && !disasm && !sideViews)
        setenv("GTK_OVERLAY_SCROLLING", "0", 1);
    wxApp::SetInstance(new PaintApp);
    if (!wxEntryStart(argc, argv))
        return Fail("no display (run it under Xvfb with a 1920x1080 screen)");
    int result = 1;
    if (wxTheApp->CallOnInit()) {
        result = fileMap           ? MeasureFileMap(path, frames)
                 : add32           ? MeasureAdd32(path, frames)
                 : findWindow      ? MeasureFindWindow(path, frames)
                 : saveWindow      ? MeasureSaveWindow(path, argv[3], frames)
                 : histogramWindow ? MeasureHistogramWindow(path, frames)
                 : findDialog      ? MeasureFindDialog(path, frames)
                 : disasm          ? MeasureDisasm(path)
                 : sideViews       ? MeasureSideViews(frames)
                                   : Measure(path, frames);
        wxTheApp->OnExit();
    }
    wxEntryCleanup();
    return result;
}
