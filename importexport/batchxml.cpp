#include "importexport/batchxml.h"

#include <libxml/parser.h>
#include <libxml/xmlerror.h>

#include <climits>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

namespace karvel {
namespace {

struct TParserFree {
  void operator()(xmlParserCtxt* context) const { xmlFreeParserCtxt(context); }
};

// Errors go to the context's last error, never to stderr; no network, no DTD loading, no
// entity substitution: references stay nodes and are read below within a budget.
constexpr int kParseOptions = XML_PARSE_NONET | XML_PARSE_NOERROR | XML_PARSE_NOWARNING;

std::string TrimmedMessage(const char* message) {
  std::string text = message ? message : "";
  while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
    text.pop_back();
  return text.empty() ? "malformed XML" : text;
}

std::string ErrorText(const xmlError* error) {
  if (!error) return "malformed XML";
  return "line " + std::to_string(error->line) + ", column " + std::to_string(error->int2) + ": " +
         TrimmedMessage(error->message);
}

// Keeps the first error: the ones after it mostly follow from it ("Premature end of
// data" after a tag mismatch).
void KeepFirstError(void* data, xmlError* error) {
  auto* context = static_cast<xmlParserCtxt*>(data);
  auto* first = static_cast<std::string*>(context ? context->_private : nullptr);
  if (first && first->empty() && error && error->level >= XML_ERR_ERROR) *first = ErrorText(error);
}

const char* AsChars(const xmlChar* text) { return reinterpret_cast<const char*>(text); }

// Entity references were checked for amplification by the parser; the budget only
// guards this walk against anything the parser let through.
struct TTextBudget {
  std::size_t Nodes = 100000;
  int Depth = 0;
};

void AppendText(const xmlNode* node, std::string& out, TTextBudget& budget) {
  for (; node; node = node->next) {
    if (budget.Nodes == 0) return;
    --budget.Nodes;
    if (node->type == XML_TEXT_NODE || node->type == XML_CDATA_SECTION_NODE) {
      if (node->content) out += AsChars(node->content);
    } else if (node->type == XML_ENTITY_REF_NODE && node->children && budget.Depth < 16) {
      // The child of a reference is its declaration; the declaration's children are
      // the parsed replacement.
      const auto* entity = reinterpret_cast<const xmlEntity*>(node->children);
      ++budget.Depth;
      AppendText(entity->children, out, budget);
      --budget.Depth;
    }
  }
}

}  // namespace

TBatchXmlResult ParseBatchXml(std::span<const std::uint8_t> bytes) {
  TBatchXmlResult result;
  if (bytes.size() > static_cast<std::size_t>(INT_MAX)) {
    result.Error = "file too large";
    return result;
  }
  std::unique_ptr<xmlParserCtxt, TParserFree> context(xmlNewParserCtxt());
  if (!context) {
    result.Error = "out of memory";
    return result;
  }
  std::string firstError;
  context->_private = &firstError;
  context->sax->serror = &KeepFirstError;
  // A null encoding lets the BOM or the declaration decide, as the file was written.
  // An empty span may have no data pointer, which the parser takes for no buffer at all.
  const char* data = bytes.empty() ? "" : reinterpret_cast<const char*>(bytes.data());
  result.Document.reset(xmlCtxtReadMemory(context.get(), data, static_cast<int>(bytes.size()),
                                          nullptr, nullptr, kParseOptions));
  if (!result.Document) {
    result.Error = firstError.empty() ? ErrorText(xmlCtxtGetLastError(context.get())) : firstError;
  }
  return result;
}

TBatchXmlResult ReadBatchXmlFile(const std::string& path) {
  std::error_code ec;
  const bool regular = std::filesystem::is_regular_file(path, ec);
  const std::uintmax_t size = regular ? std::filesystem::file_size(path, ec) : 0;
  TBatchXmlResult result;
  if (!regular || ec) {
    result.Error = "cannot read " + path;
    return result;
  }
  if (size > kMaxBatchFileSize) {
    result.Error = path + " is larger than 64 MiB";
    return result;
  }
  std::ifstream in(path, std::ios::binary);
  const std::vector<std::uint8_t> bytes{std::istreambuf_iterator<char>(in),
                                        std::istreambuf_iterator<char>()};
  if (in.bad() || !in.is_open()) {
    result.Error = "cannot read " + path;
    return result;
  }
  return ParseBatchXml(bytes);
}

bool IsElementNamed(const xmlNode* node, std::string_view name) {
  if (!node || node->type != XML_ELEMENT_NODE || !node->name) return false;
  const std::string_view own = AsChars(node->name);
  if (own.size() != name.size()) return false;
  for (std::size_t i = 0; i < own.size(); ++i) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c + 32) : c; };
    if (lower(own[i]) != lower(name[i])) return false;
  }
  return true;
}

std::optional<std::string> AttributeText(const xmlNode* element, std::string_view name) {
  if (!element || element->type != XML_ELEMENT_NODE) return std::nullopt;
  for (const xmlAttr* attr = element->properties; attr; attr = attr->next) {
    if (!attr->name || AsChars(attr->name) != name) continue;
    std::string text;
    TTextBudget budget;
    AppendText(attr->children, text, budget);
    return text;
  }
  return std::nullopt;
}

std::optional<std::string> ChildElementText(const xmlNode* element, std::string_view name) {
  if (!element) return std::nullopt;
  for (const xmlNode* child = element->children; child; child = child->next) {
    if (child->type != XML_ELEMENT_NODE || !child->name || AsChars(child->name) != name) continue;
    std::string text;
    TTextBudget budget;
    AppendText(child->children, text, budget);
    return text;
  }
  return std::nullopt;
}

long LineOf(const xmlNode* node) { return node ? xmlGetLineNo(node) : 0; }

}  // namespace karvel
