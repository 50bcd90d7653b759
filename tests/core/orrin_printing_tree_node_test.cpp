/*
 * Tests PrintingTreeNode, a tree of nodes linked through parent, first-child and next-sibling
 * pointers, each with a name, a depth counted from the root, a value and a note. The helpers build
 * named nodes, list children as name:depth, and turn addChild's logic_exception into
 * code-and-message text. The tests check that children keep insertion order however they are
 * added, that grafting a subtree renumbers every depth in it, that refused additions leave the
 * tree unchanged, how values switch between text and bytes, and that a 200000-sibling list is
 * released with its root.
 */
#include "orrin_printing_tree_node.h"
#include "orrin_exception.h"

#include <gtest/gtest.h>

#include <string>

using orrin::Bytes;
using orrin::PrintingTreeNode;
using orrin::PrintingTreeNodePtr;
using orrin::String;

namespace {

std::string raised(PrintingTreeNodePtr parent, PrintingTreeNodePtr child)
{
    try {
        PrintingTreeNode::addChild(parent, child);
    } catch (const orrin::logic_exception& e) {
        // Code and message joined by a space, or "none" when addChild accepts the child.
        return std::to_string(e.getCode()) + " " + e.what();
    }
    return "none";
}

std::string names(const PrintingTreeNode* parent)
{
    std::string out;
    // Walks the sibling chain from the first child, appending name:depth for each.
    for (const PrintingTreeNode* n = parent->getFirstChild(); n != nullptr; n = n->getNextSibling())
        out += std::string(n->getName().c_str()) + ":" + std::to_string(n->getDepth()) + " ";
    return out;
}

PrintingTreeNodePtr named(const char* name)
{
    PrintingTreeNodePtr node = PrintingTreeNode::create();
    node->setName(String(name));
    return node;
}

} // namespace

TEST(PrintingTreeNode, ChildrenKeepTheirOrderAndDepth)
{
    PrintingTreeNodePtr root = named("root");
    EXPECT_EQ(root->getDepth(), 0);
    EXPECT_FALSE(root->hasChildren());
    EXPECT_EQ(root->getParent(), nullptr);
    // createChild, the member addChild and the static addChild all append, so the order below is
    // call order.
    PrintingTreeNodePtr p = root->createChild();
    p->setName(String("P"));
    root->addChild(named("G"));
    PrintingTreeNode::addChild(root, named("PrivateValueLength"));
    // Created under p, so its depth is 2.
    PrintingTreeNodePtr grandchild = p->createChild();
    grandchild->setName(String("x"));

    EXPECT_TRUE(root->hasChildren());
    EXPECT_EQ(names(root.peek()), "P:1 G:1 PrivateValueLength:1 ");
    EXPECT_EQ(names(p.peek()), "x:2 ");
    EXPECT_EQ(grandchild->getParent(), p.peek());
    EXPECT_EQ(p->getParent(), root.peek());
}

TEST(PrintingTreeNode, GraftedSubtreeIsRenumbered)
{
    // A three-level subtree with two branches, grafted under a node of
    // depth 2: its root gets 3 and its leaves 5, the rest is untouched.
    PrintingTreeNodePtr root = named("root");
    PrintingTreeNodePtr host = root->createChild()->createChild();
    PrintingTreeNodePtr sibling = root->createChild();
    ASSERT_EQ(host->getDepth(), 2);

    PrintingTreeNodePtr graft = named("graft");
    PrintingTreeNodePtr a = graft->createChild();
    PrintingTreeNodePtr b = graft->createChild();
    PrintingTreeNodePtr a1 = a->createChild();
    PrintingTreeNodePtr a2 = a->createChild();
    PrintingTreeNodePtr b1 = b->createChild();
    // Before grafting, depths count from graft itself.
    ASSERT_EQ(a1->getDepth(), 2);

    host->addChild(graft);
    EXPECT_EQ(graft->getDepth(), 3);
    for (const PrintingTreeNodePtr& node : {a, b})
        EXPECT_EQ(node->getDepth(), 4);
    for (const PrintingTreeNodePtr& node : {a1, a2, b1})
        EXPECT_EQ(node->getDepth(), 5);
    EXPECT_EQ(sibling->getDepth(), 1);
    EXPECT_EQ(root->getDepth(), 0);
}

TEST(PrintingTreeNode, RejectedChildrenLeaveTheTreeAlone)
{
    PrintingTreeNodePtr root = named("root");
    PrintingTreeNodePtr child = named("child");
    // Every refusal uses ARGUMENT_REQUIRED and differs only in its message.
    EXPECT_EQ(raised(PrintingTreeNodePtr(), child), std::to_string(orrin::ErrorCode::ARGUMENT_REQUIRED) + " Parent item is required.");
    EXPECT_EQ(raised(root, PrintingTreeNodePtr()), std::to_string(orrin::ErrorCode::ARGUMENT_REQUIRED) + " Child item is required.");
    root->addChild(child);
    // A child that already has a parent is refused whether the new parent is its own or another
    // node.
    EXPECT_EQ(raised(root, child), std::to_string(orrin::ErrorCode::ARGUMENT_REQUIRED) + " Child node has a parent node.");
    PrintingTreeNodePtr other = named("other");
    EXPECT_EQ(raised(other, child), std::to_string(orrin::ErrorCode::ARGUMENT_REQUIRED) + " Child node has a parent node.");
    // After the refusals root still has its one child and other has none.
    EXPECT_EQ(names(root.peek()), "child:1 ");
    EXPECT_FALSE(other->hasChildren());
}

TEST(PrintingTreeNode, Values)
{
    PrintingTreeNodePtr node = PrintingTreeNode::create();
    EXPECT_EQ(node->getValueKind(), PrintingTreeNode::KIND_BYTES);
    EXPECT_TRUE(node->getValue().isEmpty());
    // Integers are stored as decimal text with KIND_TEXT; the largest uint64 gives all 20 digits.
    node->setValue(uint64_t(1234));
    EXPECT_EQ(node->getValueKind(), PrintingTreeNode::KIND_TEXT);
    EXPECT_EQ(node->getValue(), Bytes(reinterpret_cast<const uint8_t*>("1234"), 4));
    node->setValue(uint64_t(18446744073709551615u));
    EXPECT_EQ(std::string(String(node->getValue()).c_str()), "18446744073709551615");
    // Raw bytes including 0 and 0xFF keep KIND_BYTES and come back unchanged.
    const uint8_t raw[] = {0, 0xFF, 7};
    node->setValue(Bytes(raw, 3));
    EXPECT_EQ(node->getValueKind(), PrintingTreeNode::KIND_BYTES);
    EXPECT_EQ(node->getValue(), Bytes(raw, 3));
    node->setValue(String("text"));
    EXPECT_EQ(node->getValueKind(), PrintingTreeNode::KIND_TEXT);
    EXPECT_EQ(std::string(String(node->getValue()).c_str()), "text");
    EXPECT_TRUE(node->getNote().isEmpty());
}

TEST(PrintingTreeNode, LongSiblingListIsReleased)
{
    // Released with the root; the sanitizer build checks that nothing leaks
    // and that the release does not recurse once per sibling.
    PrintingTreeNodePtr root = PrintingTreeNode::create();
    for (int i = 0; i < 200000; ++i)
        root->createChild();
    // kept holds its own reference, so it outlives the release of root and its depth stays 2.
    PrintingTreeNodePtr kept = root->createChild()->createChild();
    root.release();
    EXPECT_EQ(kept->getDepth(), 2);
}
