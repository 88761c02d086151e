/*
 * Parses module entries and keeps the opened shared libraries. load() splits an entry into file
 * and init function, finds the file, reduces it to one canonical path, opens it and calls the
 * function with the manager. Failures are reported and give false, so the caller can go on with
 * the next entry. Opened modules stay in modules_ in load order, and unloadAll() closes them in
 * reverse.
 */
#include "Modules.h"

#include <dlfcn.h>
#include <limits.h>
#include <rtm/Manager.h>
#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>

#include "Report.h"

namespace RTC {
namespace {

constexpr const char* kDefaultLoadPath = ".";

std::string trim(const std::string& text) {
  const auto first = text.find_first_not_of(" \t");
  if (first == std::string::npos) return std::string();
  return text.substr(first, text.find_last_not_of(" \t") - first + 1);
}

// The path of an existing file, without symbolic links and "..", so one module is loaded once.
std::string canonical(const std::string& path) {
  char resolved[PATH_MAX];
  // If the path cannot be resolved it is returned as it came, and dlopen then gives the reason.
  return realpath(path.c_str(), resolved) != nullptr ? std::string(resolved) : path;
}

// A C function name: a letter or '_', then letters, digits and '_'.
bool isIdentifier(const std::string& name) {
  // The cast matters: isalnum is undefined for negative char values.
  const auto word = [](char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '_'; };
  return !name.empty() && !std::isdigit(static_cast<unsigned char>(name[0])) &&
         std::all_of(name.begin(), name.end(), word);
}

std::string joined(const std::vector<std::string>& items) {
  std::string text;
  for (const std::string& item : items) text += (text.empty() ? "" : ", ") + item;
  return text;
}

}  // namespace

std::vector<std::string> listItems(const std::string& text) {
  std::vector<std::string> items;
  std::string::size_type start = 0;
  for (;;) {
    const auto end = text.find(',', start);
    // For the last item end is npos and the length is huge; substr cuts it to what remains. "a,
    // ,b" gives "a" and "b", and an empty text gives no items.
    const std::string item = trim(text.substr(start, end - start));
    if (!item.empty()) items.push_back(item);
    if (end == std::string::npos) return items;
    start = end + 1;
  }
}

std::optional<ModuleEntry> parseModuleEntry(const std::string& entry, std::string& error) {
  ModuleEntry parsed;
  const std::string text = trim(entry);
  const auto open = text.find('(');
  // back() is reached only after a '(' was found, so text is not empty there.
  const bool named = open != std::string::npos && text.back() == ')';
  parsed.file = trim(named ? text.substr(0, open) : text);
  // In "kestrortc.so(KestroRTCInit)" open is 12 and the size 27, which leaves 13 characters: the
  // name without its parentheses.
  if (named) parsed.initFunction = trim(text.substr(open + 1, text.size() - open - 2));
  // An unclosed "file.so(Init" is not named, so its '(' is still in the file part and is refused
  // here.
  if (parsed.file.empty() || parsed.file.find_first_of("():") != std::string::npos ||
      (named && !isIdentifier(parsed.initFunction))) {
    error = "manager.modules.preload: \"" + text +
            "\" is neither a module file name nor file.so(InitFunction); not loaded";
    return std::nullopt;
  }
  if (!named) {
    const auto slash = parsed.file.rfind('/');
    const std::string name =
        slash == std::string::npos ? parsed.file : parsed.file.substr(slash + 1);
    // Cut at the first dot of the bare file name: "lib/Trevolo.so" gives "TrevoloInit".
    parsed.initFunction = name.substr(0, name.find('.')) + "Init";
  }
  return parsed;
}

ModuleLoader::~ModuleLoader() { unloadAll(); }

bool ModuleLoader::load(const std::string& entry, const std::vector<std::string>& load_path,
                        Manager& manager) {
  std::string error;
  const std::optional<ModuleEntry> parsed = parseModuleEntry(entry, error);
  if (!parsed) {
    report(error);
    return false;
  }
  const ModuleEntry& module = *parsed;
  std::string path = module.file;
  // A name with a '/' is used as it is. Otherwise the first directory holding the file wins, and
  // the directory prefix keeps dlopen from searching the system's library paths.
  if (module.file.find('/') == std::string::npos) {
    const std::vector<std::string> dirs =
        load_path.empty() ? std::vector<std::string>{kDefaultLoadPath} : load_path;
    path.clear();
    for (const std::string& dir : dirs) {
      const std::string candidate = dir + "/" + module.file;
      if (access(candidate.c_str(), F_OK) == 0) {
        path = candidate;
        break;
      }
    }
    if (path.empty()) {
      report("module \"" + module.file + "\" not found in manager.modules.load_path (" +
             joined(dirs) + ")");
      return false;
    }
  }
  path = canonical(path);
  // Counts as success, but the init function is not called a second time.
  for (const Module& loaded : modules_)
    if (loaded.path == path) return true;

  // RTLD_NOW makes unresolved symbols fail here rather than in a later call; RTLD_LOCAL keeps one
  // module's symbols from resolving those of another.
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (handle == nullptr) {
    const char* why = dlerror();
    report("module \"" + module.file + "\" cannot be loaded: " + (why != nullptr ? why : path));
    return false;
  }
  dlerror();
  void* symbol = dlsym(handle, module.initFunction.c_str());
  if (symbol == nullptr) {
    report("module \"" + module.file + "\" (" + path + ") has no init function " +
           module.initFunction);
    // Not in modules_ yet, so unloadAll() would not close it.
    dlclose(handle);
    return false;
  }
  // Recorded before init runs: if init throws after registering a factory, the module stays open
  // until unloadAll(), and the factory's functions still point at mapped code.
  modules_.push_back(Module{path, handle});
  const auto init = reinterpret_cast<Manager::ModuleInitProc>(symbol);
  try {
    init(&manager);
  } catch (...) {
    report("module \"" + module.file + "\": " + module.initFunction + " threw " +
           describeCurrentException());
    return false;
  }
  return true;
}

void ModuleLoader::unloadAll() {
  while (!modules_.empty()) {
    if (dlclose(modules_.back().handle) != 0) {
      const char* why = dlerror();
      report("module " + modules_.back().path + " cannot be unloaded: " + (why ? why : "?"));
    }
    // Removed even when dlclose failed, otherwise the loop would not end. The emptied list also
    // makes a second call, such as the destructor's, do nothing.
    modules_.pop_back();
  }
}

}  // namespace RTC
