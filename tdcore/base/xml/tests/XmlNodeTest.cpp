/*
 * Tests XmlNode editing and lookup through unformatted output. Positions count all content kinds
 * in document order, while child indexes count children only. Handles share one record, so edits
 * and deletions show through every copy. Moves, deep copies, empty nodes and the string helpers
 * are checked as well.
 */
#include "xml/XmlNode.h"

#include <gtest/gtest.h>

#include <string>

namespace {

// Returns the unformatted text, "<null>" for an empty node, and frees the buffer.
std::string textOf(const XmlNode& n) {
  char* t = n.toText(false);
  std::string s = t ? t : "<null>";
  xmlFree(t);
  return s;
}

// After the inserts the order is clear 0, t 1, b 2, c 3. Because only children are counted,
// childAt(0) is b, whose position is 2, and a child index of 9 is clamped to c at 3.
TEST(XmlNodeEdit, InsertsAtPositionsInDocumentOrder) {
  XmlNode a = XmlNode::createTopNode("a");
  a.addChild("c");
  a.addText("t", 0);
  EXPECT_EQ(textOf(a), "<a>t<c/></a>");
  a.addChild("b", false, 1);
  a.addClear("raw", nullptr, nullptr, 0);
  EXPECT_EQ(textOf(a), "<a><![CDATA[raw]]>t<b/><c/></a>");
  EXPECT_STREQ(a.childAt(0).name(), "b");
  EXPECT_EQ(a.positionOfChild(0), 2);
  EXPECT_EQ(a.positionOfChild(9), 3) << "limited to the last child";
  EXPECT_EQ(a.positionOfText(a.text()), 1);
  EXPECT_EQ(a.positionOfClear(a.clear()), 0);
  EXPECT_EQ(a.positionOfChild("c"), 3);
  EXPECT_EQ(a.elementCount(), 4);
  a.addText("u", 3);
  EXPECT_EQ(textOf(a), "<a><![CDATA[raw]]>t<b/>u<c/></a>");
  EXPECT_STREQ(a.text(1), "u");
}

// element() lists attributes first, then order entries. With one attribute and three entries,
// index 4 is past the end and gives XmlNodeEmpty.
TEST(XmlNodeEdit, ContentViewListsAttributesThenOrder) {
  XmlNode a = XmlNode::parse("<a k=\"v\">t<b/><![CDATA[c]]></a>");
  ASSERT_EQ(a.elementCount(), 4);
  EXPECT_EQ(a.element(0).type, XmlNodeAttribute);
  EXPECT_STREQ(a.element(0).attribute.value, "v");
  EXPECT_EQ(a.element(1).type, XmlNodeText);
  EXPECT_STREQ(a.element(1).text, "t");
  EXPECT_EQ(a.element(2).type, XmlNodeChild);
  EXPECT_STREQ(a.element(2).child.name(), "b");
  EXPECT_EQ(a.element(3).type, XmlNodeClear);
  EXPECT_EQ(a.element(4).type, XmlNodeEmpty);
  EXPECT_EQ(XmlNode().element(0).type, XmlNodeEmpty);
}

// Name lookup ignores case, so X counts as x. The index out-parameter ends one past the found
// child among all children: x at 0 gives 1, and X at 2 gives 3. Searching from 3 leaves only x j,
// which has no i.
TEST(XmlNodeEdit, FindsChildrenByNameIndexAndAttribute) {
  XmlNode r = XmlNode::parse("<r><x i=\"1\"/><y/><X i=\"2\"/><x j=\"3\"/></r>");
  EXPECT_EQ(r.childCount("x"), 3);
  int index = 0;
  EXPECT_STREQ(r.child("x", &index).attribute("i"), "1");
  EXPECT_EQ(index, 1);
  EXPECT_STREQ(r.child("x", &index).attribute("i"), "2");
  EXPECT_EQ(index, 3);
  EXPECT_STREQ(r.child("x", -1).attribute("j"), "3");
  EXPECT_STREQ(r.child("x", 1).attribute("i"), "2");
  EXPECT_TRUE(r.child("x", 5).isEmpty());
  EXPECT_TRUE(r.childAt(9).isEmpty());
  index = 0;
  EXPECT_STREQ(r.childWithAttribute("x", "i", "2", &index).attribute("i"), "2");
  EXPECT_EQ(index, 3);
  EXPECT_TRUE(r.childWithAttribute("x", "i", nullptr, &index).isEmpty());
  EXPECT_STREQ(r.childWithAttribute("x", "j").attribute("j"), "3");
}

// Creation builds each missing step. Lookup ignores case, an empty path returns the node itself,
// and the separator can be chosen.
TEST(XmlNodeEdit, FollowsAndCreatesPaths) {
  XmlNode r = XmlNode::createTopNode("r");
  EXPECT_TRUE(r.childByPath("a/b").isEmpty());
  XmlNode b = r.childByPath("a/b", true);
  EXPECT_STREQ(b.name(), "b");
  EXPECT_EQ(r.childByPath("A/B"), b);
  EXPECT_EQ(r.childByPath(""), r);
  EXPECT_EQ(r.childByPath("a.b", false, '.'), b);
  EXPECT_EQ(textOf(r), "<r><a><b/></a></r>");
}

// Attribute 0 gets the value 9, q is renamed to r with value 8, and since no attribute s exists,
// s=7 is added. A text position past the end appends the text.
TEST(XmlNodeEdit, UpdatesAndDeletes) {
  XmlNode a = XmlNode::parse("<a p=\"1\" q=\"2\">t1<![CDATA[c]]>t2</a>");
  a.updateName("z");
  a.updateAttribute("9", nullptr, 0);
  a.updateAttribute("8", "r", "q");
  a.updateAttribute("7", nullptr, "s");
  a.updateText("T2", a.text(1));
  a.updateClear("C", 0);
  EXPECT_EQ(textOf(a), "<z p=\"9\" r=\"8\" s=\"7\">t1<![CDATA[C]]>T2</z>");
  a.deleteAttribute("r");
  a.deleteAttribute(0);
  a.deleteText(0);
  EXPECT_EQ(textOf(a), "<z s=\"7\"><![CDATA[C]]>T2</z>");
  a.deleteClear(a.clear());
  a.deleteText(a.text());
  EXPECT_EQ(textOf(a), "<z s=\"7\"/>");
  a.updateText("new", 5);
  EXPECT_EQ(textOf(a), "<z s=\"7\">new</z>");
}

// The child record outlives the destroyed parent, and its parent handle then reads as empty.
TEST(XmlNodeEdit, HandlesShareRecordsAndOutliveParents) {
  XmlNode child;
  {
    XmlNode a = XmlNode::parse("<a><b>x</b></a>");
    child = a.childAt(0);
    EXPECT_EQ(child.parent(), a);
  }
  EXPECT_TRUE(child.parent().isEmpty());
  EXPECT_STREQ(child.text(), "x");
}

// Adding an existing node moves it. A nameless root hands over its children at the given position
// and is left empty.
TEST(XmlNodeEdit, MovesNodesBetweenParents) {
  XmlNode a = XmlNode::parse("<a><b/><c/></a>");
  XmlNode d = XmlNode::createTopNode("d");
  d.addChild(a.childAt(0));
  EXPECT_EQ(textOf(a), "<a><c/></a>");
  EXPECT_EQ(textOf(d), "<d><b/></d>");
  // A name-less node gives its children.
  XmlNode root = XmlNode::parse("<x/><y/>");
  d.addChild(root, 0);
  EXPECT_EQ(textOf(d), "<d><x/><y/><b/></d>");
  EXPECT_EQ(root.childCount(), 0);
  // Moving a node below itself is refused.
  d.childAt(0).addChild(d);
  EXPECT_EQ(textOf(d), "<d><x/><y/><b/></d>");
}

// The copy writes the same text, but renaming inside it leaves the source alone, and it has no
// parent.
TEST(XmlNodeEdit, DeepCopyIsIndependent) {
  XmlNode a = XmlNode::parse("<a k=\"v\">t<b><c/></b><![CDATA[z]]></a>");
  XmlNode copy = a.deepCopy();
  EXPECT_EQ(textOf(copy), textOf(a));
  copy.childAt(0).updateName("q");
  EXPECT_STREQ(a.childAt(0).name(), "b");
  EXPECT_TRUE(copy.parent().isEmpty());
}

// Every handle to b sees the cleared record, and a no longer lists it.
TEST(XmlNodeEdit, DeleteNodeContentEmptiesSharedHandles) {
  XmlNode a = XmlNode::parse("<a><b k=\"v\">x<c/></b></a>");
  XmlNode b = a.childAt(0);
  XmlNode other = b;
  b.deleteNodeContent();
  EXPECT_EQ(a.childCount(), 0);
  EXPECT_EQ(other.name(), nullptr);
  EXPECT_EQ(other.attributeCount(), 0);
  EXPECT_EQ(other.childCount(), 0);
  EXPECT_TRUE(other.parent().isEmpty());
}

// Owned strings passed to an empty node are still taken and freed, and each call returns an empty
// result.
TEST(XmlNodeEdit, EmptyNodeIgnoresEditsAndFreesOwnedTexts) {
  XmlNode e = XmlNode::emptyNode();
  EXPECT_TRUE(e.addChild("x").isEmpty());
  EXPECT_EQ(e.addText("t"), nullptr);
  EXPECT_EQ(e.addTextOwned(xmlStringDup("t")), nullptr);  // freed: ASan checks the leak
  EXPECT_EQ(e.addAttributeOwned(xmlStringDup("n"), xmlStringDup("v")).name, nullptr);
  EXPECT_EQ(e.updateNameOwned(xmlStringDup("n")), nullptr);
  EXPECT_EQ(e.childCount(), 0);
  EXPECT_EQ(e.name(), nullptr);
  EXPECT_EQ(e.text(), nullptr);
  EXPECT_EQ(e.clear().text, nullptr);
}

// Numeric conversions use the default for both null and empty text, but xmlToText keeps an empty
// string. The length argument to xmlStringDup copies only the first 3 characters.
TEST(XmlText, ConvertsAndCopies) {
  EXPECT_EQ(xmlToInt("42"), 42);
  EXPECT_EQ(xmlToInt("", 5), 5);
  EXPECT_EQ(xmlToInt(nullptr, 5), 5);
  EXPECT_EQ(xmlToLong("-9000000000"), -9000000000LL);
  EXPECT_DOUBLE_EQ(xmlToDouble("1.5"), 1.5);
  EXPECT_STREQ(xmlToText(nullptr, "d"), "d");
  EXPECT_STREQ(xmlToText("", "d"), "");
  EXPECT_EQ(xmlToChar("xy"), 'x');
  EXPECT_EQ(xmlToChar("", 'd'), 'd');
  char* s = xmlStringDup("abcdef", 3);
  EXPECT_STREQ(s, "abc");
  xmlFree(s);
  EXPECT_EQ(xmlStringDup(nullptr), nullptr);
}

}  // namespace
