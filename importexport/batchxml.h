// The batch import file as a libxml2 document, read safely from bytes: the file's own
// encoding is honoured (a BOM, or the declaration: UTF-8, UTF-16, windows-1252 ...), no
// DTD or external entity is ever loaded, nothing is fetched from the network, and
// entities that expand without bound are a parse error (libxml2's amplification check,
// kept on by never passing XML_PARSE_HUGE or XML_PARSE_NOENT).
#pragma once

#include <libxml/tree.h>

#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace karvel {

struct TXmlDocFree {
  void operator()(xmlDoc* doc) const { xmlFreeDoc(doc); }
};
using TXmlDocument = std::unique_ptr<xmlDoc, TXmlDocFree>;

struct TBatchXmlResult {
  TXmlDocument Document;  // null when the bytes are not well-formed XML
  std::string Error;      // "line L, column C: <parser text>" when Document is null
};

// Parses a whole file's bytes. Never throws; a document that cannot be built comes back
// null with the parser's reason.
TBatchXmlResult ParseBatchXml(std::span<const std::uint8_t> bytes);

// Reads the file and parses it; a file that cannot be read is an error like a malformed
// one ("cannot read PATH"). Files above kMaxBatchFileSize are refused unread.
inline constexpr std::uintmax_t kMaxBatchFileSize = 64u << 20;
TBatchXmlResult ReadBatchXmlFile(const std::string& path);

// Element tests and text, as UTF-8.
bool IsElementNamed(const xmlNode* node, std::string_view name);  // ASCII case ignored
// The attribute's value, or none when the element has no attribute of that exact name.
std::optional<std::string> AttributeText(const xmlNode* element, std::string_view name);
// The text of the first child element of that exact name; none when there is no such
// child. Text and CDATA count; entity references count as what they stand for.
std::optional<std::string> ChildElementText(const xmlNode* element, std::string_view name);
long LineOf(const xmlNode* node);

}  // namespace karvel
