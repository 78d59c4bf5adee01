/*
 * Implements named run-time parameters that keep one value per priority in a sorted map, with the
 * highest priority present in force and the default always at priority 0. ConfigParameter holds
 * the name, description strings, tags, callback list and group link. TypedParameter<T> owns the
 * per-priority store. Each concrete type parses text in setParam and forwards to setValue, which
 * stores the value, writes a log line and then notifies callbacks. Clones go through protected
 * copy constructors that register the copy in a group and duplicate the strings when the source
 * owns them.
 */
#include "plat/ConfigParameter.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <strings.h>

#include "loc/Localize.h"
#include "plat/Configuration.h"
#include "plat/Hex.h"
#include "plat/LogSrc.h"
#include "plat/Utf8.h"

namespace plat {

namespace {

// Function-local static, so the log source is built on first call whatever the order of static
// initialisation.
LogSrc& paramLog() {
  static LogSrc log("ConfigParameter");
  return log;
}
// Created with the other log sources before main.
[[maybe_unused]] LogSrc& paramLogInit = paramLog();

// Null input gives null output. Otherwise the strdup copy must be released with free(). Allocation
// failure throws, so a null result only ever means a null input.
char* dupText(const char* text) {
  if (!text)
    return nullptr;
  char* copy = strdup(text);
  if (!copy)
    throw Exception("Out of memory copying a text");
  return copy;
}

// Wraps a fresh heap copy of the text, so the String never points at the caller's buffer.
String copyString(const char* text) { return String(dupText(text)); }

// Value copies and comparisons per stored type.
bool copyValue(bool v) { return v; }
int copyValue(int v) { return v; }
// String entries get their own copy of the text, so a stored entry shares no buffer with the value
// it came from.
String copyValue(const String& v) { return copyString(v.get()); }
MBuf<unsigned char> copyValue(const MBuf<unsigned char>& v) { return v; }

bool sameValue(bool a, bool b) { return a == b; }
bool sameValue(int a, int b) { return a == b; }
// Two null strings are equal and a null and a non-null string differ; only two non-null strings
// are compared with strcmp.
bool sameValue(const String& a, const String& b) {
  if (!a.get() || !b.get())
    return !a.get() && !b.get();
  return strcmp(a.get(), b.get()) == 0;
}
bool sameValue(const MBuf<unsigned char>& a, const MBuf<unsigned char>& b) { return a == b; }

void replaceValue(bool& slot, const bool& v) { slot = v; }
void replaceValue(int& slot, const int& v) { slot = v; }
void replaceValue(String& slot, const String& v) { slot = copyValue(v); }
// The buffer is refilled in place and the source's secure flag is carried over along with the
// bytes.
void replaceValue(MBuf<unsigned char>& slot, const MBuf<unsigned char>& v) {
  slot.assign(v.data(), v.length());
  slot.setSecure(v.secure());
}

}  // namespace

// ---------------------------------------------------------------------------
// ConfigParameter

ConfigParameter::ConfigParameter(const char* name, const char* desc, const char* locDesc,
                                 bool advanced, Configuration* group, const char* tags)
    : name_(name), desc_(desc), locDesc_(locDesc), advanced_(advanced) {
  // getDescription falls back to the message key when the literal description is null, so at least
  // one of the two is required.
  PLAT_ASSERT(desc || locDesc);
  setTags(tags);
  (group ? *group : Configuration::global()).push(this);
}

// The unused int only tells this apart from the deleted copy constructor. Strings are shared by
// pointer unless the source owns them; then they are duplicated so that each parameter frees only
// its own.
ConfigParameter::ConfigParameter(const ConfigParameter& src, Configuration* into, int)
    : name_(src.name_),
      desc_(src.desc_),
      locDesc_(src.locDesc_),
      advanced_(src.advanced_),
      tags_(src.tags_) {
  if (src.ownsStrings_) {
    name_ = dupText(src.name_);
    desc_ = dupText(src.desc_);
    locDesc_ = dupText(src.locDesc_);
    ownsStrings_ = true;
  }
  (into ? *into : Configuration::global()).push(this);
}

// Owned strings come from makeStringsOwned or from cloning an owning source; borrowed ones are
// left alone.
ConfigParameter::~ConfigParameter() {
  if (group_)
    group_->unlink(this);
  if (ownsStrings_) {
    free(const_cast<char*>(name_));
    free(const_cast<char*>(desc_));
    free(const_cast<char*>(locDesc_));
  }
}

// Types without an integer form refuse the value and store nothing; getInt below answers 0 for
// them.
bool ConfigParameter::setInt(int, int) { return false; }

int ConfigParameter::getInt() const { return 0; }

String ConfigParameter::intToString(int value) const { return String::format("%d", value); }

// The translation is looked up on every call rather than cached, so it follows the current locale.
const char* ConfigParameter::getDescription() const {
  if (desc_)
    return desc_;
  return loc::translate(locDesc_, __FILE__, __LINE__, false);
}

// Safe to call more than once: once the strings are owned they are not copied again, and the
// destructor frees them.
void ConfigParameter::makeStringsOwned() {
  if (ownsStrings_)
    return;
  name_ = dupText(name_);
  desc_ = dupText(desc_);
  locDesc_ = dupText(locDesc_);
  ownsStrings_ = true;
}

// Tags only accumulate; nothing is cleared. "a,b" adds "a" and "b", and "a,,b" or a trailing comma
// also adds the empty tag. Repeated tags collapse in the set, and a null text adds nothing.
void ConfigParameter::setTags(const char* tags) {
  if (!tags)
    return;
  const char* start = tags;
  for (;;) {
    const char* comma = strchr(start, ',');
    size_t len = comma ? static_cast<size_t>(comma - start) : strlen(start);
    tags_.insert(std::string(start, len));
    if (!comma)
      break;
    start = comma + 1;
  }
}

// Removes every occurrence, so a callback added twice is fully detached.
void ConfigParameter::removeCallback(ParameterChangedCallback* cb) {
  std::erase(callbacks, cb);
}

// Copying onto itself is a no-op. Entries missing from src are removed first with notification.
// Asking to remove priority 0 does nothing, so the default survives. Each entry of src is then
// re-parsed through setParam, whose refusals (range, noPolicy) are ignored. Equal values already
// present cause no notification.
void ConfigParameter::copyValuesFrom(const ConfigParameter* src) {
  if (src == this)
    return;
  std::map<int, String> theirs = src->getAllValues();
  for (auto& [priority, text] : getAllValues()) {
    if (!theirs.count(priority))
      unsetParam(priority, true);
  }
  for (auto& [priority, text] : theirs)
    setParam(text.get(), priority);
}

// Entries are removed without individual notification. The default entry ignores the unset, so it
// stays, and callbacks hear a single priority-0 change.
bool ConfigParameter::resetToDefault(bool notify) {
  if (getPriority() == kPriorityDefault)
    return false;
  for (auto& [priority, text] : getAllValues())
    unsetParam(priority, false);
  if (notify)
    notifyChanged(kPriorityDefault);
  return true;
}

void ConfigParameter::notifyIfDefault() {
  if (getPriority() == kPriorityDefault)
    notifyChanged(kPriorityDefault);
}

// Every TypedParameter keeps a priority-0 entry, so the assertion only guards subclasses that do
// not.
String ConfigParameter::getDefaultString() const {
  std::map<int, String> all = getAllValues();
  auto i = all.find(kPriorityDefault);
  PLAT_ASSERT(i != all.end());
  return std::move(i->second);
}

// A callback removed during the walk still receives this notification, because the copy was taken
// first.
void ConfigParameter::notifyChanged(int priority) {
  // A callback may add or remove callbacks: walk a copy.
  std::vector<ParameterChangedCallback*> current = callbacks;
  for (ParameterChangedCallback* cb : current)
    cb->paramChanged(this, priority);
}

// A parameter outside any group never logs.
bool ConfigParameter::logsChanges() const { return group_ && group_->logChanges; }

// Entries at or below the default priority are logged at level 110, others at 100. The text comes
// from getStringAt, so a BinaryParameter logs "<binary>" instead of its bytes.
void ConfigParameter::logSet(int priority) const {
  if (!logsChanges())
    return;
  String text = getStringAt(priority);
  paramLog().writef(priority <= 0 ? 110 : 100, "set %s(%s) to %s, priority %d", name_, typeName(),
                    text.c_str(), priority);
}

// Reports the priority and text now in force after the removal, not the removed value.
void ConfigParameter::logUnset(int removedPriority) const {
  if (!logsChanges())
    return;
  int now = getPriority();
  String text = getStringAt(now);
  paramLog().writef(100, "unset %s(%s) priority %d, now %s, priority %d", name_, typeName(),
                    removedPriority, text.c_str(), now);
}

// With the noPolicy tag, a store at priority 10 is accepted while 30 or above is refused.
bool ConfigParameter::policyRefused(int priority) const {
  return priority >= kPriorityPolicy && hasTag("noPolicy");
}

// ---------------------------------------------------------------------------
// TypedParameter

template <typename T>
TypedParameter<T>::TypedParameter(const char* name, const char* desc, const char* locDesc,
                                  bool advanced, Configuration* group, const char* tags, T dflt)
    : ConfigParameter(name, desc, locDesc, advanced, group, tags) {
  // The default entry makes the map non-empty, which effective() and getPriority() need because
  // they read rbegin().
  values_.emplace(kPriorityDefault, std::move(dflt));
}

template <typename T>
TypedParameter<T>::TypedParameter(const TypedParameter& src, Configuration* into)
    : ConfigParameter(src, into, 0) {
  // Each entry is copied through copyValue, so String values get their own text rather than the
  // source's.
  for (const auto& [priority, value] : src.values_)
    values_.emplace(priority, copyValue(value));
}

template <typename T>
TypedParameter<T>::~TypedParameter() = default;

// No check is made that `priority` is the one in force, so callbacks are told even when a change
// stays hidden under a higher priority.
template <typename T>
bool TypedParameter<T>::setValue(const T& value, int priority) {
  if (policyRefused(priority))
    return false;
  auto i = values_.find(priority);
  if (i != values_.end()) {
    // An equal value at the same priority returns true without logging or notifying.
    if (sameValue(i->second, value))
      return true;
    replaceValue(i->second, value);
  } else {
    values_.emplace(priority, copyValue(value));
  }
  logSet(priority);
  notifyChanged(priority);
  return true;
}

template <typename T>
void TypedParameter<T>::unsetParam(int priority, bool notify) {
  // The default cannot be removed. An absent priority is a silent no-op with no log and no
  // notification. The log line is written whether or not notify is set.
  if (priority == kPriorityDefault)
    return;
  auto i = values_.find(priority);
  if (i == values_.end())
    return;
  values_.erase(i);
  logUnset(priority);
  if (notify)
    notifyChanged(priority);
}

template <typename T>
String TypedParameter<T>::getStringAt(int priority) const {
  auto i = values_.find(priority);
  if (i == values_.end())
    return String();
  return valueToString(i->second);
}

template <typename T>
std::map<int, String> TypedParameter<T>::getAllValues() const {
  std::map<int, String> all;
  for (const auto& [priority, value] : values_)
    all.emplace(priority, valueToString(value));
  return all;
}

// Explicit instantiations matching the extern template declarations, so the member definitions in
// this file serve every user.
template class TypedParameter<bool>;
template class TypedParameter<int>;
template class TypedParameter<String>;
template class TypedParameter<MBuf<unsigned char>>;

// ---------------------------------------------------------------------------
// Value texts

String valueText(bool value) { return copyString(value ? "1" : "0"); }
// A deep copy: a null String stays null.
String valueText(const String& value) { return copyValue(value); }
// Binary values become hex text; this is the form getAllValues hands to copyValuesFrom, and
// setParam parses it back.
String valueText(const MBuf<unsigned char>& value) { return binToHex(value); }

// ---------------------------------------------------------------------------
// BoolParameter

BoolParameter::BoolParameter(const char* name, const char* desc, bool dflt, bool advanced,
                             Configuration* group, const char* tags)
    : TypedParameter(name, desc, nullptr, advanced, group, tags, dflt) {}

BoolParameter::BoolParameter(const char* name, LocDesc desc, bool dflt, bool advanced,
                             Configuration* group, const char* tags)
    : TypedParameter(name, nullptr, desc.key, advanced, group, tags, dflt) {}

// A null or empty text counts as true. For example, "Yes" gives true, "OFF" gives false, and "2"
// is refused.
bool BoolParameter::setParam(const char* text, int priority) {
  if (!text || !*text || strcmp(text, "1") == 0 || strcasecmp(text, "on") == 0 ||
      strcasecmp(text, "true") == 0 || strcasecmp(text, "yes") == 0)
    return setValue(true, priority);
  if (strcmp(text, "0") == 0 || strcasecmp(text, "off") == 0 || strcasecmp(text, "false") == 0 ||
      strcasecmp(text, "no") == 0)
    return setValue(false, priority);
  // A refused text is logged and nothing is stored.
  paramLog().error("Bool parameter %s: invalid value '%s'", getName(), text);
  return false;
}

ConfigParameter* BoolParameter::clone(Configuration* into) const {
  return new BoolParameter(*this, into);
}

String BoolParameter::valueToString(const bool& value) const { return valueText(value); }

// ---------------------------------------------------------------------------
// IntParameter

IntParameter::IntParameter(const char* name, const char* desc, const char* locDesc, int dflt,
                           bool advanced, Configuration* group, int min, int max, const char* tags)
    : TypedParameter(name, desc, locDesc, advanced, group, tags, dflt), min_(min), max_(max) {}

IntParameter::IntParameter(const char* name, const char* desc, int dflt, bool advanced,
                           Configuration* group, int min, int max, const char* tags)
    : IntParameter(name, desc, nullptr, dflt, advanced, group, min, max, tags) {}

IntParameter::IntParameter(const char* name, LocDesc desc, int dflt, bool advanced,
                           Configuration* group, int min, int max, const char* tags)
    : IntParameter(name, nullptr, desc.key, dflt, advanced, group, min, max, tags) {}

// strtol with base 0 accepts "0x10" as 16 and "010" as 8. The caller's errno is saved and restored
// around the call.
bool IntParameter::setParam(const char* text, int priority) {
  if (!text)
    return false;
  int savedErrno = errno;
  errno = 0;
  char* end = nullptr;
  long value = strtol(text, &end, 0);
  // The text must contain digits, end right after them and not overflow long, so "12 " and "12abc"
  // are refused.
  bool whole = end != text && *end == '\0' && errno == 0;
  errno = savedErrno;
  // Catches values that fit in long but not in int, which matters where long is wider than int.
  if (!whole || value < INT_MIN || value > INT_MAX)
    return false;
  return setInt(static_cast<int>(value), priority);
}

// The range applies to every stored value but not to the default. With min 1 and max 10, 11 is
// refused and nothing is stored.
bool IntParameter::setInt(int value, int priority) {
  if (value < min_ || value > max_)
    return false;
  return setValue(value, priority);
}

ConfigParameter* IntParameter::clone(Configuration* into) const {
  return new IntParameter(*this, into);
}

// ---------------------------------------------------------------------------
// EnumParameter

EnumParameter::EnumParameter(const char* name, const char* desc, const char* dfltName,
                             const char* const* names, bool advanced, Configuration* group,
                             const char* tags)
    : IntParameter(name, desc, nullptr, findName(dfltName, names, 0), advanced, group, 0,
                   lastIndex(names), tags),
      names_(names) {}

// The default index falls back to 0 when dfltName is not found, and the range is 0 to
// lastIndex(names).
EnumParameter::EnumParameter(const char* name, LocDesc desc, const char* dfltName,
                             const char* const* names, bool advanced, Configuration* group,
                             const char* tags)
    : IntParameter(name, nullptr, desc.key, findName(dfltName, names, 0), advanced, group, 0,
                   lastIndex(names), tags),
      names_(names) {}

// An owning source gets its names duplicated into ownedNames_ with a null terminator; otherwise
// the clone shares the same borrowed list.
EnumParameter::EnumParameter(const EnumParameter& src, Configuration* into)
    : IntParameter(src, into), names_(src.names_) {
  if (src.ownsStrings()) {
    for (const char* const* n = src.names_; n && *n; n++)
      ownedNames_.push_back(dupText(*n));
    ownedNames_.push_back(nullptr);
    // names_ points into the vector's storage, so ownedNames_ must not grow after this or the
    // pointer would dangle.
    names_ = ownedNames_.data();
  }
}

// Also reached for the null terminator, where free(nullptr) does nothing.
EnumParameter::~EnumParameter() {
  for (char* n : ownedNames_)
    free(n);
}

// The ownership check comes before the base call, because the base call sets the flag that makes
// later calls return early.
void EnumParameter::makeStringsOwned() {
  if (ownsStrings())
    return;
  IntParameter::makeStringsOwned();
  for (const char* const* n = names_; n && *n; n++)
    ownedNames_.push_back(dupText(*n));
  ownedNames_.push_back(nullptr);
  names_ = ownedNames_.data();
}

// With names {"low", "high", null}, "HIGH" gives 1 and "mid" gives dflt.
int EnumParameter::findName(const char* name, const char* const* names, int dflt) {
  if (!name || !names)
    return dflt;
  for (int i = 0; names[i]; i++) {
    if (strcasecmp(names[i], name) == 0)
      return i;
  }
  return dflt;
}

// With {"a", "b", null} the result is 1; an empty or null list gives -1.
int EnumParameter::lastIndex(const char* const* names) {
  int count = 0;
  while (names && names[count])
    count++;
  return count - 1;
}

// -1 marks an unknown name; a known index still passes the 0 to lastIndex range check in setInt.
bool EnumParameter::setParam(const char* text, int priority) {
  int index = findName(text, names_, -1);
  if (index < 0)
    return false;
  return setInt(index, priority);
}

// A value outside the list is shown as a number: with two names, 5 becomes "5".
String EnumParameter::intToString(int value) const {
  if (value < 0 || value > lastIndex(names_))
    return String::format("%d", value);
  return copyString(names_[value]);
}

// Returns null when the effective index lies outside the list.
const char* EnumParameter::getValueName() const {
  int value = getInt();
  if (value < 0 || value > lastIndex(names_))
    return nullptr;
  return names_[value];
}

ConfigParameter* EnumParameter::clone(Configuration* into) const {
  return new EnumParameter(*this, into);
}

// ---------------------------------------------------------------------------
// StringParameter

namespace {

// Runs while the constructor arguments are evaluated, so a null default fails before the parameter
// is registered in any group.
String checkedDefault(const char* name, const char* dflt) {
  PLAT_ASSERT_MSG(dflt, "Default value <null> for %s not allowed", name);
  return copyString(dflt);
}

}  // namespace

StringParameter::StringParameter(const char* name, const char* desc, const char* dflt,
                                 bool advanced, Configuration* group, const char* tags)
    : TypedParameter(name, desc, nullptr, advanced, group, tags, checkedDefault(name, dflt)) {}

StringParameter::StringParameter(const char* name, LocDesc desc, const char* dflt, bool advanced,
                                 Configuration* group, const char* tags)
    : TypedParameter(name, nullptr, desc.key, advanced, group, tags, checkedDefault(name, dflt)) {}

// Invalid UTF-8 throws rather than returning false, while a null text is simply refused.
bool StringParameter::setParam(const char* text, int priority) {
  if (!text)
    return false;
  if (!isValidUtf8(text))
    throw BadUtf8(1, "Bad UTF-8 string for %s", getName());
  return setValue(String(dupText(text)), priority);
}

ConfigParameter* StringParameter::clone(Configuration* into) const {
  return new StringParameter(*this, into);
}

String StringParameter::valueToString(const String& value) const { return valueText(value); }

// ---------------------------------------------------------------------------
// S64Parameter

namespace {

constexpr char kS64Prefix[] = "int64:";
constexpr size_t kS64PrefixLen = sizeof kS64Prefix - 1;
// 6 prefix characters (sizeof minus the terminating null) plus 16 digits, 22 characters in all.
constexpr size_t kS64TextLen = kS64PrefixLen + 16;

// Callers guarantee `count` characters exist. The unsigned char cast keeps isxdigit defined for
// bytes above 127.
bool isHexDigits(const char* text, size_t count) {
  for (size_t i = 0; i < count; i++) {
    if (!isxdigit(static_cast<unsigned char>(text[i])))
      return false;
  }
  return true;
}

}  // namespace

S64Parameter::S64Parameter(const char* name, const char* desc, int64_t dflt, bool advanced,
                           Configuration* group, const char* tags)
    : TypedParameter(name, desc, nullptr, advanced, group, tags, formatValue(dflt)) {}

S64Parameter::S64Parameter(const char* name, LocDesc desc, int64_t dflt, bool advanced,
                           Configuration* group, const char* tags)
    : TypedParameter(name, nullptr, desc.key, advanced, group, tags, formatValue(dflt)) {}

// Converting to uint64_t first gives the two's-complement bits: -1 becomes
// "int64:ffffffffffffffff" and 255 becomes "int64:00000000000000ff".
String S64Parameter::formatValue(int64_t value) {
  return String::format("%s%016llx", kS64Prefix,
                        static_cast<unsigned long long>(static_cast<uint64_t>(value)));
}

// The prefixed form is stored verbatim, so upper-case digits are kept and compare as a different
// text from the lower-case form.
bool S64Parameter::setParam(const char* text, int priority) {
  if (!text)
    return false;
  if (strncmp(text, kS64Prefix, kS64PrefixLen) == 0 && strlen(text) == kS64TextLen) {
    if (!isHexDigits(text + kS64PrefixLen, 16))
      return false;
    return TypedParameter::setValue(String(dupText(text)), priority);
  }
  MBuf<unsigned char> bytes;
  if (!hexToBin(text, bytes) || bytes.length() != 8)
    return false;
  uint64_t value = 0;
  // Walking from byte 7 down leaves byte 0 least significant, so "0100000000000000" gives 1. The
  // int64 setValue then re-formats the value with the prefix.
  for (int i = 7; i >= 0; i--)
    value = value << 8 | bytes.data()[i];
  return setValue(static_cast<int64_t>(value), priority);
}

// Reads the stored digits most significant first, the inverse of formatValue. A malformed
// effective text gives 0.
int64_t S64Parameter::getValue() const {
  const char* text = effective().get();
  if (!text || strlen(text) != kS64TextLen)
    return 0;
  unsigned char bytes[8];
  if (!hexToBin(text + kS64PrefixLen, 8, bytes))
    return 0;
  uint64_t value = 0;
  for (unsigned char b : bytes)
    value = value << 8 | b;
  return static_cast<int64_t>(value);
}

ConfigParameter* S64Parameter::clone(Configuration* into) const {
  return new S64Parameter(*this, into);
}

String S64Parameter::valueToString(const String& value) const { return valueText(value); }

// ---------------------------------------------------------------------------
// BinaryParameter

BinaryParameter::BinaryParameter(const char* name, const char* desc, int length, const void* data,
                                 bool advanced, Configuration* group, const char* tags)
    : TypedParameter(name, desc, nullptr, advanced, group, tags,
                     MBuf<unsigned char>(static_cast<const unsigned char*>(data), length)) {}

BinaryParameter::BinaryParameter(const char* name, LocDesc desc, int length, const void* data,
                                 bool advanced, Configuration* group, const char* tags)
    : TypedParameter(name, nullptr, desc.key, advanced, group, tags,
                     MBuf<unsigned char>(static_cast<const unsigned char*>(data), length)) {}

// hexToBin alone decides which texts are accepted.
bool BinaryParameter::setParam(const char* text, int priority) {
  if (!text)
    return false;
  MBuf<unsigned char> bytes;
  if (!hexToBin(text, bytes))
    return false;
  return TypedParameter::setValue(bytes, priority);
}

bool BinaryParameter::setValue(const void* data, int length, int priority) {
  return TypedParameter::setValue(
      MBuf<unsigned char>(static_cast<const unsigned char*>(data), length), priority);
}

// Present entries show only "<binary>" and absent ones give null. getAllValues still yields hex,
// so copyValuesFrom keeps working.
String BinaryParameter::getStringAt(int priority) const {
  if (!hasPriority(priority))
    return String();
  return copyString("<binary>");
}

// out's memory is reused when it has storage, the value fits, and either the value fills at least
// half of it or it is under 128 bytes. With 200 bytes on hand, an 80-byte value is reallocated
// while a 120-byte value reuses them.
void BinaryParameter::getValue(MBuf<unsigned char>& out) const {
  const MBuf<unsigned char>& value = effective();
  int length = value.length();
  int have = out.length();
  if (out.data() && length <= have && (length >= have / 2 || have < 128)) {
    if (length > 0)
      memmove(out.data(), value.data(), static_cast<size_t>(length));
    out.shrinkInPlace(length);
  } else {
    out.assign(value.data(), length);
  }
  // Set on both paths, so out always reflects the effective value's secure flag.
  out.setSecure(value.secure());
}

ConfigParameter* BinaryParameter::clone(Configuration* into) const {
  return new BinaryParameter(*this, into);
}

String BinaryParameter::valueToString(const MBuf<unsigned char>& value) const {
  return valueText(value);
}

}  // namespace plat
