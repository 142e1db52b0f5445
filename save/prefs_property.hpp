#pragma once
// PrefsProperty<T>: one simple saved value kept as its plain text ("True"/"False" for flags, digits for numbers),
// read from the store on the first read of Value. A text that does not convert, or a row that holds no text, is
// treated like an unreadable PrefsData text: logged with its key, kept under "<key>.corrupt", and the zero value is
// used.
#include <charconv>
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/core/event.hpp"
#include "engine/prefs/prefs.hpp"
#include "engine/text/format.hpp"
#include "save/prefs_data.hpp"

namespace save_detail {

template <class T>
std::string PlainText(const T& v) {
  if constexpr (std::is_same_v<T, std::string>)
    return v;
  else if constexpr (std::is_same_v<T, bool> || std::is_floating_point_v<T> || std::is_integral_v<T>)
    return engine::text::ToText(v);
  else
    static_assert(sizeof(T) == 0, "PrefsProperty holds flags, numbers and texts");
}

bool ParseFlag(std::string_view text, bool& out);  // "True"/"False", letter case ignored
bool ParseFloat(std::string_view text, double& out);

template <class T>
std::optional<T> ParsePlain(std::string_view text) {
  std::string trimmed = engine::text::Trim(text);
  if constexpr (std::is_same_v<T, std::string>) {
    return std::string(text);
  } else if constexpr (std::is_same_v<T, bool>) {
    bool b = false;
    if (ParseFlag(trimmed, b)) return b;
    return std::nullopt;
  } else if constexpr (std::is_integral_v<T>) {
    T v{};
    auto [end, ec] = std::from_chars(trimmed.data(), trimmed.data() + trimmed.size(), v);
    if (ec == std::errc() && end == trimmed.data() + trimmed.size() && !trimmed.empty()) return v;
    return std::nullopt;
  } else {
    double d = 0;
    if (ParseFloat(trimmed, d)) return static_cast<T>(d);
    return std::nullopt;
  }
}

}  // namespace save_detail

template <class T>
class PrefsProperty {
 public:
  explicit PrefsProperty(std::string key) : m_Key(std::move(key)) {}
  virtual ~PrefsProperty() = default;
  PrefsProperty(const PrefsProperty&) = delete;
  PrefsProperty& operator=(const PrefsProperty&) = delete;

  // The first read loads the stored text; later reads give the kept value.
  const T& Value() {
    if (!m_Load) {
      m_Value = T{};
      if (auto why = save_detail::NotText(m_Key)) {
        save_detail::ReportUnreadable(m_Key, *why);
      } else if (auto v = save_detail::ParsePlain<T>(engine::Prefs::GetString(m_Key, save_detail::PlainText(T{})))) {
        m_Value = std::move(*v);
      } else {
        save_detail::ReportUnreadable(m_Key, "not a " + TypeLabel());
      }
      m_Load = true;
    }
    return m_Value;
  }
  operator T() { return Value(); }

  // Keeps and writes the value. Does not mark it loaded: a later first read reads back what was written.
  void SetValue(T value) {
    m_Value = std::move(value);
    engine::Prefs::SetString(m_Key, save_detail::PlainText(m_Value));
    if (!OnChange.Empty()) OnChange.Invoke(m_Value);
  }
  PrefsProperty& operator=(T value) {
    SetValue(std::move(value));
    return *this;
  }

  virtual void Dispose() {
    m_Value = T{};
    engine::Prefs::SetString(m_Key, save_detail::PlainText(m_Value));
  }

  const std::string& Key() const { return m_Key; }

  engine::Event<const T&> OnChange;

 private:
  static std::string TypeLabel() {
    if constexpr (std::is_same_v<T, bool>)
      return "flag";
    else if constexpr (std::is_integral_v<T>)
      return "whole number";
    else
      return "number";
  }
  T m_Value{};
  std::string m_Key;
  bool m_Load = false;
};
