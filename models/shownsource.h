// The source a hex view shows, with the view's own reference to it, and the saved state of
// every document of that source that the view has shown. Display-free, so the life cycle of
// sources and documents can be checked without a window.
#pragma once

#include <cstdint>
#include <functional>
#include <vector>

#include "document/datasource.h"
#include "document/hexdoc.h"
#include "document/selection.h"

// A view's saved state of one document; a new entry has the empty selection and top line 0.
struct DOC_INFO {
    HexDoc* doc = nullptr;
    Selection selection;
    uint64_t topLine = 0;
};

class ShownSource {
public:
    using ClosingFn = std::function<void(const std::vector<HexDoc*>&)>;

    ShownSource() = default;
    ~ShownSource() { LetGo(nullptr); }
    ShownSource(const ShownSource&) = delete;
    ShownSource& operator=(const ShownSource&) = delete;

    // Takes over one reference to `source` and copies its document list; the caller has let
    // go of the previous source first.
    void Take(DataSource* source)
    {
        m_pSource = source;
        m_docs = source->GetDocs();
    }

    // Deletes every document of the source and forgets their states; the source stays.
    // `closing` hears of the documents first, while they still stand, so whatever names one
    // of them can forget it.
    void DeleteDocuments(const ClosingFn& closing)
    {
        m_states.clear();
        m_nCurrent = -1;
        m_docs.clear();
        if (!m_pSource)
            return;
        ++m_nGeneration;
        DeleteSourceDocuments(m_pSource, closing);
    }

    // DeleteDocuments, then releases the source.
    void LetGo(const ClosingFn& closing)
    {
        DeleteDocuments(closing);
        DataSource* source = m_pSource;
        m_pSource = nullptr;
        if (source)
            source->Release();
    }

    // Deletes the documents of a source that only this side owns (the view owns every
    // document of the sources it opens), telling `closing` of them first. The source's list
    // is read live, so a document added after the copy was taken goes too.
    static void DeleteSourceDocuments(DataSource* source, const ClosingFn& closing)
    {
        std::vector<HexDoc*> docs = source->GetDocs();
        if (docs.empty())
            return;
        if (closing)
            closing(docs);
        for (HexDoc* doc : docs) {
            doc->SetView(nullptr);
            delete doc; // leaves the source's list
        }
    }

    DataSource* Source() const { return m_pSource; }
    const std::vector<HexDoc*>& Docs() const { return m_docs; }
    bool Holds(const HexDoc* doc) const
    {
        for (const HexDoc* d : m_docs)
            if (d == doc)
                return true;
        return false;
    }

    // Counts the sources let go of; a document named together with the count it was seen
    // under still stands exactly when the count is unchanged and the view holds it.
    uint64_t Generation() const { return m_nGeneration; }

    // The index of the state entry of `doc`, appending a new entry when it has none.
    int EntryOf(HexDoc* doc)
    {
        for (size_t i = 0; i < m_states.size(); ++i)
            if (m_states[i].doc == doc)
                return int(i);
        DOC_INFO entry;
        entry.doc = doc;
        m_states.push_back(entry);
        return int(m_states.size() - 1);
    }
    DOC_INFO& Entry(int index) { return m_states[size_t(index)]; }
    const std::vector<DOC_INFO>& States() const { return m_states; }

    int Current() const { return m_nCurrent; }
    void SetCurrent(int index) { m_nCurrent = index; }
    DOC_INFO* CurrentEntry() { return m_nCurrent < 0 ? nullptr : &m_states[size_t(m_nCurrent)]; }

private:
    DataSource* m_pSource = nullptr;
    std::vector<HexDoc*> m_docs;
    std::vector<DOC_INFO> m_states;
    int m_nCurrent = -1;
    uint64_t m_nGeneration = 0;
};
