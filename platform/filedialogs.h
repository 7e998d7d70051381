// File dialogs behind an interface so that tests can answer them.
#pragma once

#include <string>
#include <vector>

namespace karvel {

struct TFileDialogOptions {
  std::string Title;
  std::string Filter;      // Qt style: "Bitmap Files (*.bmp)"
  std::string DefaultExt;  // without the dot
  std::string InitialDir;
  std::string FileName;
  bool MultiSelect = false;
};

class IFileDialogs {
 public:
  virtual ~IFileDialogs() = default;
  // Chosen files, or none when cancelled.
  virtual std::vector<std::string> OpenFiles(const TFileDialogOptions& options) = 0;
  // Chosen file, or "" when cancelled.
  virtual std::string SaveFile(const TFileDialogOptions& options) = 0;
  // Chosen folder (Title and InitialDir are used), or "" when cancelled.
  virtual std::string ChooseFolder(const TFileDialogOptions& options) = 0;
};

// Answers from a queue; an empty queue cancels.
class TScriptedFileDialogs final : public IFileDialogs {
 public:
  std::vector<std::string> OpenFiles(const TFileDialogOptions& options) override {
    Asked.push_back(options);
    if (OpenAnswers.empty()) return {};
    auto answer = OpenAnswers.front();
    OpenAnswers.erase(OpenAnswers.begin());
    return answer;
  }
  std::string SaveFile(const TFileDialogOptions& options) override {
    Asked.push_back(options);
    if (SaveAnswers.empty()) return {};
    auto answer = SaveAnswers.front();
    SaveAnswers.erase(SaveAnswers.begin());
    return answer;
  }
  std::string ChooseFolder(const TFileDialogOptions& options) override {
    Asked.push_back(options);
    if (FolderAnswers.empty()) return {};
    auto answer = FolderAnswers.front();
    FolderAnswers.erase(FolderAnswers.begin());
    return answer;
  }
  std::vector<std::vector<std::string>> OpenAnswers;
  std::vector<std::string> SaveAnswers;
  std::vector<std::string> FolderAnswers;
  std::vector<TFileDialogOptions> Asked;
};

}  // namespace karvel
