// The batch import file reader and the run over it, with the write-back replaced by a
// check: whatever the file says, a picture comes from inside the batch folder and a
// database from inside the database folder.
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "importexport/batchimport.h"
#include "importexport/batchxml.h"

namespace {

std::string GDatabases;  // the database folder, ending in '/'
std::string GBatch;      // the batch folder, ending in '/'

void Check(bool condition) {
  if (!condition) std::abort();
}

// A database of three entries as the games lay it out: the file header with the count at
// 24, 304-byte index records (payload offset at 4, name at 45), 5-byte DXT1 payloads.
void WriteDatabase(const std::string& path) {
  const char* names[] = {"Logo", "logo", "Caf\xE9"};
  std::string bytes(48 + 3 * 304, '\0');
  bytes[24] = 3;
  for (int i = 0; i < 3; ++i) {
    const std::size_t record = 48 + static_cast<std::size_t>(i) * 304;
    const std::size_t payload = bytes.size() + static_cast<std::size_t>(i) * 5;
    for (int b = 0; b < 4; ++b) bytes[record + 4 + b] = static_cast<char>(payload >> (8 * b));
    bytes.replace(record + 45, std::string(names[i]).size(), names[i]);
  }
  for (int i = 0; i < 3; ++i) bytes += std::string("\0DXT1", 5);
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) return;
  std::fwrite(bytes.data(), 1, bytes.size(), file);
  std::fclose(file);
}

bool Inside(const std::string& path, const std::string& folder) {
  return path.rfind(folder, 0) == 0 && path.find("/../") == std::string::npos &&
         path.find('\\') == std::string::npos;
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***) {
  const std::string root = std::filesystem::temp_directory_path().string() + "/karvel-batch-fuzz-" +
                           std::to_string(getpid()) + "/";
  GDatabases = root + "maps/";
  GBatch = root + "mods/";
  std::filesystem::create_directories(GDatabases);
  std::filesystem::create_directories(GBatch + "Menu");
  WriteDatabase(GDatabases + "Menu.ibd");
  return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  using namespace karvel;
  const TBatchXmlResult parsed = ParseBatchXml({data, size});
  Check(parsed.Document != nullptr || !parsed.Error.empty());
  if (!parsed.Document) return 0;
  TRecorderMessages messages;
  auto import = [](const std::string& database, const std::string& picture,
                   const std::string& alpha, const TDXResource& entry) {
    Check(Inside(database, GDatabases) && Inside(picture, GBatch) && Inside(alpha, GBatch));
    return !entry.Name.empty() && (entry.Name.front() & 1);
  };
  TBatchImport batch({GDatabases, "ibd", InfoHeaderFactoryForExtension("ibd")}, import, messages);
  const TBatchResult result = batch.ImportBatchDocument(parsed.Document.get(), GBatch);
  Check(result.ImportCount >= 0);
  Check(result.Outcome != boParseError);
  return 0;
}
