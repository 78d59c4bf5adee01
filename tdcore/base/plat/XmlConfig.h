// The XML form of the configuration: every parameter with its type,
// description, flags, bounds, options and values at their priorities, as
// printed for "-help xml"; and the reader that creates parameters from it.
#pragma once

#include <cstdio>

#include "plat/String.h"

namespace rdr {
class StrWriter;
class MemOutStream;
}  // namespace rdr

namespace plat {

class Configuration;
class ConfigParameter;

namespace XmlConfig {

// Chooses the parameters written or the elements read; false skips one.
class Filter {
public:
  virtual ~Filter();
  virtual bool accept(const char* name, const char* typeName, bool advanced) = 0;
};

// The document for the group and its children; parameters whose names begin
// with '_' only with includeHidden; a null filter accepts everything.
String write(Configuration* group, bool includeHidden, bool useLocKeys, Filter* filter);

// Creates owned parameters in the group from a document; throws plat::Exception
// ("XML error %i:%i %s", "Incompatible XML config", or a refused value).
void read(Configuration* group, const char* text, Filter* filter);

// The "-help xml" output: the group without hidden parameters, no keys, no filter.
void writeHelp(Configuration* group, FILE* out);

}  // namespace XmlConfig

// Writes the head on construction and the tail on destruction.
class XmlConfigWriter {
public:
  XmlConfigWriter(rdr::StrWriter& out, bool useLocKeys);
  ~XmlConfigWriter();
  XmlConfigWriter(const XmlConfigWriter&) = delete;
  XmlConfigWriter& operator=(const XmlConfigWriter&) = delete;

  void writeParams(Configuration* group, bool includeHidden, XmlConfig::Filter* filter);
  void writeParam(ConfigParameter* param);

private:
  rdr::StrWriter& out_;
  bool useLocKeys_;
};

}  // namespace plat
