// Benchmarks of the document model: search, opening, editing, saving, comparing and painting,
// each timed
// beside a baseline that does the same work with plain system calls or system tools in the
// same run, on data the program writes (and syncs) itself before any timed run.
#include <fcntl.h>
#include <spawn.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/statfs.h>
#include <sys/mman.h>
#include <sys/statvfs.h>
#include <sched.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cinttypes>
#include <cmath>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include <malloc.h>

#include <libdis.h>
#include <wx/init.h>

#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "document/objectpool.h"
#include "document/search.h"
#include "formats/disasmlisting.h"
#include "formats/fatvolume.h"
#include "formats/peexports.h"
#include "platform/memorypages.h"
#include "platform/processors.h"
#include "platform/spawn.h"
#include "support/peimage.h"
#include "tools/buffercompare.h"
#include "tools/hextools.h"
#include "tools/histogram.h"
#include "tools/pipepump.h"
#include "tools/stringscan.h"
#include "util/numformat.h"
#include "util/userprompts.h"

// The process environment, which RunProcess copies into every child it spawns.
extern char** environ;

namespace {

// Binary units: the sizes in options and row labels are powers of 1024.
constexpr uint64_t kKiB = 1024, kMiB = kKiB * 1024, kGiB = kMiB * 1024;
// What the editor reads for its first screen: 67 lines of 32 bytes (1080 pixels of 16-pixel
// lines).
constexpr uint32_t kScreenBytes = 67 * 32;
// Length of the absent search pattern; with it MemmemFile carries 12 bytes between pieces, so a
// match across a piece boundary is still seen.
constexpr uint32_t kPatternLength = 13;
// Unit of every baseline read, every fixture write and the compare baseline. WriteRepeatedFile
// relies on it being a multiple of its 16-byte record.
constexpr uint64_t kPiece = kMiB;
// Every fixture's file name starts with this; it is how RemoveLeftovers recognises files of an
// interrupted run and leaves everything else in the folder alone.
constexpr const char* kFilePrefix = "ohex-bench-";
// Runs of the disassembly view, each a program of its own.
constexpr int kDisasmViewRuns = 5;

// The names --rows accepts, and the default set of Options::rows. The order here is only that of
// the usage text: main runs the chosen rows in an order of its own.
const char* const kAllRows[] = {"find",      "open",    "insert",    "save-in-place", "save-shift",
                                "pipe",      "compare", "fat-chain", "fat-map",       "paint",
                                "filemap",   "sideviews", "exports", "disasm",      "disasm-view",
                                "diff",      "histogram", "strings", "add32", "find-cores",
                                "insert-scale", "find-window", "find-dialog", "save-window",
                                "histogram-window"};
// The differences the compare row scatters over its second file.
constexpr uint64_t kCompareDifferences = 1000;

// Command-line settings with their defaults; ParseOptions overwrites single fields, and --rows
// replaces the whole set.
struct Options {
    std::string folder = "ohex-bench-data";
    uint64_t findSize = kGiB;
    // The sparse file takes no data blocks, and DescribeSetting leaves it out of the free space it
    // asks for.
    uint64_t sparseSize = 64 * kGiB;
    uint64_t insertSize = kGiB;
    // Used by both save rows; save-shift needs room for the file and its copy.
    uint64_t bigSize = 4 * kGiB;
    uint64_t windowSaveSize = 2 * kGiB;
    uint64_t pipeSize = kGiB;
    uint64_t compareSize = kGiB;
    uint64_t inserts = 100000;
    // The insert stress stops here, so a slow model cannot stretch the run past a few minutes.
    double insertBudget = 90;
    // Feeds the find, find-cores, diff, pipe, compare, histogram, strings and window rows; exports
    // runs four times as many.
    int runs = 5;
    int openRuns = 2000;
    // Drives the insert, insert-scale and save-shift rows and the painter's save-window run.
    int heavyRuns = 3;
    int saveRuns = 3;
    int paintFrames = 500;
    int fatRuns = 9;
    int disasmRuns = 51;
    // Root of all generated data: the files use seed, the absent pattern seed+1 and the compare
    // row's changes seed+2. The insert rows reseed with seed for every run, so each run inserts at
    // the same offsets.
    uint64_t seed = 20240601;
    std::set<std::string> rows{std::begin(kAllRows), std::end(kAllRows)};
    // The find-cores row: the files searched, and the processors it lets the program use
    // (none given: 1, 2, 3 and all it may use).
    std::vector<uint64_t> findCoreSizes{128 * kMiB, kGiB, 4 * kGiB};
    std::vector<unsigned> findCores;
};

// ---- Output ----

// The report goes to the standard output as it was at start; the document model's own
// diagnostics (it reports every cache fill on the standard output) go to /dev/null, so they
// cost what they cost in the editor without burying the figures.
FILE* g_report = stdout;

// The format attribute lets the compiler check each call's arguments against its format string.
void Report(const char* format, ...) __attribute__((format(printf, 1, 2)));
void Report(const char* format, ...)
{
    va_list args;
    va_start(args, format);
    std::vfprintf(g_report, format, args);
    va_end(args);
    // Flushed after every call, so each line shows as soon as it is reported, even while the next
    // row runs for minutes.
    std::fflush(g_report);
}

// Moves the report off descriptor 1. The report keeps a duplicate of the original standard output,
// and descriptor 1 becomes /dev/null for everything else, the document model included.
void SeparateDiagnostics()
{
    // Anything already buffered for stdout goes out before descriptor 1 is redirected.
    std::fflush(stdout);
    // The duplicate is taken at 3 or above, away from the standard descriptors, and close-on-exec
    // keeps it out of spawned children.
    int report = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
    int null = open("/dev/null", O_WRONLY | O_CLOEXEC);
    // If any step fails, no redirection is made and the report stays on stdout, with the
    // diagnostics mixed in.
    if (report < 0 || null < 0 || dup2(null, STDOUT_FILENO) < 0)
        return;
    close(null);
    // From here stdout's FILE still writes to descriptor 1, now /dev/null; only g_report reaches
    // the original output.
    g_report = fdopen(report, "w");
}

std::string Duration(double seconds)
{
    char text[32];
    if (seconds >= 1)
        std::snprintf(text, sizeof text, "%.2f s", seconds);
    else if (seconds >= 1e-3)
        std::snprintf(text, sizeof text, "%.2f ms", seconds * 1e3);
    else
        std::snprintf(text, sizeof text, "%.1f us", seconds * 1e6);
    return text;
}

// Whole multiples of GiB or MiB print as integers and other values with one decimal: 64 GiB gives
// "64 GiB", 1.5 GiB "1.5 GiB", 1536 bytes "1.5 KiB" and 1000 bytes "1000 B".
std::string Size(uint64_t bytes)
{
    char text[32];
    if (bytes >= kGiB && bytes % kGiB == 0)
        std::snprintf(text, sizeof text, "%" PRIu64 " GiB", bytes / kGiB);
    else if (bytes >= kGiB)
        std::snprintf(text, sizeof text, "%.1f GiB", double(bytes) / kGiB);
    else if (bytes >= kMiB && bytes % kMiB == 0)
        std::snprintf(text, sizeof text, "%" PRIu64 " MiB", bytes / kMiB);
    else if (bytes >= kMiB)
        std::snprintf(text, sizeof text, "%.1f MiB", double(bytes) / kMiB);
    else if (bytes >= kKiB)
        std::snprintf(text, sizeof text, "%.1f KiB", double(bytes) / kKiB);
    else
        std::snprintf(text, sizeof text, "%" PRIu64 " B", bytes);
    return text;
}

// One line of the result table.
struct Row {
    // Every column is text formatted in advance; result holds "met", "MISSED", "printed" or, for a
    // row that could not run, the reason.
    std::string workload, ours, baseline, ratio, target, result;
    // Extra lines printed under the row and joined with <br> into its table cell.
    std::vector<std::string> notes;
};

// Every row added so far, for the table PrintMarkdownTable prints at the end.
std::vector<Row> g_rows;

void AddRow(Row row)
{
    // Uses the same column widths as the header main prints, so the plain report lines up.
    Report("%-62s %-10s %-10s %-6s %-24s %s\n", row.workload.c_str(), row.ours.c_str(),
           row.baseline.c_str(), row.ratio.c_str(), row.target.c_str(), row.result.c_str());
    for (const std::string& note : row.notes)
        Report("    %s\n", note.c_str());
    g_rows.push_back(std::move(row));
}

void AddMissingRow(const std::string& workload, const std::string& why)
{
    // A row that could not run: dashes in the figures, and the reason where the result goes.
    AddRow({workload, "-", "-", "-", "-", why, {}});
}

double Median(std::vector<double> values)
{
    // Sorts a copy. An even count averages the two middle values, so {1,2,3,10} gives 2.5; an
    // empty list gives 0.
    std::sort(values.begin(), values.end());
    size_t n = values.size();
    return n == 0 ? 0 : n % 2 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

double Percentile(std::vector<double> values, double fraction)
{
    // Nearest rank: the value at position ceil(fraction * n), counted from 1. With 100 values 0.99
    // picks the 99th and with 10 values the largest; fraction 1 always picks the largest and 0 the
    // smallest.
    std::sort(values.begin(), values.end());
    size_t rank = static_cast<size_t>(std::ceil(fraction * values.size()));
    return values.empty() ? 0 : values[std::max<size_t>(rank, 1) - 1];
}

// A row comparing two medians: met when ours / baseline stays within `limit` (below it when
// `strictlyBelow`).
Row RatioRow(const std::string& workload, const std::vector<double>& ours,
             const std::vector<double>& baseline, double limit, bool strictlyBelow,
             const std::string& target)
{
    double o = Median(ours), b = Median(baseline);
    // A zero baseline median makes the ratio infinite, which misses any finite limit. With an
    // infinite limit and <= it is still met, and InsertScaleRows then overwrites that result with
    // "printed".
    double ratio = b > 0 ? o / b : INFINITY;
    char text[32];
    std::snprintf(text, sizeof text, "%.2f", ratio);
    // Example: medians 1.2 s and 1.0 s give 1.20, met against <= 1.5; with strictlyBelow and limit
    // 1, a ratio of 1.00 misses.
    bool met = strictlyBelow ? ratio < limit : ratio <= limit;
    return {workload, Duration(o), Duration(b), text, target, met ? "met" : "MISSED", {}};
}

// ---- Measuring ----

double Seconds(const std::function<void()>& work)
{
    // Wall-clock time on the monotonic clock, so a change of the system clock cannot skew it.
    // Everything the callable does counts, including any Check inside it.
    auto start = std::chrono::steady_clock::now();
    work();
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

[[noreturn]] void Fail(const std::string& what)
{
    // std::exit runs no destructors of local objects, so fixture files and a changed current
    // folder stay as they are; RemoveLeftovers clears the files on the next start.
    Report("error: %s\n", what.c_str());
    std::exit(1);
}

void Check(bool ok, const std::string& what)
{
    if (!ok)
        Fail(what);
}

// For a system call that failed: says why.
void CheckCall(bool ok, const std::string& what)
{
    // errno is read while the message is built, so this must be called straight after the failing
    // system call.
    if (!ok)
        Fail(what + ": " + std::strerror(errno));
}

// User plus system CPU time of this process (`who` RUSAGE_SELF) or of its waited-for children.
double CpuSeconds(int who)
{
    // RUSAGE_CHILDREN covers only children already waited for, so a child's time counts only once
    // RunProcess has reaped it.
    struct rusage usage;
    getrusage(who, &usage);
    auto seconds = [](const timeval& t) { return double(t.tv_sec) + double(t.tv_usec) * 1e-6; };
    return seconds(usage.ru_utime) + seconds(usage.ru_stime);
}

uint64_t ResidentBytes()
{
    std::ifstream statm("/proc/self/statm");
    uint64_t total = 0, resident = 0;
    // statm's first two fields are the total and resident sizes in pages; an unreadable file
    // leaves both at 0.
    statm >> total >> resident;
    return resident * uint64_t(sysconf(_SC_PAGESIZE));
}

// The bytes this process has handed to write calls so far.
uint64_t BytesWrittenSoFar()
{
    // wchar counts the bytes passed to write-like calls, whether or not they have reached the
    // disk; without the line the result is 0.
    std::ifstream io("/proc/self/io");
    std::string key;
    uint64_t value = 0;
    while (io >> key >> value)
        if (key == "wchar:")
            return value;
    return 0;
}

// Deterministic generator: equal seeds give equal sequences, which makes the fixture data and
// insert offsets repeatable across runs and invocations.
class Random {
public:
    explicit Random(uint64_t seed) : m_state(seed) {}
    uint64_t Next()
    {
        // The state advances by a fixed odd step on each call; two multiply rounds with xor-shifts
        // and a final xor-shift spread its bits over the result.
        uint64_t z = (m_state += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }

private:
    uint64_t m_state;
};

// ---- Fixture files ----

// A file of the data folder, deleted when the row that made it ends.
class Fixture {
public:
    // Removes any file left under this name first; the row creates the file itself later. The path
    // is the folder joined with the prefix and the name, and is relative when the folder is.
    Fixture(const std::string& folder, const std::string& name)
        : m_path(folder + "/" + kFilePrefix + name)
    {
        unlink(m_path.c_str());
    }
    // Deletes the file on every return from the row, including a return with a missing row, but
    // not on Fail.
    ~Fixture() { unlink(m_path.c_str()); }
    Fixture(const Fixture&) = delete;
    Fixture& operator=(const Fixture&) = delete;
    const std::string& Path() const { return m_path; }

private:
    std::string m_path;
};

// Syncs the folder so a newly created file's name is durable too. A parent that cannot be opened
// is skipped, and a bare file name means the current folder.
void SyncFolderOf(const std::string& path)
{
    std::string folder = std::filesystem::path(path).parent_path().string();
    int fd = open(folder.empty() ? "." : folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd >= 0) {
        fsync(fd);
        close(fd);
    }
}

// Writes back everything the file system still holds dirty (the previous row's files, their
// deletion), so that a timed save does not pay for it.
void QuietDisk(const std::string& folder)
{
    int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    // syncfs writes back the whole file system that holds the folder, not just this folder.
    CheckCall(fd >= 0 && syncfs(fd) == 0, "syncing the file system of " + folder);
    close(fd);
}

// Loops over short writes and retries on EINTR; a write of 0 bytes counts as a failure.
void WriteAllOrFail(int fd, const uint8_t* data, uint64_t size, const std::string& path)
{
    while (size > 0) {
        ssize_t n = write(fd, data, size);
        if (n < 0 && errno == EINTR)
            continue;
        CheckCall(n > 0, "writing " + path);
        data += n;
        size -= uint64_t(n);
    }
}

// Writes `size` pseudo-random bytes, syncs them and the folder: the file is durable and page
// cached before anything is timed.
void WriteRandomFile(const std::string& path, uint64_t size, uint64_t seed)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckCall(fd >= 0, "creating " + path);
    Random random(seed);
    // One piece of words is refilled for each MiB, so the bytes depend only on the seed and the
    // size; two files of one seed and size are identical. The last piece is cut: 1.5 MiB writes
    // one full piece and half of the next.
    std::vector<uint64_t> words(kPiece / 8);
    for (uint64_t done = 0; done < size;) {
        for (uint64_t& w : words)
            w = random.Next();
        uint64_t n = std::min(kPiece, size - done);
        WriteAllOrFail(fd, reinterpret_cast<const uint8_t*>(words.data()), n, path);
        done += n;
    }
    CheckCall(fsync(fd) == 0, "syncing " + path);
    close(fd);
    SyncFolderOf(path);
}

void WriteSparseFile(const std::string& path, uint64_t size)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckCall(fd >= 0, "creating " + path);
    // Only the size is set and no data is written, so reads return zeros.
    CheckCall(ftruncate(fd, off_t(size)) == 0, "sizing " + path);
    CheckCall(fsync(fd) == 0, "syncing " + path);
    close(fd);
    SyncFolderOf(path);
}

void SyncFile(const std::string& path)
{
    // A read-only descriptor is enough for fsync.
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CheckCall(fd >= 0 && fsync(fd) == 0, "syncing " + path);
    close(fd);
}

uint64_t FileSize(const std::string& path)
{
    struct stat st;
    // A file that cannot be stat'ed reports 0, which the size checks then reject.
    return stat(path.c_str(), &st) == 0 ? uint64_t(st.st_size) : 0;
}

// ---- Baselines ----

// Reads the whole file in 1 MiB pieces, handing each piece (with the previous piece's last
// `overlap` bytes in front of it) to `scan`; stops when `scan` returns true.
bool ScanFile(const std::string& path, uint32_t overlap,
              const std::function<bool(const uint8_t*, size_t)>& scan)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CheckCall(fd >= 0, "opening " + path);
    // Room for a full piece plus the carried tail.
    std::vector<uint8_t> buffer(kPiece + overlap);
    size_t carried = 0;
    bool stopped = false;
    for (uint64_t offset = 0; !stopped;) {
        // Each read lands after the carried bytes, so scan sees one contiguous run of carried plus
        // new bytes.
        ssize_t n = pread(fd, buffer.data() + carried, kPiece, off_t(offset));
        // An interrupted read is retried at the same offset.
        if (n < 0 && errno == EINTR)
            continue;
        CheckCall(n >= 0, "reading " + path);
        if (n == 0)
            break;
        offset += uint64_t(n);
        size_t filled = carried + size_t(n);
        stopped = scan(buffer.data(), filled);
        // Example with overlap 12: after a 1 MiB read the last 12 bytes move to the front, and the
        // next scan sees 12 bytes plus 1 MiB, so a match split by the boundary is whole in it. A
        // piece shorter than the overlap is carried entirely.
        carried = std::min<size_t>(overlap, filled);
        std::memmove(buffer.data(), buffer.data() + filled - carried, carried);
    }
    close(fd);
    return stopped;
}

bool MemmemFile(const std::string& path, const uint8_t* pattern, uint32_t length)
{
    // length - 1 carried bytes are enough: a match that crosses a boundary has at most length - 1
    // of its bytes before it.
    return ScanFile(path, length - 1, [&](const uint8_t* bytes, size_t n) {
        return memmem(bytes, n, pattern, length) != nullptr;
    });
}

void ReadSequentially(const std::string& path)
{
    // Also warms the page cache; the rows call it for that before timing anything else on a file.
    ScanFile(path, 0, [](const uint8_t*, size_t) { return false; });
}

// Runs a command with LC_ALL=C; its standard output goes to `output` when given, else to
// /dev/null. Its exit status, or -1.
int RunProcess(const std::vector<std::string>& args, std::string* output = nullptr)
{
    // argv points into the strings of args, which live until the child is spawned; the array ends
    // with the null entry posix_spawnp needs.
    std::vector<char*> argv;
    for (const std::string& a : args)
        argv.push_back(const_cast<char*>(a.c_str()));
    argv.push_back(nullptr);
    // Environment entries must be writable char pointers, hence a static array rather than a
    // literal.
    static char cLocale[] = "LC_ALL=C";
    std::vector<char*> envp{cLocale};
    // LC_ALL=C goes first and every inherited LC_ALL entry is dropped, so the child sees only the
    // C locale setting.
    for (char** e = environ; *e; ++e)
        if (std::strncmp(*e, "LC_ALL=", 7) != 0)
            envp.push_back(*e);
    envp.push_back(nullptr);

    int pipeEnds[2] = {-1, -1};
    // The pipe is close-on-exec; the child gets its write end through dup2 onto descriptor 1,
    // which clears that flag on the copy.
    if (output && pipe2(pipeEnds, O_CLOEXEC) != 0)
        return -1;
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // With output the pipe's write end becomes the child's descriptor 1; without it the child
    // writes to /dev/null, not to the benchmark's own descriptor 1.
    if (output)
        posix_spawn_file_actions_adddup2(&actions, pipeEnds[1], STDOUT_FILENO);
    else
        posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    pid_t pid = 0;
    // posix_spawnp searches PATH for argv[0]; a nonzero error means no child exists.
    int error = posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), envp.data());
    posix_spawn_file_actions_destroy(&actions);
    if (output) {
        // The parent closes its write end, so read sees end of file once the child closes its own.
        close(pipeEnds[1]);
        char chunk[4096];
        // Reads until end of file, retrying an interrupted read and stopping on any other error.
        // The loop is skipped entirely when spawning failed.
        for (ssize_t n; error == 0 && (n = read(pipeEnds[0], chunk, sizeof chunk)) != 0;) {
            if (n > 0)
                output->append(chunk, size_t(n));
            else if (errno != EINTR)
                break;
        }
        close(pipeEnds[0]);
    }
    if (error != 0)
        return -1;
    int status = 0;
    // Waits through signals; a child ended by a signal gives -1, the same as a failed spawn.
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// ---- The document side ----

// A file opened the way the editor opens it: a file source with its one document.
class OpenedFile {
public:
    // The source is opened read-only or writable as asked, and its first document is the one used.
    OpenedFile(const std::string& path, bool readOnly)
        : m_source(new FileDataSource(wxString::FromUTF8(path.c_str()), readOnly))
    {
        Check(m_source->IsOpen() && !m_source->GetDocs().empty(), "opening " + path);
        m_doc = m_source->GetDocs().front();
    }
    // The document is deleted before its source is released.
    ~OpenedFile()
    {
        delete m_doc;
        m_source->Release();
    }
    OpenedFile(const OpenedFile&) = delete;
    OpenedFile& operator=(const OpenedFile&) = delete;
    HexDoc& Doc() { return *m_doc; }

private:
    FileDataSource* m_source;
    HexDoc* m_doc = nullptr;
};

// Answers the document's questions without a person: "Save File" gets the path set here, and
// a progress display never stops.
class BenchPrompts : public UserPrompts {
public:
    void ShowMessage(const wxString& text, const wxString& caption) override
    {
        // Messages go to stderr, which SeparateDiagnostics leaves alone, so they show beside the
        // report.
        std::fprintf(stderr, "%s: %s\n", caption.utf8_str().data(), text.utf8_str().data());
    }
    // Only the question before building a FAT's reverse map gets a yes.
    bool AskYesNo(const wxString& question, const wxString&) override
    {
        return question == "Build backward FAT32?";
    }
    bool AskSaveFileName(const wxString&, const wxString&, wxString& path) override
    {
        // With no save path set, the file name prompt is declined.
        if (m_savePath.empty())
            return false;
        path = wxString::FromUTF8(m_savePath.c_str());
        return true;
    }
    void ShowFileProperties(const wxString&) override {}
    std::unique_ptr<ProgressSink> StartProgress(uint64_t, const wxString&, const wxString&,
                                                unsigned) override
    {
        // Every progress display reports "keep going" for each update, so no long operation is
        // cancelled.
        return std::make_unique<Unstoppable>();
    }
    void SetSavePath(const std::string& path) { m_savePath = path; }

private:
    class Unstoppable : public ProgressSink {
    public:
        bool UpdateProgress(uint64_t, bool, const wxString&) override { return true; }
    };
    std::string m_savePath;
};

// Installed in main before any row and removed before main returns; SaveShiftRow sets and clears
// its save path around each save.
BenchPrompts g_prompts;

// Saves the document through its own save; empty on success, otherwise why not.
std::string SaveDocument(HexDoc& doc)
{
    // Cancelled and Failed are told apart in the missing row's reason; any value outside the three
    // also reports a failed save.
    switch (doc.Save()) {
    case SaveResult::Saved: return "";
    case SaveResult::Cancelled: return "the save was cancelled";
    case SaveResult::Failed: break;
    }
    return "the save failed";
}

// ---- Rows ----

std::vector<uint8_t> AbsentPattern(Random& random)
{
    // No NUL (it cannot pass through an argument) and no newline (grep would split there).
    std::vector<uint8_t> pattern;
    // The bytes come from a stream seeded apart from the data's, so the pattern is only very
    // likely absent; the callers confirm its absence with MemmemFile before timing.
    while (pattern.size() < kPatternLength) {
        uint8_t b = uint8_t(random.Next());
        if (b != 0 && b != '\n')
            pattern.push_back(b);
    }
    return pattern;
}

// Five rows from one random file: the document's forward find set against pread, memmem and grep,
// then ignore-case and backward find set against forward find. Each run takes all six measurements
// in turn, so drift in the machine touches each of them alike.
void FindRows(const Options& o)
{
    Fixture file(o.folder, "find");
    WriteRandomFile(file.Path(), o.findSize, o.seed);
    Random random(o.seed + 1);
    std::vector<uint8_t> pattern = AbsentPattern(random);
    Check(!MemmemFile(file.Path(), pattern.data(), kPatternLength), "the pattern is in the data");
    std::string patternText(pattern.begin(), pattern.end());

    OpenedFile opened(file.Path(), true);
    HexDoc& doc = opened.Doc();
    auto find = [&](bool backward, bool matchCase) {
        // A backward search runs from the end to 0 and a forward one from 0 to the end; both cover
        // the whole document.
        uint64_t start = backward ? doc.GetSize() : 0, end = backward ? 0 : doc.GetSize();
        wxString error;
        int result = SearchRange(doc, pattern.data(), kPatternLength, start, end, matchCase, &error);
        // Any other result, a match or an error, aborts the whole benchmark with the search's
        // error text.
        Check(result == kSearchNotFound, "the search did not end in \"not found\": " +
                                             std::string(error.utf8_str().data()));
    };
    std::vector<double> forward, plainRead, memmemTimes, grepTimes, ignoreCase, backward;
    for (int run = 0; run < o.runs; ++run) {
        forward.push_back(Seconds([&] { find(false, true); }));
        plainRead.push_back(Seconds([&] { ReadSequentially(file.Path()); }));
        memmemTimes.push_back(
            Seconds([&] { MemmemFile(file.Path(), pattern.data(), kPatternLength); }));
        grepTimes.push_back(Seconds([&] {
            // grep counts matching lines (-c), treats binary data as text (-a) and takes the
            // pattern as a fixed string (-F).
            int status = RunProcess({"grep", "-F", "-c", "-a", "-e", patternText, file.Path()});
            // Exit status 1 is grep's "no line selected"; a match or an error fails the run.
            Check(status == 1, "grep did not report \"no match\"");
        }));
        ignoreCase.push_back(Seconds([&] { find(false, false); }));
        backward.push_back(Seconds([&] { find(true, true); }));
    }
    std::string size = Size(o.findSize);
    AddRow(RatioRow("find (absent, " + size + ") vs a plain pread", forward, plainRead, 1.5,
                    false, "<= 1.5"));
    AddRow(RatioRow("find (absent, " + size + ") vs memmem", forward, memmemTimes, 1.5, false,
                    "<= 1.5"));
    AddRow(RatioRow("find (absent, " + size + ") vs grep -F -c -a", forward, grepTimes, 1, true,
                    "< 1 (ours faster)"));
    // Both relative rows use the same forward runs as the first three rows.
    AddRow(RatioRow("ignore-case find vs forward find", ignoreCase, forward, 1.3, false, "<= 1.3"));
    AddRow(RatioRow("backward find vs forward find", backward, forward, 1.2, false, "<= 1.2"));
}

// ---- Find on several core counts ----

// The processors the program may run on now.
std::vector<int> AllowedProcessors()
{
    // The mask is read for the calling thread; only indices below CPU_SETSIZE can appear.
    cpu_set_t mask;
    CPU_ZERO(&mask);
    CheckCall(sched_getaffinity(0, sizeof mask, &mask) == 0, "reading the affinity mask");
    std::vector<int> processors;
    for (int i = 0; i < CPU_SETSIZE; ++i)
        if (CPU_ISSET(i, &mask))
            processors.push_back(i);
    return processors;
}

// Confines this thread, and the threads it starts from now on, to `processors`.
void UseProcessors(const std::vector<int>& processors)
{
    cpu_set_t mask;
    CPU_ZERO(&mask);
    for (int i : processors)
        CPU_SET(i, &mask);
    // Pid 0 means the calling thread; threads it creates later inherit the mask, which is how the
    // search's helpers are confined as well.
    CheckCall(sched_setaffinity(0, sizeof mask, &mask) == 0, "setting the affinity mask");
}

// The forward find of an absent pattern against a plain pread, for each file size and each
// count of processors (the first ones of those allowed at start, as `taskset -c` gives them),
// with the count the search saw and the helper threads it took.
void FindCoresRows(const Options& o)
{
    // Read once at the start, so restoring it after each file size returns to the original set.
    const std::vector<int> allowed = AllowedProcessors();
    std::vector<unsigned> counts = o.findCores;
    // Default counts: 1, 2, 3 and the allowed total, skipping any count above the total and any
    // duplicate. With 2 allowed this gives 1 and 2; with 8 it gives 1, 2, 3 and 8.
    if (counts.empty())
        for (unsigned n : {1u, 2u, 3u, unsigned(allowed.size())})
            if (n <= allowed.size() && std::find(counts.begin(), counts.end(), n) == counts.end())
                counts.push_back(n);
    Random random(o.seed + 1);
    const std::vector<uint8_t> pattern = AbsentPattern(random);
    for (uint64_t size : o.findCoreSizes) {
        // A new fixture for each size under the same name; the previous one was deleted at the end
        // of its iteration.
        Fixture file(o.folder, "find-cores");
        WriteRandomFile(file.Path(), size, o.seed);
        Check(!MemmemFile(file.Path(), pattern.data(), kPatternLength),
              "the pattern is in the data");
        OpenedFile opened(file.Path(), true);
        HexDoc& doc = opened.Doc();
        for (unsigned count : counts) {
            // A count from --find-cores above the allowed total becomes a missing row rather than
            // an error.
            if (count > allowed.size()) {
                AddMissingRow("find (absent, " + Size(size) + ") on " + std::to_string(count) +
                                  " cores vs a plain pread",
                              "only " + std::to_string(allowed.size()) + " cores allowed");
                continue;
            }
            // The first count of the allowed processors, in index order.
            UseProcessors(std::vector<int>(allowed.begin(), allowed.begin() + count));
            // Read after the mask change, so the notes show what the search saw under this count.
            const unsigned seen = UsableProcessorCount();
            const unsigned helpers = SearchHelperThreads();
            std::vector<double> ours, plainRead;
            for (int run = 0; run < o.runs; ++run) {
                ours.push_back(Seconds([&] {
                    uint64_t start = 0, end = doc.GetSize();
                    wxString error;
                    const int result = SearchRange(doc, pattern.data(), kPatternLength, start,
                                                   end, true, &error);
                    Check(result == kSearchNotFound,
                          "the search did not end in \"not found\": " +
                              std::string(error.utf8_str().data()));
                }));
                // The pread baseline runs under the same mask.
                plainRead.push_back(Seconds([&] { ReadSequentially(file.Path()); }));
            }
            Row row = RatioRow("find (absent, " + Size(size) + ") on " + std::to_string(count) +
                                   " cores vs a plain pread",
                               ours, plainRead, 1.5, false, "<= 1.5");
            // runs is at least 1, so neither vector is empty here.
            const double fastest = *std::min_element(ours.begin(), ours.end());
            const double fastestRead = *std::min_element(plainRead.begin(), plainRead.end());
            char notes[160];
            std::snprintf(notes, sizeof notes,
                          "the search saw %u cores and took %u helper threads; fastest runs: "
                          "ours %s, pread %s",
                          seen, helpers, Duration(fastest).c_str(), Duration(fastestRead).c_str());
            row.notes.push_back(notes);
            AddRow(row);
        }
        // Restores the full mask before the next size's file is written and checked.
        UseProcessors(allowed);
    }
}

// A file of `size` bytes repeating `record`, written and synced.
void WriteRepeatedFile(const std::string& path, uint64_t size, const std::vector<uint8_t>& record)
{
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckCall(fd >= 0, "creating " + path);
    // One MiB piece of the record repeated; since 1 MiB is a multiple of 16, a 16-byte record
    // continues unbroken from piece to piece.
    std::vector<uint8_t> piece(kPiece);
    for (size_t i = 0; i < piece.size(); ++i)
        piece[i] = record[i % record.size()];
    for (uint64_t done = 0; done < size;) {
        uint64_t n = std::min(kPiece, size - done);
        WriteAllOrFail(fd, piece.data(), n, path);
        done += n;
    }
    CheckCall(fsync(fd) == 0, "syncing " + path);
    close(fd);
    SyncFolderOf(path);
}

// The next difference over a file that has none, with nothing selected and with a 16-byte
// selection over repeated records, beside a plain read that does the same comparisons.
void DiffRow(const Options& o)
{
    // Two files of findSize: one byte value repeated, and a 16-byte record repeated. Neither holds
    // a difference of the kind its search looks for.
    Fixture bytes(o.folder, "diff-bytes"), records(o.folder, "diff-records");
    std::vector<uint8_t> record(16);
    // i * 37 + 5 for i from 0 to 15 gives 5, 42, 79 and so on, all different, so only a 16-byte
    // block compare sees the record file as unchanged.
    for (size_t i = 0; i < record.size(); ++i)
        record[i] = uint8_t(i * 37 + 5);
    WriteRepeatedFile(bytes.Path(), o.findSize, {0x5A});
    WriteRepeatedFile(records.Path(), o.findSize, record);
    // The search over a freshly opened file, with `selected` bytes selected, must find none.
    auto search = [](const Fixture& file, uint64_t selected) {
        // The document is opened outside Seconds, so only the search is timed, not the open or the
        // close.
        OpenedFile opened(file.Path(), true);
        return Seconds([&] {
            Check(FindNextDifference(opened.Doc(), 0, selected).status == DiffStatus::End,
                  "a difference in " + file.Path());
        });
    };
    std::vector<double> single, singleBase, blocks, blocksBase;
    for (int run = 0; run < o.runs; ++run) {
        single.push_back(search(bytes, 0));
        singleBase.push_back(Seconds([&] {
            // Baseline with nothing selected: every byte against the known value 0x5A; a mismatch
            // stops the scan.
            ScanFile(bytes.Path(), 0, [](const uint8_t* data, size_t n) {
                for (size_t i = 0; i < n; ++i)
                    if (data[i] != 0x5A)
                        return true;
                return false;
            });
        }));
        blocks.push_back(search(records, 16));
        blocksBase.push_back(Seconds([&] {
            // Baseline for 16-byte blocks: each block against the one before it. The 16 carried
            // bytes supply the block before the first new one, so the comparisons span piece
            // boundaries.
            ScanFile(records.Path(), 16, [](const uint8_t* data, size_t n) {
                for (size_t i = 16; i + 16 <= n; i += 16)
                    if (std::memcmp(data + i - 16, data + i, 16) != 0)
                        return true;
                return false;
            });
        }));
    }
    std::string size = Size(o.findSize);
    AddRow(RatioRow("next difference (none, " + size + ") vs a plain pread scan", single,
                    singleBase, 1.5, false, "<= 1.5"));
    AddRow(RatioRow("next difference (16-byte records, " + size + ") vs pread + memcmp", blocks,
                    blocksBase, 3, false, "<= 3"));
}

void OpenRow(const Options& o)
{
    Fixture sparse(o.folder, "sparse"), small(o.folder, "small");
    // 64 GiB of holes against 1 MiB of real data: the row sets opening a huge sparse file against
    // opening a small one.
    WriteSparseFile(sparse.Path(), o.sparseSize);
    WriteRandomFile(small.Path(), kMiB, o.seed);
    auto openAndShow = [](const std::string& path, uint64_t& residentWhileOpen) {
        OpenedFile opened(path, true);
        // kScreenBytes is 2144 bytes; a null load aborts.
        Check(opened.Doc().Load(0, kScreenBytes) != nullptr, "reading the first screen of " + path);
        // Taken while the document is still open, before the close at the end of the lambda.
        residentWhileOpen = ResidentBytes();
    };
    // One open of each first, so what the first use of the library costs is not counted
    // as growth.
    uint64_t resident = 0;
    openAndShow(sparse.Path(), resident);
    openAndShow(small.Path(), resident);

    // The baseline resident size, taken after the warm-up opens.
    const uint64_t before = ResidentBytes();
    uint64_t largestGrowth = 0;
    std::vector<double> ours, baseline;
    for (int run = 0; run < o.openRuns; ++run) {
        // The close is timed with the open: a document that is cheap to open but slow to
        // close would otherwise look fast.
        ours.push_back(Seconds([&] { openAndShow(sparse.Path(), resident); }));
        // Only the sparse opens feed the growth; resident holds the size seen during that open.
        largestGrowth = std::max(largestGrowth, resident > before ? resident - before : 0);
        baseline.push_back(Seconds([&] { openAndShow(small.Path(), resident); }));
    }
    const uint64_t after = ResidentBytes();
    Row row = RatioRow("open " + Size(o.sparseSize) + " sparse + first screen vs 1 MiB", ours,
                       baseline, 1.1, false, "<= 1.1, growth < 32 MiB");
    // The memory limit can turn a met ratio into MISSED, never the other way round.
    bool memoryMet = largestGrowth < 32 * kMiB;
    if (!memoryMet)
        row.result = "MISSED";
    row.notes.push_back("memory growth while open: " + Size(largestGrowth) + "; after " +
                        std::to_string(o.openRuns) + " opens of each: " +
                        Size(after > before ? after - before : 0) +
                        (memoryMet ? "" : " (over 32 MiB)"));
    AddRow(row);
}

// The read system calls this process made so far (preads among them).
uint64_t ReadCallsSoFar()
{
    // syscr counts this process's read-type system calls; without the line the result is 0.
    std::ifstream io("/proc/self/io");
    for (std::string key; io >> key;) {
        uint64_t value = 0;
        io >> value;
        if (key == "syscr:")
            return value;
    }
    return 0;
}

// Up to heavyRuns runs of o.inserts one-byte inserts at random offsets into a writable document,
// each run followed by a full read of the edited document. The sum is set against a plain read of
// the unedited file.
void InsertRow(const Options& o)
{
    Fixture file(o.folder, "insert");
    WriteRandomFile(file.Path(), o.insertSize, o.seed);
    std::vector<double> ours, baseline, everyInsert, inserting, reading;
    uint64_t done = 0, readCalls = 0;
    // Room for every insert of every run, so the per-insert timings do not reallocate in the
    // middle of a run.
    everyInsert.reserve(o.inserts * uint64_t(o.heavyRuns));
    // Reads go in pieces of the largest size the document loads at once.
    std::vector<uint8_t> buffer(HexDoc::kMaxLoad);
    for (int run = 0; run < o.heavyRuns; ++run) {
        OpenedFile opened(file.Path(), false);
        HexDoc& doc = opened.Doc();
        // Reseeded on each run: every run inserts the same bytes at the same offsets.
        Random random(o.seed);
        done = 0;
        // The budget is measured from here, the start of this run's inserts.
        auto start = std::chrono::steady_clock::now();
        inserting.push_back(Seconds([&] {
            for (uint64_t i = 0; i < o.inserts; ++i, ++done) {
                // The clock is read every 1000 inserts; once past the budget the lambda returns
                // early, with done short of the count.
                if (i % 1000 == 0 && std::chrono::duration<double>(std::chrono::steady_clock::now() -
                                                                   start).count() > o.insertBudget)
                    return;
                // Any offset from 0 to the size inclusive, so an insert at the very end is
                // possible; the size grows by one with each insert.
                uint64_t offset = random.Next() % (doc.GetSize() + 1);
                uint8_t value = uint8_t(random.Next());
                everyInsert.push_back(Seconds([&] {
                    // An insert is replacing 0 bytes with 1; the per-insert clock reads fall
                    // inside the run's total as well.
                    Check(doc.ReplaceAt(offset, 0, &value, 1), "inserting a byte");
                }));
            }
        }));
        const uint64_t readsBefore = ReadCallsSoFar();
        reading.push_back(Seconds([&] {
            for (uint64_t offset = 0; offset < doc.GetSize(); offset += buffer.size()) {
                uint32_t n = uint32_t(std::min<uint64_t>(buffer.size(), doc.GetSize() - offset));
                Check(doc.Read(offset, n, buffer.data()), "reading the edited document");
            }
        }));
        // Only the last run's read-call count reaches the notes.
        readCalls = ReadCallsSoFar() - readsBefore;
        ours.push_back(inserting.back() + reading.back());
        // Holds for a cut run too, since done counts only completed inserts.
        Check(doc.GetSize() == o.insertSize + done, "the inserts changed the size wrongly");
        baseline.push_back(Seconds([&] { ReadSequentially(file.Path()); }));
        // A run cut by the budget ends the loop; the row is then reported from the runs done so
        // far.
        if (done < o.inserts)
            break;
    }
    Row row = RatioRow(std::to_string(o.inserts) + " inserts + full read vs plain read", ours,
                       baseline, 3, false, "<= 3");
    if (done < o.inserts) {
        // Only a part was done in the time allowed: the figure is a lower bound.
        row.ours = "> " + row.ours;
        row.ratio = "> " + row.ratio;
        row.result = "MISSED";
        row.notes.push_back("stopped after " + std::to_string(done) + " of " +
                            std::to_string(o.inserts) + " inserts (--insert-budget " +
                            Duration(o.insertBudget) + ")");
    }
    row.notes.push_back("of which inserts " + Duration(Median(inserting)) + ", full read " +
                        Duration(Median(reading)) + " in " + std::to_string(readCalls) +
                        " read calls");
    // Percentile 1 is the largest single insert over all runs.
    row.notes.push_back("insert time: median " + Duration(Median(everyInsert)) +
                        ", 99th percentile " + Duration(Percentile(everyInsert, 0.99)) +
                        ", largest " + Duration(Percentile(everyInsert, 1)));
    AddRow(row);
}

// The bytes the heap has handed out and not had back, with the document's pools' chunks less
// what those keep free for reuse.
uint64_t HeapInUse()
{
    // uordblks is the heap memory handed out from the arenas and hblkhd what malloc mapped
    // directly; the pools' chunks are added and their free bytes taken off.
    const struct mallinfo2 info = mallinfo2();
    return uint64_t(info.uordblks) + uint64_t(info.hblkhd) + g_pooledChunkBytes.load() -
           g_pooledFreeBytes.load();
}

// What one run of `count` one-byte inserts cost: each insert, the heap's growth, the full read
// after them and the plain read beside it, the close of the document with its undo steps, and
// the resident size before the open, with the document open and after its close.
struct InsertScaleRun {
    // One duration for each insert, in order.
    std::vector<double> inserts;
    double heapGrowth = 0, read = 0, plainRead = 0, close = 0;
    // How long the memory took to go back to the system after the close returned.
    double givingBack = 0;
    uint64_t residentBefore = 0, residentOpen = 0, residentAfter = 0;
};

InsertScaleRun RunInsertScale(const Options& o, const std::string& path, uint64_t count)
{
    InsertScaleRun run;
    run.inserts.reserve(count);
    std::vector<uint8_t> buffer(HexDoc::kMaxLoad);
    run.residentBefore = ResidentBytes();
    // Held by pointer, so the close can be timed on its own with reset.
    auto opened = std::make_unique<OpenedFile>(path, false);
    HexDoc& doc = opened->Doc();
    Random random(o.seed);
    // Measured after the open, so the heap growth is the inserts' alone.
    const uint64_t heapBefore = HeapInUse();
    for (uint64_t i = 0; i < count; ++i) {
        uint64_t offset = random.Next() % (doc.GetSize() + 1);
        uint8_t value = uint8_t(random.Next());
        run.inserts.push_back(Seconds([&] {
            Check(doc.ReplaceAt(offset, 0, &value, 1), "inserting a byte");
        }));
    }
    // Divided by the count: 15,000,000 more heap bytes after 100,000 inserts gives 150 bytes an
    // insert.
    run.heapGrowth = double(HeapInUse() - heapBefore) / double(count);
    Check(doc.GetSize() == o.insertSize + count, "the inserts changed the size wrongly");
    run.read = Seconds([&] {
        for (uint64_t offset = 0; offset < doc.GetSize(); offset += buffer.size()) {
            uint32_t n = uint32_t(std::min<uint64_t>(buffer.size(), doc.GetSize() - offset));
            Check(doc.Read(offset, n, buffer.data()), "reading the edited document");
        }
    });
    // A plain read of the unedited file on disk, this run's baseline.
    run.plainRead = Seconds([&] { ReadSequentially(path); });
    run.residentOpen = ResidentBytes();
    // Destroys the document together with its undo history.
    run.close = Seconds([&] { opened.reset(); });
    // Timed apart from the close itself.
    run.givingBack = Seconds([] { WaitForUnmappedPages(); });
    run.residentAfter = ResidentBytes();
    return run;
}

// 10,000, 100,000 and 1,000,000 inserts at random offsets: how the time per insert, the memory
// per insert, the read after them and the close grow with their count.
void InsertScaleRows(const Options& o)
{
    Fixture file(o.folder, "insert-scale");
    WriteRandomFile(file.Path(), o.insertSize, o.seed);
    struct Scale {
        uint64_t count;
        double readLimit; // 0: printed only
    };
    // 10,000 inserts are only printed; 100,000 must stay within 3 times the plain read and
    // 1,000,000 within 10 times.
    const Scale scales[] = {{10000, 0}, {100000, 3}, {1000000, 10}};
    double firstMedian = 0, lastMedian = 0, lastHeap = 0;
    std::vector<double> lastClose;
    InsertScaleRun keptMost; // of the runs of the last count, the one whose close kept the most
    for (const Scale& scale : scales) {
        std::vector<double> ours, baseline, everyInsert, inserting, reading, closing, heap;
        for (int i = 0; i < o.heavyRuns; ++i) {
            InsertScaleRun run = RunInsertScale(o, file.Path(), scale.count);
            double total = 0;
            for (double t : run.inserts)
                total += t;
            everyInsert.insert(everyInsert.end(), run.inserts.begin(), run.inserts.end());
            inserting.push_back(total);
            reading.push_back(run.read);
            ours.push_back(total + run.read);
            baseline.push_back(run.plainRead);
            closing.push_back(run.close);
            heap.push_back(run.heapGrowth);
            // The resident growth across a whole run, clamped at 0 when the process ended smaller
            // than it started.
            auto kept = [](const InsertScaleRun& r) {
                return r.residentAfter > r.residentBefore ? r.residentAfter - r.residentBefore : 0;
            };
            // The first run of each count resets the choice, so after the loop it holds the worst
            // run of 1,000,000 inserts.
            if (i == 0 || kept(run) > kept(keptMost)) {
                keptMost.givingBack = run.givingBack;
                keptMost.residentBefore = run.residentBefore;
                keptMost.residentOpen = run.residentOpen;
                keptMost.residentAfter = run.residentAfter;
            }
        }
        const std::string n = std::to_string(scale.count);
        // A zero limit becomes an infinite one, always met, and the result is then overwritten
        // with "printed".
        Row row = RatioRow(n + " inserts + full read vs plain read", ours, baseline,
                           scale.readLimit > 0 ? scale.readLimit : INFINITY, false,
                           scale.readLimit > 0 ? "<= " + std::to_string(int(scale.readLimit))
                                               : "printed");
        if (scale.readLimit == 0)
            row.result = "printed";
        char heapText[64];
        std::snprintf(heapText, sizeof heapText, "%.0f bytes (heap growth, median)", Median(heap));
        row.notes.push_back("of which inserts " + Duration(Median(inserting)) + ", full read " +
                            Duration(Median(reading)));
        row.notes.push_back("insert time: median " + Duration(Median(everyInsert)) +
                            ", 99th percentile " + Duration(Percentile(everyInsert, 0.99)) +
                            ", largest " + Duration(Percentile(everyInsert, 1)));
        row.notes.push_back("memory per insert with its undo step: " + std::string(heapText));
        row.notes.push_back("close of the document with its " + n + " undo steps: median " +
                            Duration(Median(closing)) + ", largest " +
                            Duration(Percentile(closing, 1)));
        AddRow(row);
        // firstMedian comes from 10,000 inserts; the last* values are overwritten for each count
        // and end with those of 1,000,000.
        if (scale.count == scales[0].count)
            firstMedian = Median(everyInsert);
        lastMedian = Median(everyInsert);
        lastHeap = Median(heap);
        lastClose = closing;
    }
    const std::string last = std::to_string(scales[2].count), first = std::to_string(scales[0].count);
    // Single-element lists, so the ratio is the median per insert at 1,000,000 inserts over that
    // at 10,000.
    Row growth = RatioRow("median insert, " + last + " inserts vs " + first, {lastMedian},
                          {firstMedian}, 1.5, false, "<= 1.5");
    AddRow(growth);
    char heapText[32];
    std::snprintf(heapText, sizeof heapText, "%.0f B", lastHeap);
    // A fixed limit of 160 bytes per insert with its undo step, and no baseline.
    AddRow({"memory per insert with its undo step, " + last + " inserts", heapText, "-", "-",
            "<= 160 B", lastHeap <= 160 ? "met" : "MISSED", {}});
    const double close = Median(lastClose);
    // The median close over the runs of 1,000,000 inserts, against 100 ms.
    AddRow({"close of a document with " + last + " undo steps", Duration(close), "-", "-",
            "<= 100 ms", close <= 0.1 ? "met" : "MISSED",
            {"largest of the runs " + Duration(Percentile(lastClose, 1))}});
    // What a close did not give back to the system: the run whose close kept the most, as a
    // run after it starts from what that one kept.
    const uint64_t kept = keptMost.residentAfter > keptMost.residentBefore
                              ? keptMost.residentAfter - keptMost.residentBefore
                              : 0;
    AddRow({"resident memory after the close of a document with " + last + " undo steps",
            "+" + Size(kept), "-", "-", "< 32 MiB above before the open",
            kept < 32 * kMiB ? "met" : "MISSED",
            {"resident before the open " + Size(keptMost.residentBefore) +
                 ", with the document open " + Size(keptMost.residentOpen) +
                 ", after the close " + Size(keptMost.residentAfter),
             "given back " + Duration(keptMost.givingBack) + " after the close returned"}});
}

// Ten one-byte overwrites spread over a writable document and saved in place, against writing the
// same ten bytes by hand with pwrite and one fsync; the notes give the bytes each side handed to
// write calls.
void SaveInPlaceRow(const Options& o)
{
    const std::string workload = "10 overwrites over " + Size(o.bigSize) +
                                 ", save in place vs pwrite+fsync";
    Fixture file(o.folder, "in-place");
    WriteRandomFile(file.Path(), o.bigSize, o.seed);
    std::vector<uint64_t> offsets;
    // Offsets at the odd twentieths of the file: for 4 GiB that is 214,748,364 times 1, 3 and so
    // on up to 19, the last being 4,080,218,916.
    for (int i = 0; i < 10; ++i)
        offsets.push_back(o.bigSize / 20 * uint64_t(2 * i + 1));
    std::vector<double> ours, baseline;
    uint64_t ourBytes = 0, baselineBytes = 0;
    for (int run = 0; run < o.saveRuns; ++run) {
        OpenedFile opened(file.Path(), false);
        HexDoc& doc = opened.Doc();
        // A different value on each run, so every save has changed bytes to write although the
        // same file is reused.
        uint8_t value = uint8_t(run + 1);
        for (uint64_t offset : offsets)
            Check(doc.ReplaceAt(offset, 1, &value, 1), "overwriting a byte");
        std::string failure;
        // Dirty data from setting up and from earlier rows is flushed before the clock starts.
        QuietDisk(o.folder);
        uint64_t written = BytesWrittenSoFar();
        // wchar before and after shows how many bytes the save handed to write calls.
        ours.push_back(Seconds([&] { failure = SaveDocument(doc); }));
        ourBytes = BytesWrittenSoFar() - written;
        // A failed save ends the row with a missing row, and the earlier runs' timings are
        // dropped.
        if (!failure.empty())
            return AddMissingRow(workload, failure);

        int fd = open(file.Path().c_str(), O_WRONLY | O_CLOEXEC);
        CheckCall(fd >= 0, "opening " + file.Path());
        QuietDisk(o.folder);
        written = BytesWrittenSoFar();
        // Baseline: the same ten bytes, holding the value the save has just written, by pwrite and
        // one fsync.
        baseline.push_back(Seconds([&] {
            for (uint64_t offset : offsets)
                CheckCall(pwrite(fd, &value, 1, off_t(offset)) == 1, "writing a byte");
            CheckCall(fsync(fd) == 0, "syncing " + file.Path());
        }));
        baselineBytes = BytesWrittenSoFar() - written;
        close(fd);
    }
    Row row = RatioRow(workload, ours, baseline, 20, false, "<= 20");
    row.notes.push_back("bytes written: ours " + std::to_string(ourBytes) + ", baseline " +
                        std::to_string(baselineBytes));
    AddRow(row);
}

// An insert at a quarter of the file, then a save to a new file, against cp of the unedited file
// plus fsync; CPU time is kept for both sides.
void SaveShiftRow(const Options& o)
{
    const std::string workload = "insert at " + Size(o.bigSize / 4) + " of " + Size(o.bigSize) +
                                 ", save as new file vs cp+fsync";
    Fixture file(o.folder, "shift"), copy(o.folder, "shift-copy");
    WriteRandomFile(file.Path(), o.bigSize, o.seed);
    std::vector<double> ours, baseline, ourCpu, baselineCpu;
    for (int run = 0; run < o.heavyRuns; ++run) {
        {
            OpenedFile opened(file.Path(), false);
            HexDoc& doc = opened.Doc();
            uint8_t value = 0x5A;
            std::string failure;
            // The document's request for a file name is answered with the copy's path; the size
            // check below confirms the save landed there.
            g_prompts.SetSavePath(copy.Path());
            QuietDisk(o.folder);
            double cpu = CpuSeconds(RUSAGE_SELF);
            // The insert is timed together with the save.
            ours.push_back(Seconds([&] {
                Check(doc.ReplaceAt(doc.GetSize() / 4, 0, &value, 1),
                      "inserting a byte");
                failure = SaveDocument(doc);
            }));
            ourCpu.push_back(CpuSeconds(RUSAGE_SELF) - cpu);
            // Cleared at once, so no later save is answered with this path.
            g_prompts.SetSavePath("");
            if (!failure.empty())
                return AddMissingRow(workload, failure);
            Check(FileSize(copy.Path()) == o.bigSize + 1, "the saved file has the wrong size");
        }
        // The document was closed when the block above ended; the copy is deleted before the
        // baseline writes it again.
        unlink(copy.Path().c_str());
        QuietDisk(o.folder);
        double cpu = CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN);
        baseline.push_back(Seconds([&] {
            // --reflink=never makes cp copy the data rather than share extents with the source on
            // file systems that support sharing.
            Check(RunProcess({"cp", "--reflink=never", file.Path(), copy.Path()}) == 0,
                  "cp failed");
            SyncFile(copy.Path());
        }));
        // The children's CPU time counts once cp has been reaped, which RunProcess does before
        // returning.
        baselineCpu.push_back(CpuSeconds(RUSAGE_SELF) + CpuSeconds(RUSAGE_CHILDREN) - cpu);
        unlink(copy.Path().c_str());
    }
    Row row = RatioRow(workload, ours, baseline, 1.3, false, "<= 1.3");
    std::string runs;
    for (size_t i = 0; i < ours.size(); ++i)
        runs += (i ? ", " : "") + Duration(ours[i]) + " / " + Duration(baseline[i]);
    row.notes.push_back("each run, ours / baseline: " + runs);
    row.notes.push_back("CPU time (user + system), median: ours " + Duration(Median(ourCpu)) +
                        ", baseline " + Duration(Median(baselineCpu)));
    AddRow(row);
}

// Counts what the pump would print on the debug console.
class CountingConsole : public ConsoleSink {
public:
    void Write(const char*, size_t size) override { bytes += size; }
    uint64_t bytes = 0;
};

// The same command fed by the plainest loop: 16 KiB `pread`s, each written with blocking
// `write`s.
void PipeByHand(const std::string& path, const std::vector<wxString>& command)
{
    PipedChild child;
    int error = 0;
    // The program is looked up on PATH, then started with piped input and output.
    const wxString program = FindCommand(command[0], std::getenv("PATH"), "");
    Check(SpawnPiped(program, command, "", child, error) == SpawnFailure::None,
          "starting the command");
    // The child's input is made blocking, so each write waits for room in the pipe instead of
    // failing.
    fcntl(child.input, F_SETFL, fcntl(child.input, F_GETFL) & ~O_NONBLOCK);
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CheckCall(fd >= 0, "opening " + path);
    // 16 KiB for each read and write.
    std::vector<uint8_t> piece(16 * kKiB);
    for (uint64_t offset = 0;;) {
        ssize_t n = pread(fd, piece.data(), piece.size(), off_t(offset));
        if (n < 0 && errno == EINTR)
            continue;
        CheckCall(n >= 0, "reading " + path);
        if (n == 0)
            break;
        WriteAllOrFail(child.input, piece.data(), uint64_t(n), "the pipe");
        offset += uint64_t(n);
    }
    close(fd);
    // Closing the input gives the command end of file; its output is closed unread, and this
    // command writes nothing to it.
    close(child.input);
    close(child.output);
    // Anything but a normal exit within the wait aborts the benchmark.
    Check(ReapChild(child.pid, 60000).kind == ChildExit::Kind::Exited, "the command did not end");
}

// The whole document piped through the pump into sh -c "cat > /dev/null", against the same command
// fed by PipeByHand.
void PipeRow(const Options& o)
{
    const std::string workload = "pipe " + Size(o.pipeSize) + " into cat vs pread+write";
    Fixture file(o.folder, "pipe");
    WriteRandomFile(file.Path(), o.pipeSize, o.seed);
    // Warms the page cache, so both sides pipe cached data.
    ReadSequentially(file.Path());
    const std::vector<wxString> command{"sh", "-c", "cat > /dev/null"};
    CountingConsole console;
    // The pump writes its messages to the counting sink, and the console bytes per run go into the
    // notes.
    PipePump pump(console);
    OpenedFile opened(file.Path(), true);
    std::vector<double> ours, baseline;
    // The resident size before the first run; growth is measured against it after each pump run.
    const uint64_t before = ResidentBytes();
    uint64_t largestGrowth = 0;
    for (int run = 0; run < o.runs; ++run) {
        PipeOutcome outcome;
        ours.push_back(Seconds([&] {
            PipeJob job;
            job.command = command;
            job.doc = &opened.Doc();
            job.length = opened.Doc().GetSize();
            outcome = pump.Run(job);
        }));
        // Every byte must have reached the command, and the command must have exited normally.
        Check(outcome.sent == o.pipeSize && outcome.exit.kind == ChildExit::Kind::Exited,
              "the pump did not send everything");
        const uint64_t resident = ResidentBytes();
        largestGrowth = std::max(largestGrowth, resident > before ? resident - before : 0);
        // The hand-written loop runs the same command on the same file.
        baseline.push_back(Seconds([&] { PipeByHand(file.Path(), command); }));
    }
    Row row = RatioRow(workload, ours, baseline, 1.5, false, "<= 1.5");
    row.notes.push_back("memory growth: " + Size(largestGrowth) +
                        "; console text of a run: " + Size(console.bytes / uint64_t(o.runs)));
    AddRow(row);
}

// The view's paint is timed by a program of its own, which needs the GUI library and a display;
// it lives beside this one.
// The painter beside this program, or empty after a missing row saying why there is none.
std::string FindPainter(const std::string& workload, const char* argv0)
{
    std::error_code error;
    // The painter is looked for beside the running executable, or beside argv[0]'s path when
    // /proc/self/exe cannot be read.
    std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    std::string painter = (error ? std::filesystem::path(argv0) : self).parent_path() /
                          "ohex_bench_paint";
    const char* display = std::getenv("DISPLAY");
    // Two cases produce a missing row under the caller's workload name: no executable painter, or
    // no DISPLAY set.
    if (access(painter.c_str(), X_OK) != 0)
        AddMissingRow(workload, "not built (needs the GUI: OHEX_GUI=ON)");
    else if (!display || !*display)
        AddMissingRow(workload, "needs a display: run it under Xvfb (bench/run.sh does)");
    else
        return painter;
    return std::string();
}

// Runs the painter on a 64 MiB random file and reads back its medians and 99th percentiles for
// scrolled and repeated frames.
void PaintRow(const Options& o, const char* argv0)
{
    const std::string workload = "full repaint, 1920x1080, 32 bytes a line, per frame";
    const std::string painter = FindPainter(workload, argv0);
    if (painter.empty())
        return;
    Fixture file(o.folder, "paint");
    // 64 MiB of random data for the painter to draw.
    WriteRandomFile(file.Path(), 64 * kMiB, o.seed);
    std::string output;
    int status = RunProcess({painter, file.Path(), std::to_string(o.paintFrames)}, &output);
    int frames = 0, width = 0, height = 0, lines = 0;
    double still = 0, stillTail = 0, scrolling = 0, scrollingTail = 0;
    std::istringstream text(output);
    bool found = false;
    // The first line that fills all eight fields is taken; other output is ignored.
    for (std::string line; !found && std::getline(text, line);)
        found = std::sscanf(line.c_str(), "frames %d client %dx%d lines %d still %lf %lf "
                                          "scrolling %lf %lf",
                            &frames, &width, &height, &lines, &still, &stillTail, &scrolling,
                            &scrollingTail) == 8;
    if (status != 0 || !found)
        return AddMissingRow(workload, "the paint program failed (exit status " +
                                           std::to_string(status) + ")");
    // Both kinds of frame count: a quarter of a 60 Hz frame, and half of one at the tail.
    const bool met =
        still <= 0.004 && scrolling <= 0.004 && stillTail <= 0.008 && scrollingTail <= 0.008;
    // The ours column shows the scrolling median; the still figures appear only in the notes.
    Row row{workload, Duration(scrolling), "-", "-", "<= 4 ms, p99 <= 8 ms", met ? "met" : "MISSED",
            {}};
    row.notes.push_back(std::to_string(frames) + " frames of " + std::to_string(width) + "x" +
                        std::to_string(height) + " (" + std::to_string(lines) +
                        " lines) a page further each: median " + Duration(scrolling) +
                        ", 99th percentile " + Duration(scrollingTail));
    row.notes.push_back("the same screen again: median " + Duration(still) +
                        ", 99th percentile " + Duration(stillTail));
    AddRow(row);
}

// ---- FAT volumes ----

constexpr uint32_t kFatFileClusters = 1000000;
// One sector a cluster and 32 reserved sectors before the first FAT, so the FAT starts at byte
// 16,384.
constexpr uint32_t kFatSector = 512;
constexpr uint32_t kFatReserved = 32;

// A sparse FAT32 volume of one sector a cluster: the root directory in cluster 2 holds one
// file whose chain runs through 1,000,000 clusters from cluster 3; only the boot sector, the
// two FATs and the root directory are written.
struct FatImage {
    // clusters counts every FAT entry, the two reserved ones included.
    uint32_t clusters = 0;
    uint64_t fatStart = 0;
    uint64_t fatBytes = 0;
};

FatImage WriteFatImage(const std::string& path)
{
    FatImage image;
    // 1,000 clusters beyond the file's: 1,001,000 entries in all.
    image.clusters = kFatFileClusters + 1000;
    // Four bytes an entry, rounded up to whole sectors: 1,001,000 * 4 = 4,004,000 bytes is 7,821
    // sectors, so a FAT takes 4,004,352 bytes.
    uint32_t sectorsPerFat = (image.clusters * 4 + kFatSector - 1) / kFatSector;
    image.fatStart = uint64_t(kFatReserved) * kFatSector;
    image.fatBytes = uint64_t(sectorsPerFat) * kFatSector;
    // Data starts after both FATs at 16,384 + 2 * 4,004,352 = 8,025,088; the image is 8,025,088 +
    // 1,000,998 * 512 = 520,536,064 bytes, one sector for each cluster from 2 on.
    uint64_t dataStart = image.fatStart + 2 * image.fatBytes;
    uint64_t size = dataStart + uint64_t(image.clusters - 2) * kFatSector;

    std::vector<uint8_t> boot(kFatSector);
    // Little-endian stores into the boot sector.
    auto put16 = [&](size_t at, uint32_t v) {
        boot[at] = uint8_t(v);
        boot[at + 1] = uint8_t(v >> 8);
    };
    auto put32 = [&](size_t at, uint32_t v) {
        put16(at, v);
        put16(at + 2, v >> 16);
    };
    // Fills the boot sector from the layout above: sector size, reserved sectors, the total sector
    // count (1,016,672), sectors per FAT, root cluster 2, the type label and the closing
    // signature.
    put16(11, kFatSector);
    boot[13] = 1;
    put16(14, kFatReserved);
    boot[16] = 2;
    boot[21] = 0xF8;
    put32(32, uint32_t(size / kFatSector));
    put32(36, sectorsPerFat);
    put32(44, 2);
    std::memcpy(boot.data() + 82, "FAT32   ", 8);
    boot[510] = 0x55;
    boot[511] = 0xAA;

    std::vector<uint32_t> fat(image.fatBytes / 4);
    // Entries 0 and 1 are reserved; entry 2, the root directory's only cluster, holds the same end
    // value as the file's last entry.
    fat[0] = 0x0FFFFFF8;
    fat[1] = fat[2] = 0x0FFFFFFF;
    // Entries 3 to 1,000,002 each point to the next cluster; the last one is then overwritten with
    // the end value, so the chain has exactly 1,000,000 clusters.
    for (uint32_t c = 3; c < 3 + kFatFileClusters; ++c)
        fat[c] = c + 1;
    fat[2 + kFatFileClusters] = 0x0FFFFFFF;
    std::vector<uint8_t> root(kFatSector);
    // The one directory entry: the 8.3 name, an attribute byte, first cluster 3 in the low word
    // and the file size of 512,000,000 bytes.
    std::memcpy(root.data(), "BIG     BIN", 11);
    root[11] = 0x20;
    root[26] = 3;
    const uint32_t fileSize = kFatFileClusters * kFatSector;
    std::memcpy(root.data() + 28, &fileSize, 4);

    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckCall(fd >= 0, "creating " + path);
    // The size is set first, so everything not written afterwards stays a hole.
    CheckCall(ftruncate(fd, off_t(size)) == 0, "sizing " + path);
    WriteAllOrFail(fd, boot.data(), boot.size(), path);
    // Both FAT copies carry the same table.
    for (int copy = 0; copy < 2; ++copy) {
        CheckCall(lseek(fd, off_t(image.fatStart + copy * image.fatBytes), SEEK_SET) >= 0, path);
        WriteAllOrFail(fd, reinterpret_cast<const uint8_t*>(fat.data()), image.fatBytes, path);
    }
    CheckCall(lseek(fd, off_t(dataStart), SEEK_SET) >= 0, path);
    // The root directory goes into cluster 2, the first data sector.
    WriteAllOrFail(fd, root.data(), root.size(), path);
    CheckCall(fsync(fd) == 0, "syncing " + path);
    close(fd);
    SyncFolderOf(path);
    return image;
}

// The first FAT read with pread in 1 MiB pieces, as a baseline reads it.
std::vector<uint32_t> ReadFat(const std::string& path, const FatImage& image)
{
    int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
    CheckCall(fd >= 0, "opening " + path);
    // Only the first FAT is read, into a table of 4-byte entries.
    std::vector<uint32_t> fat(image.fatBytes / 4);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(fat.data());
    for (uint64_t done = 0; done < image.fatBytes;) {
        size_t n = size_t(std::min<uint64_t>(kPiece, image.fatBytes - done));
        ssize_t got = pread(fd, bytes + done, n, off_t(image.fatStart + done));
        // A read of 0 bytes, meaning end of file before the FAT ends, fails as well.
        CheckCall(got > 0, "reading " + path);
        done += uint64_t(got);
    }
    close(fd);
    return fat;
}

// Runs a row's work with the data folder as the current folder, where "backward.fat" goes.
class InDataFolder {
public:
    // The previous folder is kept as an open descriptor, so the return does not depend on any
    // path.
    explicit InDataFolder(const std::string& folder)
        : m_previous(open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC))
    {
        CheckCall(m_previous >= 0 && chdir(folder.c_str()) == 0, "changing to " + folder);
    }
    ~InDataFolder()
    {
        // backward.fat is removed relative to the data folder, before returning.
        unlink("backward.fat");
        if (fchdir(m_previous) != 0)
            Fail("returning to the starting folder");
        close(m_previous);
    }
    InDataFolder(const InDataFolder&) = delete;
    InDataFolder& operator=(const InDataFolder&) = delete;

private:
    int m_previous;
};

// Summarising the 1,000,000-cluster chain from its middle, against reading the FAT and walking the
// chain from its start.
void FatChainRow(const Options& o)
{
    Fixture file(o.folder, "fat32");
    FatImage image = WriteFatImage(file.Path());
    // Declared after the fixture and before the document: on return the volume and document go
    // first, then the folder is left, and then the fixture file is deleted from the start folder.
    InDataFolder here(o.folder);
    OpenedFile opened(file.Path(), true);
    FatVolume volume;
    Check(volume.Attach(&opened.Doc()), "the FAT32 image was not taken for a FAT volume");
    // The reverse map is built once, outside the timing; the timed call summarises the chain from
    // its middle.
    volume.BuildBackwardFat();
    // Cluster 500,003, halfway along the chain from 3 to 1,000,002.
    const uint32_t middle = 3 + kFatFileClusters / 2;
    std::vector<double> ours, baseline;
    for (int run = 0; run < o.fatRuns; ++run) {
        FatChainInfo info;
        ours.push_back(Seconds([&] {
            info.mask = kChainAll;
            Check(volume.GetChainInfo(middle, &info), "the chain summary failed");
        }));
        Check(info.first == 3 && info.total == kFatFileClusters,
              "the chain summary is wrong: first " + std::to_string(info.first) + ", total " +
                  std::to_string(info.total));
        uint32_t length = 0;
        baseline.push_back(Seconds([&] {
            std::vector<uint32_t> fat = ReadFat(file.Path(), image);
            // Baseline: read the FAT and follow the chain from cluster 3 until an entry falls
            // outside 2 to clusters - 1, as the end value does.
            for (uint32_t c = 3; c >= 2 && c < image.clusters; c = fat[c])
                ++length;
        }));
        Check(length == kFatFileClusters, "the plain walk found another chain");
    }
    AddRow(RatioRow("chain of 1,000,000 clusters, all bits from its middle vs pread + walk", ours,
                    baseline, 4, false, "<= 4"));
}

// Times building the volume's reverse cluster map against reading the FAT and writing the same map
// by hand into a mapped file.
void FatMapRow(const Options& o)
{
    Fixture file(o.folder, "fat32"), plainMap(o.folder, "plain-map");
    FatImage image = WriteFatImage(file.Path());
    InDataFolder here(o.folder);
    OpenedFile opened(file.Path(), true);
    FatVolume volume;
    Check(volume.Attach(&opened.Doc()), "the FAT32 image was not taken for a FAT volume");
    std::vector<double> ours, baseline;
    for (int run = 0; run < o.fatRuns; ++run) {
        // The whole reverse map is rebuilt, and timed, on each run.
        ours.push_back(Seconds([&] { volume.BuildBackwardFat(); }));
        // Cluster 4 follows 3 in the chain, so its predecessor must be 3.
        Check(volume.GetPrevCluster(4, true) == 3, "the reverse map is wrong");
        baseline.push_back(Seconds([&] {
            std::vector<uint32_t> fat = ReadFat(file.Path(), image);
            int fd = open(plainMap.Path().c_str(), O_RDWR | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            // One 4-byte slot for each cluster: 4,004,000 bytes.
            size_t bytes = size_t(image.clusters) * 4;
            CheckCall(fd >= 0 && posix_fallocate(fd, 0, off_t(bytes)) == 0, "making the plain map");
            void* mapped = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
            CheckCall(mapped != MAP_FAILED, "mapping the plain map");
            uint32_t* map = static_cast<uint32_t*>(mapped);
            // Each link from c to fat[c] is recorded as map[fat[c]] = c; entries of 0 or 1 and end
            // values are skipped.
            for (uint32_t c = 2; c < image.clusters; ++c)
                if (fat[c] > 1 && fat[c] < image.clusters)
                    map[fat[c]] = c;
            munmap(mapped, bytes);
            close(fd);
        }));
    }
    AddRow(RatioRow("reverse map of a 1,000,000-cluster FAT32 vs pread + filling a mapped file",
                    ours, baseline, 2, false, "<= 2"));
}

// The file map over many segments, drawn by the painter too.
void FileMapRow(const Options& o, const char* argv0)
{
    const std::string workload = "file map 38x1080, " + Size(o.sparseSize) +
                                 " sparse, 50,000 overwrites, per redraw";
    const std::string painter = FindPainter(workload, argv0);
    if (painter.empty())
        return;
    Fixture file(o.folder, "filemap");
    WriteSparseFile(file.Path(), o.sparseSize);
    std::string output;
    int status = RunProcess({painter, "--filemap", file.Path(), std::to_string(o.paintFrames)},
                            &output);
    int frames = 0, rects = 0;
    unsigned long long segments = 0, growth = 0;
    double selection = 0, selectionTail = 0, data = 0, dataTail = 0, walk = 0;
    std::istringstream text(output);
    bool found = false;
    for (std::string line; !found && std::getline(text, line);)
        found = std::sscanf(line.c_str(), "filemap frames %d segments %llu rects %d selection %lf "
                                          "%lf data %lf %lf walk %lf growth %llu",
                            &frames, &segments, &rects, &selection, &selectionTail, &data,
                            &dataTail, &walk, &growth) == 9;
    if (status != 0 || !found)
        return AddMissingRow(workload, "the paint program failed (exit status " +
                                           std::to_string(status) + ")");
    // The baseline is what a data change cannot avoid: one walk of the list and the redraw.
    const double baseline = walk + selection;
    char ratio[32];
    // Data change over the baseline: a 3 ms redraw with a 1 ms walk and a 0.5 ms selection redraw
    // gives 2.00, just met.
    std::snprintf(ratio, sizeof ratio, "%.2f", data / baseline);
    // Met needs both: the selection redraw within 1 ms and the data redraw within twice the
    // baseline.
    Row row{workload, Duration(data), Duration(baseline), ratio,
            "<= 2; selection <= 1 ms",
            selection <= 0.001 && data <= 2 * baseline ? "met" : "MISSED", {}};
    row.notes.push_back(std::to_string(segments) + " segments, " + std::to_string(rects) +
                        " rectangles drawn, resident memory growth " + Size(growth));
    row.notes.push_back("after a selection change: median " + Duration(selection) +
                        ", 99th percentile " + Duration(selectionTail));
    row.notes.push_back("after a data change: median " + Duration(data) + ", 99th percentile " +
                        Duration(dataTail) + "; a bare walk of the list " + Duration(walk));
    AddRow(row);
}

// A row of a time the painter measured against a limit of its own.
Row LimitRow(const std::string& workload, double median, double tail, double limit,
             const std::string& target)
{
    // Only the median is compared with the limit; the tail goes into a note.
    Row row{workload, Duration(median), "-", "-", target, median <= limit ? "met" : "MISSED", {}};
    row.notes.push_back("99th percentile " + Duration(tail));
    return row;
}

// The region list and the document history over process-sized lists, timed by the painter.
void SideViewRows(const char* argv0)
{
    const std::string painter = FindPainter("region list rebuild", argv0);
    if (painter.empty())
        return;
    std::string output;
    int status = RunProcess({painter, "--sideviews", "30"}, &output);
    int regions = 0, steps = 0;
    double rebuild = 0, rebuildTail = 0, fill = 0, fillTail = 0, refresh = 0, refreshTail = 0;
    bool regionsFound = false, historyFound = false;
    std::istringstream text(output);
    // Every line is scanned, since the two result lines may come in either order; each flag stays
    // true once set.
    for (std::string line; std::getline(text, line);) {
        regionsFound = regionsFound || std::sscanf(line.c_str(), "regions %d rebuild %lf %lf",
                                                   &regions, &rebuild, &rebuildTail) == 3;
        historyFound =
            historyFound || std::sscanf(line.c_str(), "history %d fill %lf %lf refresh %lf %lf",
                                        &steps, &fill, &fillTail, &refresh, &refreshTail) == 5;
    }
    if (status != 0 || !regionsFound || !historyFound)
        return AddMissingRow("region list rebuild", "the paint program failed (exit status " +
                                                        std::to_string(status) + ")");
    const std::string history = std::to_string(steps) + " steps";
    AddRow(LimitRow("region list rebuild, " + std::to_string(regions) + " regions sorted by size",
                    rebuild, rebuildTail, 0.050, "<= 50 ms"));
    AddRow(LimitRow("history first fill, " + history, fill, fillTail, 0.020, "<= 20 ms"));
    AddRow(LimitRow("history refresh after one typed byte, " + history, refresh, refreshTail,
                    0.002, "<= 2 ms"));
}

// The export list of a large library, read again at every data change of the view.
void ExportsRow(const Options& o)
{
    PeImageLayout layout;
    // kMaxPeExportTable exports, their addresses cycling through the text section, each named
    // Export_ with a five-digit number and given its own ordinal.
    for (uint32_t j = 0; j < kMaxPeExportTable; ++j) {
        layout.functions.push_back(PeImage::kTextAddress + j % PeImage::kTextSize);
        char name[32];
        std::snprintf(name, sizeof name, "Export_%05u", j);
        layout.names.emplace_back(name, uint16_t(j));
    }
    // Written with an ofstream, then synced and opened read-only.
    const PeImage image = BuildPeImage(layout);
    Fixture file(o.folder, "exports");
    {
        std::ofstream out(file.Path(), std::ios::binary);
        out.write(reinterpret_cast<const char*>(image.bytes.data()), std::streamsize(image.bytes.size()));
        Check(bool(out), "writing " + file.Path());
    }
    SyncFile(file.Path());
    OpenedFile opened(file.Path(), true);
    std::vector<double> ours, baseline;
    size_t rows = 0;
    // Four times the usual count of runs; the baseline reads the whole image on each run.
    for (int run = 0; run < o.runs * 4; ++run) {
        ours.push_back(Seconds([&] { rows = ReadPeExports(opened.Doc(), false).rows.size(); }));
        baseline.push_back(Seconds([&] { ReadSequentially(file.Path()); }));
    }
    // Only the last run's row count is checked; it must equal the table's maximum.
    Check(rows == kMaxPeExportTable, "listing the exports");
    Row row = RatioRow("exports of a " + Size(image.bytes.size()) + " image, 65,536 named, vs pread",
                       ours, baseline, 20, false, "<= 20");
    row.notes.push_back(std::to_string(rows) + " rows");
    AddRow(row);
}

// The disassembly view's longest listing: 0xFFFF one-byte instructions (inc, dec, push and pop
// of each register, and nop).
std::vector<uint8_t> OneByteInstructions()
{
    std::vector<uint8_t> bytes(kDisasmMaxListed);
    for (size_t i = 0; i < bytes.size(); ++i)
        bytes[i] = uint8_t(i % 5 == 4 ? 0x90 : 0x40 + i % 0x20);
    return bytes;
}

// The listing builder against the library's own decoding and formatting of the same bytes
// (with the operands freed after each instruction, as the library asks).
void DisasmRow(const Options& o)
{
    std::vector<uint8_t> bytes = OneByteInstructions();
    const DisasmLibrary library(kDisasmIgnoreNulls);
    // Eight characters for each address, written by FormatDigits64 and terminated; a buffer under
    // 9 characters gets nothing.
    const auto plainAddress = [](uint64_t offset, wchar_t* buffer, size_t size) {
        if (size < 9)
            return 0;
        FormatDigits64(offset, buffer, 16, 8);
        buffer[8] = 0;
        return 8;
    };
    size_t lines = 0, decoded = 0;
    std::vector<double> ours, bare;
    for (int run = 0; run < o.disasmRuns; ++run) {
        ours.push_back(Seconds([&] {
            // Lines are counted by newline; the check below needs one line for each byte.
            const std::string listing = BuildDisasmListing(bytes.data(), bytes.size(), bytes.size(),
                                                           0, kDisasmIgnoreNulls, plainAddress);
            lines = size_t(std::count(listing.begin(), listing.end(), '\n'));
        }));
        bare.push_back(Seconds([&] {
            x86_insn_t insn;
            char text[200];
            decoded = 0;
            // decoded is incremented only after a successful decode, since a zero size breaks out
            // before the loop's increment.
            for (unsigned offset = 0; offset < bytes.size(); ++decoded) {
                const unsigned size =
                    x86_disasm(bytes.data(), unsigned(bytes.size()), 0, offset, &insn);
                if (size != 0)
                    x86_format_insn(&insn, text, sizeof text, intel_syntax);
                // The operand list is freed after every attempt, the failed one included.
                x86_oplist_free(&insn);
                if (size == 0)
                    break;
                offset += size;
            }
        }));
    }
    Check(lines == bytes.size() && decoded == bytes.size(), "the listing is not one line a byte");
    Row row = RatioRow("disassembly listing of 65535 one-byte instructions vs x86_disasm + "
                       "x86_format_insn",
                       ours, bare, 2, false, "<= 2");
    row.notes.push_back(std::to_string(o.disasmRuns) + " runs of each");
    AddRow(row);
}

// The disassembly view filling in the longest listing, timed by the paint program on its
// event loop, against one SetValue of the same text.
void DisasmViewRow(const Options& o, const char* argv0)
{
    const std::string workload = "disassembly view, 65535 lines, filled vs one SetValue";
    const std::string painter = FindPainter(workload, argv0);
    if (painter.empty())
        return;
    Fixture file(o.folder, "disasm");
    const std::vector<uint8_t> bytes = OneByteInstructions();
    {
        int fd = open(file.Path().c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
        CheckCall(fd >= 0, "creating " + file.Path());
        WriteAllOrFail(fd, bytes.data(), bytes.size(), file.Path());
        close(fd);
    }
    std::vector<double> filled, setValue, longest;
    int lines = 0, pieces = 0;
    // Each run starts a new painter process; any failing run drops the whole row.
    for (int run = 0; run < kDisasmViewRuns; ++run) {
        std::string output;
        int status = RunProcess({painter, "--disasm", file.Path()}, &output);
        double step = 0, whole = 0, set = 0;
        std::istringstream text(output);
        bool found = false;
        for (std::string line; !found && std::getline(text, line);)
            found = std::sscanf(line.c_str(), "disasm lines %d pieces %d longest %lf whole %lf "
                                              "setvalue %lf",
                                &lines, &pieces, &step, &whole, &set) == 5;
        if (status != 0 || !found)
            return AddMissingRow(workload, "the paint program failed (exit status " +
                                               std::to_string(status) + ")");
        filled.push_back(whole);
        setValue.push_back(set);
        longest.push_back(step);
    }
    // A run's longest step is its one worst moment, which a busy machine can stretch: the
    // median of the runs' longest steps is the figure, the worst one a note.
    Row row = RatioRow(workload, filled, setValue, 1.5, false, "<= 1.5, longest step <= 50 ms");
    if (Median(longest) > 0.05)
        row.result = "MISSED";
    // lines and pieces come from the last run.
    row.notes.push_back(std::to_string(lines) + " lines in " + std::to_string(pieces) +
                        " pieces; longest step, median of " + std::to_string(kDisasmViewRuns) +
                        " runs " + Duration(Median(longest)) + ", worst run " +
                        Duration(*std::max_element(longest.begin(), longest.end())));
    AddRow(row);
}

// Add32 over 1 MiB as the program's window runs it, against the engine alone; timed by the
// painter, which runs the frame.
void Add32Row(const Options& o, const char* argv0)
{
    const std::string workload = "Add32 over 1 MiB in the window vs the engine alone";
    const std::string painter = FindPainter(workload, argv0);
    if (painter.empty())
        return;
    Fixture file(o.folder, "add32");
    WriteRandomFile(file.Path(), kMiB, o.seed);
    std::string output;
    // 31 runs of each side inside the painter.
    int status = RunProcess({painter, "--add32", file.Path(), "31"}, &output);
    int runs = 0, notices = 0;
    double window = 0, engine = 0, command = 0, fastestWindow = 0, fastestEngine = 0;
    std::istringstream text(output);
    bool found = false;
    for (std::string line; !found && std::getline(text, line);)
        found = std::sscanf(line.c_str(), "add32 runs %d window %lf engine %lf command %lf "
                                          "notices %d fastest window %lf engine %lf",
                            &runs, &window, &engine, &command, &notices, &fastestWindow,
                            &fastestEngine) == 7;
    if (status != 0 || !found)
        return AddMissingRow(workload, "the paint program failed (exit status " +
                                           std::to_string(status) + ")");
    // The painter already gives medians, so the ratio is of single values.
    Row row = RatioRow(workload, {window}, {engine}, 1.5, false, "<= 1.5");
    row.notes.push_back(std::to_string(runs) + " runs of each, medians; the hex view told " +
                        std::to_string(notices) + " time(s) a command");
    row.notes.push_back("fastest runs: window " + Duration(fastestWindow) + ", engine " +
                        Duration(fastestEngine));
    row.notes.push_back("the whole command, its prompt answered at once: " + Duration(command));
    AddRow(row);
}

// A command of the program's window against its engine, both timed by the painter in one
// process: the painter prints "KIND runs N window MEDIAN engine MEDIAN fastest window MIN
// engine MIN".
void WindowRow(const std::string& workload, const char* argv0, const std::string& kind,
               std::vector<std::string> arguments)
{
    const std::string painter = FindPainter(workload, argv0);
    if (painter.empty())
        return;
    // The painter's path goes first, then the row's own arguments.
    arguments.insert(arguments.begin(), painter);
    std::string output;
    int status = RunProcess(arguments, &output);
    int runs = 0;
    double window = 0, engine = 0, fastestWindow = 0, fastestEngine = 0;
    std::istringstream text(output);
    bool found = false;
    // Example: kind "findwindow" expects "findwindow runs %d window %lf engine %lf fastest window
    // %lf engine %lf"; the first line that fills all five fields is used.
    const std::string format =
        kind + " runs %d window %lf engine %lf fastest window %lf engine %lf";
    for (std::string line; !found && std::getline(text, line);)
        found = std::sscanf(line.c_str(), format.c_str(), &runs, &window, &engine,
                            &fastestWindow, &fastestEngine) == 5;
    if (status != 0 || !found)
        return AddMissingRow(workload, "the paint program failed (exit status " +
                                           std::to_string(status) + ")");
    // The window may add at most 20 percent to its engine's time.
    Row row = RatioRow(workload, {window}, {engine}, 1.2, false, "<= 1.2");
    row.notes.push_back(std::to_string(runs) + " runs of each, medians; fastest runs: window " +
                        Duration(fastestWindow) + ", engine " + Duration(fastestEngine));
    AddRow(row);
}

// F3 in the program's main frame over a page-cached file, for its last 13 bytes.
void FindWindowRow(const Options& o, const char* argv0)
{
    Fixture file(o.folder, "find-window");
    // The same size and seed as the find row's file.
    WriteRandomFile(file.Path(), o.findSize, o.seed);
    WindowRow("F3 over " + Size(o.findSize) + " in the window vs the search alone", argv0,
              "findwindow", {"--find-window", file.Path(), std::to_string(o.runs)});
}

// Return in the Find dialog against F3, for the same match: the dialog's key must cost no
// more than the key that needs no dialog.
void FindDialogRow(const Options& o, const char* argv0)
{
    Fixture file(o.folder, "find-dialog");
    WriteRandomFile(file.Path(), o.findSize, o.seed);
    WindowRow("Return in the Find dialog over " + Size(o.findSize) + " vs F3", argv0,
              "finddialog", {"--find-dialog", file.Path(), std::to_string(o.runs)});
}

// A byte inserted in the middle, "Save" in the window to a new file through "Save File".
void SaveWindowRow(const Options& o, const char* argv0)
{
    Fixture file(o.folder, "save-window"), copy(o.folder, "save-window-copy");
    WriteRandomFile(file.Path(), o.windowSaveSize, o.seed);
    // The window's save writes to the copy's path, which its fixture removes afterwards.
    WindowRow("insert at " + Size(o.windowSaveSize / 2) + " of " + Size(o.windowSaveSize) +
                  ", save as new file in the window vs the save alone",
              argv0, "savewindow",
              {"--save-window", file.Path(), copy.Path(), std::to_string(o.heavyRuns)});
}

// The histogram command over a page-cached file.
void HistogramWindowRow(const Options& o, const char* argv0)
{
    Fixture file(o.folder, "histogram-window");
    WriteRandomFile(file.Path(), o.findSize, o.seed);
    WindowRow("histogram of " + Size(o.findSize) + " in the window vs its engine", argv0,
              "histogramwindow", {"--histogram-window", file.Path(), std::to_string(o.runs)});
}

// ---- Set-up ----

uint64_t ParseSize(const std::string& text)
{
    // The number may carry a fraction, and only the first character after it picks the unit:
    // "1.5G" gives 1,610,612,736 and "2GB" is taken as 2 GiB.
    char* end = nullptr;
    double value = std::strtod(text.c_str(), &end);
    uint64_t unit = 1;
    switch (end && *end ? std::toupper(static_cast<unsigned char>(*end)) : 0) {
    case 0: break;
    case 'K': unit = kKiB; break;
    case 'M': unit = kMiB; break;
    case 'G': unit = kGiB; break;
    default: Fail("not a size: " + text);
    }
    // Zero, negatives and NaN fail here, and so does an empty string; text with no number already
    // failed in the switch.
    if (!(value > 0))
        Fail("not a size: " + text);
    // Truncated to whole bytes.
    return uint64_t(value * double(unit));
}

// Compares two files as the baseline of the compare row: both read in 1 MiB pieces, each pair
// of pieces compared with memcmp. The number of pieces that differ.
uint64_t MemcmpFiles(const std::string& a, const std::string& b)
{
    int fa = open(a.c_str(), O_RDONLY | O_CLOEXEC), fb = open(b.c_str(), O_RDONLY | O_CLOEXEC);
    CheckCall(fa >= 0 && fb >= 0, "opening " + a + " and " + b);
    std::vector<uint8_t> pa(kPiece), pb(kPiece);
    uint64_t differing = 0;
    for (uint64_t offset = 0;; offset += kPiece) {
        ssize_t na = pread(fa, pa.data(), kPiece, off_t(offset));
        ssize_t nb = pread(fb, pb.data(), kPiece, off_t(offset));
        CheckCall(na >= 0 && nb >= 0, "reading " + a + " and " + b);
        // Only the length both reads returned is compared, so the loop stops at the end of the
        // shorter file.
        size_t n = size_t(std::min(na, nb));
        if (n == 0)
            break;
        // Counts pieces, not bytes: several differences within one piece count once.
        differing += std::memcmp(pa.data(), pb.data(), n) != 0;
    }
    close(fa);
    close(fb);
    return differing;
}

// One byte changed in each of 1000 stretches of the second of two identical files. The document
// comparison must find exactly those 1000 blocks and is set against comparing the files piece by
// piece with memcmp, with resident growth in the notes.
void CompareRow(const Options& o)
{
    const std::string workload = "compare " + Size(o.compareSize) + " with " +
                                 std::to_string(kCompareDifferences) +
                                 " differences vs pread+memcmp";
    Fixture left(o.folder, "compare-left"), right(o.folder, "compare-right"),
        report(o.folder, "compare-diffs.txt");
    WriteRandomFile(left.Path(), o.compareSize, o.seed);
    // The same seed makes the two files identical until the changes below.
    WriteRandomFile(right.Path(), o.compareSize, o.seed);
    // One byte changed in each of 1000 equal stretches, at a random place within it.
    {
        int fd = open(right.Path().c_str(), O_RDWR | O_CLOEXEC);
        CheckCall(fd >= 0, "opening " + right.Path());
        Random random(o.seed + 2);
        // For 1 GiB a stretch is 1,073,741 bytes; each change sits at least 16 bytes inside its
        // stretch, so no two changes are closer than 32 bytes.
        const uint64_t stretch = o.compareSize / kCompareDifferences;
        for (uint64_t i = 0; i < kCompareDifferences; ++i) {
            const off_t at = off_t(i * stretch + 16 + random.Next() % (stretch - 32));
            uint8_t byte = 0;
            CheckCall(pread(fd, &byte, 1, at) == 1, "reading " + right.Path());
            // XOR with a nonzero value always changes the byte.
            byte ^= 0x5A;
            CheckCall(pwrite(fd, &byte, 1, at) == 1, "writing " + right.Path());
        }
        CheckCall(fsync(fd) == 0, "syncing " + right.Path());
        close(fd);
    }
    // Both page-cached before anything is timed.
    ReadSequentially(left.Path());
    ReadSequentially(right.Path());

    std::vector<double> ours, baseline;
    uint64_t largestGrowth = 0;
    for (int run = 0; run < o.runs; ++run) {
        // Fresh documents on each run, opened outside the timing.
        OpenedFile a(left.Path(), true), b(right.Path(), true);
        CompareSide sides[2];
        for (int i = 0; i < 2; ++i) {
            HexDoc& doc = (i == 0 ? a : b).Doc();
            sides[i].doc = &doc;
            sides[i].length = doc.GetSize();
            sides[i].title = doc.GetTitle();
        }
        const uint64_t before = ResidentBytes();
        CompareResult result;
        ours.push_back(Seconds([&] {
            // The report of differences goes to a fixture file that is deleted with the row.
            result = CompareRanges(sides[0], sides[1], 8, wxString::FromUTF8(report.Path()));
        }));
        const uint64_t after = ResidentBytes();
        largestGrowth = std::max(largestGrowth, after > before ? after - before : 0);
        // The comparison must complete and find exactly one block for each change.
        Check(result.outcome == CompareResult::Completed && result.blocks == kCompareDifferences,
              "the comparison did not find the " + std::to_string(kCompareDifferences) +
                  " differences");
        uint64_t differing = 0;
        baseline.push_back(Seconds([&] { differing = MemcmpFiles(left.Path(), right.Path()); }));
        // The baseline only has to see some difference, since its count is of pieces.
        Check(differing > 0, "memcmp found no difference");
    }
    Row row = RatioRow(workload, ours, baseline, 1.5, false, "<= 1.5");
    row.notes.push_back("memory growth during a comparison: " + Size(largestGrowth));
    AddRow(row);
}

// The byte histogram of a page-cached file against pread in 1 MiB pieces and the same count.
void HistogramRow(const Options& o)
{
    Fixture file(o.folder, "histogram");
    WriteRandomFile(file.Path(), o.findSize, o.seed);
    ReadSequentially(file.Path());
    OpenedFile opened(file.Path(), true);
    std::vector<double> ours, baseline;
    uint64_t ourTotal = 0, baseTotal = 0, growth = 0;
    for (int run = 0; run < o.runs; ++run) {
        const uint64_t before = ResidentBytes();
        HistogramData data;
        // Counts the whole file from offset 0.
        ours.push_back(Seconds([&] { data.Build(opened.Doc(), 0, o.findSize, "bench"); }));
        growth = std::max(growth, ResidentBytes() > before ? ResidentBytes() - before : 0);
        ourTotal = data.bytesCounted;
        // A fresh zeroed table on each run; after the scan its total must equal the file size.
        uint64_t counts[256] = {};
        baseline.push_back(Seconds([&] {
            ScanFile(file.Path(), 0, [&](const uint8_t* bytes, size_t n) {
                CountBytes(bytes, n, counts);
                return false;
            });
        }));
        baseTotal = 0;
        for (uint64_t c : counts)
            baseTotal += c;
    }
    Check(ourTotal == baseTotal && ourTotal == o.findSize, "counting every byte");
    Row row = RatioRow("histogram of " + Size(o.findSize) + ", vs pread and the same count", ours,
                       baseline, 1.5, false, "<= 1.5");
    row.notes.push_back("resident memory growth " + Size(growth));
    AddRow(row);
}

// Pseudo-random bytes with a line of text every 4 KiB, synced.
void WriteTextRunFile(const std::string& path, uint64_t size, uint64_t seed)
{
    static const char kText[] = "The quick brown fox jumps over 13 lazy dogs.\t";
    int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    CheckCall(fd >= 0, "creating " + path);
    Random random(seed);
    std::vector<uint64_t> words(kPiece / 8);
    uint8_t* bytes = reinterpret_cast<uint8_t*>(words.data());
    for (uint64_t done = 0; done < size;) {
        for (uint64_t& w : words)
            w = random.Next();
        // The text goes at 100, 4196 and so on within each piece while it fits, 256 lines per MiB
        // over the random bytes, without its terminating NUL.
        for (size_t at = 100; at + sizeof kText < kPiece; at += 4096)
            std::memcpy(bytes + at, kText, sizeof kText - 1);
        uint64_t n = std::min(kPiece, size - done);
        WriteAllOrFail(fd, bytes, n, path);
        done += n;
    }
    CheckCall(fsync(fd) == 0, "syncing " + path);
    close(fd);
    SyncFolderOf(path);
}

// The string scan under the rule `strings -a -n 4` follows, against that program.
void StringsRow(const Options& o)
{
    Fixture file(o.folder, "strings");
    WriteTextRunFile(file.Path(), o.findSize, o.seed);
    ReadSequentially(file.Path());
    OpenedFile opened(file.Path(), true);
    StringScanOptions options;
    options.minSize = 4;
    // The longest string allowed is the file size, capped at the largest 32-bit value.
    options.maxSize = uint32_t(std::min<uint64_t>(o.findSize, UINT32_MAX));
    options.minLetters = 0;
    options.limit = 0;
    std::fill(std::begin(options.ansiSet), std::end(options.ansiSet), false);
    // Printable ASCII from space to tilde, plus tab.
    for (int c = 0x20; c <= 0x7E; ++c)
        options.ansiSet[c] = true;
    options.ansiSet['\t'] = true;
    std::vector<double> ours, baseline;
    uint32_t found = 0;
    uint64_t growth = 0;
    for (int run = 0; run < o.runs; ++run) {
        const uint64_t before = ResidentBytes();
        StringInfoList list;
        StringScanStats stats;
        ours.push_back(Seconds([&] {
            ScanStrings(opened.Doc(), 0, o.findSize, options, list, stats);
        }));
        growth = std::max(growth, ResidentBytes() > before ? ResidentBytes() - before : 0);
        Check(stats.failure.empty(), "keeping the strings: " + stats.failure.ToStdString());
        found = list.GetCount();
        baseline.push_back(Seconds([&] {
            // strings' output goes to /dev/null; only its run time counts here.
            Check(RunProcess({"strings", "-a", "-n", "4", file.Path()}) == 0, "running strings");
        }));
    }
    std::string output;
    // Counted once, outside the timing, by piping strings into wc -l; $0 is the file path passed
    // after the script.
    Check(RunProcess({"sh", "-c", "strings -a -n 4 \"$0\" | wc -l", file.Path()}, &output) == 0,
          "counting the lines of strings");
    const unsigned long long theirs = std::stoull(output);
    Row row = RatioRow("strings of " + Size(o.findSize) + " with text runs, vs strings -a -n 4",
                       ours, baseline, 2, false, "<= 2");
    row.notes.push_back(std::to_string(found) + " strings found, strings prints " +
                        std::to_string(theirs) + ", resident memory growth " + Size(growth));
    // A different count marks the row missed whatever the ratio.
    if (theirs != found)
        row.result = "MISSED";
    AddRow(row);
}

void PrintUsage()
{
    // Printed to stdout, which still reaches the terminal, since ParseOptions runs before
    // SeparateDiagnostics.
    std::printf(
        "usage: ohex_bench [options]\n"
        "  --dir FOLDER        data folder, on a disk (default ./ohex-bench-data)\n"
        "  --rows LIST         comma-separated, of: find,open,insert,save-in-place,save-shift,\n"
        "                      pipe,compare,fat-chain,fat-map,paint,filemap,sideviews,exports,\n"
        "                      disasm,disasm-view,diff,histogram,strings,add32,find-cores,\n"
        "                      insert-scale,find-window,find-dialog,save-window,\n"
        "                      histogram-window\n"
        "  --find-size SIZE    file searched (default 1G)\n"
        "  --sparse-size SIZE  sparse file opened (default 64G)\n"
        "  --insert-size SIZE  file of the insert stress (default 1G)\n"
        "  --big-size SIZE     file of the save rows (default 4G)\n"
        "  --window-save-size SIZE  file of the save in the window (default 2G)\n"
        "  --pipe-size SIZE    file piped into a command (default 1G)\n"
        "  --compare-size SIZE each of the two files compared (default 1G)\n"
        "  --inserts N         inserts of the insert stress (default 100000)\n"
        "  --insert-budget S   seconds after which the inserts stop (default 90)\n"
        "  --runs N            runs of the find, pipe and compare rows (default 5)\n"
        "  --open-runs N       runs of the open row (default 2000)\n"
        "  --heavy-runs N      runs of the insert row and the save to a new file (default 3)\n"
        "  --save-runs N       runs of the save in place (default 3)\n"
        "  --paint-frames N    frames of each kind of the full repaint (default 500)\n"
        "  --fat-runs N        runs of each FAT row (default 9)\n"
        "  --find-core-sizes L files searched by the find-cores row (default 128M,1G,4G)\n"
        "  --find-cores LIST   cores the find-cores row runs on, each count in turn\n"
        "                      (default 1,2,3 and all the program may use)\n"
        "  --search-threads N  threads that search beside the calling one (default: the\n"
        "                      processors it may run on less one, at most 3)\n"
        "  --search-kernel K   plain, vector16 or vector32 (default: the widest)\n"
        "  --disasm-runs N     runs of the disassembly listing (default 51)\n"
        "  --seed N            seed of the data and the insert offsets\n"
        "Sizes take K, M or G (binary units).\n");
}

Options ParseOptions(int argc, char** argv)
{
    Options o;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (arg == "--help" || arg == "-h") {
            PrintUsage();
            std::exit(0);
        }
        // Every option but --help takes a value, so any option given as the last argument fails
        // here, known or not.
        if (i + 1 >= argc) {
            PrintUsage();
            Fail("missing value or unknown option: " + arg);
        }
        std::string value = argv[++i];
        // Plain integers through strtol; text that is no number reads as 0 and fails any least of
        // 1.
        auto count = [&](long least) {
            long n = std::strtol(value.c_str(), nullptr, 10);
            if (n < least)
                Fail(arg + " needs a number of at least " + std::to_string(least));
            return n;
        };
        // Each setting replaces its default; --insert-budget takes whole seconds through count,
        // and --seed and --search-threads are taken as given, unchecked.
        if (arg == "--dir")
            o.folder = value;
        else if (arg == "--find-size")
            o.findSize = ParseSize(value);
        else if (arg == "--sparse-size")
            o.sparseSize = ParseSize(value);
        else if (arg == "--insert-size")
            o.insertSize = ParseSize(value);
        else if (arg == "--big-size")
            o.bigSize = ParseSize(value);
        else if (arg == "--window-save-size")
            o.windowSaveSize = ParseSize(value);
        else if (arg == "--pipe-size")
            o.pipeSize = ParseSize(value);
        else if (arg == "--compare-size")
            o.compareSize = ParseSize(value);
        else if (arg == "--inserts")
            o.inserts = uint64_t(count(1));
        else if (arg == "--insert-budget")
            o.insertBudget = double(count(1));
        else if (arg == "--runs")
            o.runs = int(count(1));
        else if (arg == "--open-runs")
            o.openRuns = int(count(1));
        else if (arg == "--heavy-runs")
            o.heavyRuns = int(count(1));
        else if (arg == "--save-runs")
            o.saveRuns = int(count(1));
        else if (arg == "--paint-frames")
            o.paintFrames = int(count(1));
        else if (arg == "--fat-runs")
            o.fatRuns = int(count(1));
        else if (arg == "--find-core-sizes") {
            // The list replaces the default sizes; each comma-separated item goes through
            // ParseSize.
            o.findCoreSizes.clear();
            std::stringstream list(value);
            for (std::string size; std::getline(list, size, ',');)
                o.findCoreSizes.push_back(ParseSize(size));
            if (o.findCoreSizes.empty())
                Fail("--find-core-sizes needs at least one size");
        } else if (arg == "--find-cores") {
            // Replaces the default counts; counts above the processors allowed are kept here and
            // reported as missing rows later.
            o.findCores.clear();
            std::stringstream list(value);
            for (std::string n; std::getline(list, n, ',');) {
                const long cores = std::strtol(n.c_str(), nullptr, 10);
                if (cores < 1)
                    Fail("--find-cores needs counts of at least 1");
                o.findCores.push_back(unsigned(cores));
            }
        } else if (arg == "--search-threads")
            SetSearchThreads(int(std::strtol(value.c_str(), nullptr, 10)));
        else if (arg == "--search-kernel") {
            const char* const names[] = {"plain", "vector16", "vector32"};
            auto known = std::find(std::begin(names), std::end(names), value);
            if (known == std::end(names))
                Fail("not a search kernel: " + value);
            // The name's index in the list becomes the kernel value: plain 0, vector16 1, vector32
            // 2.
            SetSearchKernel(SearchKernel(known - std::begin(names)));
        }
        else if (arg == "--disasm-runs")
            o.disasmRuns = int(count(1));
        else if (arg == "--seed")
            o.seed = std::strtoull(value.c_str(), nullptr, 10);
        else if (arg == "--rows") {
            // Replaces the whole default set; an unknown name aborts before any row runs.
            o.rows.clear();
            std::stringstream list(value);
            for (std::string row; std::getline(list, row, ',');) {
                if (std::find(std::begin(kAllRows), std::end(kAllRows), row) == std::end(kAllRows))
                    Fail("unknown row: " + row);
                o.rows.insert(row);
            }
        } else {
            PrintUsage();
            Fail("unknown option: " + arg);
        }
    }
    return o;
}

// Names the statfs type values listed; any other type prints in hex, as "type 0x1234".
std::string FileSystemName(long type)
{
    switch (static_cast<unsigned long>(type)) {
    case 0xEF53: return "ext2/3/4";
    case 0x58465342: return "xfs";
    case 0x9123683E: return "btrfs";
    case 0x01021994: return "tmpfs";
    case 0x794C7630: return "overlayfs";
    case 0x2FC12FC1: return "zfs";
    default: {
        char text[24];
        std::snprintf(text, sizeof text, "type 0x%lX", static_cast<unsigned long>(type));
        return text;
    }
    }
}

std::string CpuModel()
{
    std::ifstream cpuinfo("/proc/cpuinfo");
    // Takes the first "model name" line, from two characters after its colon.
    for (std::string line; std::getline(cpuinfo, line);)
        if (line.rfind("model name", 0) == 0 && line.find(':') != std::string::npos)
            return line.substr(line.find(':') + 2);
    return "unknown CPU";
}

// Prints the machine and the data folder; false when the folder is unusable.
void DescribeSetting(const Options& o)
{
    std::error_code error;
    // Creation errors are ignored; for a folder that could not be made, statfs below fails and
    // aborts.
    std::filesystem::create_directories(o.folder, error);
    struct statfs fs;
    struct statvfs vfs;
    CheckCall(statfs(o.folder.c_str(), &fs) == 0 && statvfs(o.folder.c_str(), &vfs) == 0,
          "using the data folder " + o.folder);
    // The free space usable without privileges: available blocks times the fragment size.
    uint64_t freeBytes = uint64_t(vfs.f_bavail) * vfs.f_frsize;
    uint64_t memory = uint64_t(sysconf(_SC_PHYS_PAGES)) * uint64_t(sysconf(_SC_PAGESIZE));
    Report("machine: %s, %ld cores, %s memory\n", CpuModel().c_str(), sysconf(_SC_NPROCESSORS_ONLN),
           Size(memory).c_str());
    Report("data folder: %s (%s, %s free)\n",
           std::filesystem::absolute(o.folder).string().c_str(),
           FileSystemName(long(fs.f_type)).c_str(), Size(freeBytes).c_str());
    // The same tmpfs value FileSystemName names; this is only a warning, and the run goes on.
    if (static_cast<unsigned long>(fs.f_type) == 0x01021994)
        Report("warning: the data folder is on tmpfs (memory, not a disk): the save figures will "
               "not show a disk; pass --dir with a folder on a disk\n");
    // The largest need of any one chosen row, since each row deletes its files before the next
    // starts. With every row chosen, save-shift's 8 GiB + 1 MiB for the file and its copy is the
    // largest.
    uint64_t needed = 0;
    if (o.rows.count("save-shift"))
        needed = 2 * o.bigSize + kMiB;
    else if (o.rows.count("save-in-place"))
        needed = o.bigSize;
    needed = std::max(needed, o.rows.count("save-window") ? 2 * o.windowSaveSize + kMiB : 0);
    needed = std::max({needed, o.rows.count("find") ? o.findSize : 0,
                       o.rows.count("diff") ? 2 * o.findSize : 0,
                       o.rows.count("find-cores") ? *std::max_element(o.findCoreSizes.begin(),
                                                                      o.findCoreSizes.end())
                                                  : 0,
                       o.rows.count("insert") || o.rows.count("insert-scale") ? o.insertSize : 0,
                       o.rows.count("pipe") ? o.pipeSize : 0,
                       o.rows.count("compare") ? 2 * o.compareSize : 0});
    // Too little room aborts before any file is written; the sparse, FAT, open and smaller rows
    // are not counted.
    if (needed > freeBytes)
        Fail("the data folder has " + Size(freeBytes) + " free; the rows chosen need " +
             Size(needed));
}

// Files of an earlier run that was interrupted.
void RemoveLeftovers(const std::string& folder)
{
    std::error_code error;
    // A folder that cannot be listed leaves the loop empty; removal errors are ignored.
    for (const auto& entry : std::filesystem::directory_iterator(folder, error))
        if (entry.path().filename().string().rfind(kFilePrefix, 0) == 0)
            std::filesystem::remove(entry.path(), error);
}

void PrintMarkdownTable()
{
    // The column header and alignment row of a Markdown table.
    Report("\n| workload | ours | baseline | ratio | target | result |\n|---|---|---|---|---|---|\n");
    for (const Row& r : g_rows) {
        std::string notes;
        for (const std::string& n : r.notes)
            notes += "<br>" + n;
        // The notes follow the result in the same cell, each after <br>.
        Report("| %s | %s | %s | %s | %s | %s%s |\n", r.workload.c_str(), r.ours.c_str(),
               r.baseline.c_str(), r.ratio.c_str(), r.target.c_str(), r.result.c_str(),
               notes.c_str());
    }
}

} // namespace

int main(int argc, char** argv)
{
    // Options come first, so --help and bad arguments end before the GUI library starts.
    Options options = ParseOptions(argc, argv);
    // Starts the library without a GUI event loop; it shuts down when main returns.
    wxInitializer initializer;
    if (!initializer.IsOk())
        Fail("wxWidgets did not start");
    // From here the document model's standard output goes to /dev/null and the report to the
    // original output.
    SeparateDiagnostics();
    InstallPrompts(&g_prompts);
    DescribeSetting(options);
    // Files of an interrupted run are removed before any row, freeing their names and space.
    RemoveLeftovers(options.folder);
    Report("%-62s %-10s %-10s %-6s %-24s %s\n", "workload", "ours", "baseline", "ratio", "target",
           "result");

    // Rows run in this fixed order, whatever order --rows lists them in.
    const auto wanted = [&](const char* row) { return options.rows.count(row) != 0; };
    if (wanted("find"))
        FindRows(options);
    if (wanted("open"))
        OpenRow(options);
    if (wanted("insert"))
        InsertRow(options);
    if (wanted("insert-scale"))
        InsertScaleRows(options);
    if (wanted("save-in-place"))
        SaveInPlaceRow(options);
    if (wanted("save-shift"))
        SaveShiftRow(options);
    if (wanted("pipe"))
        PipeRow(options);
    if (wanted("compare"))
        CompareRow(options);
    if (wanted("fat-chain"))
        FatChainRow(options);
    if (wanted("fat-map"))
        FatMapRow(options);
    if (wanted("paint"))
        PaintRow(options, argv[0]);
    if (wanted("filemap"))
        FileMapRow(options, argv[0]);
    if (wanted("sideviews"))
        SideViewRows(argv[0]);
    if (wanted("exports"))
        ExportsRow(options);
    if (wanted("disasm"))
        DisasmRow(options);
    if (wanted("disasm-view"))
        DisasmViewRow(options, argv[0]);
    if (wanted("diff"))
        DiffRow(options);
    if (wanted("histogram"))
        HistogramRow(options);
    if (wanted("strings"))
        StringsRow(options);
    if (wanted("add32"))
        Add32Row(options, argv[0]);
    if (wanted("find-cores"))
        FindCoresRows(options);
    if (wanted("find-window"))
        FindWindowRow(options, argv[0]);
    if (wanted("find-dialog"))
        FindDialogRow(options, argv[0]);
    if (wanted("save-window"))
        SaveWindowRow(options, argv[0]);
    if (wanted("histogram-window"))
        HistogramWindowRow(options, argv[0]);

    PrintMarkdownTable();
    // Removed before main returns, so nothing is left pointing at g_prompts when the globals are
    // destroyed.
    InstallPrompts(nullptr);
    std::error_code error;
    std::filesystem::remove(options.folder, error); // only when empty: never the user's files
    return 0;
}
