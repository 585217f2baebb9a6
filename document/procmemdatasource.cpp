/*
 * Opens a process's memory and splits the mappings its maps list into documents: modules first,
 * then the brk heap, then every other accessible region. The order matters, because AddRegions
 * looks each region up among the documents already made. A region inside a module becomes a
 * document titled after the module's file, the heap's own region only sets the heap document's
 * protection, and any other region gets a document of its own. Read and Write go to the process
 * memory with the offset as the address.
 */
#include "document/procmemdatasource.h"

#include <cerrno>
#include <cinttypes>
#include <cstdio>

#include <wx/filename.h>

#include "document/hexdoc.h"
#include "platform/procfs.h"
#include "util/numformat.h"
#include "util/sysutil.h"
#include "util/userprompts.h"

namespace {

// Addresses from here on cannot be reached through the memory file's offsets (the
// vsyscall page lies there).
const uint64_t kFirstUnreachableAddress = 0x8000000000000000ull;

wxString PathText(const std::string& path)
{
    // Map paths are bytes as the file system holds them, so they go through the file-name
    // conversion.
    return wxString(path.c_str(), *wxConvFileName);
}

bool IsFilePath(const std::string& path)
{
    // Bracketed names such as "[heap]" and empty names have no leading slash.
    return !path.empty() && path[0] == '/';
}

bool IsExecutable(const MapRecord& record)
{
    // The third permission letter is execute, as in "r-xp".
    return record.permissions.size() > 2 && record.permissions[2] == 'x';
}

// Why a process could not be reached, in words, for the codes that have a plain reason.
wxString ProcessFailureReason(int error)
{
    if (error == ENOENT || error == ESRCH)
        return "\nThe process does not exist (any more).";
    if (error == EACCES || error == EPERM)
        return "\nAccess to the process's memory was refused (ptrace).";
    return wxString();
}

// Clears the document's writable flag unless the protection allows writing.
void KeepWritableOnlyIf(HexDoc* doc, bool allowed)
{
    // Can only clear the flag, never set it.
    doc->SetWritable(doc->IsWritable() && allowed);
}

} // namespace

ProcMemDataSource::ProcMemDataSource(int processId, const wxString& name, bool readOnly)
{
    m_bWriteAccess = !readOnly;
    // The caller passing this process's own id counts as this process too.
    m_bOwnProcess = processId < 1 || processId == CurrentProcessId();
    m_nProcessId = m_bOwnProcess ? CurrentProcessId() : processId;
    m_title = wxString::Format("%s (PID %d)", name, m_nProcessId);
    std::printf("EnableDebugPriv %s.\n", EnableDebugPriv() ? "succeeded" : "failed");

    int error = 0;
    // On any failure the constructor returns before m_bOpened is set.
    if (!m_memory.Open(m_nProcessId, m_bWriteAccess, error)) {
        ShowMessage(wxString::Format("OpenProcess(%d) failed.\nCode %d.", m_nProcessId, error) +
                    ProcessFailureReason(error));
        return;
    }
    std::vector<MapRecord> records;
    if (!ProcFs().ReadMaps(m_nProcessId, records, &error)) {
        ShowMessage(wxString::Format("CreateToolhelp32Snapshot() failed.\nCode %d.", error) +
                    ProcessFailureReason(error));
        return;
    }
    // Modules come first so that AddRegions finds them by address.
    AddModules(records);
    AddHeaps(records);
    AddRegions(records);
    if (m_docs.empty()) {
        ShowMessage("Couldn't load anything");
        return;
    }
    m_bOpened = true;
}

// A module is a run of neighbouring mappings of one executable file: the code, its data and
// the read-only parts between.
void ProcMemDataSource::AddModules(const std::vector<MapRecord>& records)
{
    for (size_t first = 0; first < records.size();) {
        const MapRecord& head = records[first];
        size_t next = first + 1;
        bool executable = IsExecutable(head);
        // A run goes on while the next mapping names the same file and inode and does not start
        // below the previous end. For example, r--p, r-xp and rw-p mappings of one library at
        // rising addresses form one module, with the gaps between them taken in.
        while (next < records.size() && records[next].path == head.path &&
               records[next].inode == head.inode && records[next].start >= records[next - 1].end) {
            executable = executable || IsExecutable(records[next]);
            ++next;
        }
        uint64_t end = records[next - 1].end;
        // Only file-backed runs with an executable mapping become modules; the rest are left for
        // AddRegions.
        if (IsFilePath(head.path) && executable && head.start < kFirstUnreachableAddress) {
            HexDoc* doc = AddDoc(head.start, end - head.start, "Module: " + PathText(head.path));
            // A module as a whole is always read-only; its mapping documents carry their own
            // protections.
            doc->SetWritable(false);
            doc->SetProtection(kPageReadOnly);
        }
        first = next;
    }
}

void ProcMemDataSource::AddHeaps(const std::vector<MapRecord>& records)
{
    for (const MapRecord& record : records) {
        // Empty mappings are skipped, as is everything but the brk heap.
        if (record.path != "[heap]" || record.end <= record.start)
            continue;
        int32_t protection = PageProtectionOf(record.permissions);
        HexDoc* doc = AddDoc(record.start, record.end - record.start,
                             wxString::Format("Heap (brk), handle 0x%" PRIX64 ", flags 0x0",
                                              record.start));
        // Here only writability follows the permissions; the protection is set in AddRegions.
        KeepWritableOnlyIf(doc, protection == kPageReadWrite ||
                                    protection == kPageExecuteReadWrite);
    }
}

void ProcMemDataSource::AddRegions(const std::vector<MapRecord>& records)
{
    for (const MapRecord& record : records) {
        int32_t protection = PageProtectionOf(record.permissions);
        // Inaccessible mappings are reserved address space (guard pages, arena reserves),
        // not committed memory.
        if (record.end <= record.start || protection == kPageNoAccess ||
            record.start >= kFirstUnreachableAddress)
            continue;
        uint64_t size = record.end - record.start;
        HexDoc* container = FindDoc(record.start);
        // Mid(8) drops the eight characters of "Module: ", leaving the path, whose file name
        // titles the region.
        if (container && container->GetTitle().StartsWith("Module:")) {
            HexDoc* doc = AddDoc(record.start, size,
                                 "- " + wxFileName(container->GetTitle().Mid(8)).GetFullName());
            // kPageReadWrite is tested as a bit here, while AddHeaps compares whole values.
            KeepWritableOnlyIf(doc, protection & kPageReadWrite);
            doc->SetProtection(protection);
        } else if (container) {
            // The heap's own document: it takes the region's protection.
            if (container->GetStartInSource() == record.start && container->GetSize() == size &&
                container->GetProtection() == kPageUnknown)
                container->SetProtection(protection);
        } else {
            // Other file-backed regions are titled by path; anonymous and bracketed ones are
            // "Data".
            wxString title = IsFilePath(record.path) ? "Mapped file: " + PathText(record.path)
                                                     : wxString("Data");
            HexDoc* doc = AddDoc(record.start, size, title);
            KeepWritableOnlyIf(doc, protection & kPageReadWrite);
            doc->SetProtection(protection);
        }
    }
}

bool ProcMemDataSource::Read(uint64_t offset, uint32_t size, uint8_t* buffer)
{
    // Memory that cannot be read fails the read: it is never shown, nor saved back, as zeros.
    int error = 0;
    return m_memory.Read(offset, buffer, size, error);
}

bool ProcMemDataSource::Write(uint64_t offset, uint32_t size, const uint8_t* data)
{
    // A read-only source refuses every write before touching the process.
    if (!m_bWriteAccess)
        return false;
    int error = 0;
    return m_memory.Write(offset, data, size, error);
}

void ProcMemDataSource::ShowProperties()
{
    int modules = 0, heaps = 0, mappedFiles = 0;
    uint64_t total = 0;
    for (const HexDoc* doc : m_docs) {
        const wxString& title = doc->GetTitle();
        // Counts by title prefix, so mapping documents titled "- name" count only as regions.
        modules += title.StartsWith("Module");
        heaps += title.StartsWith("Heap");
        mappedFiles += title.StartsWith("Mapped file");
        total += doc->GetSize();
    }
    std::printf("%d regions;\n  %d modules\n  %d heaps\n  %d mapped files\n", int(m_docs.size()),
                modules, heaps, mappedFiles);
    std::printf("Total size of all regions: %s\n", FormatByteSize(total).utf8_str().data());
}
