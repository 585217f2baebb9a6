/*
 * Turns raw bytes from standard output and error into the console's UTF-8 text and keeps it within
 * its limit. Decode cleans each write and holds an unfinished character in m_partial until the
 * next Append completes it. Append then tells the display what to remove and add. The inbox and
 * the text both trim with StartCut, and only the inbox is shared between threads, behind its
 * mutex.
 */
#include "models/consoletext.h"

#include <algorithm>
#include <string_view>

#include "util/utf8lead.h"

namespace {

const char kReplacement[] = "\xEF\xBF\xBD"; // U+FFFD

bool IsContinuation(unsigned char byte)
{
    return (byte & 0xC0) == 0x80;
}

// Exact only because the shown text is valid UTF-8, where each character has one byte that is no
// continuation.
size_t CountCharacters(const std::string& text, size_t end)
{
    return size_t(std::count_if(text.begin(), text.begin() + std::ptrdiff_t(end), [](char c) {
        return !IsContinuation(static_cast<unsigned char>(c));
    }));
}

// Where to cut the start of `text` so that no more than its last `size() - least` bytes
// remain: after a line end where one is, else at a character.
size_t StartCut(std::string_view text, size_t least)
{
    // Searching from least - 1 lets a line end just before `least` cut exactly there; for
    // "ab\ncd\nef" and least 4 the LF at 5 gives cut 6, leaving "ef". An LF that ends the text is
    // passed over, so the text is not emptied.
    const size_t lineEnd = text.find('\n', least - 1);
    size_t cut = lineEnd != std::string_view::npos && lineEnd + 1 < text.size() ? lineEnd + 1 : least;
    while (cut < text.size() && IsContinuation(static_cast<unsigned char>(text[cut])))
        ++cut;
    return cut;
}

} // namespace

std::string ConsoleText::Decode(const char* data, size_t size)
{
    // Bytes held back from the last write go first, so a character split between writes is
    // rejoined.
    const std::string bytes = m_partial + std::string(data, size);
    m_partial.clear();
    std::string text;
    text.reserve(bytes.size());
    for (size_t i = 0; i < bytes.size();) {
        const auto lead = static_cast<unsigned char>(bytes[i]);
        if (lead < 0x80) {
            if (lead == '\t' || lead == '\n' || (lead >= 0x20 && lead != 0x7F))
                text += char(lead);
            else if (lead != '\r')
                text += kReplacement;
            ++i;
            continue;
        }
        uint8_t low = 0, high = 0;
        const size_t length = size_t(Utf8SequenceLength(lead, low, high));
        // A length of 0 means the byte starts no sequence; the second byte is checked against low
        // to high, later ones only as continuations.
        size_t valid = length ? 1 : 0;
        while (valid && valid < length && i + valid < bytes.size()) {
            const auto next = static_cast<unsigned char>(bytes[i + valid]);
            if (valid == 1 ? next < low || next > high : !IsContinuation(next))
                break;
            ++valid;
        }
        if (length && valid == length) {
            text.append(bytes, i, length);
            i += length;
        } else if (length && i + valid == bytes.size()) {
            // Every byte so far was valid and the input ran out, so the rest may still come.
            m_partial = bytes.substr(i);
            break;
        } else {
            // One replacement covers the lead and the valid bytes after it: E2 82 41 gives U+FFFD,
            // then A.
            text += kReplacement;
            i += std::max<size_t>(valid, 1);
        }
    }
    return text;
}

ConsoleText::Change ConsoleText::Append(const char* data, size_t size)
{
    Change change;
    change.added = Decode(data, size);
    const size_t shown = m_text.size();
    m_text += change.added;
    if (m_text.size() <= m_limit)
        return change;

    // A cut inside the old text removes its first characters and adds all new text. A cut beyond
    // it removes the whole old text and the new text's front. With limit 10, an 8-byte old text
    // ending in LF and 6 new bytes, the cut is 8.
    const size_t cut = StartCut(m_text, m_text.size() - m_limit);
    if (cut <= shown) {
        change.removed = CountCharacters(m_text, cut);
    } else {
        change.removed = CountCharacters(m_text, shown);
        change.added.erase(0, cut - shown);
    }
    m_text.erase(0, cut);
    return change;
}

bool ConsoleInbox::Put(const char* data, size_t size)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    const bool wasEmpty = m_bytes.empty();
    // As the shown text drops them: whole lines, so that what is shown still starts at one.
    if (size > m_limit) {
        // A single write past the limit replaces whatever waits, since its own tail fills the
        // limit.
        const size_t cut = StartCut(std::string_view(data, size), size - m_limit);
        m_bytes.assign(data + cut, size - cut);
    } else {
        m_bytes.append(data, size);
        if (m_bytes.size() > m_limit)
            m_bytes.erase(0, StartCut(m_bytes, m_bytes.size() - m_limit));
    }
    return wasEmpty;
}

std::string ConsoleInbox::Take()
{
    std::lock_guard<std::mutex> lock(m_mutex);
    std::string bytes;
    // The swap empties the inbox under the lock, so the next Put reports it empty.
    bytes.swap(m_bytes);
    return bytes;
}
