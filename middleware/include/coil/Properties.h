// Key/value settings: component profiles, the manager's configuration and configuration files.
#ifndef COIL_PROPERTIES_H
#define COIL_PROPERTIES_H

#include <climits>
#include <iosfwd>
#include <string>
#include <utility>
#include <vector>

namespace coil {

class Properties {
 public:
  Properties() = default;
  // Reads key/value pairs from a table up to its empty key or num entries (pairs).
  explicit Properties(const char* defaults[], long num = LONG_MAX);
  explicit Properties(const char* const defaults[], long num = LONG_MAX);

  // The value, or an empty text (or def) when the key is absent.
  const std::string& getProperty(const std::string& key) const;
  const std::string& getProperty(const std::string& key, const std::string& def) const;
  // Sets the value and returns the previous one.
  std::string setProperty(const std::string& key, const std::string& value);
  std::string& operator[](const std::string& key);
  bool hasKey(const std::string& key) const;
  // Keys in the order they were first set.
  std::vector<std::string> propertyNames() const;
  size_t size() const { return entries_.size(); }

  // Reads "key: value" lines ('=' is accepted too); blank lines and lines starting with '#' are
  // skipped. Each malformed line is reported on standard error as "<source>:<line>: ..." and
  // skipped. Returns false when a line was malformed.
  bool load(std::istream& in, const std::string& source = "<input>");
  // As load(); also false (and reported) when the file cannot be read.
  bool loadFile(const std::string& path);
  // Splits one "key: value" text; false when it has no separator or no key.
  static bool parseLine(const std::string& line, std::string& key, std::string& value);

 private:
  std::vector<std::pair<std::string, std::string>> entries_;
};

}  // namespace coil

#endif
