// String::xmatch: the library's small pattern language, compiled into a
// fixed array of nodes on the stack and matched by a recursive backtracking
// walk that allocates nothing.

#include "orrin_string.h"

#include "orrin_system.h"

namespace orrin {
namespace {

// 32 slots, of which at most 31 may be in use at any moment (the terminating
// node included): these bounds decide which patterns are "too complex".
constexpr uint32_t NODE_SLOTS = 32;
constexpr uint32_t USABLE_NODES = 31;
constexpr uint32_t MAX_RECORDS = 32;

// Option values come from outside; a pathological value must neither
// overflow the stack nor keep the matcher busy for ever. Both bounds are far
// above what option checks need.
constexpr uint32_t MAX_DEPTH = 4000;
constexpr uint32_t MAX_STEPS = 1000000;

constexpr uint16_t NONE = 0xFFFF;
// Links to the end of the top-level sequence, resolved once the terminating
// node exists.
constexpr uint16_t PENDING = 0xFFFE;
constexpr uint32_t UNLIMITED = 0xFFFFFFFF;

enum NodeKind : uint8_t { LITERAL, OPEN, REPEAT, CLOSE, TERMINATOR };

constexpr uint8_t GREEDY = 0x1;
constexpr uint8_t CAPTURE_OPEN = 0x2;
constexpr uint8_t CAPTURE_CLOSE = 0x4;

struct Node {
    uint8_t kind;
    uint8_t flags;
    // LITERAL, OPEN, CLOSE: the node that follows (CLOSE: back to the
    // repetition node); REPEAT: the first node of the body.
    uint16_t next;
    // On the first node of an alternative: the first node of the next one.
    uint16_t alt;
    // On the first node of an alternative followed by an empty one: the end
    // of the enclosing sequence.
    uint16_t emptyAlt;
    // REPEAT: the node after the group.
    uint16_t exit;
    // REPEAT: the group's CLOSE node, which identifies its capture records.
    uint16_t groupEnd;
    // LITERAL: the node's slice of the pattern.
    uint32_t text;
    uint32_t textLength;
    uint32_t min;
    uint32_t max;
};

bool isDigit(uint8_t c) { return c >= '0' && c <= '9'; }

bool isWordByte(uint8_t c) { return isDigit(c) || (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }

bool isHexDigit(uint8_t c) { return isDigit(c) || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F'); }

bool isClassEscape(uint8_t e) { return e == 'd' || e == 's' || e == 'S' || e == 'w' || e == 'W' || e == 'x'; }

// The escapes that stand for a set of bytes.
bool classEscapeMatches(uint8_t e, uint8_t c)
{
    switch (e) {
    case 'd':
        return isDigit(c);
    case 's':
        return c == ' ' || c == '\t';
    case 'S':
        return c != ' ' && c != '\t';
    case 'w':
        return isWordByte(c);
    case 'W':
        return !isWordByte(c);
    default:
        return isHexDigit(c);
    }
}

// Index of the ']' that closes the class opening at `open`, or n when the
// pattern ends first (also inside a trailing escape).
uint32_t findClassEnd(const char* p, uint32_t n, uint32_t open)
{
    uint32_t j = open + 1;
    if (j < n && p[j] == '^')
        ++j;
    while (j < n) {
        if (p[j] == ']')
            return j;
        j += p[j] == '\\' ? 2 : 1;
    }
    return n;
}

// Membership of c in the class between `open` ('[') and `close` (']').
bool classMatches(const char* p, uint32_t open, uint32_t close, uint8_t c)
{
    uint32_t j = open + 1;
    bool negated = false;
    if (j < close && p[j] == '^') {
        negated = true;
        ++j;
    }
    bool member = false;
    while (j < close && !member) {
        uint8_t low;
        if (p[j] == '\\') {
            uint8_t e = static_cast<uint8_t>(p[j + 1]);
            j += 2;
            if (isClassEscape(e)) {
                member = classEscapeMatches(e, c);
                continue;
            }
            low = e;
        } else {
            low = static_cast<uint8_t>(p[j++]);
        }
        // A '-' first, last or after a set escape is itself a member.
        if (j + 1 < close && p[j] == '-' &&
            !(p[j + 1] == '\\' && isClassEscape(static_cast<uint8_t>(p[j + 2])))) {
            uint8_t high;
            if (p[j + 1] == '\\') {
                high = static_cast<uint8_t>(p[j + 2]);
                j += 3;
            } else {
                high = static_cast<uint8_t>(p[j + 1]);
                j += 2;
            }
            int8_t s = static_cast<int8_t>(c);
            member = static_cast<int8_t>(low) <= s && s <= static_cast<int8_t>(high);
        } else {
            member = low == c;
        }
    }
    return member != negated;
}

class Compiler {
public:
    Compiler(const char* pattern, uint32_t length, Node* nodes) : p(pattern), n(length), i(0), nodes(nodes), count(0) {}

    // Compiles the whole pattern; false when it is invalid or needs too many
    // nodes. On success `start` is the first node to walk.
    bool compile(uint16_t* start)
    {
        uint16_t head;
        if (!compileAlternatives(PENDING, false, &head))
            return false;
        uint16_t terminator;
        if (!alloc(&terminator))
            return false;
        nodes[terminator] = makeNode(TERMINATOR, 0, 0, 1, 1, true);
        for (uint32_t k = 0; k < count; ++k) {
            Node& node = nodes[k];
            for (uint16_t* link : {&node.next, &node.alt, &node.emptyAlt, &node.exit})
                if (*link == PENDING)
                    *link = terminator;
        }
        *start = head == PENDING ? terminator : head;
        return true;
    }

private:
    // One compiled element of a sequence: where the walk enters it and the
    // node whose onward link says where it goes next.
    struct Item {
        uint16_t entry;
        uint16_t tail;
    };

    enum Ending { AT_END, AT_BAR, AT_CLOSE };

    bool alloc(uint16_t* index)
    {
        if (count >= USABLE_NODES)
            return false;
        *index = static_cast<uint16_t>(count++);
        return true;
    }

    void setFollower(const Item& item, uint16_t follower)
    {
        Node& tail = nodes[item.tail];
        if (tail.kind == REPEAT)
            tail.exit = follower;
        else
            tail.next = follower;
    }

    static Node makeNode(NodeKind kind, uint32_t text, uint32_t length, uint32_t min, uint32_t max, bool greedy)
    {
        Node node{};
        node.kind = kind;
        node.flags = greedy ? GREEDY : 0;
        node.next = node.alt = node.emptyAlt = node.exit = node.groupEnd = NONE;
        node.text = text;
        node.textLength = length;
        node.min = min;
        node.max = max;
        return node;
    }

    // Alternatives up to the end of the pattern or of the group; `head` gets
    // the first node to walk (seqEnd for an empty body).
    bool compileAlternatives(uint16_t seqEnd, bool inGroup, uint16_t* head)
    {
        uint16_t first = NONE;
        uint16_t previous = NONE;
        for (;;) {
            uint16_t alternative;
            Ending ending;
            if (!compileSequence(seqEnd, inGroup, &alternative, &ending))
                return false;
            if (alternative != NONE) {
                if (previous == NONE)
                    first = alternative;
                else
                    nodes[previous].alt = alternative;
                previous = alternative;
            } else if (previous != NONE) {
                // An empty alternative: the empty text, tried in its turn.
                // Before any alternative a '|' is ignored.
                nodes[previous].emptyAlt = seqEnd;
            }
            if (ending != AT_BAR)
                break;
        }
        *head = first == NONE ? seqEnd : first;
        return true;
    }

    // One alternative; `head` gets its first node or NONE when it is empty.
    bool compileSequence(uint16_t seqEnd, bool inGroup, uint16_t* head, Ending* ending)
    {
        *head = NONE;
        *ending = AT_END;
        Item previous{NONE, NONE};
        uint32_t runStart = i;
        // The last element read, a candidate for a quantifier.
        uint32_t elementStart = UNLIMITED;
        uint32_t elementEnd = 0;
        auto append = [&](const Item& item) {
            if (previous.entry == NONE)
                *head = item.entry;
            else
                setFollower(previous, item.entry);
            previous = item;
        };
        auto flushRun = [&](uint32_t end) {
            if (runStart >= end)
                return true;
            uint16_t index;
            if (!alloc(&index))
                return false;
            nodes[index] = makeNode(LITERAL, runStart, end - runStart, 1, 1, true);
            append(Item{index, index});
            return true;
        };
        while (i < n) {
            char c = p[i];
            if (c == '|' || (c == ')' && inGroup)) {
                if (!flushRun(i))
                    return false;
                *ending = c == '|' ? AT_BAR : AT_CLOSE;
                ++i;
                break;
            }
            if (c == '(') {
                if (!flushRun(i))
                    return false;
                Item group;
                if (!compileGroup(&group))
                    return false;
                append(group);
                runStart = i;
                elementStart = UNLIMITED;
                continue;
            }
            if ((c == '?' || c == '*' || c == '+' || c == '{') && elementStart != UNLIMITED) {
                uint32_t min, max;
                bool greedy;
                if (!parseQuantifier(&min, &max, &greedy) || !flushRun(elementStart))
                    return false;
                uint16_t index;
                if (!alloc(&index))
                    return false;
                nodes[index] = makeNode(LITERAL, elementStart, elementEnd - elementStart, min, max, greedy);
                append(Item{index, index});
                runStart = i;
                elementStart = UNLIMITED;
                continue;
            }
            uint32_t end;
            if (!elementExtent(&end))
                return false;
            elementStart = i;
            elementEnd = end;
            i = end;
        }
        if (*ending == AT_END && !flushRun(i))
            return false;
        if (previous.entry != NONE)
            setFollower(previous, seqEnd);
        return true;
    }

    // The end of the element starting at i.
    bool elementExtent(uint32_t* end)
    {
        switch (p[i]) {
        case '\\':
            if (i + 1 >= n)
                return false;
            *end = i + 2;
            return true;
        case '[': {
            uint32_t close = findClassEnd(p, n, i);
            if (close >= n)
                return false;
            *end = close + 1;
            return true;
        }
        default:
            *end = i + 1;
            return true;
        }
    }

    // A decimal count, saturated below UNLIMITED (no text is that long).
    bool parseCount(uint32_t* value)
    {
        if (i >= n || !isDigit(static_cast<uint8_t>(p[i])))
            return false;
        uint64_t v = 0;
        while (i < n && isDigit(static_cast<uint8_t>(p[i]))) {
            v = v * 10 + static_cast<uint32_t>(p[i] - '0');
            if (v >= UNLIMITED)
                v = UNLIMITED - 1;
            ++i;
        }
        *value = static_cast<uint32_t>(v);
        return true;
    }

    // The quantifier at i, with the lazy '?' that may follow it.
    bool parseQuantifier(uint32_t* min, uint32_t* max, bool* greedy)
    {
        char c = p[i++];
        if (c == '?') {
            *min = 0;
            *max = 1;
        } else if (c == '*') {
            *min = 0;
            *max = UNLIMITED;
        } else if (c == '+') {
            *min = 1;
            *max = UNLIMITED;
        } else {
            if (!parseCount(min))
                return false;
            *max = *min;
            if (i < n && p[i] == ',') {
                ++i;
                *max = UNLIMITED;
                if (i < n && p[i] != '}' && !parseCount(max))
                    return false;
                if (*max < *min)
                    *max = *min;
            }
            if (i >= n || p[i] != '}')
                return false;
            ++i;
        }
        *greedy = true;
        if (i < n && p[i] == '?') {
            *greedy = false;
            ++i;
        }
        return true;
    }

    // A group at i ('('): three nodes of its own, reserved while the body
    // is compiled, then released again when the group folds into its body.
    bool compileGroup(Item* item)
    {
        uint16_t open, repeat, close;
        if (!alloc(&open) || !alloc(&repeat) || !alloc(&close))
            return false;
        ++i;
        bool capturing = true;
        if (i + 1 < n && p[i] == '?' && p[i + 1] == ':') {
            capturing = false;
            i += 2;
        }
        // The body links to `close` as its end.
        uint16_t bodyHead;
        if (!compileAlternatives(close, true, &bodyHead))
            return false;
        uint32_t min = 1, max = 1;
        bool greedy = true;
        bool quantified = i < n && (p[i] == '?' || p[i] == '*' || p[i] == '+' || p[i] == '{');
        if (quantified && !parseQuantifier(&min, &max, &greedy))
            return false;
        const uint32_t body = close + 1u;
        if (!quantified && count == body + 1 && nodes[body].alt == NONE && nodes[body].emptyAlt == NONE &&
            !(capturing && (nodes[body].flags & (CAPTURE_OPEN | CAPTURE_CLOSE)) != 0)) {
            Node folded = nodes[body];
            if (capturing)
                folded.flags |= CAPTURE_OPEN | CAPTURE_CLOSE;
            nodes[open] = folded;
            count = open + 1u;
            *item = Item{open, open};
            return true;
        }
        Node& o = nodes[open];
        o = makeNode(OPEN, 0, 0, 1, 1, true);
        o.next = repeat;
        Node& r = nodes[repeat];
        r = makeNode(REPEAT, 0, 0, min, max, greedy);
        r.next = bodyHead;
        r.groupEnd = close;
        Node& e = nodes[close];
        e = makeNode(CLOSE, 0, 0, 1, 1, true);
        e.next = repeat;
        if (capturing) {
            r.flags |= CAPTURE_OPEN;
            e.flags |= CAPTURE_CLOSE;
        }
        *item = Item{open, repeat};
        return true;
    }

    const char* p;
    uint32_t n;
    uint32_t i;
    Node* nodes;
    uint32_t count;
};

class Matcher {
public:
    Matcher(const Node* nodes, const char* pattern, const uint8_t* text, uint32_t end)
        : nodes(nodes), pattern(pattern), text(text), end(end), recordCount(0), closedMask(0), depth(0), steps(0),
          exhausted(false)
    {
    }

    // The position where the first successful path ends, or -1.
    int64_t run(uint16_t start, uint32_t position) { return step(start, position, nullptr); }

    // True when the depth or step bound stopped the walk.
    bool wasExhausted() const { return exhausted; }

private:
    // Count of completed iterations of one active group.
    struct Frame {
        uint32_t count;
        uint32_t iterationStart;
        const Frame* parent;
    };

    struct Record {
        uint16_t group;
        uint32_t start;
        uint32_t end;
    };

    struct Snapshot {
        uint32_t recordCount;
        uint32_t closedMask;
    };

    Snapshot snapshot() const { return Snapshot{recordCount, closedMask}; }

    void restore(const Snapshot& s)
    {
        recordCount = s.recordCount;
        closedMask = s.closedMask;
    }

    void openRecord(uint16_t group, uint32_t position)
    {
        if (recordCount < MAX_RECORDS)
            records[recordCount++] = Record{group, position, 0};
    }

    void closeRecord(uint16_t group, uint32_t position)
    {
        for (uint32_t k = recordCount; k-- > 0;) {
            if (records[k].group == group && (closedMask & (1u << k)) == 0) {
                records[k].end = position;
                closedMask |= 1u << k;
                return;
            }
        }
    }

    // One match of the node's slice at pos: the position after it, or -1.
    int64_t matchSlice(const Node& node, uint32_t pos) const
    {
        uint32_t j = node.text;
        const uint32_t stop = node.text + node.textLength;
        while (j < stop) {
            uint8_t c = static_cast<uint8_t>(pattern[j]);
            if (c == '\\') {
                uint8_t e = static_cast<uint8_t>(pattern[j + 1]);
                j += 2;
                if (e >= '1' && e <= '9') {
                    uint32_t k = e - '1';
                    if (k >= recordCount || (closedMask & (1u << k)) == 0)
                        return -1;
                    uint32_t length = records[k].end - records[k].start;
                    if (end - pos < length)
                        return -1;
                    for (uint32_t m = 0; m < length; ++m)
                        if (text[pos + m] != text[records[k].start + m])
                            return -1;
                    pos += length;
                    continue;
                }
                if (pos >= end)
                    return -1;
                if (isClassEscape(e) ? !classEscapeMatches(e, text[pos]) : text[pos] != e)
                    return -1;
                ++pos;
                continue;
            }
            if (pos >= end)
                return -1;
            if (c == '[') {
                uint32_t close = findClassEnd(pattern, stop, j);
                if (!classMatches(pattern, j, close, text[pos]))
                    return -1;
                j = close + 1;
            } else {
                if (c != '.' && text[pos] != c)
                    return -1;
                ++j;
            }
            ++pos;
        }
        return pos;
    }

    // Tries the node's continuation at pos with the node's capture closed
    // there; restores the captures when the continuation fails.
    int64_t continueAfter(uint16_t index, uint32_t pos, const Frame* frame)
    {
        const Node& node = nodes[index];
        Snapshot s = snapshot();
        if (node.flags & CAPTURE_CLOSE)
            closeRecord(index, pos);
        int64_t result = step(node.next, pos, frame);
        if (result < 0)
            restore(s);
        return result;
    }

    int64_t stepLiteral(uint16_t index, uint32_t pos, const Frame* frame)
    {
        const Node& node = nodes[index];
        if (node.flags & CAPTURE_OPEN)
            openRecord(index, pos);
        // The slice has one length throughout (captures do not change while
        // it repeats); a slice of length 0 repeats without moving, so one
        // repetition stands for all.
        uint32_t repetitions = 0;
        uint32_t cursor = pos;
        bool moving = true;
        while (repetitions < node.min) {
            int64_t next = matchSlice(node, cursor);
            if (next < 0)
                return -1;
            if (static_cast<uint32_t>(next) == cursor) {
                moving = false;
                break;
            }
            cursor = static_cast<uint32_t>(next);
            ++repetitions;
        }
        if (!moving || node.min == node.max)
            return continueAfter(index, cursor, frame);
        if (node.flags & GREEDY) {
            uint32_t extra = 0;
            uint32_t furthest = cursor;
            while (repetitions + extra < node.max) {
                int64_t next = matchSlice(node, furthest);
                if (next < 0 || static_cast<uint32_t>(next) == furthest)
                    break;
                furthest = static_cast<uint32_t>(next);
                ++extra;
            }
            const uint32_t sliceLength = extra == 0 ? 0 : (furthest - cursor) / extra;
            for (uint32_t k = extra + 1; k-- > 0;) {
                int64_t result = continueAfter(index, cursor + k * sliceLength, frame);
                if (result >= 0 || exhausted)
                    return result;
            }
            return -1;
        }
        for (;;) {
            int64_t result = continueAfter(index, cursor, frame);
            if (result >= 0 || exhausted || repetitions >= node.max)
                return result;
            int64_t next = matchSlice(node, cursor);
            if (next < 0 || static_cast<uint32_t>(next) == cursor)
                return -1;
            cursor = static_cast<uint32_t>(next);
            ++repetitions;
        }
    }

    int64_t enterBody(uint16_t index, uint32_t pos, const Frame* frame)
    {
        const Node& node = nodes[index];
        Snapshot s = snapshot();
        if (node.flags & CAPTURE_OPEN)
            openRecord(node.groupEnd, pos);
        Frame iteration{frame->count, pos, frame->parent};
        int64_t result = step(node.next, pos, &iteration);
        if (result < 0)
            restore(s);
        return result;
    }

    // frame->count iterations of the group are complete.
    int64_t stepRepeat(uint16_t index, uint32_t pos, const Frame* frame)
    {
        const Node& node = nodes[index];
        const bool mayRepeat = frame->count < node.max;
        const bool mayLeave = frame->count >= node.min;
        if (node.flags & GREEDY) {
            if (mayRepeat) {
                int64_t result = enterBody(index, pos, frame);
                if (result >= 0 || exhausted)
                    return result;
            }
            return mayLeave ? step(node.exit, pos, frame->parent) : -1;
        }
        if (mayLeave) {
            Snapshot s = snapshot();
            int64_t result = step(node.exit, pos, frame->parent);
            if (result >= 0 || exhausted)
                return result;
            restore(s);
        }
        return mayRepeat ? enterBody(index, pos, frame) : -1;
    }

    int64_t stepClose(uint16_t index, uint32_t pos, const Frame* frame)
    {
        const Node& node = nodes[index];
        if (node.flags & CAPTURE_CLOSE)
            closeRecord(index, pos);
        // An iteration that matched nothing would match nothing again: the
        // group ends here, its remaining minimum met by empty iterations.
        if (pos == frame->iterationStart)
            return step(nodes[node.next].exit, pos, frame->parent);
        Frame done{frame->count + 1, pos, frame->parent};
        return step(node.next, pos, &done);
    }

    int64_t stepNode(uint16_t index, uint32_t pos, const Frame* frame)
    {
        switch (nodes[index].kind) {
        case LITERAL:
            return stepLiteral(index, pos, frame);
        case OPEN: {
            Frame entered{0, pos, frame};
            return stepRepeat(nodes[index].next, pos, &entered);
        }
        case REPEAT:
            return stepRepeat(index, pos, frame);
        case CLOSE:
            return stepClose(index, pos, frame);
        default:
            return pos;
        }
    }

    // Walks from node `index` at pos; on failure the captures are as before.
    int64_t step(uint16_t index, uint32_t pos, const Frame* frame)
    {
        if (exhausted)
            return -1;
        if (depth >= MAX_DEPTH || ++steps > MAX_STEPS) {
            exhausted = true;
            return -1;
        }
        ++depth;
        const Node& node = nodes[index];
        Snapshot s = snapshot();
        int64_t result = stepNode(index, pos, frame);
        if (result < 0 && !exhausted) {
            restore(s);
            if (node.emptyAlt != NONE) {
                result = step(node.emptyAlt, pos, frame);
                if (result < 0)
                    restore(s);
            }
            if (result < 0 && !exhausted && node.alt != NONE)
                result = step(node.alt, pos, frame);
        }
        --depth;
        return result;
    }

    const Node* nodes;
    const char* pattern;
    const uint8_t* text;
    uint32_t end;
    Record records[MAX_RECORDS];
    uint32_t recordCount;
    uint32_t closedMask;
    uint32_t depth;
    uint32_t steps;
    bool exhausted;
};

} // namespace

bool String::xmatch(uint32_t begin, uint32_t end, const char* pattern, uint32_t patternLength) const
{
    if (end > length())
        ORRIN_RAISE(ErrorCode::INDEX_OUT_OF_RANGE, NO_MESSAGE);
    if (pattern == nullptr && patternLength > 0)
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, NO_MESSAGE);
    Node nodes[NODE_SLOTS];
    uint16_t start;
    if (pattern == nullptr || !Compiler(pattern, patternLength, nodes).compile(&start))
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Regex pattern is invalid or too complex.");
    Matcher matcher(nodes, pattern, m.data, end);
    int64_t result = matcher.run(start, begin < end ? begin : end);
    if (matcher.wasExhausted())
        ORRIN_RAISE(ErrorCode::MALFORMED_DATA, "Regex pattern is invalid or too complex.");
    return result == static_cast<int64_t>(end);
}

bool String::xmatch(const cstring& pattern) const { return xmatch(0, length(), pattern.data, pattern.length); }

} // namespace orrin
