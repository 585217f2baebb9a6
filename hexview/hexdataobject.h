// The program's private clipboard format "Oxbow Hex". Its data is made only when a client
// asks for it: a token of this instance and the copy, then the copy's segment blob and one
// zero byte. Nothing ever reads a blob back from the clipboard (it names sources of the
// process that made it); a paste only compares the token with its own current copy.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include <wx/dataobj.h>

// What answers for the private data while the placement lasts.
class PrivateDataRenderer {
public:
    virtual ~PrivateDataRenderer() = default;
    // The data of the copy with this serial; only a terminator once that copy is gone.
    virtual std::string RenderPrivateData(uint64_t copySerial) const = 0;
};

// The renderer's address, cleared when it goes away: the clipboard may keep its data object
// longer than the renderer lives.
using PrivateRendererLink = std::shared_ptr<const PrivateDataRenderer*>;

class HexDataObject : public wxDataObjectSimple {
public:
    // A token is this many bytes: 16 identifying the instance, 8 the copy (little-endian).
    static constexpr size_t kTokenSize = 24;

    static const wxDataFormat& PrivateFormat();
    // The 16 bytes that tell this instance from every other, made once per process.
    static const std::string& InstanceId();
    static std::string MakeToken(uint64_t copySerial);

    // For reading the clipboard: holds what it receives.
    HexDataObject();
    // A placement of the copy `copySerial` that asks `link` for its data when a client
    // wants it.
    HexDataObject(PrivateRendererLink link, uint64_t copySerial);
    // A placement of fixed data.
    explicit HexDataObject(std::string data);

    size_t GetDataSize() const override;
    bool GetDataHere(void* buffer) const override;
    bool SetData(size_t length, const void* buffer) override;

    // The data received, or rendered so far.
    const std::string& GetData() const { return m_data; }
    // Whether the data starts with this token.
    bool HasToken(const std::string& token) const;

private:
    void RenderOnce() const;

    PrivateRendererLink m_link;
    uint64_t m_nCopySerial = 0;
    mutable std::string m_data;
    mutable bool m_bRendered = false;
};
