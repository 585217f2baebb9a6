// The command line and the words of a command: a second start hands its line over (as
// UTF-16 units), the output pipe splits the user's argument text, shows the words it runs as
// one line and looks the program up on a search path. The input is the line, and also a list
// of items separated by zero bytes, which a rebuilt line and the shown words must give back.
#include <vector>

#include <unistd.h>

#include "platform/spawn.h"
#include "support.h"
#include "models/cmdline.h"
#include "tools/commandargs.h"

namespace {

wxArrayString ItemsOf(const uint8_t* data, size_t size)
{
    wxArrayString items;
    size_t start = 0;
    for (size_t i = 0; i <= size; ++i) {
        if (i == size || data[i] == 0) {
            items.Add(FuzzText(data + start, i - start));
            start = i + 1;
        }
    }
    return items;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    // Relative folders of a search path are looked up from the current one: an empty folder
    // of our own, so what the run finds never depends on where it was started.
    static const bool inOwnFolder = chdir(FuzzFolder().c_str()) == 0;
    FUZZ_CHECK(inOwnFolder);
    const wxString line = FuzzText(data, size);

    const CommandLineRequest request = InterpretCommandLine(line);
    if (request.kind == CommandLineRequest::Kind::OnePath)
        FUZZ_CHECK(request.files.size() == 1);
    const wxArrayString split = SplitCommandLine(line);
    wxString program;
    SkipProgramPath(line, &program);
    FUZZ_CHECK(program == (split.empty() ? wxString() : split[0]));

    const wxArrayString items = ItemsOf(data, size);
    const wxString rebuilt = RebuildCommandLine(items);
    FUZZ_CHECK(SplitCommandLine(rebuilt) == items);
    wxArrayString rest = items;
    rest.RemoveAt(0);
    FUZZ_CHECK(SplitCommandLine(SkipProgramPath(rebuilt, &program)) == rest);
    FUZZ_CHECK(program == items[0]);

    const std::vector<wxString> words = SplitCommandWords(line);
    const std::vector<wxString> command = BuildCommandVector("prog", line, false, "/bin/sh");
    FUZZ_CHECK(command.size() == words.size() + 1 && command[0] == "prog");
    FUZZ_CHECK(BuildCommandVector("prog", line, true, "/bin/sh").size() == 3);
    const std::vector<wxString> shown(items.begin(), items.end());
    FUZZ_CHECK(SplitCommandWords(JoinCommandWords(shown)) == shown);
    const wxString found = FindCommand("no-such-command-here", line, FuzzFolder());
    FUZZ_CHECK(found.empty());

    DecodeHandOverText(data, size);
    const wxString beforeZero = line.BeforeFirst(wxUniChar(0));
    const std::string handOver = EncodeHandOverText(line);
    FUZZ_CHECK(DecodeHandOverText(handOver.data(), handOver.size()) == beforeZero);
    return 0;
}
