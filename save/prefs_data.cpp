/*
 * Carries saved texts between the preference store and the value templates, and deals with rows
 * that cannot be read. A load goes from LoadStoredText to ParseWrapper, whose JSON member the
 * templates turn into a value; ParseFlag and ParseFloat serve values kept as plain text. On
 * failure a reporter logs the key and copies the row aside, which has to happen before a later
 * save overwrites it. The functions keep no state of their own besides the store.
 */
#include "save/prefs_data.hpp"

#include <cstdlib>

#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"
#include "save/prefs_property.hpp"

namespace save_detail {

std::string ReadStoredText(std::string_view key) { return engine::Prefs::GetString(key, ""); }

// Gives no reason for an absent key, so a value that was never saved is not reported as damaged.
std::optional<std::string> NotText(std::string_view key) {
  engine::PrefsStore& store = engine::Prefs::Store();
  if (store.GetString(key) || !store.HasKey(key)) return std::nullopt;
  auto type = store.TypeOf(key);
  if (!type) return std::string("its row has an unknown type code");
  if (*type == engine::PrefType::Int) return std::string("its row holds an integer, not a text");
  if (*type == engine::PrefType::Float) return std::string("its row holds a float, not a text");
  return std::string("its row has no text (NULL)");
}

// An absent key and a stored empty text both come back empty and unreported; PrefsData then takes
// its default.
std::string LoadStoredText(std::string_view key) {
  if (auto text = engine::Prefs::Store().GetString(key)) return std::move(*text);
  if (auto why = NotText(key)) ReportUnreadable(key, *why);
  return "";
}

void WriteStoredText(std::string_view key, std::string_view text) { engine::Prefs::SetString(key, text); }

void ReportUnreadable(std::string_view key, std::string_view reason) {
  std::string copyKey = std::string(key) + ".corrupt";
  engine::Log::Error(
      engine::text::Format("saved value \"{0}\" is unreadable ({1}); using its default, the text is kept under \"{2}\"",
                           key, reason, copyKey));
  engine::Prefs::Store().Copy(key, copyKey);
}

void ReportPartlyUnreadable(std::string_view key, const std::vector<std::string>& errors) {
  // A list of thousands of bad rows must not make a log line of megabytes.
  constexpr size_t kShown = 3;
  std::string reasons;
  // Five errors give the first three joined by "; ", followed by "; and 2 more".
  for (size_t n = 0; n < errors.size() && n < kShown; ++n) reasons += (n ? "; " : "") + errors[n];
  if (errors.size() > kShown) reasons += engine::text::Format("; and {0} more", errors.size() - kShown);
  std::string copyKey = std::string(key) + ".corrupt";
  engine::Log::Error(engine::text::Format(
      "saved value \"{0}\" is partly unreadable ({1}); the rest is used, the text is kept under \"{2}\"", key, reasons,
      copyKey));
  engine::Prefs::Store().Copy(key, copyKey);
}

void LogResolved(const std::string& from, const std::string& to) {
  engine::Log::Info("Resolved from: " + from + " to: " + to);
}

std::optional<engine::json> ParseWrapper(const std::string& text, std::string& reason) {
  // Checked on the raw text before any JSON tree is built, so text nested too deeply is refused
  // with a reason of its own.
  if (engine::detail::DeeperThan(text, engine::Json::kMaxDepth)) {
    reason = engine::text::Format("nested deeper than {0} levels", engine::Json::kMaxDepth);
    return std::nullopt;
  }
  engine::json j = engine::Json::ParseOrDiscard(text);
  if (j.is_discarded()) {
    reason = "not JSON";
    return std::nullopt;
  }
  // The member must be known to exist, because the non-const operator[] below would insert a null
  // for a missing one.
  if (!j.is_object() || !j.contains("m_Value")) {
    reason = "no \"m_Value\" member";
    return std::nullopt;
  }
  return std::move(j["m_Value"]);
}

bool ParseFlag(std::string_view text, bool& out) {
  std::string lower = engine::text::ToLower(text);
  if (lower == "true")
    out = true;
  else if (lower == "false")
    out = false;
  else
    return false;
  return true;
}

bool ParseFloat(std::string_view text, double& out) {
  // Without this test an empty text would pass as 0, since strtod then stops at the end of the
  // text, just as after a full read.
  if (text.empty()) return false;
  // strtod needs a terminating zero, which a string_view does not promise.
  std::string s(text);
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);  // also reads the "NaN" and "Infinity" that ToText writes
  // The whole text has to be used up: "1.5x" stops at the x and is refused, with out left
  // unchanged.
  if (end != s.c_str() + s.size()) return false;
  out = d;
  return true;
}

}  // namespace save_detail
