/*
 * Extracts the entries found by walking a document's local ZIP headers into a folder.
 * RecoverZipEntries builds a Recovery, whose ZipLocalReader reads the document through
 * DocZipInput; Run takes entries one by one and either skips one with a reason, reading past its
 * data, or extracts it through Extract, EnterFolders and Write. Every folder and file is reached
 * through descriptors relative to the chosen folder, one name component at a time. Each outcome is
 * printed and collected in a ZipRecoveryResult, which RecoveryListText turns into the summary, and
 * a Cancel on the progress display is kept in m_stopped for every data read.
 */
#include "tools/ziprecovery.h"

#include <cctype>
#include <cerrno>
#include <cinttypes>
#include <cstdint>
#include <cstdio>
#include <memory>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/sourceregistry.h"
#include "formats/ziplocal.h"
#include "platform/errors.h"
#include "platform/fileio.h"
#include "util/numformat.h"
#include "util/userprompts.h"
#include "util/visibletext.h"

namespace {

// Lets the reader see the document: its size and its loaded bytes.
class DocZipInput : public ZipInput {
public:
    explicit DocZipInput(HexDoc& doc) : m_doc(doc) {}
    uint64_t Size() const override { return m_doc.GetSize(); }
    const uint8_t* Map(uint64_t offset, uint32_t length) override
    {
        return m_doc.Load(offset, length);
    }

private:
    HexDoc& m_doc;
};

// A descriptor closed when it goes.
class Descriptor {
public:
    // Owns one descriptor; Reset closes the one held before taking the new one, and -1 means none.
    explicit Descriptor(int fd = -1) : m_fd(fd) {}
    ~Descriptor() { Reset(-1); }
    Descriptor(const Descriptor&) = delete;
    Descriptor& operator=(const Descriptor&) = delete;
    void Reset(int fd)
    {
        if (m_fd >= 0)
            CloseFile(m_fd);
        m_fd = fd;
    }
    int Get() const { return m_fd; }

private:
    int m_fd;
};

// UTF-8 for the console's printf.
std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

wxString ErrorText(int error)
{
    return wxString::FromUTF8(SystemErrorText(error));
}

// Whether an open document reads the file.
bool IsReadByOpenDocument(const FileIdentity& file)
{
    for (DataSource* source : SourceRegistry::LiveSources()) {
        FileIdentity identity;
        if (source->GetFileIdentity(identity) && identity.SameFile(file))
            return true;
    }
    return false;
}

wxString ReadNotes(const ZipReadResult& result, uint64_t maxInflateRatio)
{
    wxString notes;
    // A written size that differs from the stated one is reported in place of damage, with both
    // sizes through FormatByteSize; the other notes are added after it.
    if (result.sizeKnown && result.written != result.statedSize)
        notes += " (" + FormatByteSize(result.written) + " of " +
                 FormatByteSize(result.statedSize) + ")";
    else if (result.damaged)
        notes += " (damaged)";
    if (result.cut)
        notes += " (longer than stated, cut)";
    if (result.ratioExceeded)
        notes += wxString::Format(" (stopped: it grew past %d times its compressed size)",
                                  int(maxInflateRatio));
    if (result.crcMismatch)
        notes += " (CRC error)";
    return notes;
}

// Why the entry is not extracted before anything is written; empty when it may be.
wxString SkipReason(const ZipLocalEntry& entry, std::vector<std::string>& components)
{
    // The name is checked first, so a directory entry with a bad name is refused too, while a
    // directory with a good name is never refused for encryption or method. On success components
    // holds the name's parts for Extract.
    wxString why;
    if (!SplitEntryName(entry, components, why))
        return why;
    if (entry.IsDirectory())
        return wxString();
    if (entry.IsEncrypted())
        return "it is encrypted";
    if (!entry.IsReadable())
        return wxString::Format("its compression method %d is not supported", entry.method);
    return wxString();
}

class Recovery {
public:
    // m_input is declared before m_reader, which is built from it, so it is ready first. The
    // folder is opened here and a failure is kept for Run to report.
    Recovery(HexDoc& doc, const wxString& folder, uint64_t maxInflateRatio, uint64_t inflateFloor)
        : m_doc(doc),
          m_input(doc),
          m_reader(m_input, maxInflateRatio, inflateFloor),
          m_maxInflateRatio(maxInflateRatio)
    {
        int error = 0;
        m_folder.Reset(OpenFolder(folder, error));
        if (m_folder.Get() < 0)
            m_folderError =
                wxString::Format("Couldn't open the folder %s: %s", folder, ErrorText(error));
    }

    ZipRecoveryResult Run();

private:
    enum class Outcome { Next, Stop, Cancel };

    Outcome Extract(const ZipLocalEntry& entry, const std::vector<std::string>& components);
    // Opens, making them where missing, the first `count` folders of `components`; -1 after
    // skipping the entry.
    int EnterFolders(const ZipLocalEntry& entry, const std::vector<std::string>& components,
                     size_t count, Descriptor& folder);
    // Reads the entry into `fd`, at most `room` bytes of it; false when it was stopped or
    // could not be written, after skipping it.
    bool Write(const ZipLocalEntry& entry, int fd, uint64_t room, ZipReadResult& result);
    // Records that the entry extracts nothing, and why.
    void Skip(const ZipLocalEntry& entry, const wxString& why, bool passOver = true);
    bool Progress(uint64_t position)
    {
        // Once a Cancel is seen the run stays stopped; the value goes back to ReadData from each
        // progress callback.
        m_stopped = m_stopped || !m_progress->UpdateProgress(position, true);
        return !m_stopped;
    }

    HexDoc& m_doc;
    DocZipInput m_input;
    ZipLocalReader m_reader;
    uint64_t m_maxInflateRatio;
    Descriptor m_folder;
    wxString m_folderError;
    std::unique_ptr<ProgressSink> m_progress;
    bool m_stopped = false;
    ZipRecoveryResult m_result;
};

ZipRecoveryResult Recovery::Run()
{
    // Without the folder no entry is read; the error is both printed and returned as the end note.
    if (m_folder.Get() < 0) {
        std::printf("%s\n", Utf8(m_folderError).c_str());
        m_result.endNote = m_folderError;
        return m_result;
    }
    m_progress = Prompts().StartProgress(
        m_doc.GetSize(), "Recovering ZIP entries from\n" + m_doc.GetTitle(), "ZIP recovery", 1000);
    for (;;) {
        ZipLocalEntry entry;
        wxString note;
        // Anything but an entry ends the walk, and its note, possibly empty, becomes the end note.
        if (m_reader.Next(entry, note) != ZipLocalReader::Step::Entry) {
            if (!note.empty())
                std::printf("%s\n", Utf8(note).c_str());
            m_result.endNote = note;
            break;
        }
        std::vector<std::string> components;
        const wxString why = SkipReason(entry, components);
        Outcome outcome = Outcome::Next;
        if (!why.empty())
            Skip(entry, why);
        else
            outcome = Extract(entry, components);
        // Only the overwrite prompt's Cancel marks the result cancelled; a Cancel on the progress
        // display ends the loop through Stop or m_stopped without it.
        if (outcome == Outcome::Cancel) {
            m_result.cancelled = true;
            break;
        }
        // m_stopped also catches a Cancel seen while a skipped entry's data or a folder entry's
        // data was passed over.
        if (outcome == Outcome::Stop || m_stopped)
            break;
    }
    return m_result;
}

void Recovery::Skip(const ZipLocalEntry& entry, const wxString& why, bool passOver)
{
    std::printf("%s: skipped: %s.\n", Utf8(entry.name).c_str(), Utf8(why).c_str());
    m_result.skipped.push_back(entry.name + ": " + why);
    // Passing over reads the entry's data into an empty output so the reader moves past it;
    // callers that have already read the data pass false.
    if (passOver)
        m_reader.ReadData(entry, ZipOutput(), [this](uint64_t at) { return Progress(at); });
}

int Recovery::EnterFolders(const ZipLocalEntry& entry, const std::vector<std::string>& components,
                           size_t count, Descriptor& folder)
{
    // Each folder is opened relative to the one before, starting at the chosen folder; with count
    // 0 that folder itself is returned and `folder` stays empty.
    int folderFd = m_folder.Get();
    for (size_t i = 0; i < count; ++i) {
        int error = 0;
        // The call uses the parent's descriptor before Reset closes it, so `folder` ends up
        // holding only the deepest folder.
        folder.Reset(OpenOrMakeSubfolder(folderFd, components[i], error));
        if (folder.Get() < 0) {
            // The system's text for a refused link is "too many levels of symbolic links".
            const wxString why = error == ELOOP ? wxString("it is a symbolic link, never followed")
                                                : ErrorText(error);
            Skip(entry,
                 "couldn't enter the folder \"" + wxString::FromUTF8(components[i]) + "\": " + why);
            return -1;
        }
        folderFd = folder.Get();
    }
    return folderFd;
}

Recovery::Outcome Recovery::Extract(const ZipLocalEntry& entry,
                                    const std::vector<std::string>& components)
{
    // Into the folders one at a time, refusing links.
    Descriptor folder;
    // A directory entry has all its components entered, made where missing, and then its data is
    // passed over; a failure was already skipped inside EnterFolders.
    if (entry.IsDirectory()) {
        if (EnterFolders(entry, components, components.size(), folder) >= 0) {
            std::printf("Folder %s is in place\n", Utf8(entry.name).c_str());
            m_reader.ReadData(entry, ZipOutput(), [this](uint64_t at) { return Progress(at); });
        }
        return Outcome::Next;
    }
    // For a file every component but the last is a folder.
    const int folderFd = EnterFolders(entry, components, components.size() - 1, folder);
    if (folderFd < 0)
        return Outcome::Next;
    const std::string& leaf = components.back();

    uint64_t freeSpace = UINT64_MAX;
    int error = 0;
    // Free space that cannot be read counts as unlimited.
    if (!GetFreeSpace(folderFd, freeSpace, error))
        freeSpace = UINT64_MAX;
    // Sizes given in the header are checked before anything is written; a size that follows the
    // data is checked by Write as the data comes.
    if (!entry.sizesInDescriptor && entry.size > freeSpace) {
        Skip(entry, "it needs " + FormatByteSize(entry.size) + ", only " +
                        FormatByteSize(freeSpace) + " are free");
        return Outcome::Next;
    }

    const FileIdentity existing = IdentifyInFolder(folderFd, leaf);
    // Any existing kind other than a folder leads to the overwrite prompt.
    const bool replace = existing.kind != FileKind::Missing;
    if (existing.kind == FileKind::Directory) {
        Skip(entry, "a folder has that name");
        return Outcome::Next;
    }
    if (replace) {
        switch (Prompts().AskYesNoCancel(VisibleText(entry.name) + " exists.  Overwrite?",
                                         "ZIP recovery")) {
        case YesNoCancel::Cancel: return Outcome::Cancel;
        case YesNoCancel::No: Skip(entry, "the existing file was kept"); return Outcome::Next;
        case YesNoCancel::Yes: break;
        }
        if (IsReadByOpenDocument(existing)) {
            Prompts().ShowMessage("Couldn't delete " + VisibleText(entry.name), "Message");
            Skip(entry, "an open document reads the file of that name");
            return Outcome::Next;
        }
    }

    // A replacement is written under another name first, so the old file stays until the
    // new one is complete.
    std::string written = leaf;
    // CreateTempFileInFolder is given `written`, which afterwards is the name renamed from or
    // removed; for a new file it stays the leaf.
    Descriptor file(replace ? CreateTempFileInFolder(folderFd, written, error)
                            : CreateFileInFolder(folderFd, leaf, error));
    if (file.Get() < 0) {
        Skip(entry, "couldn't create the file: " + ErrorText(error));
        return Outcome::Next;
    }
    ZipReadResult result;
    const bool complete = Write(entry, file.Get(), freeSpace, result);
    // The file is closed before it is renamed or removed.
    file.Reset(-1);
    // A failed rename keeps the old file and removes the new copy; the data has already been read,
    // so nothing is passed over.
    if (complete && replace && !RenameInFolder(folderFd, written, leaf, error)) {
        Skip(entry, "couldn't replace the existing file: " + ErrorText(error), false);
        RemoveFromFolder(folderFd, written);
        return Outcome::Next;
    }
    if (!complete) {
        // An incomplete file is removed, the temporary copy or the new file itself; only a Cancel
        // during the read stops the whole run.
        RemoveFromFolder(folderFd, written);
        return result.stopped ? Outcome::Stop : Outcome::Next;
    }
    const wxString line = entry.name + ReadNotes(result, m_maxInflateRatio);
    std::printf("Extracted %s\n", Utf8(line).c_str());
    m_result.extracted.push_back(line);
    return Outcome::Next;
}

bool Recovery::Write(const ZipLocalEntry& entry, int fd, uint64_t room, ZipReadResult& result)
{
    int writeError = 0;
    bool full = false;
    result = m_reader.ReadData(
        entry,
        [fd, room, &writeError, &full, total = uint64_t(0)](const uint8_t* data,
                                                            size_t size) mutable {
            // An entry whose size follows its data is stopped where it would fill the disk.
            total += size;
            // room is the free space measured before writing, and the chunk that would pass it is
            // not written: with 100 bytes free, chunks of 60 and 60 write the first and stop at
            // the second.
            if (total > room) {
                full = true;
                return false;
            }
            if (WriteAll(fd, data, size))
                return true;
            writeError = errno;
            return false;
        },
        [this](uint64_t at) { return Progress(at); });
    // A stopped read is not reported as a skip; Extract removes the file and ends the run.
    if (result.stopped)
        return false;
    if (full) {
        Skip(entry, "it needs more than the " + FormatByteSize(room) + " that were free", false);
        return false;
    }
    // The data is flushed to disk before the file counts as extracted; a failed sync is reported
    // like a failed write.
    if (!result.outputFailed && !SyncFile(fd))
        writeError = errno;
    if (result.outputFailed || writeError) {
        Skip(entry, "couldn't write the file: " + ErrorText(writeError), false);
        return false;
    }
    return true;
}

} // namespace

bool SplitEntryName(const ZipLocalEntry& entry, std::vector<std::string>& components, wxString& why)
{
    components.clear();
    // A directory entry's name loses its last character, the trailing separator, before it is
    // split.
    const wxString name =
        entry.IsDirectory() ? entry.name.Left(entry.name.length() - 1) : entry.name;
    // Names holding a NUL in their raw bytes, empty names, names starting with either separator
    // and names starting with an ASCII letter and a colon are refused before splitting.
    if (entry.rawName.find('\0') != std::string::npos)
        why = "its name holds a NUL";
    else if (entry.name.empty())
        why = "it has no name";
    else if (entry.name[0] == '/' || entry.name[0] == '\\')
        why = "its name is absolute";
    else if (name.length() >= 2 && name[1] == ':' && name[0].IsAscii() &&
             std::isalpha(static_cast<unsigned char>(name[0].GetValue())))
        why = "its name names a drive";
    if (!why.empty())
        return false;
    wxString part;
    // Splits on both / and \, the end of the name closing the last part. Any empty, "." or ".."
    // part refuses the whole name, so "a//b", a file named "a/" and "x/../y" are refused, while
    // the directory "dir/" gives the single component dir.
    for (size_t i = 0; i <= name.length(); ++i) {
        if (i < name.length() && name[i] != '/' && name[i] != '\\') {
            part += name[i];
            continue;
        }
        if (part.empty() || part == "." || part == "..") {
            why = "its name holds an empty, \".\" or \"..\" part";
            components.clear();
            return false;
        }
        // Components are kept as UTF-8 for the folder calls.
        components.push_back(std::string(part.utf8_str().data()));
        part.clear();
    }
    return true;
}

ZipRecoveryResult RecoverZipEntries(HexDoc& doc, const wxString& folder, uint64_t maxInflateRatio,
                                    uint64_t inflateFloor)
{
    // The Recovery lives only for this call; its folder descriptor closes when it goes.
    return Recovery(doc, folder, maxInflateRatio, inflateFloor).Run();
}

wxString RecoveryListText(const ZipRecoveryResult& result, size_t maxFiles, size_t maxReasons)
{
    // Shows at most `shown` lines, each through VisibleText, and counts the rest: 30 lines with 20
    // shown give 20 lines and "and 10 more (see the console)".
    const auto list = [](const std::vector<wxString>& lines, size_t shown) {
        wxString text;
        for (size_t i = 0; i < lines.size() && i < shown; ++i)
            text += "\n " + VisibleText(lines[i]);
        if (lines.size() > shown)
            text += wxString::Format("\nand %d more (see the console)", int(lines.size() - shown));
        return text;
    };
    wxString text = result.extracted.empty()
                        ? wxString("No files were extracted.")
                        : "These files were extracted:" + list(result.extracted, maxFiles);
    const size_t skipped = result.skipped.size();
    // One skipped entry takes the singular wording.
    if (skipped)
        text += "\n\n" + FormatDecimalGrouped(skipped) +
                (skipped == 1 ? " entry was skipped:" : " entries were skipped:") +
                list(result.skipped, maxReasons);
    if (!result.endNote.empty())
        text += "\n\n" + VisibleText(result.endNote);
    return text;
}
