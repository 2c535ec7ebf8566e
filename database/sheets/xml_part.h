// One XML part of a zip file read as a stream of elements through expat:
// no tree of the whole part is built, and a part with a document type
// declaration (where entities and external references live) is refused.
#pragma once

#include <string>
#include <string_view>

#include "zip_archive.h"

namespace kelvane {

// Element and attribute names arrive as "namespace|local" ("local" alone
// for a name without a namespace).
class XmlHandler {
 public:
  virtual ~XmlHandler() = default;
  virtual void start(std::string_view name, const char** attributes) = 0;
  virtual void end(std::string_view name) = 0;
  virtual void text(std::string_view) {}
};

// The value of attribute `name` ("namespace|local"), or nothing.
const char* xml_attribute(const char** attributes, std::string_view name);

// The local part of a "namespace|local" name.
std::string_view xml_local_name(std::string_view name);

// Throws DatabaseError naming the file and the part when the part is not
// well-formed XML, declares a document type, or breaks the archive's
// limits; what a handler throws is passed on.
void parse_xml_part(ZipArchive& archive, const std::string& part, XmlHandler& handler);

}  // namespace kelvane
