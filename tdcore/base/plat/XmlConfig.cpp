/*
 * Turns a configuration group into an XML document and builds parameters back from one. Writing
 * goes from write to XmlConfigWriter. Its constructor and destructor emit the <config> head and
 * tail, and writeParams gathers the parameters of the group and its children, drops hidden or
 * filtered ones, sorts them by name ignoring case and passes each to writeParam. writeParam emits
 * one element per parameter, with its attributes, value children and enum options. Reading parses
 * the text, checks each element, creates a parameter of the named type, has the group adopt it,
 * and then applies its values at their priorities; both sides use the same element and attribute
 * names.
 */
#include "plat/XmlConfig.h"

#include <strings.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "loc/Localize.h"
#include "plat/ConfigParameter.h"
#include "plat/Configuration.h"
#include "plat/Exception.h"
#include "rdr/MemOutStream.h"
#include "rdr/StrWriter.h"
#include "xml/XmlEscaper.h"
#include "xml/XmlNode.h"

namespace plat {

XmlConfig::Filter::~Filter() = default;

// ---------------------------------------------------------------------------
// Writing

XmlConfigWriter::XmlConfigWriter(rdr::StrWriter& out, bool useLocKeys)
    : out_(out), useLocKeys_(useLocKeys) {
  // The head goes out at construction, so even an empty group yields a complete document once the
  // writer is destroyed.
  out_.append("<?xml version=\"1.0\"?>\n<config>\n");
}

XmlConfigWriter::~XmlConfigWriter() { out_.append("</config>\n"); }

namespace {

// Depth first: a group's own parameters, in list order, come before those of its children.
void collect(Configuration* group, std::vector<ConfigParameter*>& params) {
  for (ConfigParameter* p = group->head(); p; p = p->getNext())
    params.push_back(p);
  for (Configuration* child : group->getChildren())
    collect(child, params);
}

}  // namespace

void XmlConfigWriter::writeParams(Configuration* group, bool includeHidden,
                                  XmlConfig::Filter* filter) {
  std::vector<ConfigParameter*> params;
  collect(group, params);
  // Hidden names are dropped before the filter is asked, so the filter sees them only when
  // includeHidden is set.
  std::erase_if(params, [&](ConfigParameter* p) {
    if (!includeHidden && p->getName()[0] == '_')
      return true;
    return filter && !filter->accept(p->getName(), p->typeName(), p->getAdvancedFlag());
  });
  // Being stable, the sort keeps names that are equal ignoring case in their depth-first
  // collection order.
  std::stable_sort(params.begin(), params.end(), [](ConfigParameter* a, ConfigParameter* b) {
    return strcasecmp(a->getName(), b->getName()) < 0;
  });
  for (ConfigParameter* p : params)
    writeParam(p);
}

void XmlConfigWriter::writeParam(ConfigParameter* param) {
  XmlEscaper escaper;
  // Each escaped text is copied out before the escaper is used again.
  std::string name = escaper.escapeUtf8(param->getName());
  const char* descAttr = "description";
  std::string desc;
  // locDesc replaces description only when keys are wanted and the parameter has one.
  if (useLocKeys_ && param->getLocDesc()) {
    descAttr = "locDesc";
    desc = escaper.escapeUtf8(param->getLocDesc());
  } else {
    desc = escaper.escapeUtf8(param->getDescription());
  }
  // %-6s pads the type name to six characters so that the name attribute lines up across elements,
  // as in "<bool   name="; the later attributes each start a new line indented by eight spaces.
  out_.appendf("<%-6s name=\"%s\"\n        %s=\"%s\"\n        advanced=\"%s\"", param->typeName(),
               name.c_str(), descAttr, desc.c_str(), param->getAdvancedFlag() ? "true" : "false");
  // flags is written only when there are tags, joined by commas, which is the text read later
  // passes to setTags.
  if (!param->getTags().empty()) {
    std::string tags;
    for (const std::string& tag : param->getTags()) {
      if (!tags.empty())
        tags += ",";
      tags += tag;
    }
    out_.appendf("\n        flags=\"%s\"", escaper.escapeUtf8(tags.c_str()));
  }
  // Only integer parameters carry bounds; read falls back to INT_MIN and INT_MAX when they are
  // absent.
  if (auto* ip = dynamic_cast<IntParameter*>(param))
    out_.appendf("\n        min=\"%i\"\n        max=\"%i\"", ip->getMin(), ip->getMax());
  out_.append(">\n");
  // One value element per stored priority; read refuses an element that has none.
  for (const auto& [priority, text] : param->getAllValues())
    out_.appendf("    <value data=\"%s\" priority=\"%i\"/>\n", escaper.escapeUtf8(text.c_str()),
                 priority);
  if (auto* ep = dynamic_cast<EnumParameter*>(param)) {
    // The option names form a null-terminated array; a null array writes no options.
    for (const char* const* n = ep->getNames(); n && *n; ++n)
      out_.appendf("    <opt data=\"%s\"/>\n", escaper.escapeUtf8(*n));
  }
  out_.appendf("</%s>\n", param->typeName());
}

String XmlConfig::write(Configuration* group, bool includeHidden, bool useLocKeys,
                        Filter* filter) {
  rdr::MemOutStream os;
  rdr::StrWriter out(&os);
  {
    XmlConfigWriter writer(out, useLocKeys);
    // A null group gives just the head and the tail.
    if (group)
      writer.writeParams(group, includeHidden, filter);
  }
  return os.takeString().data;
}

void XmlConfig::writeHelp(Configuration* group, FILE* out) {
  String text = write(group, false, false, nullptr);
  fputs(text.c_str(), out);
}

// ---------------------------------------------------------------------------
// Reading

namespace {

[[noreturn]] void incompatible() { throw Exception("Incompatible XML config"); }

int readInt(const char* text, int dflt) {
  // A missing attribute gives the default. Text that strtoll cannot read gives 0, and values
  // beyond int are clamped, so "5000000000" becomes INT_MAX.
  if (!text)
    return dflt;
  long long v = strtoll(text, nullptr, 10);
  return static_cast<int>(std::clamp<long long>(v, INT_MIN, INT_MAX));
}

}  // namespace

void XmlConfig::read(Configuration* group, const char* text, Filter* filter) {
  // Parameters owned from an earlier read are dropped first, so they are gone even when this text
  // then fails to parse.
  group->clearOwnedParams();
  XmlResults r;
  XmlNode config = XmlNode::parse(text, "config", &r);
  if (r.error != XmlErrorNone)
    throw Exception(1, "XML error %i:%i %s", r.line, r.column, XmlNode::errorText(r.error));
  // Children are read by index until childAt returns an empty node.
  for (int i = 0;; ++i) {
    XmlNode element = config.childAt(i);
    if (element.isEmpty())
      break;
    const char* typeName = element.name();
    const char* name = element.attribute("name");
    const char* description = element.attribute("description");
    const char* key = element.attribute("locDesc");
    const char* advancedText = element.attribute("advanced");
    bool advanced = advancedText && strcasecmp(advancedText, "true") == 0;
    const char* flags = element.attribute("flags");
    int valueCount = element.childCount("value");
    // These checks run before the filter, so an incomplete element fails the whole read even if it
    // would have been skipped.
    if (!name || (!description && !key) || valueCount == 0)
      incompatible();
    // The key goes to loc::translate before filtering, so skipped elements reach it too.
    if (key)
      loc::translate(key, __FILE__, __LINE__, false);
    if (filter && !filter->accept(name, typeName, advanced))
      continue;

    // The element name picks the type, ignoring case, and a locDesc key is used in preference to
    // description. Initial values are neutral because the real values come from the value
    // children.
    std::shared_ptr<ConfigParameter> param;
    if (strcasecmp(typeName, "string") == 0) {
      param = key ? std::make_shared<StringParameter>(name, LocDesc(key), "", advanced, group)
                  : std::make_shared<StringParameter>(name, description, "", advanced, group);
    } else if (strcasecmp(typeName, "bool") == 0) {
      param = key ? std::make_shared<BoolParameter>(name, LocDesc(key), false, advanced, group)
                  : std::make_shared<BoolParameter>(name, description, false, advanced, group);
    } else if (strcasecmp(typeName, "int") == 0) {
      // The bounds default to the full int range.
      int min = readInt(element.attribute("min"), INT_MIN);
      int max = readInt(element.attribute("max"), INT_MAX);
      param = key ? std::make_shared<IntParameter>(name, LocDesc(key), 0, advanced, group, min, max)
                  : std::make_shared<IntParameter>(name, description, 0, advanced, group, min, max);
    } else if (strcasecmp(typeName, "enum") == 0) {
      std::vector<const char*> options;
      int index = 0;
      for (XmlNode opt = element.child("opt", &index); !opt.isEmpty();
           opt = element.child("opt", &index)) {
        const char* data = opt.attribute("data");
        // An opt without data becomes an empty name, which keeps the option count.
        options.push_back(data ? data : "");
      }
      // Null-terminates the array, the form EnumParameter takes and the writer walks.
      options.push_back(nullptr);
      param = key ? std::make_shared<EnumParameter>(name, LocDesc(key), "", options.data(),
                                                    advanced, group)
                  : std::make_shared<EnumParameter>(name, description, "", options.data(),
                                                    advanced, group);
      param->makeStringsOwned();  // before the option texts go away with the tree
    } else if (strcasecmp(typeName, "binary") == 0) {
      param = key ? std::make_shared<BinaryParameter>(name, LocDesc(key), 0, nullptr, advanced,
                                                      group)
                  : std::make_shared<BinaryParameter>(name, description, 0, nullptr, advanced,
                                                      group);
    } else if (strcasecmp(typeName, "s64") == 0) {
      param = key ? std::make_shared<S64Parameter>(name, LocDesc(key), 0, advanced, group)
                  : std::make_shared<S64Parameter>(name, description, 0, advanced, group);
    } else {
      incompatible();
    }
    param->setTags(flags);
    // Runs for every type; the enum branch also calls it earlier because its options vector ends
    // with that branch.
    param->makeStringsOwned();
    // Values are applied only after the group has adopted the parameter. If a later element fails,
    // the parameters already adopted stay in the group.
    group->adopt(param);

    int index = 0;
    for (XmlNode value = element.child("value", &index); !value.isEmpty();
         value = element.child("value", &index)) {
      const char* data = value.attribute("data");
      const char* priority = value.attribute("priority");
      // Each value needs both attributes; a missing one throws, and earlier parameters and values
      // stay in place.
      if (!data || !priority)
        incompatible();
      // Values are applied in document order. readInt turns the priority text into a clamped int,
      // and setParam may refuse the value by throwing.
      param->setParam(data, readInt(priority, 0));
    }
  }
}

}  // namespace plat
