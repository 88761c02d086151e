// Text form of sample values: the elements an operator types after "rtctl inject" and reads from
// "rtctl print". Pure functions; no I/O.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace rtctl {

// Splits a sample into its elements, separated by white space or by one comma (white space around
// it allowed). "" and "  " hold no element; an empty element ("1,,2", ",1", "1,") is an error.
bool splitElements(std::string_view text, std::vector<std::string>& elements, std::string& error);

// A double as from_chars reads it, plus "nan", "inf", "-inf" and a leading '+'. Refuses trailing
// characters and values beyond the range of a double.
bool parseDouble(std::string_view text, double& value, std::string& error);
// "1", "0", "true", "false".
bool parseBool(std::string_view text, bool& value, std::string& error);

// The shortest text that reads back to the same value; any NaN is "nan", infinities "inf"/"-inf".
std::string formatDouble(double value);
std::string formatBool(bool value);  // "1" / "0"

// Any number of doubles.
bool parseDoubles(std::string_view text, std::vector<double>& values, std::string& error);
// Exactly `count` doubles (a fixed-size sample such as "VX VY VA").
bool parseDoubles(std::string_view text, size_t count, std::vector<double>& values,
                  std::string& error);
bool parseBools(std::string_view text, std::vector<bool>& values, std::string& error);

// A sample's time stamp as print --stamp shows it: "SEC.NSEC " with nine digits of nanoseconds.
std::string formatStamp(unsigned long sec, unsigned long nsec);

// Elements joined by one space.
std::string formatDoubles(const std::vector<double>& values);
std::string formatBools(const std::vector<bool>& values);

}  // namespace rtctl
