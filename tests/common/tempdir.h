// A temporary folder for one test, removed afterwards, and small file helpers.
#pragma once

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

namespace karvel::test {

class TTempDir {
 public:
  TTempDir() {
    std::string pattern = (std::filesystem::temp_directory_path() / "karvel-test-XXXXXX").string();
    FPath = mkdtemp(pattern.data()) ? pattern + "/" : std::string();
  }
  ~TTempDir() {
    std::error_code ec;
    std::filesystem::remove_all(FPath, ec);
  }
  TTempDir(const TTempDir&) = delete;
  TTempDir& operator=(const TTempDir&) = delete;
  const std::string& Path() const { return FPath; }  // ends in '/'
  std::string operator/(const std::string& relative) const { return FPath + relative; }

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

inline void WriteFile(const std::string& path, const std::string& content) {
  std::filesystem::create_directories(std::filesystem::path(path).parent_path());
  std::ofstream(path, std::ios::binary) << content;
}

inline std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

}  // namespace karvel::test
