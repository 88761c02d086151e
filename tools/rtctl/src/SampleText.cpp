/*
 * Turns operator text into doubles and booleans and back. The list parsers first cut the text with
 * splitElements(), then convert element by element; the first bad element ends the parse with a
 * message quoting it. Results are built in a local vector and moved out at the end, so a failed
 * list parse leaves the caller's values untouched. The format functions write values the parsers
 * accept again; formatStamp() makes only the prefix that goes before them.
 */
#include "SampleText.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <system_error>

namespace rtctl {
namespace {

bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; }

std::string quoted(std::string_view text) { return "\"" + std::string(text) + "\""; }

}  // namespace

bool splitElements(std::string_view text, std::vector<std::string>& elements, std::string& error) {
  elements.clear();
  size_t i = 0;
  auto skipSpace = [&] {
    while (i < text.size() && isSpace(text[i])) ++i;
  };
  skipSpace();
  if (i == text.size()) return true;
  // At the top of each round i stands on a character that is not white space. In "1,,2" the second
  // round starts on a comma, so start equals i and the element is empty.
  for (;;) {
    const size_t start = i;
    while (i < text.size() && !isSpace(text[i]) && text[i] != ',') ++i;
    if (i == start) {
      error = "empty element in " + quoted(text);
      return false;
    }
    elements.emplace_back(text.substr(start, i - start));
    skipSpace();
    if (i == text.size()) return true;
    if (text[i] == ',') {
      ++i;
      skipSpace();
      // A comma must be followed by an element: "1," fails here.
      if (i == text.size()) {
        error = "empty element in " + quoted(text);
        return false;
      }
    }
  }
}

bool parseDouble(std::string_view text, double& value, std::string& error) {
  std::string_view digits = text;
  // from_chars takes no leading '+', so it is dropped first; a lone "+" then leaves nothing and is
  // refused as not a number.
  if (!digits.empty() && digits.front() == '+') {
    digits.remove_prefix(1);
    if (!digits.empty() && digits.front() == '-') digits = text;  // "+-1" stays refused
  }
  double parsed = 0;
  const auto [end, ec] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed);
  if (ec == std::errc::result_out_of_range) {
    error = quoted(text) + " is out of the range of a double";
    return false;
  }
  // from_chars stops at the first character it cannot use, so "1.5x" converts 1.5 and is caught by
  // the end check.
  if (ec != std::errc() || end != digits.data() + digits.size()) {
    error = quoted(text) + " is not a number";
    return false;
  }
  value = parsed;
  return true;
}

bool parseBool(std::string_view text, bool& value, std::string& error) {
  if (text == "1" || text == "true") {
    value = true;
  } else if (text == "0" || text == "false") {
    value = false;
  } else {
    error = quoted(text) + " is not a boolean (1, 0, true, false)";
    return false;
  }
  return true;
}

std::string formatDouble(double value) {
  // to_chars may give a NaN a sign, which would break the single spelling.
  if (std::isnan(value)) return "nan";
  // The shortest form of a double needs at most 24 characters, so the result fits.
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
  return std::string(buffer, result.ptr);
}

std::string formatBool(bool value) { return value ? "1" : "0"; }

bool parseDoubles(std::string_view text, std::vector<double>& values, std::string& error) {
  std::vector<std::string> elements;
  if (!splitElements(text, elements, error)) return false;
  std::vector<double> parsed(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    if (!parseDouble(elements[i], parsed[i], error)) return false;
  }
  values = std::move(parsed);
  return true;
}

bool parseDoubles(std::string_view text, size_t count, std::vector<double>& values,
                  std::string& error) {
  std::vector<double> parsed;
  if (!parseDoubles(text, parsed, error)) return false;
  if (parsed.size() != count) {
    error = quoted(text) + " has " + std::to_string(parsed.size()) + " values, expected " +
            std::to_string(count);
    return false;
  }
  values = std::move(parsed);
  return true;
}

bool parseBools(std::string_view text, std::vector<bool>& values, std::string& error) {
  std::vector<std::string> elements;
  if (!splitElements(text, elements, error)) return false;
  std::vector<bool> parsed(elements.size());
  for (size_t i = 0; i < elements.size(); ++i) {
    // An element of vector<bool> is a proxy and cannot bind to bool&, hence the local.
    bool b = false;
    if (!parseBool(elements[i], b, error)) return false;
    parsed[i] = b;
  }
  values = std::move(parsed);
  return true;
}

std::string formatStamp(unsigned long sec, unsigned long nsec) {
  char text[48];
  // 5 seconds and 42 nanoseconds give "5.000000042 "; the trailing space separates the stamp from
  // the values.
  std::snprintf(text, sizeof text, "%lu.%09lu ", sec, nsec);
  return text;
}

std::string formatDoubles(const std::vector<double>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += ' ';
    text += formatDouble(values[i]);
  }
  return text;
}

std::string formatBools(const std::vector<bool>& values) {
  std::string text;
  for (size_t i = 0; i < values.size(); ++i) {
    if (i) text += ' ';
    text += formatBool(values[i]);
  }
  return text;
}

}  // namespace rtctl
