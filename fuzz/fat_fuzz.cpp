// FAT volumes and partition tables: the input is a whole image. Its layout is read, every
// cluster's chain summed up, the directories read and the view's description made at cursors
// all over it, before and after the reverse map is built; each must end within the image.
#include <algorithm>
#include <fcntl.h>
#include <memory>
#include <unistd.h>
#include <vector>

#include "document/hexdoc.h"
#include "support.h"
#include "formats/fatdescription.h"
#include "formats/fatvolume.h"
#include "util/userprompts.h"

namespace {

// Says yes to building the map and never stops its progress.
class YesPrompts : public UserPrompts {
public:
    void ShowMessage(const wxString&, const wxString&) override {}
    bool AskYesNo(const wxString& question, const wxString&) override
    {
        return question == "Build backward FAT32?";
    }
    bool AskSaveFileName(const wxString&, const wxString&, wxString&) override { return false; }
    void ShowFileProperties(const wxString&) override {}
    std::unique_ptr<ProgressSink> StartProgress(uint64_t, const wxString&, const wxString&,
                                                unsigned) override
    {
        return std::make_unique<GoOn>();
    }

private:
    class GoOn : public ProgressSink {
    public:
        bool UpdateProgress(uint64_t, bool, const wxString&) override { return true; }
    };
};

void Exercise(FatVolume& volume, HexDoc* doc, uint64_t size)
{
    const FatLayout& layout = volume.GetLayout();
    for (uint64_t cursor = 0; cursor < size + 64; cursor += 29) {
        FatDescription d = DescribeCursor(volume, doc, cursor);
        FUZZ_CHECK(!d.text.empty());
        if (d.link)
            FUZZ_CHECK(d.linkLength == FatDirEntry::kSize && d.linkStart + d.linkLength <= size);
    }
    const uint64_t clusters = std::min<uint64_t>(layout.clusterCount, 200);
    for (uint64_t c = 0; c < clusters; ++c) {
        FatChainInfo info;
        info.mask = kChainAll;
        if (volume.GetChainInfo(c, &info) && info.mask != 0) {
            FUZZ_CHECK(info.total == info.before + info.after + 1);
            FUZZ_CHECK(info.total <= layout.clusterCount);
        }
        if (volume.IsDirectoryCluster(c))
            volume.DumpDirectory(c);
    }
    volume.DumpDirectory(0);
    volume.FindPath("C:\\A\\long file name.txt");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // "backward.fat" is made in the current folder: the fuzz folder while an input runs, and
    // the fuzzer's own again before it reads or writes its files.
    static const int previousFolder = open(".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    FUZZ_CHECK(previousFolder >= 0 && chdir(FuzzFolder().c_str()) == 0);
    static YesPrompts prompts;
    InstallPrompts(&prompts);

    BytesSource* source = new BytesSource(std::vector<uint8_t>(data, data + size));
    HexDoc* doc = source->AddDoc(0, size, "image");
    {
        FatVolume volume;
        const bool valid = volume.Attach(doc);
        FUZZ_CHECK(valid == volume.IsValid());
        const FatLayout& layout = volume.GetLayout();
        // The count never passes the entries of the first FAT that lie inside the image.
        if (valid && layout.clusterCount > 0)
            FUZZ_CHECK(layout.fatStart + uint64_t(layout.clusterCount) * unsigned(layout.type) / 8 <=
                       size);
        Exercise(volume, doc, size);
        volume.BuildBackwardFat();
        Exercise(volume, doc, size);
    }
    unlink("backward.fat");
    delete doc;
    source->Release();
    FUZZ_CHECK(fchdir(previousFolder) == 0);
    return 0;
}
