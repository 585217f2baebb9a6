#include "document/unsaveddatasource.h"

#include "document/hexdoc.h"
#include "platform/pageprotection.h"

namespace {
int g_newDocuments = 0;
}

UnsavedDataSource::UnsavedDataSource()
{
    m_title = wxString::Format("Untitled %d", ++g_newDocuments);
    m_bWriteAccess = true;
    m_bOpened = true;
    // The source itself never changes size (it holds nothing); the document grows and
    // shrinks in its modification buffer.
    HexDoc* doc = AddDoc(0, 0, "New document");
    doc->SetProtection(kPageReadWrite);
    doc->SetResizable(true);
}

bool UnsavedDataSource::Read(uint64_t, uint32_t size, uint8_t*)
{
    return size == 0;
}
