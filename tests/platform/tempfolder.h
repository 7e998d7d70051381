// A folder under the system's temporary folder, removed with everything in it.
#pragma once

#include <stdlib.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace karvel::test {

class TTempFolder {
 public:
  TTempFolder() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel-XXXXXX").string();
    FPath = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
  }
  ~TTempFolder() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTempFolder(const TTempFolder&) = delete;
  TTempFolder& operator=(const TTempFolder&) = delete;

  // The folder, ending in '/'.
  const std::string& Path() const { return FPath; }

  // Writes a file below the folder, creating the folders on the way; returns its path.
  std::string Write(const std::string& relative, const std::string& bytes) const {
    const std::string path = FPath + relative;
    std::filesystem::create_directories(std::filesystem::path(path).parent_path());
    std::ofstream(path, std::ios::binary) << bytes;
    return path;
  }
  std::string MakeFolder(const std::string& relative) const {
    std::filesystem::create_directories(FPath + relative);
    return FPath + relative;
  }

 private:
  std::string FPath;
};

inline std::string ReadAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

}  // namespace karvel::test
