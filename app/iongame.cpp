/*
 * Locates a game's install through a Wine registry and maps path kinds to files. The Deus Ex 2 and
 * Thief 3 subclasses supply their registry names, and Thief 3 also overrides the texture and map
 * paths. Each subclass constructor calls Construct, which reads the install path and reports when
 * it is missing. Tool folders are read from an ini file in the tool folder, with fallbacks. A
 * process-wide default message sink, set by the window, falls back to the console when unset.
 */
#include "app/iongame.h"

#include <iostream>

#include "platform/paths.h"
#include "settings/models.h"
#include "platform/registry.h"
#include "settings/iniconv.h"
#include "settings/inifile.h"

namespace karvel {
namespace {

// Set through SetDefaultMessages; while null, DefaultMessages uses the console.
IMessages* GDefaultMessages = nullptr;

constexpr const char* kGeneral = "General";

std::string WithSlash(std::string path) {
  // An empty path stays empty, so callers can still test it for emptiness.
  if (!path.empty() && path.back() != '/') path += '/';
  return path;
}

}  // namespace

void SetDefaultMessages(IMessages* messages) { GDefaultMessages = messages; }

IMessages& TDX2Game::DefaultMessages() {
  if (GDefaultMessages) return *GDefaultMessages;
  // A function-local static, created on first use, that writes to standard output and standard
  // error.
  static TConsoleMessages console(std::cout, std::cerr);
  return console;
}

TIonGame::TIonGame(const TEnvironment& env, IMessages& messages)
    : FEnv(env), FMessages(messages) {}

// Called from the subclass constructors rather than the base constructor, because GetInstallPath
// calls the virtual RegistryNames, which would not reach the subclass during base construction.
void TIonGame::Construct() {
  InstallPath = GetInstallPath();
  if (InstallPath.empty()) {
    const std::string name = GetGameName();
    FMessages.Error("Could not determine " + name + " install path.\n\n" + name +
                    " not installed?");
  }
}

std::string TIonGame::GetInstallPath() const {
  const TRegistryNames names = RegistryNames();
  const TWineRegistry registry = TWineRegistry::FromEnvironment(FEnv);
  auto key = registry.OpenKey(names.FullKey);
  const char* valueName = names.FullValue;
  // The full-version key is tried first; the demo key is the fallback and brings its own value
  // name.
  if (!key) {
    key = registry.OpenKey(names.DemoKey);
    valueName = names.DemoValue;
  }
  if (!key) return "";
  const std::string value = key->ReadString(valueName).value_or("");
  if (value.empty()) return "";
  // The registry holds a Windows path, which is mapped to a native path under the prefix that
  // holds the key, then resolved case-insensitively and closed with a slash.
  const std::string native = WindowsToNativePath(key->Prefix, value);
  if (native.empty()) return "";
  return WithSlash(ResolveCaseInsensitive(native));
}

int TIonGame::GetInstallKind() const {
  const TRegistryNames names = RegistryNames();
  const TWineRegistry registry = TWineRegistry::FromEnvironment(FEnv);
  // When both keys exist, the full install wins.
  if (registry.OpenKey(names.FullKey)) return ikFull;
  if (registry.OpenKey(names.DemoKey)) return ikDemo;
  return ikNone;
}

// The base leaves all three models untouched and reports success.
bool TIonGame::CreateSettings(std::unique_ptr<TDXUISettings>&,
                              std::unique_ptr<TDXDefaultSettings>&,
                              std::unique_ptr<TDXUserSettings>&) {
  return true;
}

std::string TIonGame::GetPersonalGameFolder() const {
  // The documents folder of the prefix that holds the game; the first prefix otherwise.
  const TRegistryNames names = RegistryNames();
  const TWineRegistry registry = TWineRegistry::FromEnvironment(FEnv);
  std::string prefix;
  if (auto key = registry.OpenKey(names.FullKey)) {
    prefix = key->Prefix;
  } else if (auto demo = registry.OpenKey(names.DemoKey)) {
    prefix = demo->Prefix;
  } else if (!registry.Prefixes().empty()) {
    prefix = registry.Prefixes().front();
  }
  if (prefix.empty()) return "";
  const std::string documents = PersonalFolder(prefix, FEnv);
  if (documents.empty()) return "";
  // The fixed folder name is appended under the documents folder, resolved case-insensitively and
  // closed with a slash.
  return WithSlash(ResolveCaseInsensitive(documents + "Deus Ex - Invisible War"));
}

std::string TIonGame::GetPath(int kind) const {
  // Game paths are resolved as Wine resolves them: the game's folders may be spelt in
  // any letter case on a native file system.
  auto game = [this](const std::string& relative) {
    return ResolveCaseInsensitive(InstallPath + relative);
  };
  auto tool = [this](const char* key, const std::string& fallback) {
    // Tool folders come from the General section of the tool ini file; a missing key, or a missing
    // file, gives the fallback.
    return TIniFile(GetPath(pkToolSettings)).ReadString(kGeneral, key, fallback);
  };
  switch (kind) {
    case pkTextures:
      return WithSlash(game("Content/DX2/Textures/DynamicallyLoaded"));
    case pkUISettings:
      return game("System/DX2UI.ini");
    case pkDefaultSettings:
      return game("System/Default.ini");
    case pkUserSettings:
      // The user ini lives in the personal game folder for a full install and in the install
      // folder for a demo; with no install it is the empty string.
      switch (GetInstallKind()) {
        case ikFull: {
          const std::string folder = GetPersonalGameFolder();
          return folder.empty() ? "" : folder + "User.ini";
        }
        case ikDemo:
          return game("User.ini");
        default:
          return "";
      }
    case pkDatabaseFolder:
      return WithSlash(game("Content/DX2/Maps"));
    case pkToolSettings:
      return ToolFolder(FEnv) + "karvel.ini";
    case pkImportFolder:
      return tool("ImportFolder", WithSlash(FEnv.Home));
    case pkExportFolder:
      return tool("ExportFolder", WithSlash(FEnv.Home));
    case pkBatchFolder: {
      std::string folder = ToolFolder(FEnv);
      // The batch fallback drops the trailing slash, unlike the import and export fallbacks, which
      // keep it.
      if (!folder.empty() && folder.back() == '/') folder.pop_back();
      return tool("BatchFolder", folder);
    }
    default:
      return "";
  }
}

bool TIonGame::WriteToolSetting(const std::string& key, const std::string& value) const {
  const std::string file = GetPath(pkToolSettings);
  TIniResult result{false, "could not write " + file + ": the folder cannot be made"};
  // result starts as the folder failure, so when the tool folder cannot be made that is the reason
  // reported.
  if (!EnsureToolFolder(FEnv).empty()) result = TIniFile(file).WriteString(kGeneral, key, value);
  // The callers carry on after a failed write, so the reason is shown here.
  if (!result) FMessages.Error(result.Error);
  return result.Ok;
}

// Deus Ex 2

TDX2Game::TDX2Game(const TEnvironment& env, IMessages& messages) : TIonGame(env, messages) {
  Construct();
}

std::unique_ptr<TIDBInfoHeader> TDX2Game::NewInfoHeader() const {
  return std::make_unique<TIDBDXInfoHeader>();
}

bool TDX2Game::CreateSettings(std::unique_ptr<TDXUISettings>& ui,
                              std::unique_ptr<TDXDefaultSettings>& defaults,
                              std::unique_ptr<TDXUserSettings>& user) {
  // Each model is stored as soon as it is made; the first that cannot be loaded stops
  // the rest, and the page then shows its initial values.
  std::string error;
  if (InstallPath.empty()) {
    // Without an install folder the paths would name files below the working folder,
    // which are not the game's: report the file as missing, as loading would.
    FMessages.Warning(kReadOnlyWarning + GetPath(pkUISettings));
    return false;
  }
  // Each load runs only if the previous one succeeded. If the defaults fail, for example, ui stays
  // set, the user settings are not loaded, and the collected error is shown.
  ui = TDXUISettings::Load(GetPath(pkUISettings), FMessages, error);
  if (ui) defaults = TDXDefaultSettings::Load(GetPath(pkDefaultSettings), FMessages, error);
  if (defaults) user = TDXUserSettings::Load(GetPath(pkUserSettings), FMessages, error);
  if (user) return true;
  // With an empty error the warning is skipped, and false is still returned.
  if (!error.empty()) FMessages.Warning(error);
  return false;
}

TRegistryNames TDX2Game::RegistryNames() const {
  return {"\\Software\\Ion Storm\\Deus Ex - Invisible War", "ION_ROOT_PC",
          "\\Software\\Ion Storm\\Deus Ex - Invisible War Demo", "ION_ROOT_PC_DEMO"};
}

// Thief 3

TThief3Game::TThief3Game(const TEnvironment& env, IMessages& messages)
    : TIonGame(env, messages) {
  Construct();
}

std::unique_ptr<TIDBInfoHeader> TThief3Game::NewInfoHeader() const {
  return std::make_unique<TIDBThiefInfoHeader>();
}

// Only the texture and map folders differ for this game; every other kind, such as pkUISettings,
// uses the base paths.
std::string TThief3Game::GetPath(int kind) const {
  switch (kind) {
    case pkTextures:
      return WithSlash(ResolveCaseInsensitive(InstallPath + "Content/T3/PCTextures/DynamicallyLoaded"));
    case pkDatabaseFolder:
      return WithSlash(ResolveCaseInsensitive(InstallPath + "Content/T3/Maps"));
    default:
      return TIonGame::GetPath(kind);
  }
}

TRegistryNames TThief3Game::RegistryNames() const {
  return {"\\Software\\Ion Storm\\Thief - Deadly Shadows", "ION_ROOT",
          "\\Software\\Ion Storm\\Thief - Deadly Shadows Demo", "ION_ROOT_PC_DEMO"};
}

}  // namespace karvel
