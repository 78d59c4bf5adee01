// zoz::MuEdit: the one-line text entry of a declared dialog: a caption and an
// editable text (8192 bytes by default; setMaxLength raises the limit),
// optionally masked (password), optionally guarded by a filter that may
// refuse any change the user makes, and optionally read-only (the user can
// select and copy the text but not change it).
//
// Only the user notifies: every change the user makes and the text action
// "settext" deliver code 0; setText is silent.
#pragma once

#include <cstdint>

#include "zoz/MuElement.h"

namespace zoz {

class MuContainer;

class MuEdit : public MuElement {
public:
  // The types; their dump names are "Text", "Password" and "Multiline".
  static constexpr uint32_t kText = 0;
  static constexpr uint32_t kPassword = 1;
  static constexpr uint32_t kMultiline = 2;
  // The text limit of a new edit, in bytes.
  static constexpr int kDefaultMaxLength = 8192;

  // Asked with the whole resulting text before a change the user makes takes
  // effect; false refuses it.
  class Filter {
  public:
    virtual ~Filter();
    virtual bool accept(MuEdit* edit, const char* newText) = 0;
  };

  // Whole decimal numbers within [minimum, maximum], written without leading
  // zeros; the empty text passes, and a lone '-' when the minimum is negative.
  class NumericFilter : public Filter {
  public:
    NumericFilter(int32_t minimum, int32_t maximum) : minimum_(minimum), maximum_(maximum) {}
    bool accept(MuEdit* edit, const char* newText) override;

    int32_t minimum() const { return minimum_; }
    int32_t maximum() const { return maximum_; }

    // The process-wide filter of the whole 32-bit range (setNumeric).
    static NumericFilter& defaultFilter();

  private:
    int32_t minimum_;
    int32_t maximum_;
  };

  // The creator behind muEditFactory ("muEditFactory" fails without it); the
  // parent takes the new element.
  static MuEdit* create(MuContainer* parent, const char* name, const char* label, uint32_t type,
                        uint32_t flags);

  MuEdit(MuElement* parent, const char* name, const char* label, uint32_t type, uint32_t flags);
  ~MuEdit() override;

  const char* typeName() const override;
  // The element dump, then "element Edit\ntype %s\nvalue %s\n"; a password
  // edit shows "Password" and "<hidden>". A read-only edit adds
  // "readonly 1\n".
  std::string dump() override;
  // With no flag set and not read-only, "settext" with a text: setText, then
  // code 0. False otherwise. Visibility is not asked.
  bool action(const char* name, const char* argument) override;

  // Cut to the limit at a character boundary; the cursor goes to the end.
  // Silent.
  virtual void setText(const char* text) = 0;
  virtual const char* getText() = 0;
  // Shown in the disabled-text colour while the text is empty. Nothing here.
  virtual void setPlaceholder(const char* text);
  // start < 0 clears the selection; otherwise start to start + length, a
  // negative length reaching to the end of the text.
  virtual void setSelection(int start, int length) = 0;
  // The selection's first index; its length into *length when given (0
  // without a selection, the index then being the cursor).
  virtual int getSelection(int* length) = 0;
  // Not owned; null removes it.
  virtual void setFilter(Filter* filter) = 0;
  // 0 left or top, 1 centre, 2 right or bottom. Nothing here.
  virtual void setAlignment(int horizontal, int vertical);
  // The byte limit of the text (kDefaultMaxLength until changed); a lower
  // limit cuts the text at a character boundary. Nothing here.
  virtual void setMaxLength(int bytes);

  // setFilter with the default numeric filter.
  void setNumeric();

  // A read-only edit refuses every change by the user (keys, paste and the
  // "settext" action) and keeps selecting and copying; setText still sets
  // the text. The binding passes it on to its widget.
  virtual void setReadOnly(bool readOnly);
  bool isReadOnly() const { return readOnly_; }

  uint32_t getType() const { return type_; }
  uint32_t getEditFlags() const { return editFlags_; }

private:
  uint32_t type_;
  uint32_t editFlags_;
  bool readOnly_ = false;
};

}  // namespace zoz
