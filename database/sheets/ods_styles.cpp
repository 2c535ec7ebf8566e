// A data style is a plain number format only when it is a number style
// whose one number element has fixed decimals and one integer digit, or a
// scientific number with one integer digit; conditions (style:map), text
// around the number, fractions, and every other kind of data style (date,
// time, percentage, currency, boolean, text) make it one the reader refuses.
#include "ods_styles.h"

#include <cstdlib>

#include "database_errors.h"
#include "ods_names.h"

namespace kelvane {
namespace {

// Turns the style elements of a part into two tables: number formats by data style name, and cell
// styles that refer to a data style or a parent by name. A cell style is complete at its start
// tag, while a data style is built up over its child elements and stored when it closes. The names
// are resolved only in format_of, so a style may refer to one that comes later, or in another part
// read into the same tables.
constexpr std::size_t kMostStyles = 65536;
// Ends the walk through parents that name each other in a circle.
constexpr int kMostParents = 16;

// `absent` stands in only for a missing attribute; one that does not begin with a number reads as
// 0.
int number_attribute(const char** attributes, std::string_view space, std::string_view local, int absent) {
  const char* value = xml_attribute(attributes, ods::qualified(space, local));
  return value ? std::atoi(value) : absent;
}

// A missing attribute and an empty one look the same to callers; format_of takes an empty name to
// mean that none was given.
std::string text_attribute(const char** attributes, std::string_view space, std::string_view local) {
  const char* value = xml_attribute(attributes, ods::qualified(space, local));
  return value ? value : "";
}

bool is_data_style(std::string_view local) {
  return local == "number-style" || local == "percentage-style" || local == "currency-style" ||
         local == "date-style" || local == "time-style" || local == "boolean-style" || local == "text-style";
}

}  // namespace

// The nearest data style wins: if "a" names none and its parent "b" names "N2", the second step
// returns the format of N2. A data style that is named but unknown ends the search with null
// rather than trying the parent. The pointer leads into a std::map, whose entries stay in place as
// others are added.
const NumberFormat* OdsStyles::format_of(const std::string& cell_style) const {
  std::string name = cell_style;
  for (int step = 0; step < kMostParents && !name.empty(); ++step) {
    const auto style = cell_styles_.find(name);
    if (style == cell_styles_.end()) return nullptr;
    if (!style->second.data_style.empty()) {
      const auto format = data_styles_.find(style->second.data_style);
      return format == data_styles_.end() ? nullptr : &format->second;
    }
    name = style->second.parent;
  }
  return nullptr;
}

// A name that is added again replaces the earlier format, so the part read last wins. Cell styles
// work the same way.
void OdsStyles::add_data_style(const std::string& name, NumberFormat format) { data_styles_[name] = std::move(format); }

void OdsStyles::add_cell_style(const std::string& name, CellStyle style) { cell_styles_[name] = std::move(style); }

// Above depth 0, whatever opens belongs to the data style being read. start_data_style sets the
// depth to 1, nested elements raise it, and end() lowers it again.
void OdsStyleHandler::start(std::string_view name, const char** attributes) {
  if (depth_ > 0) {
    ++depth_;
    start_in_data_style(name, attributes);
    return;
  }
  const std::string_view local = xml_local_name(name);
  if (name.starts_with(ods::kNumber) && is_data_style(local)) {
    start_data_style(local, attributes);
  } else if (ods::is(name, ods::kStyle, "style") && text_attribute(attributes, ods::kStyle, "family") == "table-cell") {
    // Cell styles and data styles share this count, which runs over one handler's whole part.
    if (++style_count_ > kMostStyles) {
      throw DatabaseError("spreadsheet \"" + archive_.path() + "\", part " + part_ + ": more than " +
                          std::to_string(kMostStyles) + " styles");
    }
    styles_.add_cell_style(text_attribute(attributes, ods::kStyle, "name"),
                           {text_attribute(attributes, ods::kStyle, "data-style-name"),
                            text_attribute(attributes, ods::kStyle, "parent-style-name")});
  }
}

// Resets what the previous data style left behind. `plain_` starts out true for a number style
// alone, and later elements can only clear it. "date-style" becomes the kind "date", so the code
// reads "date style " and the name.
void OdsStyleHandler::start_data_style(std::string_view local, const char** attributes) {
  if (++style_count_ > kMostStyles) {
    throw DatabaseError("spreadsheet \"" + archive_.path() + "\", part " + part_ + ": more than " +
                        std::to_string(kMostStyles) + " styles");
  }
  depth_ = 1;
  style_name_ = text_attribute(attributes, ods::kStyle, "name");
  style_kind_ = std::string(local.substr(0, local.find('-')));
  plain_ = local == "number-style";
  number_seen_ = false;
  format_ = NumberFormat{};
  format_.code = style_kind_ + " style " + style_name_;
}

void OdsStyleHandler::start_in_data_style(std::string_view name, const char** attributes) {
  if (ods::is(name, ods::kNumber, "text")) {
    in_literal_ = true;
  } else if (ods::is(name, ods::kNumber, "number") && !number_seen_) {
    number_seen_ = true;
    // Here -1 means that no fixed number of decimals was given, and the kind then stays as it was.
    // The least number of decimals defaults to the same value, so 2 places with a minimum of 0 is
    // not plain, as the digits shown would vary.
    const int decimals = number_attribute(attributes, ods::kNumber, "decimal-places", -1);
    const int least = number_attribute(attributes, ods::kLoExt, "min-decimal-places", decimals);
    const int integer_digits = number_attribute(attributes, ods::kNumber, "min-integer-digits", 1);
    plain_ &= integer_digits == 1 && least == decimals;
    if (decimals >= 0) {
      format_.kind = NumberFormat::Kind::kFixed;
      format_.decimals = decimals;
    }
  } else if (ods::is(name, ods::kNumber, "scientific-number") && !number_seen_) {
    number_seen_ = true;
    plain_ &= number_attribute(attributes, ods::kNumber, "min-integer-digits", 1) == 1;
    format_.kind = NumberFormat::Kind::kScientific;
    format_.decimals = std::max(0, number_attribute(attributes, ods::kNumber, "decimal-places", 0));
    format_.exponent_digits = std::max(1, number_attribute(attributes, ods::kNumber, "min-exponent-digits", 2));
  } else if (!ods::is(name, ods::kStyle, "text-properties")) {
    // A second number, a fraction, a condition, embedded text, a fill.
    plain_ = false;
  }
}

// A style with one number inside goes 1, 2, 1, 0, and reaching 0 stores it. End tags outside a
// data style are ignored, since start() did not count their elements.
void OdsStyleHandler::end(std::string_view name) {
  if (depth_ == 0) return;
  if (ods::is(name, ods::kNumber, "text")) in_literal_ = false;
  if (--depth_ == 0) end_data_style();
}

void OdsStyleHandler::text(std::string_view chars) {
  // Text around the number ("kg", a minus sign drawn apart) is not shown
  // by the reader: the style is not plain.
  if (depth_ > 0 && in_literal_ && !chars.empty()) plain_ = false;
}

void OdsStyleHandler::end_data_style() {
  // Overrides the kind that a number element set, so a number with text around it is not taken for
  // a fixed one.
  if (!plain_) format_.kind = NumberFormat::Kind::kOther;
  styles_.add_data_style(style_name_, format_);
}

}  // namespace kelvane
