// zoz::MuText: rich text in the HTML subset of plat::Markup (paragraphs,
// alignment, bold and sized runs, colours, links). The markup is the
// element's label; the element knows the targets of its links in document
// order and hands every activated link, unchanged, to the link callback its
// creator chose (plat::LinkCbOpenUrl opens web addresses; other callbacks
// treat their own "app://" addresses as commands).
#pragma once

#include <string>
#include <vector>

#include "plat/Markup.h"
#include "zoz/MuContainer.h"

namespace zoz {

class MuText : public MuElement, public plat::Markup::Handler {
public:
  // Through muTextFactory ("muTextFactory" fails without it). text is plain
  // text: it is escaped, so it shows literally.
  static MuText* create(MuContainer* parent, const char* id, const char* text,
                        plat::Markup::LinkCallback* callback, bool selectable);
  // The escaped text, right-aligned; selectable, no callback.
  static MuText* createRightAligned(MuContainer* parent, const char* id, const char* text);
  // The escaped text in bold; selectable, no callback.
  static MuText* createBold(MuContainer* parent, const char* id, const char* text);

  // callback (not owned, may be null) must outlive the element.
  MuText(MuElement* parent, const char* id, plat::Markup::LinkCallback* callback, bool selectable);
  ~MuText() override;

  const char* typeName() const override;
  // "element Text\n" and one "%d %s\n" line per link after the element dump.
  std::string dump() override;
  // "click" with a link index in decimal: the callback gets that link's
  // target. False without a callback, for a missing argument or an index
  // out of range.
  bool action(const char* name, const char* argument) override;

  // Stores the markup as the label (unless equal) and collects its links anew.
  virtual void setText(const char* markup);
  virtual void addLink(const plat::Markup::Style& style, const char* href);

  // plat::Markup::Handler: only links matter.
  void beginParagraph(uint32_t alignment, float indentLeft, float indentRight) override;
  void endParagraph(bool isLast) override;
  void text(const plat::Markup::Style& style, const char* text) override;
  void link(const plat::Markup::Style& style, const char* href, const char* text) override;
  void endDocument() override;

  // The widest word that the text, laid out at the element's width, has to
  // break between characters because it is wider than a whole line; 0 when
  // every word stays whole. The bare element lays nothing out: 0.
  virtual int widestBrokenWord();
  // Besides the element's own check: a word broken because it is wider than
  // the element is reported.
  void checkLayout(MuLayoutReporter& reporter) override;

  const std::vector<std::string>& links() const { return links_; }
  plat::Markup::LinkCallback* getLinkCallback() const { return linkCallback_; }
  // Replaces the callback given at creation (not owned, may be null).
  void setLinkCallback(plat::Markup::LinkCallback* callback) { linkCallback_ = callback; }
  bool isSelectable() const { return selectable_; }

private:
  std::vector<std::string> links_;
  plat::Markup::LinkCallback* linkCallback_;
  bool selectable_;
};

}  // namespace zoz
