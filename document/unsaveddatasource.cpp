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
    m_bResizable = true;
    m_bOpened = true;
    AddDoc(0, 0, "New document")->SetProtection(kPageReadWrite);
}

bool UnsavedDataSource::Read(uint64_t, uint32_t size, uint8_t*)
{
    return size == 0;
}
