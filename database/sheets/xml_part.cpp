// Exceptions must not cross expat's C frames: a handler's exception is kept,
// the parser stopped, and the exception thrown again once expat returns.
#include "xml_part.h"

#include <expat.h>

#include <cstdint>
#include <cstring>
#include <exception>
#include <memory>
#include <type_traits>

#include "database_errors.h"

namespace kelvane {
namespace {

// An XML name cannot contain '|', though a namespace URI may, so the last '|' in a joined name is
// where the local part begins.
constexpr char kSeparator = '|';
// Expat holds a tag, a comment or an attribute value whole until its end:
// one longer than this would hold the whole part in memory.
constexpr std::int64_t kMostPending = std::int64_t{32} << 20;

struct ParserFreer {
  void operator()(XML_Parser parser) const { XML_ParserFree(parser); }
};

// One parse of one part. The constructor gives expat the address of this object as user data, so
// the object must stay where it was built until the parser is freed; the strings and the handler
// are held by reference and must outlive it.
class ExpatRun {
 public:
  ExpatRun(XmlHandler& handler, const std::string& file, const std::string& part)
      : handler_(handler), file_(file), part_(part), parser_(XML_ParserCreateNS(nullptr, kSeparator)) {
    if (!parser_) throw DatabaseError("spreadsheet \"" + file + "\", part " + part + ": out of memory");
    XML_SetUserData(parser_.get(), this);
    XML_SetElementHandler(parser_.get(), &ExpatRun::on_start, &ExpatRun::on_end);
    XML_SetCharacterDataHandler(parser_.get(), &ExpatRun::on_text);
    XML_SetCommentHandler(parser_.get(), &ExpatRun::on_comment);
    // Spreadsheets never declare a document type: one that does is refused
    // before any entity of it is defined or fetched.
    XML_SetStartDoctypeDeclHandler(parser_.get(), &ExpatRun::on_doctype);
    XML_SetParamEntityParsing(parser_.get(), XML_PARAM_ENTITY_PARSING_NEVER);
  }

  // The order of the checks matters. A handler's exception stops the parser, which expat also
  // reports as an error status, so failure_ is looked at first; otherwise the real cause would be
  // told as damaged XML.
  void feed(std::string_view bytes, bool last) {
    const XML_Status status = XML_Parse(parser_.get(), bytes.data(), static_cast<int>(bytes.size()), last);
    if (failure_) std::rethrow_exception(failure_);
    fed_ += static_cast<std::int64_t>(bytes.size());
    // Example: 40 MiB fed with the last event begun at 5 MiB leaves 35 MiB pending, past the 32
    // allowed. The test runs after a piece is parsed, so the limit can be overshot by up to one
    // piece.
    if (status == XML_STATUS_OK && fed_ - last_event_ > kMostPending) {
      throw DatabaseError("spreadsheet \"" + file_ + "\", part " + part_ + ": a tag, comment or value longer than " +
                          std::to_string(kMostPending >> 20) + " MiB, as no spreadsheet holds");
    }
    if (status != XML_STATUS_OK) {
      throw DatabaseError("spreadsheet \"" + file_ + "\", part " + part_ + " line " +
                          std::to_string(XML_GetCurrentLineNumber(parser_.get())) + ": the XML is damaged (" +
                          XML_ErrorString(XML_GetErrorCode(parser_.get())) + ")");
    }
  }

 private:
  template <typename Call>
  static void guarded(void* self, Call call) {
    auto& run = *static_cast<ExpatRun*>(self);
    // Expat may still make some calls after a stop, such as the end of an empty element whose
    // start failed; they must neither reach the handler nor replace the first exception.
    if (run.failure_) return;
    run.last_event_ = XML_GetCurrentByteIndex(run.parser_.get());
    try {
      call(run);
    } catch (...) {
      run.failure_ = std::current_exception();
      XML_StopParser(run.parser_.get(), XML_FALSE);
    }
  }

  static void XMLCALL on_start(void* self, const XML_Char* name, const XML_Char** attributes) {
    guarded(self, [&](ExpatRun& run) { run.handler_.start(name, attributes); });
  }
  static void XMLCALL on_end(void* self, const XML_Char* name) {
    guarded(self, [&](ExpatRun& run) { run.handler_.end(name); });
  }
  // The text is not null-terminated, hence the length, and expat may split one run of text over
  // several calls, so a handler has to join them.
  static void XMLCALL on_text(void* self, const XML_Char* text, int length) {
    guarded(self, [&](ExpatRun& run) { run.handler_.text(std::string_view(text, static_cast<std::size_t>(length))); });
  }
  // Does nothing but let guarded() move last_event_ on, so that many short comments in a row are
  // not taken for one long pending item.
  static void XMLCALL on_comment(void* self, const XML_Char*) {
    guarded(self, [](ExpatRun&) {});
  }
  static void XMLCALL on_doctype(void* self, const XML_Char*, const XML_Char*, const XML_Char*, int) {
    guarded(self, [](ExpatRun& run) {
      throw DatabaseError("spreadsheet \"" + run.file_ + "\", part " + run.part_ +
                          ": the XML declares a document type (DTD), which no spreadsheet does; it is not read");
    });
  }

  XmlHandler& handler_;
  const std::string& file_;
  const std::string& part_;
  std::unique_ptr<std::remove_pointer_t<XML_Parser>, ParserFreer> parser_;
  std::exception_ptr failure_;
  std::int64_t fed_ = 0;
  std::int64_t last_event_ = 0;  // where the last element, text or comment began
};

}  // namespace

// Expat passes names and values in turn, ended by a null: name, value, name, value, null. Hence
// the step of two.
const char* xml_attribute(const char** attributes, std::string_view name) {
  for (const char** at = attributes; at && *at; at += 2) {
    if (name == at[0]) return at[1];
  }
  return nullptr;
}

std::string_view xml_local_name(std::string_view name) {
  const std::size_t separator = name.rfind(kSeparator);
  return separator == std::string_view::npos ? name : name.substr(separator + 1);
}

void parse_xml_part(ZipArchive& archive, const std::string& part, XmlHandler& handler) {
  ExpatRun run(handler, archive.path(), part);
  archive.read(part, [&](std::string_view piece) { run.feed(piece, false); });
  // The empty last piece tells expat the input is over; an element left open or a part without any
  // content fails here. The handler has by then seen events of a part that may still prove
  // damaged, so its results count only once this returns.
  run.feed({}, true);
}

}  // namespace kelvane
