/*
 * Keeps one process-wide registry of data sources keyed by counter-issued ids, plus sets of live
 * documents and stored blobs tracked by pointer. The Live* functions return copies as vectors, so
 * a caller can walk them while the sets change. The vectors come in no set order.
 */
#include "document/sourceregistry.h"

#include <unordered_map>
#include <unordered_set>

namespace {

struct Registry {
    uint32_t lastId = 0;
    std::unordered_map<uint32_t, DataSource*> sources;
    std::unordered_set<HexDoc*> documents;
    std::unordered_set<StoredBlob*> blobs;
};

Registry& TheRegistry()
{
    // A function-local static is built on its first call, whatever the order in which statics are
    // initialised.
    static Registry registry;
    return registry;
}

template <class T>
std::vector<T*> ToVector(const std::unordered_set<T*>& set)
{
    return std::vector<T*>(set.begin(), set.end());
}

} // namespace

namespace SourceRegistry {

uint32_t Register(DataSource* source)
{
    Registry& r = TheRegistry();
    // Id 0 stays unused; after 2^32 - 1 sources the ids would repeat, which no session reaches.
    uint32_t id = ++r.lastId;
    r.sources[id] = source;
    return id;
}

void Unregister(uint32_t id)
{
    // Erasing an id that is not present does nothing.
    TheRegistry().sources.erase(id);
}

DataSource* Find(uint32_t id)
{
    Registry& r = TheRegistry();
    auto it = r.sources.find(id);
    return it == r.sources.end() ? nullptr : it->second;
}

std::vector<DataSource*> LiveSources()
{
    std::vector<DataSource*> list;
    for (const auto& entry : TheRegistry().sources)
        list.push_back(entry.second);
    return list;
}

void AddDocument(HexDoc* doc) { TheRegistry().documents.insert(doc); }
void RemoveDocument(HexDoc* doc) { TheRegistry().documents.erase(doc); }
std::vector<HexDoc*> LiveDocuments() { return ToVector(TheRegistry().documents); }

void AddBlob(StoredBlob* blob) { TheRegistry().blobs.insert(blob); }
void RemoveBlob(StoredBlob* blob) { TheRegistry().blobs.erase(blob); }
std::vector<StoredBlob*> LiveBlobs() { return ToVector(TheRegistry().blobs); }

} // namespace SourceRegistry
