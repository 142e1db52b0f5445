#include "save/prefs_data.hpp"

#include <cstdlib>

#include "engine/log/log.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "save/prefs_property.hpp"

namespace save_detail {

std::string ReadStoredText(std::string_view key) { return engine::Prefs::GetString(key, ""); }

void WriteStoredText(std::string_view key, std::string_view text) { engine::Prefs::SetString(key, text); }

void ReportUnreadable(std::string_view key, const std::string& text, std::string_view reason) {
  std::string copyKey = std::string(key) + ".corrupt";
  engine::Log::Error(engine::text::Format(
      "saved value \"{0}\" is unreadable ({1}); using its default, the text is kept under \"{2}\"", key, reason,
      copyKey));
  engine::Prefs::SetString(copyKey, text);
}

void LogResolved(const std::string& from, const std::string& to) {
  engine::Log::Info("Resolved from: " + from + " to: " + to);
}

std::optional<engine::json> ParseWrapper(const std::string& text, std::string& reason) {
  engine::json j = engine::Json::ParseOrDiscard(text);
  if (j.is_discarded()) {
    reason = "not JSON";
    return std::nullopt;
  }
  if (!j.is_object() || !j.contains("m_Value")) {
    reason = "no \"m_Value\" member";
    return std::nullopt;
  }
  return std::move(j["m_Value"]);
}

bool ParseFlag(std::string_view text, bool& out) {
  std::string lower = engine::text::ToLower(text);
  if (lower == "true") out = true;
  else if (lower == "false") out = false;
  else return false;
  return true;
}

bool ParseFloat(std::string_view text, double& out) {
  if (text.empty()) return false;
  std::string s(text);
  char* end = nullptr;
  double d = std::strtod(s.c_str(), &end);  // also reads the "NaN" and "Infinity" that ToText writes
  if (end != s.c_str() + s.size()) return false;
  out = d;
  return true;
}

}  // namespace save_detail
