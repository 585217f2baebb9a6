// A long random run of edits, undo and redo over a document backed by a file on a real disk,
// saved every couple of thousand steps, in place where it can be and otherwise to a file the
// prompt names: after every step the document must match a plain vector, after every save the
// file must hold exactly what the document shows, and at the end undo must lead back to the
// original bytes. A second source open on the file for part of the run, first through a second
// name of the file (a hard link, so whole saves copy into the file itself), then through the
// same name, must show the file where a save wrote in place and keep what it showed where the
// file took a whole new content.
//
// Options after the test program's own: --seed=N, --steps=N.
#include <sys/statfs.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <random>
#include <string>

#include <gtest/gtest.h>

#include "document/filedatasource.h"
#include "document/hexdoc.h"
#include "support/doc_fixtures.h"
#include "support/scripted_prompts.h"
#include "support/testoptions.h"

namespace {

#if defined(__SANITIZE_ADDRESS__)
constexpr uint64_t kDefaultSteps = 30000; // the sanitizers make each step several times slower
#else
constexpr uint64_t kDefaultSteps = 100000;
#endif
constexpr uint32_t kDefaultSeed = 20261216;
constexpr long kTmpfsMagic = 0x01021994;

// A folder on a disk-backed file system, so saves meet fsync and rename as a user's do; empty
// when every candidate is a tmpfs.
std::string DiskFolder()
{
    std::vector<std::string> candidates;
    if (const char* tmp = std::getenv("TMPDIR"))
        candidates.push_back(tmp);
    candidates.push_back("/var/tmp");
    candidates.push_back("/tmp");
    candidates.push_back(std::filesystem::current_path().string());
    for (const std::string& c : candidates) {
        struct statfs fs;
        if (statfs(c.c_str(), &fs) == 0 && long(fs.f_type) != kTmpfsMagic && access(c.c_str(), W_OK) == 0)
            return c;
    }
    return std::string();
}

// The bytes the document should hold, in chunks, so an edit of a megabyte-sized model moves
// a few kilobytes and not the whole.
class ChunkedBytes {
public:
    explicit ChunkedBytes(const std::vector<uint8_t>& bytes)
    {
        for (size_t at = 0; at < bytes.size(); at += kChunk)
            m_chunks.emplace_back(bytes.begin() + at,
                                  bytes.begin() + std::min(bytes.size(), at + kChunk));
        m_size = bytes.size();
    }

    uint64_t size() const { return m_size; }

    std::vector<uint8_t> Get(uint64_t offset, uint64_t length) const
    {
        std::vector<uint8_t> out;
        out.reserve(length);
        for (const auto& c : m_chunks) {
            if (length == 0)
                break;
            if (offset >= c.size()) {
                offset -= c.size();
                continue;
            }
            uint64_t n = std::min<uint64_t>(c.size() - offset, length);
            out.insert(out.end(), c.begin() + offset, c.begin() + offset + n);
            offset = 0;
            length -= n;
        }
        return out;
    }

    std::vector<uint8_t> All() const { return Get(0, m_size); }

    void Splice(uint64_t offset, uint64_t old, const std::vector<uint8_t>& inserted)
    {
        // The chunk holding the offset takes the whole change; others only lose bytes.
        size_t i = 0;
        uint64_t at = offset;
        while (i + 1 < m_chunks.size() && at >= m_chunks[i].size()) {
            at -= m_chunks[i].size();
            ++i;
        }
        if (m_chunks.empty())
            m_chunks.emplace_back();
        std::vector<uint8_t>& chunk = m_chunks[i];
        uint64_t here = std::min<uint64_t>(old, chunk.size() - at);
        chunk.erase(chunk.begin() + at, chunk.begin() + at + here);
        chunk.insert(chunk.begin() + at, inserted.begin(), inserted.end());
        size_t next = i;
        for (uint64_t left = old - here; left > 0;) {
            std::vector<uint8_t>& following = m_chunks[++next];
            uint64_t n = std::min<uint64_t>(left, following.size());
            following.erase(following.begin(), following.begin() + n);
            left -= n;
        }
        m_size = m_size - old + inserted.size();
        if (chunk.size() > 2 * kChunk) {
            std::vector<uint8_t> tail(chunk.begin() + kChunk, chunk.end());
            chunk.resize(kChunk);
            m_chunks.insert(m_chunks.begin() + i + 1, std::move(tail));
        }
    }

private:
    static constexpr size_t kChunk = 4096;
    std::vector<std::vector<uint8_t>> m_chunks;
    uint64_t m_size = 0;
};

// One edit as the model keeps it, to undo and redo without a copy of every state.
struct Edit {
    uint64_t offset;
    std::vector<uint8_t> removed;
    std::vector<uint8_t> inserted;
};

class SaveModel {
public:
    SaveModel(const std::string& folder, uint32_t seed) : m_folder(folder), m_rng(seed)
    {
        m_path = m_folder + "/model.bin";
        // Above the size a small file is rewritten whole at, so saves that cannot go in place
        // ask for a file.
        m_original.resize(0x140000);
        for (auto& b : m_original)
            b = static_cast<uint8_t>(m_rng());
        WriteWholeFile(m_path, m_original);
        m_expected = ChunkedBytes(m_original);
        m_source = new FileDataSource(m_path, false);
        m_doc = m_source->GetDocs()[0];
        m_doc->SetView(&m_view);
    }
    ~SaveModel()
    {
        CloseSecond();
        Dispose(m_source);
    }

    uint64_t Pick(uint64_t limit) { return limit == 0 ? 0 : m_rng() % (limit + 1); }

    std::vector<uint8_t> RandomBytes(size_t n)
    {
        std::vector<uint8_t> b(n);
        for (auto& x : b)
            x = static_cast<uint8_t>(m_rng() % 4 == 0 ? 0 : m_rng());
        return b;
    }

    // Overwriting phases keep every byte where it is, so their saves can go in place.
    void Step(bool overwriteOnly)
    {
        uint64_t size = m_expected.size();
        uint64_t offset = Pick(size);
        uint64_t maxOld = size - offset;
        switch (m_rng() % 8) {
        case 0: { // replace
            uint64_t old = Pick(std::min<uint64_t>(maxOld, 40));
            Replace(offset, old, RandomBytes(overwriteOnly ? old : Pick(40)), 1);
            break;
        }
        case 1: // insert, or a typed byte over one
            if (overwriteOnly) {
                if (maxOld > 0)
                    Replace(offset, 1, RandomBytes(1), 1);
            } else {
                Replace(offset, 0, RandomBytes(1 + Pick(60)), 1);
            }
            break;
        case 2: // delete, or the zero fill that stands for it in overwrite mode
            if (overwriteOnly) {
                uint64_t n = Pick(std::min<uint64_t>(maxOld, 60));
                Replace(offset, n, {0}, n);
            } else {
                Replace(offset, Pick(std::min<uint64_t>(maxOld, 60)), {}, 0);
            }
            break;
        case 3: { // a fill with a repeated pattern
            uint64_t pattern = 1 + Pick(3);
            uint64_t count = 1 + Pick(6);
            uint64_t old = overwriteOnly ? pattern * count : Pick(std::min<uint64_t>(maxOld, 10));
            if (old <= maxOld)
                Replace(offset, old, RandomBytes(pattern), count);
            break;
        }
        case 4: { // paste of a serialised range, in overwriting phases from another document
            HexDoc* from = overwriteOnly ? m_scratch.doc : m_doc;
            uint64_t fromSize = from->GetSize();
            uint64_t start = Pick(fromSize);
            uint64_t length = Pick(std::min<uint64_t>(fromSize - start, 300));
            uint64_t old = overwriteOnly ? length : Pick(std::min<uint64_t>(maxOld, 30));
            if (old > maxOld)
                break;
            std::string blob = from->SerializeRange(start, length);
            std::vector<uint8_t> piece =
                overwriteOnly ? std::vector<uint8_t>(m_scratch.source->bytes.begin() + start,
                                                     m_scratch.source->bytes.begin() + start + length)
                              : m_expected.Get(start, length);
            ASSERT_TRUE(m_doc->ReplaceSegments(offset, old, blob, false));
            Record(offset, old, piece);
            break;
        }
        case 5:
        case 6: // undo, within the phase while it overwrites only
            if (m_now > (overwriteOnly ? m_phaseStart : 0)) {
                ASSERT_TRUE(m_doc->Undo());
                const Edit& e = m_history[--m_now];
                Splice(e.offset, e.inserted.size(), e.removed);
            }
            break;
        case 7: // redo
            if (m_now < m_history.size()) {
                ASSERT_TRUE(m_doc->Redo());
                const Edit& e = m_history[m_now++];
                Splice(e.offset, e.removed.size(), e.inserted);
            }
            break;
        }
    }

    void Replace(uint64_t offset, uint64_t old, const std::vector<uint8_t>& data, uint64_t count)
    {
        ASSERT_TRUE(m_doc->ReplaceAt(offset, old, data.data(), uint32_t(data.size()), count));
        std::vector<uint8_t> inserted;
        for (uint64_t i = 0; i < count; ++i)
            inserted.insert(inserted.end(), data.begin(), data.end());
        Record(offset, old, inserted);
    }

    void Record(uint64_t offset, uint64_t old, const std::vector<uint8_t>& inserted)
    {
        Edit e{offset, m_expected.Get(offset, old), inserted};
        Splice(offset, old, inserted);
        m_history.resize(m_now);
        m_history.push_back(std::move(e));
        ++m_now;
    }

    void Splice(uint64_t offset, uint64_t old, const std::vector<uint8_t>& inserted)
    {
        m_expected.Splice(offset, old, inserted);
    }

    void StartPhase() { m_phaseStart = m_now; }

    void CheckSample()
    {
        uint64_t size = m_expected.size();
        ASSERT_EQ(m_doc->GetSize(), size);
        uint64_t offset = Pick(size);
        uint32_t length = static_cast<uint32_t>(Pick(std::min<uint64_t>(size - offset, 64)));
        std::vector<uint8_t> buffer(length);
        ASSERT_TRUE(m_doc->Read(offset, length, buffer.data()));
        ASSERT_EQ(buffer, m_expected.Get(offset, length));
    }

    void CheckWhole()
    {
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
        ASSERT_EQ(ReadAllSegments(*m_doc), m_expected.All());
        CheckSecond();
    }

    // Saves; the prompt, when the save cannot go in place, names the document's own file or
    // a new one.
    void Save(ScriptedPrompts& prompts, bool replaceOwn)
    {
        bool inPlace = m_doc->CanSaveInPlace();
        ++m_saves;
        std::string target = replaceOwn ? m_path : m_folder + "/save-" + std::to_string(m_saves) + ".bin";
        if (!inPlace)
            prompts.saveFileNames.push_back(target);
        ASSERT_EQ(m_doc->Save(), SaveResult::Saved) << (inPlace ? "in place" : target);
        if (!prompts.saveFileNames.empty()) {
            // Not asked: a small file is rewritten whole where it is.
            prompts.saveFileNames.clear();
            replaceOwn = true;
        }
        ++(inPlace ? m_inPlaceSaves : m_fileSaves);
        std::vector<uint8_t> expected = m_expected.All();
        if (inPlace || replaceOwn) {
            std::vector<uint8_t> file = ReadWholeFile(m_path);
            ASSERT_EQ(file, expected);
            ASSERT_FALSE(m_doc->IsModified());
            if (m_second && inPlace && m_secondFollowsFile) {
                size_t n = std::min(file.size(), m_secondShows.size());
                std::copy_n(file.begin(), n, m_secondShows.begin());
            }
            if (!inPlace)
                m_secondFollowsFile = false; // it shows the file it opened from now on
        } else {
            // A new file: opened again, it shows what the document showed.
            ASSERT_EQ(ReadWholeFile(target), expected);
            auto* reopened = new FileDataSource(target, true);
            ASSERT_TRUE(reopened->IsOpen());
            ASSERT_EQ(ReadAllSegments(*reopened->GetDocs()[0]), expected);
            Dispose(reopened);
            std::remove(target.c_str());
        }
        CheckSecond();
    }

    void OpenSecond(bool throughSecondName)
    {
        std::string path = m_path;
        if (throughSecondName) {
            m_linkPath = m_folder + "/model.link";
            ASSERT_EQ(link(m_path.c_str(), m_linkPath.c_str()), 0);
            path = m_linkPath;
        }
        m_second = new FileDataSource(path, false);
        ASSERT_TRUE(m_second->IsOpen());
        m_secondShows = ReadWholeFile(m_path);
        m_secondFollowsFile = true;
    }

    void CloseSecond()
    {
        if (m_second)
            Dispose(m_second);
        m_second = nullptr;
        if (!m_linkPath.empty())
            std::remove(m_linkPath.c_str());
        m_linkPath.clear();
    }

    void CheckSecond()
    {
        if (!m_second)
            return;
        HexDoc* doc = m_second->GetDocs()[0];
        ASSERT_EQ(CheckSegmentList(*doc), "");
        std::vector<uint8_t> shown(static_cast<size_t>(doc->GetSize()));
        ASSERT_TRUE(doc->Read(0, uint32_t(shown.size()), shown.data()));
        ASSERT_EQ(shown, m_secondShows);
    }

    void UndoToTheStart()
    {
        while (m_now > 0) {
            ASSERT_TRUE(m_doc->Undo());
            --m_now;
        }
        ASSERT_EQ(ReadAllSegments(*m_doc), m_original);
        ASSERT_EQ(CheckSegmentList(*m_doc), "");
    }

    std::string m_folder;
    std::string m_path;
    std::mt19937 m_rng;
    std::vector<uint8_t> m_original;
    ChunkedBytes m_expected{{}};
    std::vector<Edit> m_history;
    size_t m_now = 0;
    size_t m_phaseStart = 0;
    FileDataSource* m_source;
    HexDoc* m_doc;
    RecordingView m_view;
    // Bytes of another document, pasted in: moved bytes of the file itself keep a save from
    // going in place.
    MemoryDoc m_scratch{ScrambledBytes(4096, 77)};
    FileDataSource* m_second = nullptr;
    std::string m_linkPath; // the file's second name while the second source reads it
    std::vector<uint8_t> m_secondShows;
    bool m_secondFollowsFile = false;
    int m_saves = 0;
    int m_inPlaceSaves = 0;
    int m_fileSaves = 0;
};

TEST(HexDocSaveModel, LongRandomRunWithSavesMatchesAPlainVector)
{
    std::string base = DiskFolder();
    if (base.empty())
        GTEST_SKIP() << "every temporary folder here is a tmpfs; the run needs a real disk";
    uint32_t seed = static_cast<uint32_t>(OptionValue("seed", kDefaultSeed));
    uint64_t steps = OptionValue("steps", kDefaultSteps);
    std::printf("seed %u, %llu steps, in %s\n", seed, static_cast<unsigned long long>(steps),
                base.c_str());
    std::string folder = base + "/ohex-savemodel-" + std::to_string(getpid());
    std::filesystem::create_directories(folder);
    {
        ScriptedPrompts prompts;
        SaveModel model(folder, seed);
        std::mt19937 timing(seed ^ 0x5A5A5A5Au);
        uint64_t nextSave = 1500 + timing() % 1000;
        // Three phases by turns: edits of every kind saved to a new file, then more saved over
        // the document's own file, then overwrites only, which save in place.
        int phase = 0;
        for (uint64_t step = 0; step < steps; ++step) {
            SCOPED_TRACE("seed " + std::to_string(seed) + ", step " + std::to_string(step));
            model.Step(phase % 3 == 2);
            model.CheckSample();
            if (step % 300 == 0)
                model.CheckWhole();
            if (step + 1 == nextSave || step + 1 == steps) {
                model.Save(prompts, phase % 3 != 0);
                ++phase;
                model.StartPhase();
                // Each time before a phase that saves in place, then one over the whole file.
                if (phase == 2)
                    model.OpenSecond(true);
                if (phase == 8) {
                    model.CloseSecond();
                    model.OpenSecond(false);
                }
                if (phase == 16)
                    model.CloseSecond();
                nextSave += 1500 + timing() % 1000;
            }
            if (testing::Test::HasFatalFailure())
                break;
        }
        if (!testing::Test::HasFatalFailure())
            model.UndoToTheStart();
        std::printf("%d saves in place, %d to a file\n", model.m_inPlaceSaves, model.m_fileSaves);
        EXPECT_GT(model.m_inPlaceSaves, 0);
        EXPECT_GT(model.m_fileSaves, 0);
    }
    std::filesystem::remove_all(folder);
}

} // namespace
