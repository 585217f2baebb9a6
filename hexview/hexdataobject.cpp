/*
 * Implements the private clipboard object. A placement renders its data on the first size or data
 * request, through a shared link that the renderer clears when it goes away, and never renders
 * again. A token joins 16 random bytes made once per process with the copy serial.
 */
#include "hexview/hexdataobject.h"

#include <cstring>
#include <random>

const wxDataFormat& HexDataObject::PrivateFormat()
{
    static const wxDataFormat format(wxString("Oxbow Hex"));
    return format;
}

const std::string& HexDataObject::InstanceId()
{
    static const std::string id = [] {
        std::random_device random;
        std::string bytes;
        while (bytes.size() < 16) {
            // Each 32-bit random value adds four bytes, lowest first, until there are 16.
            uint32_t value = random();
            for (int i = 0; i < 4; ++i)
                bytes += char(value >> (8 * i));
        }
        return bytes;
    }();
    return id;
}

std::string HexDataObject::MakeToken(uint64_t copySerial)
{
    std::string token = InstanceId();
    for (int i = 0; i < 8; ++i)
        token += char(copySerial >> (8 * i));
    return token;
}

HexDataObject::HexDataObject() : wxDataObjectSimple(PrivateFormat()), m_bRendered(true) {}

HexDataObject::HexDataObject(PrivateRendererLink link, uint64_t copySerial)
    : wxDataObjectSimple(PrivateFormat()), m_link(std::move(link)), m_nCopySerial(copySerial)
{
}

HexDataObject::HexDataObject(std::string data)
    : wxDataObjectSimple(PrivateFormat()), m_data(std::move(data)), m_bRendered(true)
{
}

void HexDataObject::RenderOnce() const
{
    if (m_bRendered)
        return;
    m_bRendered = true;
    // Either an empty link or a cleared renderer leaves only the terminator.
    const PrivateDataRenderer* renderer = m_link ? *m_link : nullptr;
    // With the renderer gone only the terminator is left, as when nothing was copied.
    m_data = renderer ? renderer->RenderPrivateData(m_nCopySerial) : std::string(1, '\0');
}

size_t HexDataObject::GetDataSize() const
{
    RenderOnce();
    return m_data.size();
}

bool HexDataObject::GetDataHere(void* buffer) const
{
    RenderOnce();
    std::memcpy(buffer, m_data.data(), m_data.size());
    return true;
}

bool HexDataObject::SetData(size_t length, const void* buffer)
{
    m_data.assign(static_cast<const char*>(buffer), length);
    m_bRendered = true;
    return true;
}

bool HexDataObject::HasToken(const std::string& token) const
{
    // Matching needs a token of exactly kTokenSize bytes and data at least that long.
    return token.size() == kTokenSize && m_data.size() >= kTokenSize &&
           m_data.compare(0, kTokenSize, token) == 0;
}
