// What an OpenDocument spreadsheet's styles say about numbers: each data
// style as a number format, and each cell style's data style (through its
// parents).
#pragma once

#include <map>
#include <string>
#include <string_view>

#include "sheet_number_format.h"
#include "xml_part.h"

namespace kelvane {

class OdsStyles {
 public:
  // The number format of cell style `cell_style`; nothing (General) where
  // it names no data style.
  const NumberFormat* format_of(const std::string& cell_style) const;

  struct CellStyle {
    std::string data_style;
    std::string parent;
  };

  void add_data_style(const std::string& name, NumberFormat format);
  void add_cell_style(const std::string& name, CellStyle style);

 private:
  std::map<std::string, NumberFormat> data_styles_;
  std::map<std::string, CellStyle> cell_styles_;
};

// Collects the styles of a part (styles.xml, or content.xml's automatic
// styles) into `styles`; a handler of the whole part passes its elements on.
class OdsStyleHandler : public XmlHandler {
 public:
  OdsStyleHandler(OdsStyles& styles, ZipArchive& archive, const std::string& part)
      : styles_(styles), archive_(archive), part_(part) {}

  void start(std::string_view name, const char** attributes) override;
  void end(std::string_view name) override;
  void text(std::string_view chars) override;

 private:
  void start_data_style(std::string_view local, const char** attributes);
  void start_in_data_style(std::string_view name, const char** attributes);
  void end_data_style();

  OdsStyles& styles_;
  ZipArchive& archive_;
  const std::string& part_;
  // The data style being read: its name, kind and what its parts said.
  std::string style_name_;
  std::string style_kind_;
  int depth_ = 0;
  std::size_t style_count_ = 0;
  bool plain_ = true;
  bool number_seen_ = false;
  bool in_literal_ = false;
  NumberFormat format_;
};

}  // namespace kelvane
