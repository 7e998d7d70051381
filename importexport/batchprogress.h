// Progress of a batch run: a bar over the database files and one over the textures of
// the current file, each with a label. The window's progress form and the command
// line's printer implement the same interface; TProgressBars holds the bars' rule.
#pragma once

#include <string>

namespace karvel {

class IBatchProgress {
 public:
  virtual ~IBatchProgress() = default;
  virtual void SetFileCount(int count) = 0;
  virtual void SetItemCount(int count) = 0;
  virtual void SetFileText(const std::string& text) = 0;
  virtual void SetItemText(const std::string& text) = 0;
  // The display appears once the file bar is sized.
  virtual void Show() {}
  // Every texture item's outcome, for displays that list them; reason says why an
  // item failed ("" when imported).
  virtual void ItemDone(const std::string& /*name*/, bool /*imported*/,
                        const std::string& /*reason*/) {}
};

class TNullBatchProgress final : public IBatchProgress {
 public:
  void SetFileCount(int) override {}
  void SetItemCount(int) override {}
  void SetFileText(const std::string&) override {}
  void SetItemText(const std::string&) override {}
};

// The step of a bar ranging 0 to 100 over count parts: 100 div count. A count of 0 (no
// database, or a database without items) gives a step of 0: the bar stays where it is.
inline int ProgressStep(int count) { return count > 0 ? 100 / count : 0; }

// Both bars and labels. A bar advances one step when its label gets a text other than
// the one shown, and never passes 100.
class TProgressBars {
 public:
  struct TBar {
    int Position = 0;
    int Step = 0;
    std::string Text;
  };

  void SetFileCount(int count) { Reset(FFile, count); }
  void SetItemCount(int count) { Reset(FItem, count); }
  void SetFileText(const std::string& text) { Advance(FFile, text); }
  void SetItemText(const std::string& text) { Advance(FItem, text); }
  void ResetFileProgress() { FFile.Position = 0; }
  void ResetItemProgress() { FItem.Position = 0; }
  const TBar& File() const { return FFile; }
  const TBar& Item() const { return FItem; }

 private:
  static void Reset(TBar& bar, int count) {
    bar.Position = 0;
    bar.Step = ProgressStep(count);
  }
  static void Advance(TBar& bar, const std::string& text) {
    if (bar.Text != text)
      bar.Position = bar.Position + bar.Step > 100 ? 100 : bar.Position + bar.Step;
    bar.Text = text;
  }

  TBar FFile;
  TBar FItem;
};

}  // namespace karvel
