// Where the navigation keys take the cursor over a view's lines and cells: the arrows, the
// pages, the ends of the line and of the document, and the step between panes. It holds no
// state and draws nothing: it reads the view through a NavigationView and answers with the
// move to make.
#pragma once

#include <cstdint>
#include <functional>

// What navigation reads of a view.
class NavigationView {
public:
    virtual ~NavigationView() = default;

    virtual uint64_t GetDocSize() const = 0;
    // The line length the settings give.
    virtual int GetLineBytes() const = 0;
    virtual uint64_t OffsetToLine(uint64_t offset, int* column) const = 0;
    virtual uint64_t LineColToOffset(uint64_t line, int column) const = 0;
    // The offset of the next (direction > 0) or previous cell of the active pane; with a
    // digit counter, digit by digit within the cells.
    virtual uint64_t StepCell(int direction, uint64_t offset, int* digitCounter) const = 0;
    virtual uint64_t GetTopLine() const = 0;
    virtual int GetVisibleLines() const = 0;
};

struct CursorState {
    uint64_t anchor = 0;
    uint64_t cursor = 0;
    int digit = 0;
    // The cursor steps digit by digit in number cells.
    bool digitMode = false;
};

enum class NavigationKey { Left, Right, Up, Down, PageUp, PageDown, LineStart, LineEnd,
                           DocStart, DocEnd };

// What a key does: first, with `scroll`, the view's top line becomes `topLine`; then, with
// `select`, anchor..cursor is selected, or with `move` the cursor moves to `cursor`
// (extending the selection with `extend`); neither means the key does nothing.
struct NavigationMove {
    bool scroll = false;
    uint64_t topLine = 0;
    bool select = false;
    bool move = false;
    bool extend = false;
    uint64_t anchor = 0;
    uint64_t cursor = 0;
    int digit = 0;
};

// The move of a key, with Shift held or not.
NavigationMove Navigate(const NavigationView& view, const CursorState& state, NavigationKey key,
                        bool shift);

// The pane after (direction 1) or before (-1) `active`, cyclically over `count` slots, that
// `selectable` takes; -1 when there is none.
int StepPane(int active, int direction, int count, const std::function<bool(int)>& selectable);
