/*
 * Builds a golden text by walking the element tree depth first: each element gives a "[path] type"
 * line and its own dump, then its children follow in index order.
 */
#include "zoz/wvw/testsupport/ElementTree.h"

#include "zoz/MuContainer.h"

namespace zoz {

std::string dumpTree(MuElement* top) {
  std::string out = "[" + top->getPath() + "] " + top->typeName() + "\n" + top->dump();
  // This newline keeps the next element's "[path]" header on a line of its own.
  if (!out.empty() && out.back() != '\n')
    out += '\n';
  // Only containers recurse, so a leaf contributes just its own block.
  if (auto* container = dynamic_cast<MuContainer*>(top)) {
    for (int i = 0; i < container->getChildCount(); i++)
      out += dumpTree(container->getChild(i));
  }
  return out;
}

}  // namespace zoz
