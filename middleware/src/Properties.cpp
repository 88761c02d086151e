/*
 * Holds settings as key and value pairs in order of insertion and reads them from default tables
 * or "key: value" text. loadFile opens a file and hands it to load, which splits each line with
 * parseLine and stores it through setProperty, so a later line replaces an earlier one or a
 * default with the same key. Look-ups search the entries from the front.
 */
#include <coil/Properties.h>

#include <fstream>
#include <iostream>

namespace coil {
namespace {

const std::string kEmpty;

std::string trim(const std::string& text) {
  const char* blanks = " \t\r\n";
  const auto first = text.find_first_not_of(blanks);
  if (first == std::string::npos) return std::string();
  const auto last = text.find_last_not_of(blanks);
  return text.substr(first, last - first + 1);
}

}  // namespace

// The cast selects the overload below; without it the call would resolve to this constructor
// again.
Properties::Properties(const char* defaults[], long num)
    : Properties(const_cast<const char* const*>(defaults), num) {}

Properties::Properties(const char* const defaults[], long num) {
  // num counts pairs, not strings. A null or empty key ends the table early, and a null value is
  // stored as an empty string.
  for (long i = 0; i < num && defaults[2 * i] != nullptr && defaults[2 * i][0] != '\0'; ++i) {
    const char* value = defaults[2 * i + 1];
    setProperty(defaults[2 * i], value != nullptr ? value : "");
  }
}

const std::string& Properties::getProperty(const std::string& key) const {
  return getProperty(key, kEmpty);
}

// The result may be def itself, so it must not be used after the argument passed for def is gone.
const std::string& Properties::getProperty(const std::string& key, const std::string& def) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return entry.second;
  return def;
}

std::string Properties::setProperty(const std::string& key, const std::string& value) {
  std::string& slot = (*this)[key];
  std::string old = slot;
  slot = value;
  return old;
}

// Adds a missing key with an empty value, so even reading through this operator makes hasKey true.
std::string& Properties::operator[](const std::string& key) {
  for (auto& entry : entries_)
    if (entry.first == key) return entry.second;
  entries_.emplace_back(key, std::string());
  return entries_.back().second;
}

bool Properties::hasKey(const std::string& key) const {
  for (const auto& entry : entries_)
    if (entry.first == key) return true;
  return false;
}

std::vector<std::string> Properties::propertyNames() const {
  std::vector<std::string> names;
  names.reserve(entries_.size());
  for (const auto& entry : entries_) names.push_back(entry.first);
  return names;
}

bool Properties::parseLine(const std::string& line, std::string& key, std::string& value) {
  // Splits at the first ':' or '=', so later ones belong to the value: "corba.endpoint: host:2809"
  // gives "host:2809".
  const auto separator = line.find_first_of(":=");
  if (separator == std::string::npos) return false;
  key = trim(line.substr(0, separator));
  value = trim(line.substr(separator + 1));
  // An empty value is accepted, an empty key or one with blanks inside is not. key and value have
  // been overwritten by then even if the result is false.
  return !key.empty() && key.find_first_of(" \t") == std::string::npos;
}

bool Properties::load(std::istream& in, const std::string& source) {
  bool clean = true;
  std::string line;
  for (int number = 1; std::getline(in, line); ++number) {
    const std::string text = trim(line);
    // '#' starts a comment only as the first character of the trimmed line; further on it is part
    // of the value.
    if (text.empty() || text[0] == '#') continue;
    std::string key, value;
    if (!parseLine(text, key, value)) {
      std::cerr << source << ':' << number << ": malformed line, expected \"key: value\": " << text
                << std::endl;
      // The remaining lines are still loaded; the result just tells that something was skipped.
      clean = false;
      continue;
    }
    setProperty(key, value);
  }
  return clean;
}

bool Properties::loadFile(const std::string& path) {
  std::ifstream in(path);
  // A directory opens as a stream too; its first read fails.
  if (in) in.peek();
  // An empty file passes: peek then sets just the end-of-file flag, which does not make the stream
  // false, and load returns true with nothing set.
  if (!in || in.bad()) {
    std::cerr << path << ": cannot read configuration file" << std::endl;
    return false;
  }
  return load(in, path);
}

}  // namespace coil
