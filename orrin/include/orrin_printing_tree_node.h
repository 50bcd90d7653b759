#ifndef ORRIN_PRINTING_TREE_NODE_H
#define ORRIN_PRINTING_TREE_NODE_H

#include "orrin_bytes.h"
#include "orrin_noncopyable.h"
#include "orrin_smart_ptr.h"
#include "orrin_string.h"

#include <cstdint>

namespace orrin {

class PrintingTreeNode;
using PrintingTreeNodePtr = smart_ptr<PrintingTreeNode>;

// A node of a labelled tree built for human-readable dumps of structured
// values (the components of a key, for instance): a name, a value (text or
// raw bytes) and the depth below the root. Children form a list in the
// order they were added.
//
// A node owns its first child, its last child and its next sibling, so
// releasing the root releases the whole tree; the self and parent links do
// not own, which keeps the tree free of reference cycles. A node reached
// through a plain pointer lives as long as its root is held.
class PrintingTreeNode : private noncopyable {
public:
    enum VALUE_KIND : int32_t {
        KIND_BYTES = 0,
        KIND_TEXT = 1,
    };

    virtual ~PrintingTreeNode();

    // A new root: no links, empty name and value, kind bytes, depth 0.
    static PrintingTreeNodePtr create();
    // A new node appended as this node's last child.
    PrintingTreeNodePtr createChild();

    // Appends child as the parent's last child and renumbers the depths of
    // the child's subtree. An empty parent raises ErrorCode::ARGUMENT_REQUIRED "Parent item is
    // required.", an empty child ErrorCode::ARGUMENT_REQUIRED "Child item is required.", a child
    // that already has a parent ErrorCode::ARGUMENT_REQUIRED "Child node has a parent node."; a
    // rejected child and the parent stay unchanged.
    static void addChild(PrintingTreeNodePtr parent, PrintingTreeNodePtr child);
    void addChild(PrintingTreeNodePtr child);

    void setName(const String& name);
    // Kind bytes.
    void setValue(const Bytes& value);
    // Kind text; the text's bytes become the value.
    void setValue(const String& text);
    // Kind text; the decimal digits of n.
    void setValue(uint64_t n);

    bool hasChildren() const { return !firstChild.isNull(); }
    // Null when absent.
    PrintingTreeNode* getParent() const { return parent.peek(); }
    PrintingTreeNode* getFirstChild() const { return firstChild.peek(); }
    PrintingTreeNode* getNextSibling() const { return nextSibling.peek(); }
    const String& getName() const { return name; }
    int32_t getValueKind() const { return valueKind; }
    const String& getNote() const { return note; }
    const Bytes& getValue() const { return value; }
    int32_t getDepth() const { return depth; }

private:
    PrintingTreeNode();

    PrintingTreeNodePtr self;
    PrintingTreeNodePtr parent;
    PrintingTreeNodePtr firstChild;
    PrintingTreeNodePtr lastChild;
    PrintingTreeNodePtr nextSibling;
    String name;
    int32_t valueKind;
    String note;
    Bytes value;
    int32_t depth;

    friend class smart_ptr<PrintingTreeNode>;
};

} // namespace orrin

#endif
