// Loadable component modules: shared libraries opened with dlopen whose init function registers
// component factories with the manager.
#ifndef RTM_SRC_MODULES_H
#define RTM_SRC_MODULES_H

#include <optional>
#include <string>
#include <vector>

namespace RTC {

class Manager;

// One manager.modules.preload entry: "Trevolo.so" (init function TrevoloInit) or
// "kestrortc.so(KestroRTCInit)" (init function named).
struct ModuleEntry {
  std::string file;
  std::string initFunction;
};
// Nothing, with the reason in `error`, for an entry of neither form (such as "file.so:Init").
std::optional<ModuleEntry> parseModuleEntry(const std::string& entry, std::string& error);

// The items of a comma-separated configuration value, trimmed, empty ones left out.
std::vector<std::string> listItems(const std::string& text);

class ModuleLoader {
 public:
  ModuleLoader() = default;
  ~ModuleLoader();
  ModuleLoader(const ModuleLoader&) = delete;
  ModuleLoader& operator=(const ModuleLoader&) = delete;

  // Opens the module (a file name without '/' is looked for in the load_path directories, in
  // order) and calls its init function with manager. A module that cannot be found or opened,
  // or lacks the init function, is reported in one line and left unloaded; false then. A file
  // loaded already is not loaded again.
  bool load(const std::string& entry, const std::vector<std::string>& load_path, Manager& manager);
  // Closes every module, the last loaded first. Their components must be deleted already.
  void unloadAll();

 private:
  struct Module {
    std::string path;
    void* handle;
  };
  std::vector<Module> modules_;
};

}  // namespace RTC

#endif
