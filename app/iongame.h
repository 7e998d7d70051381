// Game profiles: everything that differs between Deus Ex 2 and Thief 3.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "platform/environment.h"
#include "platform/messages.h"
#include "resdb/infoheader.h"

namespace karvel {

class TDXUISettings;
class TDXDefaultSettings;
class TDXUserSettings;

enum TIonPathKind {
  pkTextures = 1,
  pkUISettings = 2,
  pkDefaultSettings = 3,
  pkUserSettings = 4,
  pkDatabaseFolder = 5,
  pkToolSettings = 6,
  pkImportFolder = 7,
  pkExportFolder = 8,
  pkBatchFolder = 9,
};

enum TInstallKind { ikNone = 0, ikDemo = 1, ikFull = 2 };

struct TRegistryNames {
  const char* FullKey;
  const char* FullValue;
  const char* DemoKey;
  const char* DemoValue;
};

class TIonGame {
 public:
  virtual ~TIonGame() = default;
  TIonGame(const TIonGame&) = delete;
  TIonGame& operator=(const TIonGame&) = delete;

  // The install folder found at construction: a native path ending in '/', or "".
  std::string InstallPath;

  virtual std::string GetResourceExtension() const = 0;
  virtual std::string GetInstallPath() const;
  virtual std::string GetGameName() const = 0;
  virtual int GetInstallKind() const;
  virtual std::unique_ptr<TIDBInfoHeader> NewInfoHeader() const = 0;
  virtual std::int32_t GetInfoHeaderSize() const = 0;
  virtual bool CreateSettings(std::unique_ptr<TDXUISettings>& ui,
                              std::unique_ptr<TDXDefaultSettings>& defaults,
                              std::unique_ptr<TDXUserSettings>& user);
  virtual std::string GetPath(int kind) const;

  // The per-user game folder in the prefix that holds the game's key: the documents
  // folder + "Deus Ex - Invisible War/", or "".
  std::string GetPersonalGameFolder() const;
  // Writes key=value under "General" of the tool settings file. When the file cannot be
  // written, shows the INI layer's error (naming the file) and gives false.
  bool WriteToolSetting(const std::string& key, const std::string& value) const;

 protected:
  // Runs GetInstallPath and reports an empty result; called by the concrete
  // constructors, since a virtual call in the base constructor would not reach them.
  TIonGame(const TEnvironment& env, IMessages& messages);
  void Construct();
  virtual TRegistryNames RegistryNames() const = 0;

  TEnvironment FEnv;
  IMessages& FMessages;
};

class TDX2Game final : public TIonGame {
 public:
  explicit TDX2Game(const TEnvironment& env = CurrentEnvironment(),
                    IMessages& messages = DefaultMessages());
  std::string GetResourceExtension() const override { return "ibd"; }
  std::string GetGameName() const override { return "Deus Ex 2 - Invisible War"; }
  std::unique_ptr<TIDBInfoHeader> NewInfoHeader() const override;
  std::int32_t GetInfoHeaderSize() const override { return 304; }
  bool CreateSettings(std::unique_ptr<TDXUISettings>& ui,
                      std::unique_ptr<TDXDefaultSettings>& defaults,
                      std::unique_ptr<TDXUserSettings>& user) override;

  static IMessages& DefaultMessages();

 protected:
  TRegistryNames RegistryNames() const override;
};

class TThief3Game final : public TIonGame {
 public:
  explicit TThief3Game(const TEnvironment& env = CurrentEnvironment(),
                       IMessages& messages = TDX2Game::DefaultMessages());
  std::string GetResourceExtension() const override { return "ibt"; }
  std::string GetGameName() const override { return "Thief 3 - Deadly Shadows"; }
  std::unique_ptr<TIDBInfoHeader> NewInfoHeader() const override;
  std::int32_t GetInfoHeaderSize() const override { return 308; }
  std::string GetPath(int kind) const override;

 protected:
  TRegistryNames RegistryNames() const override;
};

// The process-wide message sink that profiles report to unless given one (the window
// installs its Qt boxes, karvel-cli its console).
void SetDefaultMessages(IMessages* messages);

}  // namespace karvel
