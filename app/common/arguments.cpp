/*
 * Turns command-line text into numbers and non-empty strings, or throws BadArguments with a
 * message naming the option and the trouble. Both number parsers first check the shape of the
 * text, then convert it with from_chars, then check the range, so a malformed text and a number
 * that is too large get different messages.
 */
#include "arguments.hpp"

#include <charconv>
#include <limits>

namespace zolt::app {

namespace {

std::string Quoted(std::string_view text) { return "'" + std::string(text) + "'"; }

// Digits only, with an optional leading minus: from_chars alone would accept "12abc" as 12 and "+1" nowhere.
bool LooksWhole(std::string_view text) {
  // A lone "-" is empty after this and fails the next check.
  if (!text.empty() && text.front() == '-') text.remove_prefix(1);
  if (text.empty()) return false;
  for (char c : text)
    if (c < '0' || c > '9') return false;
  return true;
}

}  // namespace

long long WholeNumber(std::string_view option, std::string_view text, long long min, long long max) {
  const std::string opt(option);
  if (!LooksWhole(text)) throw BadArguments(opt + " needs a whole number, got " + Quoted(text));
  long long v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  const bool negative = text.front() == '-';
  // On overflow from_chars leaves v at 0, which could pass the range test, so the error code is
  // checked as well. Both limits are themselves accepted.
  if (ec == std::errc::result_out_of_range || (ec == std::errc() && (v < min || v > max))) {
    // The sign comes from the text, since v says nothing after an overflow. With min 0, "-5" is
    // called negative; with min -3 it gets the range message.
    if (negative && min >= 0) throw BadArguments(opt + " cannot be negative, got " + Quoted(text));
    throw BadArguments(opt + " must lie between " + std::to_string(min) + " and " + std::to_string(max) + ", got " +
                       Quoted(text));
  }
  if (ec != std::errc() || end != text.data() + text.size())
    throw BadArguments(opt + " needs a whole number, got " + Quoted(text));
  return v;
}

uint64_t UnsignedNumber(std::string_view option, std::string_view text) {
  const std::string opt(option);
  if (!LooksWhole(text)) throw BadArguments(opt + " needs a whole number, got " + Quoted(text));
  // Refused by its sign, before any conversion, so even "-0" fails here, while WholeNumber reads
  // it as 0.
  if (text.front() == '-') throw BadArguments(opt + " cannot be negative, got " + Quoted(text));
  uint64_t v = 0;
  auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), v);
  if (ec == std::errc::result_out_of_range)
    throw BadArguments(opt + " must be at most " + std::to_string(std::numeric_limits<uint64_t>::max()) + ", got " +
                       Quoted(text));
  if (ec != std::errc() || end != text.data() + text.size())
    throw BadArguments(opt + " needs a whole number, got " + Quoted(text));
  return v;
}

std::string NonEmpty(std::string_view option, std::string_view text, std::string_view what) {
  // Only a zero-length text is refused; a single blank passes.
  if (text.empty()) throw BadArguments(std::string(option) + " needs " + std::string(what) + ", got an empty text");
  return std::string(text);
}

}  // namespace zolt::app
