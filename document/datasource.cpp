/*
 * Base behaviour shared by every byte source: the constructor registers the source for its
 * process-local id and the destructor unregisters it, documents are kept in order of their start
 * offset, and Release deletes the source when the last reference goes. Optional abilities default
 * to refusing (scattered reads, writes, resizing, reserving) or to success where nothing needs
 * doing (Flush, ReserveOverwrites).
 */
#include "document/datasource.h"

#include <algorithm>
#include <cerrno>

#include <wx/debug.h>

#include "document/hexdoc.h"
#include "document/sourceregistry.h"
#include "platform/pageprotection.h"
#include "util/userprompts.h"

DataSource::DataSource() : m_id(SourceRegistry::Register(this)) {}

DataSource::~DataSource()
{
    SourceRegistry::Unregister(m_id);
}

std::vector<HexDoc*> DataSource::GetDocs() const
{
    return m_docs;
}

HexDoc* DataSource::AddDoc(uint64_t start, uint64_t size, const wxString& title)
{
    HexDoc* doc = new HexDoc(this, start, size, kPageUnknown);
    doc->SetTitle(title);
    doc->SetWritable(HasWriteAccess());
    doc->SetResizable(IsResizable());
    // upper_bound with `s < start` places the new document after all with an equal start, so with
    // starts 0, 10, 10 a new one at 10 goes last; FindDoc then favours the earlier one.
    auto pos = std::upper_bound(m_docs.begin(), m_docs.end(), start,
                                [](uint64_t s, const HexDoc* d) { return s < d->GetStartInSource(); });
    m_docs.insert(pos, doc);
    return doc;
}

void DataSource::ForgetDoc(HexDoc* doc)
{
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
}

bool DataSource::ReadScattered(uint64_t, const ReadPart*, size_t) { return false; }
bool DataSource::Write(uint64_t, uint32_t, const uint8_t*) { return false; }
bool DataSource::Flush() { return true; }
bool DataSource::SetSize(uint64_t) { return false; }

bool DataSource::Reserve(uint64_t)
{
    errno = EOPNOTSUPP;
    return false;
}

bool DataSource::ReserveOverwrites(const std::vector<ByteRange>&)
{
    return true;
}

void DataSource::ShowProperties()
{
    Prompts().ShowMessage("Nothing to show here.", "Properties");
}

wxString DataSource::GetFileName() const { return wxString(); }
bool DataSource::IsWritable() const { return m_bWriteAccess; }
bool DataSource::IsFile() const { return false; }
bool DataSource::IsProcessMemory() const { return false; }
const uint8_t* DataSource::GetBasePointer(uint64_t, uint64_t) { return nullptr; }
bool DataSource::ToggleReadOnly() { return false; }
bool DataSource::GetLength(uint64_t&) const { return false; }
bool DataSource::GetFileIdentity(FileIdentity&) const { return false; }

StoragePlace DataSource::GetStoragePlace() const
{
    FileIdentity identity;
    // Without an identity the source gets a default place.
    if (!GetFileIdentity(identity))
        return StoragePlace();
    return PlaceOfIdentity(identity);
}

int DataSource::AddRef()
{
    return ++m_nRefs;
}

int DataSource::Release(int count)
{
    wxASSERT_MSG(count > 0 && m_nRefs >= count, "count > 0 && m_nRefs >= count");
    // Release builds refuse a bad count too, leaving the count as it was.
    if (count <= 0 || m_nRefs < count)
        return 0;
    int left = m_nRefs -= count;
    // `left` is a local, so nothing reads members after the delete.
    if (left == 0)
        delete this;
    return left;
}

HexDoc* DataSource::FindDoc(uint64_t offset) const
{
    for (HexDoc* doc : m_docs) {
        uint64_t start = doc->GetStartInSource();
        // Comparing `offset - start` with the size avoids overflow in `start + size`.
        if (offset >= start && offset - start < doc->GetSize())
            return doc;
    }
    return nullptr;
}

void DataSource::Serialize(uint8_t* slot) const
{
    // Lowest byte first: id 0x01020304 becomes 04 03 02 01.
    for (int i = 0; i < 4; ++i)
        slot[i] = static_cast<uint8_t>(m_id >> (8 * i));
}

uint32_t ReadBigEndian32(const uint8_t* bytes)
{
    // Most significant byte first: 00 00 01 00 gives 256.
    return (uint32_t(bytes[0]) << 24) | (uint32_t(bytes[1]) << 16) | (uint32_t(bytes[2]) << 8) |
           uint32_t(bytes[3]);
}
