// The records of a structure definition: one member or named type (VarInfo) and one structure
// (StructInfo), with the texts the structure view shows for a member over the bytes at its
// place.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include <wx/string.h>

struct VarInfo {
    enum PointerType { kNotPointer = 0, kRelativePointer = 1, kAbsolutePointer = 2 };

    std::string m_name;
    bool m_bSigned = true;
    bool m_bFloat = false;
    uint32_t m_nSize = 0;  // element size in bytes: 1, 2, 4 or 8
    bool m_bArray = false; // declared with brackets
    // The number in the brackets, -1 for empty brackets, 0 when they hold a name.
    int32_t m_nCount = 0;
    uint32_t m_nBase = 0;  // 2 to 36; 0 means 10
    uint32_t m_nPointerType = kNotPointer;
    uint64_t m_nRelativeBase = 0; // added to a relative pointer's target
    uint64_t m_nOffset = 0;       // within its structure

    // Sets the name and every other field to its default.
    void Reset(const std::string& name);
    bool IsPointer() const { return m_nPointerType != kNotPointer; }
    // Element size times count for an array with a count; the element size without
    // brackets. Empty brackets and brackets holding a name add nothing.
    uint64_t GetTotalSize() const;

    // "unsigned short", "char[8]", "double", ...: the type as declared, without typedef
    // names, bases or pointer options.
    wxString GetTypeText() const;
    // One element over `bytes` (`available` of them readable); empty when they are too few.
    wxString GetScalarText(const uint8_t* bytes, size_t available) const;
    // The member's value over the bytes at its place; empty when it is not wholly among them.
    wxString GetValueText(const uint8_t* bytes, size_t available) const;
    // Where the member leads for a structure at `base`, with `bytes` at the member's place:
    // a pointer's value (read in the document's byte order, big-endian or not) as an
    // absolute target or relative to `base` plus the relative base, saturating; base plus
    // offset for any other member. False for a pointer whose bytes are not among those
    // `available`.
    bool GetTarget(uint64_t base, const uint8_t* bytes, size_t available, bool bigEndian,
                   uint64_t& target) const;
};

struct StructInfo {
    std::string m_name;
    std::vector<VarInfo> m_vars; // in declaration order
    uint64_t m_nRunningSize = 0; // the next member's offset

    void Reset(const std::string& name);
    // Places the member at the running size and appends it.
    void AddVariable(VarInfo member);
    // The largest offset + total size over the members; 0 for none.
    uint64_t GetExtent() const;
};

// Array elements a value text shows before " ...", and characters of a char array.
constexpr size_t kMaxShownElements = 64;
constexpr size_t kMaxShownChars = 1024;
// The run of text characters shown for a char array whose brackets hold a name.
constexpr size_t kMaxTextRun = 100;
