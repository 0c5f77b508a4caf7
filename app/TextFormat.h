#pragma once
// Filling placeholders of texts that come from the host's localized strings. Such texts are data, not
// printf formats: only the placeholders a caller names are replaced, every other '%' sequence stays
// as written ("%%" becomes "%"), so a malformed text can never read arguments that do not exist.
#include <initializer_list>
#include <string>

// Replaces the first "%s" with value.
std::string FormatTextWithString(const std::string& text, const std::string& value);
// Replaces "%d" and zero-padded "%0Nd" (N 1..9) placeholders, in order, with values; placeholders
// beyond the values stay as written.
std::string FormatTextWithInts(const std::string& text, std::initializer_list<int> values);
