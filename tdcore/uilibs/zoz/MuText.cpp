/*
 * Builds rich-text elements through the factory hook and keeps their markup as the label. On every
 * setText the shared HTML parser reads the markup again with this element as its handler; only
 * link callbacks do anything, filling links_ in document order. The "click" action maps a link
 * index back to its stored target and hands that target to the link callback.
 */
#include "zoz/MuText.h"

#include <cerrno>
#include <cstdlib>
#include <string_view>

#include "plat/DString.h"
#include "plat/StrUtil.h"
#include "zoz/Zoz.h"

namespace zoz {

MuText* MuText::create(MuContainer* parent, const char* id, const char* text,
                       plat::Markup::LinkCallback* callback, bool selectable) {
  MuText* element =
      requireHook(muTextFactory, "muTextFactory")(parent, id, text, callback, selectable);
  return MuContainer::adopt(parent, element);
}

MuText* MuText::createRightAligned(MuContainer* parent, const char* id, const char* text) {
  // Created empty, then given escaped text inside an aligned div.
  MuText* element = create(parent, id, nullptr, nullptr, true);
  plat::DString markup;
  plat::Markup::appendDiv(markup, 2, nullptr);
  plat::Markup::appendText(markup, text);
  markup.append("</div>");
  element->setText(markup.c_str());
  return element;
}

MuText* MuText::createBold(MuContainer* parent, const char* id, const char* text) {
  MuText* element = create(parent, id, nullptr, nullptr, true);
  plat::DString markup;
  plat::Markup::appendBold(markup, text, nullptr, plat::Markup::Style::kNormalSize);
  element->setText(markup.c_str());
  return element;
}

MuText::MuText(MuElement* parent, const char* id, plat::Markup::LinkCallback* callback,
               bool selectable)
    : MuElement(parent, id, nullptr), linkCallback_(callback), selectable_(selectable) {}

MuText::~MuText() = default;

const char* MuText::typeName() const { return "text"; }

std::string MuText::dump() {
  std::string out = MuElement::dump();
  out += "element Text\n";
  for (size_t i = 0; i < links_.size(); i++)
    dumpf(out, "%d %s\n", static_cast<int>(i), links_[i].c_str());
  return out;
}

bool MuText::action(const char* name, const char* argument) {
  if (!name || std::string_view(name) != "click" || !argument || !linkCallback_)
    return false;
  // strtol's reading: text that is no number is 0.
  const int saved = errno;
  const long index = std::strtol(argument, nullptr, 10);
  errno = saved;
  if (index < 0 || index >= static_cast<long>(links_.size()))
    return false;
  // A copy: the callback may give the element a new text.
  const std::string href = links_[static_cast<size_t>(index)];
  linkCallback_->linkClicked(href.c_str());
  return true;
}

void MuText::setText(const char* markup) {
  if (plat::strCompare(markup, getLabel()) != 0)
    setLabelText(markup);
  // The links are cleared and collected again even for an unchanged markup, so a repeated setText
  // does not duplicate them.
  links_.clear();
  // A null label leaves the link list empty.
  if (getLabel())
    plat::Markup::ParserHtml::instance().parse(getLabel(), this);
}

void MuText::addLink(const plat::Markup::Style&, const char* href) {
  // A null target is stored as an empty string, so indexes still line up with the links in the
  // document.
  links_.emplace_back(href ? href : "");
}

void MuText::beginParagraph(uint32_t, float, float) {}

void MuText::endParagraph(bool) {}

void MuText::text(const plat::Markup::Style&, const char*) {}

void MuText::link(const plat::Markup::Style& style, const char* href, const char* /*text*/) {
  addLink(style, href);
}

void MuText::endDocument() {}

int MuText::widestBrokenWord() { return 0; }

void MuText::checkLayout(MuLayoutReporter& reporter) {
  MuElement::checkLayout(reporter);
  // Reports only a nonzero width, for example "Breaking a word of 120 units in a width of 100".
  if (const int word = widestBrokenWord()) {
    std::string message;
    dumpf(message, "Breaking a word of %d units in a width of %d", word, getSize().x);
    reporter.report(this, message.c_str());
  }
}

}  // namespace zoz
