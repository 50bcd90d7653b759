#include "orrin_printing_tree_node.h"

#include "orrin_system.h"

namespace orrin {

PrintingTreeNode::PrintingTreeNode() : valueKind(KIND_BYTES), depth(0) {}

PrintingTreeNode::~PrintingTreeNode()
{
    // A long sibling list is released iteratively: each node would otherwise
    // release its successor from inside its own destructor, one stack frame
    // per sibling.
    PrintingTreeNodePtr next = nextSibling;
    nextSibling.release();
    while (!next.isNull() && next.getRefCount() == 1) {
        PrintingTreeNodePtr after = next->nextSibling;
        next->nextSibling.release();
        next = after;
    }
}

PrintingTreeNodePtr PrintingTreeNode::create()
{
    PrintingTreeNodePtr node = PrintingTreeNodePtr::create();
    node->self = PrintingTreeNodePtr(node.peek(), SmartPtrBlock::NEVER_DELETE);
    return node;
}

PrintingTreeNodePtr PrintingTreeNode::createChild()
{
    PrintingTreeNodePtr child = create();
    addChild(self, child);
    return child;
}

void PrintingTreeNode::addChild(PrintingTreeNodePtr child) { addChild(self, child); }

void PrintingTreeNode::addChild(PrintingTreeNodePtr parent, PrintingTreeNodePtr child)
{
    if (parent.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Parent item is required.");
    if (child.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Child item is required.");
    if (!child->parent.isNull())
        ORRIN_RAISE(ErrorCode::ARGUMENT_REQUIRED, "Child node has a parent node.");

    // The last-child link always names the end of the sibling list, so a
    // long list is not walked for every addition.
    if (parent->firstChild.isNull())
        parent->firstChild = child;
    else
        parent->lastChild->nextSibling = child;
    parent->lastChild = child;
    child->parent = parent->self;

    // Pre-order walk of the child's subtree, climbing back through the
    // parent links and stopping on return to the child.
    PrintingTreeNode* top = child.peek();
    top->depth = parent->depth + 1;
    PrintingTreeNode* node = top->firstChild.peek();
    while (node != nullptr) {
        node->depth = node->parent.peek()->depth + 1;
        if (!node->firstChild.isNull()) {
            node = node->firstChild.peek();
            continue;
        }
        while (node != top && node->nextSibling.isNull())
            node = node->parent.peek();
        node = node == top ? nullptr : node->nextSibling.peek();
    }
}

void PrintingTreeNode::setName(const String& text) { name = text; }

void PrintingTreeNode::setValue(const Bytes& bytesValue)
{
    valueKind = KIND_BYTES;
    value = bytesValue;
}

void PrintingTreeNode::setValue(const String& text)
{
    valueKind = KIND_TEXT;
    value = text;
}

void PrintingTreeNode::setValue(uint64_t n)
{
    String digits;
    digits.appendFormat("%Qu", n);
    setValue(digits);
}

} // namespace orrin
