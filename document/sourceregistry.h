// Process-local ids of the live data sources, and the list of everything that names source
// bytes outside a document's own list (stored blobs), so a save can preserve bytes it is
// about to overwrite.
#pragma once

#include <cstdint>
#include <vector>

class DataSource;
class HexDoc;
class StoredBlob;

namespace SourceRegistry {

// A new id for a source; ids are never reused.
uint32_t Register(DataSource* source);
void Unregister(uint32_t id);
// The live source with this id, or nullptr.
DataSource* Find(uint32_t id);
std::vector<DataSource*> LiveSources();

void AddDocument(HexDoc* doc);
void RemoveDocument(HexDoc* doc);
std::vector<HexDoc*> LiveDocuments();

void AddBlob(StoredBlob* blob);
void RemoveBlob(StoredBlob* blob);
std::vector<StoredBlob*> LiveBlobs();

} // namespace SourceRegistry
