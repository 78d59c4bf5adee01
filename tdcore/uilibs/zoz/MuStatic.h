// zoz::MuStatic: plain, non-editable text in a declared dialog (captions,
// explanations, headings, small print). The text is the element's label; a
// type fixed at creation gives the alignment and whether the text is bold or
// selectable; each new text says whether it wraps or is cut to one line.
#pragma once

#include <cstdint>

#include "zoz/MuContainer.h"

namespace zoz {

class MuStatic : public MuElement {
public:
  enum Type : uint32_t {
    Text = 0,
    LeftText = 1,
    CenteredText = 2,
    RightText = 3,
    Heading = 4,  // bold; the bold argument of setText is ignored
    Detail = 5,
    Selectable = 6,  // the user can select and copy the text
  };

  // Through muStaticFactory ("muStaticFactory" fails without it); the new
  // static joins the parent.
  static MuStatic* create(MuContainer* parent, const char* id, const char* text, uint32_t type);

  MuStatic(MuElement* parent, const char* id, uint32_t type);
  ~MuStatic() override;

  // Stores the text as the label (unless equal) and the elide flag; bold sets
  // the weight 700 on the element's own style (except for a heading); false
  // leaves the weight as it is.
  virtual void setText(const char* text, bool bold, bool elide);

  const char* typeName() const override;
  // "element Static\ntype %s\nbold %d\n" after the element dump.
  std::string dump() override;

  uint32_t getType() const { return type_; }
  bool isElided() const { return elide_; }
  // The name of a type in dumps ("Unknown" beyond the table).
  static const char* typeWord(uint32_t type);

protected:
  uint32_t type_;
  bool elide_ = false;
};

}  // namespace zoz
