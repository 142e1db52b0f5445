#pragma once
// Command-line values shared by the front ends. Each check throws BadArguments with a message that names the option,
// the text it got and what is wrong with it; the front end prints it with its usage and exits with 2.
#include <cstdint>
#include <stdexcept>
#include <string>
#include <string_view>

namespace zolt::app {

struct BadArguments : std::runtime_error {
  using std::runtime_error::runtime_error;
};

// A whole number in [min, max], written in decimal without blanks.
long long WholeNumber(std::string_view option, std::string_view text, long long min, long long max);
// Any unsigned 64-bit number (random seeds).
uint64_t UnsignedNumber(std::string_view option, std::string_view text);
// A path or name that must not be empty; `what` names it in the message ("a path", "a scene name").
std::string NonEmpty(std::string_view option, std::string_view text, std::string_view what);

}  // namespace zolt::app
