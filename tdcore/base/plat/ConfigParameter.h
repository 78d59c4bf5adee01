// Named, typed run-time parameters holding one value per priority; the value
// of the highest priority present is the one in force.
#pragma once

#include <climits>
#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "plat/MBuf.h"
#include "plat/String.h"

namespace plat {

class Configuration;
class ConfigParameter;

// Priorities the system uses.
constexpr int kPriorityDefault = 0;
constexpr int kPriorityPreference = 10;
constexpr int kPriorityPolicy = 30;

// A message key standing for a parameter's description, translated when the
// description is asked for.
struct LocDesc {
  constexpr explicit LocDesc(const char* k) : key(k) {}
  const char* key;
};

// Told after an entry was stored or removed at `priority`.
class ParameterChangedCallback {
public:
  virtual ~ParameterChangedCallback() = default;
  virtual void paramChanged(ConfigParameter* param, int priority) = 0;
};

class ConfigParameter {
public:
  ConfigParameter(const ConfigParameter&) = delete;
  ConfigParameter& operator=(const ConfigParameter&) = delete;
  // Leaves the group's list when the group still exists.
  virtual ~ConfigParameter();

  // Parses `text` and stores it at `priority`; false when the text is refused.
  virtual bool setParam(const char* text, int priority) = 0;
  // Removes the entry of exactly `priority` (never the default at 0).
  virtual void unsetParam(int priority, bool notify) = 0;
  // Stores an integer; false (nothing stored) for the types without one.
  virtual bool setInt(int value, int priority);
  // The effective value as text (null for an absent text).
  virtual String getString() const = 0;
  // The effective value as an integer; 0 for the types without one.
  virtual int getInt() const;
  // Priority of the effective entry.
  virtual int getPriority() const = 0;
  virtual bool hasPriority(int priority) const = 0;
  // Text of the entry of exactly `priority`, null when there is none.
  virtual String getStringAt(int priority) const = 0;
  // Every entry as text, by ascending priority.
  virtual std::map<int, String> getAllValues() const = 0;
  // "bool", "int", "enum", "string", "s64" or "binary".
  virtual const char* typeName() const = 0;
  // A heap copy with every entry, registered in `into` (null: the global
  // group); the caller owns it (usually through Configuration::adopt).
  virtual ConfigParameter* clone(Configuration* into) const = 0;
  // Text of an integer value.
  virtual String intToString(int value) const;

  const char* getName() const { return name_; }
  const char* getDesc() const { return desc_; }
  const char* getLocDesc() const { return locDesc_; }
  // The literal description, else the translation of the message key.
  const char* getDescription() const;
  // The advanced flag as declared.
  bool getAdvancedFlag() const { return advanced_; }
  // The advanced flag; true for every binary parameter.
  virtual bool isAdvanced() const { return advanced_; }
  bool ownsStrings() const { return ownsStrings_; }
  // Replaces name and descriptions (and an enum's names) by private heap
  // copies, released with the parameter; for parameters built from
  // transient texts.
  virtual void makeStringsOwned();

  // Splits at ',' and adds each piece to the tag set.
  void setTags(const char* tags);
  bool hasTag(const char* tag) const { return tags_.count(tag) != 0; }
  const std::set<std::string>& getTags() const { return tags_; }

  // Makes this parameter's entries those of `src`: entries src lacks are
  // removed with notification, then each entry of src is set from its text.
  void copyValuesFrom(const ConfigParameter* src);
  // Removes every entry above the default; false when the default was
  // already in force. With notify, callbacks are told priority 0.
  bool resetToDefault(bool notify);
  // Tells the callbacks priority 0 when the default is in force.
  void notifyIfDefault();
  String getDefaultString() const;

  Configuration* getGroup() const { return group_; }
  ConfigParameter* getNext() const { return next_; }

  void addCallback(ParameterChangedCallback* cb) { callbacks.push_back(cb); }
  // Removes every occurrence of `cb`.
  void removeCallback(ParameterChangedCallback* cb);

  // Notified in list order; not owned. Users may append to it directly.
  std::vector<ParameterChangedCallback*> callbacks;

protected:
  // `group` null: the global group. Exactly one of desc and locDesc may be
  // null.
  ConfigParameter(const char* name, const char* desc, const char* locDesc, bool advanced,
                  Configuration* group, const char* tags);
  // The fields a clone shares (or copies, when the source owns its strings).
  ConfigParameter(const ConfigParameter& src, Configuration* into, int);

  void notifyChanged(int priority);
  // Whether the group writes set and unset log lines.
  bool logsChanges() const;
  void logSet(int priority) const;
  void logUnset(int removedPriority) const;
  // A refused policy entry for a parameter tagged noPolicy.
  bool policyRefused(int priority) const;

private:
  friend class Configuration;

  Configuration* group_ = nullptr;
  ConfigParameter* next_ = nullptr;
  const char* name_;
  const char* desc_;
  const char* locDesc_;
  bool advanced_;
  bool ownsStrings_ = false;
  std::set<std::string> tags_;
};

// The value store shared by the typed parameters: one entry per priority,
// the default at priority 0 always present.
template <typename T>
class TypedParameter : public ConfigParameter {
public:
  ~TypedParameter() override;

  // Stores `value` at `priority` (see the class comment of ConfigParameter):
  // false for a policy entry of a noPolicy parameter; an equal value already
  // stored at that priority changes nothing and tells nobody.
  bool setValue(const T& value, int priority);
  void unsetParam(int priority, bool notify) override;

  String getString() const override { return valueToString(effective()); }
  int getPriority() const override { return values_.rbegin()->first; }
  bool hasPriority(int priority) const override { return values_.count(priority) != 0; }
  String getStringAt(int priority) const override;
  std::map<int, String> getAllValues() const override;

  // The effective value.
  const T& effective() const { return values_.rbegin()->second; }
  const std::map<int, T>& getValues() const { return values_; }

protected:
  TypedParameter(const char* name, const char* desc, const char* locDesc, bool advanced,
                 Configuration* group, const char* tags, T dflt);
  TypedParameter(const TypedParameter& src, Configuration* into);

  virtual String valueToString(const T& value) const = 0;

private:
  std::map<int, T> values_;
};

class BoolParameter : public TypedParameter<bool> {
public:
  BoolParameter(const char* name, const char* desc, bool dflt, bool advanced = false,
                Configuration* group = nullptr, const char* tags = nullptr);
  BoolParameter(const char* name, LocDesc desc, bool dflt, bool advanced = false,
                Configuration* group = nullptr, const char* tags = nullptr);

  // A null or empty text, "1", "on", "true", "yes" are true; "0", "off",
  // "false", "no" are false (words in any case); anything else is refused
  // and logged.
  bool setParam(const char* text, int priority) override;
  bool setInt(int value, int priority) override { return setValue(value != 0, priority); }
  int getInt() const override { return effective() ? 1 : 0; }
  const char* typeName() const override { return "bool"; }
  ConfigParameter* clone(Configuration* into) const override;

  bool getValue() const { return effective(); }
  operator bool() const { return effective(); }

protected:
  String valueToString(const bool& value) const override;

private:
  BoolParameter(const BoolParameter& src, Configuration* into) : TypedParameter(src, into) {}
};

class IntParameter : public TypedParameter<int> {
public:
  // The default is not compared with the range.
  IntParameter(const char* name, const char* desc, int dflt, bool advanced = false,
               Configuration* group = nullptr, int min = INT_MIN, int max = INT_MAX,
               const char* tags = nullptr);
  IntParameter(const char* name, LocDesc desc, int dflt, bool advanced = false,
               Configuration* group = nullptr, int min = INT_MIN, int max = INT_MAX,
               const char* tags = nullptr);

  // Decimal, "0x" hexadecimal or leading-"0" octal, with optional leading
  // white space and sign; the whole text, within [min, max].
  bool setParam(const char* text, int priority) override;
  bool setInt(int value, int priority) override;
  int getInt() const override { return effective(); }
  const char* typeName() const override { return "int"; }
  ConfigParameter* clone(Configuration* into) const override;

  int getMin() const { return min_; }
  int getMax() const { return max_; }
  int getValue() const { return effective(); }
  operator int() const { return effective(); }

protected:
  IntParameter(const char* name, const char* desc, const char* locDesc, int dflt, bool advanced,
               Configuration* group, int min, int max, const char* tags);
  IntParameter(const IntParameter& src, Configuration* into)
      : TypedParameter(src, into), min_(src.min_), max_(src.max_) {}
  String valueToString(const int& value) const override { return intToString(value); }

private:
  int min_;
  int max_;
};

class EnumParameter : public IntParameter {
public:
  // `names` is a null-terminated list (not copied); the default is the index
  // of dfltName (any case), 0 when it is absent or null.
  EnumParameter(const char* name, const char* desc, const char* dfltName, const char* const* names,
                bool advanced = false, Configuration* group = nullptr, const char* tags = nullptr);
  EnumParameter(const char* name, LocDesc desc, const char* dfltName, const char* const* names,
                bool advanced = false, Configuration* group = nullptr, const char* tags = nullptr);
  ~EnumParameter() override;

  // A value name in any case; numbers are not accepted.
  bool setParam(const char* text, int priority) override;
  const char* typeName() const override { return "enum"; }
  ConfigParameter* clone(Configuration* into) const override;
  String intToString(int value) const override;
  void makeStringsOwned() override;

  const char* const* getNames() const { return names_; }
  // The name of the effective value.
  const char* getValueName() const;

  // Index of `name` in `names` (any case), `dflt` when name is null or absent.
  static int findName(const char* name, const char* const* names, int dflt);
  // Number of names - 1 (-1 for an empty list).
  static int lastIndex(const char* const* names);

private:
  EnumParameter(const EnumParameter& src, Configuration* into);

  const char* const* names_;
  std::vector<char*> ownedNames_;  // with a null at the end when strings are owned
};

class StringParameter : public TypedParameter<String> {
public:
  // A null default is a failed assertion.
  StringParameter(const char* name, const char* desc, const char* dflt, bool advanced = false,
                  Configuration* group = nullptr, const char* tags = nullptr);
  StringParameter(const char* name, LocDesc desc, const char* dflt, bool advanced = false,
                  Configuration* group = nullptr, const char* tags = nullptr);

  // A null text is refused; text that is not valid UTF-8 throws
  // plat::BadUtf8 "Bad UTF-8 string for <name>".
  bool setParam(const char* text, int priority) override;
  const char* typeName() const override { return "string"; }
  ConfigParameter* clone(Configuration* into) const override;

  // The effective text, valid until the parameter changes.
  const char* getValue() const { return effective().c_str(); }
  operator const char*() const { return getValue(); }

protected:
  String valueToString(const String& value) const override;

private:
  StringParameter(const StringParameter& src, Configuration* into) : TypedParameter(src, into) {}
};

// A signed 64-bit integer kept as the text "int64:" followed by 16 hex digits.
class S64Parameter : public TypedParameter<String> {
public:
  S64Parameter(const char* name, const char* desc, int64_t dflt, bool advanced = false,
               Configuration* group = nullptr, const char* tags = nullptr);
  S64Parameter(const char* name, LocDesc desc, int64_t dflt, bool advanced = false,
               Configuration* group = nullptr, const char* tags = nullptr);

  // "int64:" and 16 hex digits (either case, stored verbatim), or 16 hex
  // digits read as 8 little-endian bytes.
  bool setParam(const char* text, int priority) override;
  const char* typeName() const override { return "s64"; }
  ConfigParameter* clone(Configuration* into) const override;

  int64_t getValue() const;
  bool setValue(int64_t value, int priority) { return TypedParameter::setValue(formatValue(value), priority); }
  using TypedParameter::setValue;
  // "int64:" and the 16 lower-case digits, most significant first.
  static String formatValue(int64_t value);

protected:
  String valueToString(const String& value) const override;

private:
  S64Parameter(const S64Parameter& src, Configuration* into) : TypedParameter(src, into) {}
};

// Bytes, shown and parsed as hex text; always advanced.
class BinaryParameter : public TypedParameter<MBuf<unsigned char>> {
public:
  // The default is a copy of `length` bytes (below 1: empty).
  BinaryParameter(const char* name, const char* desc, int length, const void* data,
                  bool advanced = false, Configuration* group = nullptr, const char* tags = nullptr);
  BinaryParameter(const char* name, LocDesc desc, int length, const void* data,
                  bool advanced = false, Configuration* group = nullptr, const char* tags = nullptr);

  // An even number of hex digits (the empty text is an empty value).
  bool setParam(const char* text, int priority) override;
  // "<binary>": values never reach log lines or dumps.
  String getStringAt(int priority) const override;
  const char* typeName() const override { return "binary"; }
  ConfigParameter* clone(Configuration* into) const override;
  bool isAdvanced() const override { return true; }

  bool setValue(const void* data, int length, int priority);
  using TypedParameter::setValue;
  // Length of the effective value.
  int getLength() const { return effective().length(); }
  // Copies the effective value into `out`, reusing its memory when that
  // wastes little; `out` takes the value's secure flag.
  void getValue(MBuf<unsigned char>& out) const;

protected:
  String valueToString(const MBuf<unsigned char>& value) const override;

private:
  BinaryParameter(const BinaryParameter& src, Configuration* into) : TypedParameter(src, into) {}
};

// Value-to-text forms used by the dumps.
String valueText(bool value);
String valueText(const String& value);
String valueText(const MBuf<unsigned char>& value);

extern template class TypedParameter<bool>;
extern template class TypedParameter<int>;
extern template class TypedParameter<String>;
extern template class TypedParameter<MBuf<unsigned char>>;

}  // namespace plat
