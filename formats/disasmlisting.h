// The disassembly view's text: x86 instructions decoded by libdisasm, one line each with its
// address and first bytes. libdisasm decodes 32-bit and 16-bit code with 32-bit addresses only.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>

// The bits of `AppSettings::DisasmOptions`, as libdisasm takes them.
enum DisasmOption {
    kDisasmIgnoreNulls = 1, // four zero bytes are no instruction
    kDisasm16Bit = 2,
    kDisasmAttMnemonics = 4,
};

// The most bytes a refresh lists, and the bytes past them it reads so that the last
// instruction shows whole.
constexpr uint32_t kDisasmMaxListed = 0xFFFF;
constexpr uint32_t kDisasmLookahead = 10;

// Writes the address text of the byte `offset` bytes after the listing's first into `buffer`
// of `size` characters; its length.
using DisasmAddressFormat = std::function<int(uint64_t offset, wchar_t* buffer, size_t size)>;

// libdisasm's process-wide set-up, for the life of the object.
class DisasmLibrary {
public:
    explicit DisasmLibrary(int options);
    ~DisasmLibrary();
    DisasmLibrary(const DisasmLibrary&) = delete;
    DisasmLibrary& operator=(const DisasmLibrary&) = delete;
};

// The lines of the instructions from the start of `bytes` (`count` of them, none read past)
// up to `length`, or of the one instruction there when `length` is 0, made a number of lines
// at a time; a byte that begins no valid instruction is a line of data ("db 0xFF"), and
// decoding goes on with the next byte. `address` is the decoder's address of the first byte,
// from which branch targets are computed (modulo 2^32). The bytes must outlive the object,
// and a DisasmLibrary must be alive while it lists.
class DisasmLister {
public:
    DisasmLister(const uint8_t* bytes, size_t count, size_t length, uint32_t address,
                 int options, DisasmAddressFormat formatAddress);

    // Appends the lines of at most `lines` more instructions to `listing`.
    void AppendLines(std::string& listing, size_t lines);
    bool AtEnd() const { return m_bEnded; }

private:
    const uint8_t* m_bytes;
    size_t m_nCount;
    size_t m_nLength;
    uint32_t m_nAddress;
    int m_options;
    DisasmAddressFormat m_formatAddress;
    size_t m_nOffset = 0;
    bool m_bEnded = false;
};

// The whole listing at once.
std::string BuildDisasmListing(const uint8_t* bytes, size_t count, size_t length,
                               uint32_t address, int options,
                               const DisasmAddressFormat& formatAddress);
