// What the debug console window keeps of the bytes written to standard output and error: their
// text, ready to show, of at most the last 1 MiB; and the hand-over of those bytes from the
// thread that reads them to the GUI thread.
#pragma once

#include <cstddef>
#include <mutex>
#include <string>

constexpr size_t kConsoleTextLimit = size_t(1) << 20;

// The shown text, UTF-8. Bytes come as written: valid UTF-8, TAB and LF are kept, CR is
// dropped, and every other control character and every byte that starts no valid character
// shows as U+FFFD; a character split between two writes waits for its rest.
class ConsoleText {
public:
    explicit ConsoleText(size_t limit = kConsoleTextLimit) : m_limit(limit) {}

    // What a display of the text does to follow an Append: removes its first `removed`
    // characters, then adds `added`.
    struct Change {
        size_t removed = 0;
        std::string added;
    };
    // Adds the bytes. Past the limit the oldest lines go, so that at most `limit` bytes remain
    // and the text starts at a line; a line longer than the limit is cut at a character.
    Change Append(const char* data, size_t size);
    const std::string& GetText() const { return m_text; }

private:
    std::string Decode(const char* data, size_t size);

    size_t m_limit;
    std::string m_text;
    std::string m_partial; // the start of a character that a later write completes
};

// Bytes handed from the reading thread to the GUI thread. At most `limit` wait; older lines are
// dropped first, as the shown text would drop them anyway.
class ConsoleInbox {
public:
    explicit ConsoleInbox(size_t limit = kConsoleTextLimit) : m_limit(limit) {}

    // True when nothing was waiting: the GUI thread is to be told, once for all that gathers
    // until it takes them.
    bool Put(const char* data, size_t size);
    // Everything waiting; the inbox is empty afterwards.
    std::string Take();

private:
    std::mutex m_mutex;
    size_t m_limit;
    std::string m_bytes;
};
