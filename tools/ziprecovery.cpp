#include "tools/ziprecovery.h"

#include <cctype>
#include <cinttypes>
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

std::string Utf8(const wxString& text)
{
    return std::string(text.utf8_str().data());
}

wxString ErrorText(int error)
{
    return wxString::FromUTF8(SystemErrorText(error));
}

void Note(const ZipLocalEntry& entry, const wxString& what)
{
    std::printf("%s: %s\n", Utf8(entry.name).c_str(), Utf8(what).c_str());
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

wxString ReadNotes(const ZipReadResult& result)
{
    wxString notes;
    if (result.sizeKnown && result.written != result.statedSize)
        notes += " (" + FormatByteSize(result.written) + " of " +
                 FormatByteSize(result.statedSize) + ")";
    else if (result.damaged)
        notes += " (damaged)";
    if (result.cut)
        notes += " (longer than stated, cut)";
    if (result.crcMismatch)
        notes += " (CRC error)";
    return notes;
}

// Why the entry is not extracted before anything is written; empty when it may be.
wxString SkipReason(const ZipLocalEntry& entry, std::vector<std::string>& components)
{
    wxString why;
    if (entry.IsEncrypted())
        return "it is encrypted";
    if (!entry.IsReadable())
        return wxString::Format("its compression method %d is not supported", entry.method);
    if (!SplitEntryName(entry, components, why))
        return why;
    if (!ZipLocalReader::CanPassOver(entry))
        return "it is stored and gives its size only after its data";
    return wxString();
}

class Recovery {
public:
    Recovery(HexDoc& doc, const wxString& folder) : m_doc(doc), m_input(doc), m_reader(m_input)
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
    // Reads the entry into `fd`; false when it was stopped or could not be written.
    bool Write(const ZipLocalEntry& entry, int fd, ZipReadResult& result);
    void PassOver(const ZipLocalEntry& entry);
    bool Progress(uint64_t position)
    {
        m_stopped = m_stopped || !m_progress->UpdateProgress(position, true);
        return !m_stopped;
    }

    HexDoc& m_doc;
    DocZipInput m_input;
    ZipLocalReader m_reader;
    Descriptor m_folder;
    wxString m_folderError;
    std::unique_ptr<ProgressSink> m_progress;
    bool m_stopped = false;
    ZipRecoveryResult m_result;
};

ZipRecoveryResult Recovery::Run()
{
    if (m_folder.Get() < 0) {
        std::printf("%s\n", Utf8(m_folderError).c_str());
        return m_result;
    }
    m_progress = Prompts().StartProgress(
        m_doc.GetSize(), "Recovering ZIP entries from\n" + m_doc.GetTitle(), "ZIP recovery", 1000);
    for (;;) {
        ZipLocalEntry entry;
        wxString note;
        if (m_reader.Next(entry, note) != ZipLocalReader::Step::Entry) {
            if (!note.empty())
                std::printf("%s\n", Utf8(note).c_str());
            break;
        }
        std::vector<std::string> components;
        const wxString why = SkipReason(entry, components);
        Outcome outcome = Outcome::Next;
        if (!why.empty()) {
            Note(entry, "skipped: " + why + ".");
            PassOver(entry);
        } else {
            outcome = Extract(entry, components);
        }
        if (outcome == Outcome::Cancel) {
            m_result.cancelled = true;
            break;
        }
        if (outcome == Outcome::Stop || m_stopped)
            break;
    }
    return m_result;
}

void Recovery::PassOver(const ZipLocalEntry& entry)
{
    m_reader.ReadData(entry, ZipOutput(), [this](uint64_t at) { return Progress(at); });
}

Recovery::Outcome Recovery::Extract(const ZipLocalEntry& entry,
                                    const std::vector<std::string>& components)
{
    // Into the folders one at a time, refusing links.
    Descriptor folder;
    int folderFd = m_folder.Get();
    for (size_t i = 0; i + 1 < components.size(); ++i) {
        int error = 0;
        folder.Reset(OpenSubfolder(folderFd, components[i], error));
        if (folder.Get() < 0) {
            Note(entry, "skipped: couldn't enter the folder \"" +
                            wxString::FromUTF8(components[i]) + "\": " + ErrorText(error) + ".");
            PassOver(entry);
            return Outcome::Next;
        }
        folderFd = folder.Get();
    }
    const std::string& leaf = components.back();

    uint64_t freeSpace = 0;
    int error = 0;
    if (!entry.sizesInDescriptor && GetFreeSpace(folderFd, freeSpace, error) &&
        entry.size > freeSpace) {
        Note(entry, "skipped: it needs " + FormatByteSize(entry.size) + ", only " +
                        FormatByteSize(freeSpace) + " are free.");
        PassOver(entry);
        return Outcome::Next;
    }

    const FileIdentity existing = IdentifyInFolder(folderFd, leaf);
    const bool replace = existing.kind != FileKind::Missing;
    if (existing.kind == FileKind::Directory) {
        Note(entry, "skipped: a folder has that name.");
        PassOver(entry);
        return Outcome::Next;
    }
    if (replace) {
        switch (Prompts().AskYesNoCancel(VisibleText(entry.name) + " exists.  Overwrite?",
                                         "ZIP recovery")) {
        case YesNoCancel::Cancel: return Outcome::Cancel;
        case YesNoCancel::No:
            Note(entry, "skipped: the existing file was kept.");
            PassOver(entry);
            return Outcome::Next;
        case YesNoCancel::Yes: break;
        }
        if (IsReadByOpenDocument(existing)) {
            Prompts().ShowMessage("Couldn't delete " + VisibleText(entry.name), "Message");
            Note(entry, "skipped: an open document reads the file of that name.");
            PassOver(entry);
            return Outcome::Next;
        }
    }

    // A replacement is written under another name first, so the old file stays until the
    // new one is complete.
    std::string written = leaf;
    Descriptor file(replace ? CreateTempFileInFolder(folderFd, written, error)
                            : CreateFileInFolder(folderFd, leaf, error));
    if (file.Get() < 0) {
        Note(entry, "skipped: couldn't create the file: " + ErrorText(error) + ".");
        PassOver(entry);
        return Outcome::Next;
    }
    ZipReadResult result;
    const bool complete = Write(entry, file.Get(), result);
    file.Reset(-1);
    if (complete && replace && !RenameInFolder(folderFd, written, leaf, error)) {
        Note(entry, "couldn't replace the existing file: " + ErrorText(error) + ".");
        RemoveFromFolder(folderFd, written);
        return Outcome::Next;
    }
    if (!complete) {
        RemoveFromFolder(folderFd, written);
        return result.stopped ? Outcome::Stop : Outcome::Next;
    }
    const wxString line = entry.name + ReadNotes(result);
    std::printf("Extracted %s\n", Utf8(line).c_str());
    m_result.extracted.push_back(line);
    return Outcome::Next;
}

bool Recovery::Write(const ZipLocalEntry& entry, int fd, ZipReadResult& result)
{
    int writeError = 0;
    result = m_reader.ReadData(
        entry,
        [fd, &writeError](const uint8_t* data, size_t size) {
            if (WriteAll(fd, data, size))
                return true;
            writeError = errno;
            return false;
        },
        [this](uint64_t at) { return Progress(at); });
    if (result.stopped)
        return false;
    if (!result.outputFailed && !SyncFile(fd))
        writeError = errno;
    if (result.outputFailed || writeError) {
        Note(entry, "couldn't write the file: " + ErrorText(writeError) + ".");
        return false;
    }
    return true;
}

} // namespace

bool SplitEntryName(const ZipLocalEntry& entry, std::vector<std::string>& components, wxString& why)
{
    components.clear();
    const wxString& name = entry.name;
    if (entry.rawName.find('\0') != std::string::npos)
        why = "its name holds a NUL";
    else if (entry.IsDirectory())
        why = "it is a folder";
    else if (name.empty())
        why = "it has no name";
    else if (name[0] == '/' || name[0] == '\\')
        why = "its name is absolute";
    else if (name.length() >= 2 && name[1] == ':' && name[0].IsAscii() &&
             std::isalpha(static_cast<unsigned char>(name[0].GetValue())))
        why = "its name names a drive";
    if (!why.empty())
        return false;
    wxString part;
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
        components.push_back(std::string(part.utf8_str().data()));
        part.clear();
    }
    return true;
}

ZipRecoveryResult RecoverZipEntries(HexDoc& doc, const wxString& folder)
{
    return Recovery(doc, folder).Run();
}

wxString RecoveryListText(const std::vector<wxString>& extracted, size_t maxShown)
{
    if (extracted.empty())
        return "No files were extracted.";
    wxString text = "These files were extracted:";
    for (size_t i = 0; i < extracted.size() && i < maxShown; ++i)
        text += "\n " + VisibleText(extracted[i]);
    if (extracted.size() > maxShown)
        text +=
            wxString::Format("\nand %d more (see the console)", int(extracted.size() - maxShown));
    return text;
}
