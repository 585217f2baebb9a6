/*
 * Reads a stream in 64 KiB pieces into a SpillBuffer, waiting at most 50 ms per read so the
 * progress display is polled and the user can cancel. Each piece with data passes the free-space
 * reserve check, then the document size cap, before it is appended. A failure at any step stops
 * the loop with a message but keeps the bytes already read. The buffer then becomes a read-only
 * source with one document over everything captured.
 */
#include "document/streamcapture.h"

#include <memory>
#include <vector>

#include <wx/filename.h>

#include "document/hexdoc.h"
#include "document/spillbuffer.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "platform/pageprotection.h"
#include "util/numformat.h"
#include "util/userprompts.h"

namespace {

constexpr size_t kPiece = 0x10000;
// How long a wait for bytes lasts before the progress display is asked again.
constexpr int kWaitMs = 50;

} // namespace

DataSource* CaptureStream(const wxString& path)
{
    int error = 0;
    const int fd = OpenStreamForReading(path, error);
    if (fd < 0) {
        ShowMessage(wxString::Format("Couldn't open \"%s\".\n%s", path,
                                     wxString(SystemErrorText(error))));
        return nullptr;
    }
    // An expected size of 0 starts the capture in memory; Append moves it to a temporary file once
    // it grows past the memory limit.
    SpillBuffer* captured = SpillBuffer::Create(0, error);
    if (!captured) {
        CloseFile(fd);
        ShowMessage(wxString::Format("Couldn't keep what \"%s\" gives.\n%s", path,
                                     wxString(SystemErrorText(error))));
        return nullptr;
    }
    std::unique_ptr<ProgressSink> progress = Prompts().StartProgress(
        0, "Reading " + path + "\nuntil it ends; Cancel keeps what was read.", "O. Hex", 250);
    std::vector<uint8_t> piece(kPiece);
    wxString problem;
    for (;;) {
        size_t got = 0;
        // A result other than End, Failed or Data skips both checks below and only refreshes the
        // progress display.
        const StreamRead read = ReadAvailable(fd, piece.data(), piece.size(), kWaitMs, got, error);
        if (read == StreamRead::End)
            break;
        if (read == StreamRead::Failed) {
            problem = wxString::Format("Reading \"%s\" failed after %s.\n%s", path,
                                       FormatByteSize(captured->GetSize()),
                                       wxString(SystemErrorText(error)));
            break;
        }
        uint64_t reserve = 0;
        if (read == StreamRead::Data && !captured->KeepsReserve(got, reserve)) {
            problem = wxString::Format("Stopped reading \"%s\" after %s: keeping more would leave "
                                       "less than %s free where the temporary folder %s lies.",
                                       path, FormatByteSize(captured->GetSize()),
                                       FormatByteSize(reserve), wxString(TempFolderPath()));
            break;
        }
        // The size check comes first, so Append is never asked for bytes that would take the
        // document past HexDoc::kMaxSize.
        if (read == StreamRead::Data &&
            (captured->GetSize() + got > HexDoc::kMaxSize ||
             !captured->Append(piece.data(), uint32_t(got)))) {
            problem = wxString::Format("Couldn't keep more than %s of what \"%s\" gives.\n%s",
                                       FormatByteSize(captured->GetSize()), path,
                                       wxString(SystemErrorText(errno)));
            break;
        }
        // False means the user cancelled: the loop ends with no problem message, keeping what was
        // read.
        if (!progress->UpdateProgress(0, false,
                                      FormatByteSize(captured->GetSize()) + " read"))
            break;
    }
    // The progress display is closed before any message is shown.
    progress.reset();
    CloseFile(fd);
    if (!problem.empty())
        ShowMessage(problem + "\nThe document holds what was read before.");
    captured->SetTitle(wxFileName(path).GetFullName());
    captured->AddDoc(0, captured->GetSize(), path)->SetProtection(kPageReadOnly);
    return captured;
}
