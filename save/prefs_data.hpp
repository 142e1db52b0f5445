#pragma once
// PrefsData<T>: one saved value under one preference key, stored as the text {"m_Value":<JSON of the value>}.
// The value is read once, at construction; every assignment and every Save writes the whole text back at once and
// then raises OnChange. Lists and records are edited in place through Value() and reach the store only on Save().
//
// A stored text that cannot be read as a T never stops the game: the value falls back to its default, the key is
// logged, and the unreadable text is kept under "<key>.corrupt" so that it can still be looked at or repaired.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

#include "engine/core/event.hpp"
#include "engine/serial/serial.hpp"

// Optional translator of a stored text before it is read. The game ships none.
class IDataResolver {
 public:
  virtual ~IDataResolver() = default;
  // True, with the replacement in resolvedData, when the text is to be read in another form.
  virtual bool Resolve(const std::string& data, std::string& resolvedData) = 0;
};

namespace save_detail {

// The text stored under key; empty when the key is absent or holds no text.
std::string ReadStoredText(std::string_view key);
void WriteStoredText(std::string_view key, std::string_view text);
// Logs the key with the reason and copies the unreadable text to "<key>.corrupt".
void ReportUnreadable(std::string_view key, const std::string& text, std::string_view reason);
void LogResolved(const std::string& from, const std::string& to);

// The "m_Value" member of a stored text, or nullopt (with the reason) when the text is not such a wrapper.
std::optional<engine::json> ParseWrapper(const std::string& text, std::string& reason);

template <class T>
std::string WrapperText(const T& value) {
  engine::WriteContext ctx;
  engine::json j = engine::json::object();
  engine::WriteValue(j["m_Value"], value, ctx);
  return j.dump();
}

// Reads a stored text into out; false (out untouched, the reason given) when it does not parse as a T.
template <class T>
bool TryReadWrapper(std::string_view key, const std::string& text, T& out, std::string& reason) {
  auto member = ParseWrapper(text, reason);
  if (!member) return false;
  try {
    T parsed{};
    engine::ReadContext ctx;
    ctx.file = std::string(key);
    engine::ReadValue(*member, parsed, ctx);
    ctx.ResolveDeferred();
    out = std::move(parsed);
    return true;
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
}

// As TryReadWrapper, but an unreadable text is reported (see ReportUnreadable).
template <class T>
bool ReadWrapper(std::string_view key, const std::string& text, T& out) {
  std::string reason;
  if (TryReadWrapper(key, text, out, reason)) return true;
  ReportUnreadable(key, text, reason);
  return false;
}

}  // namespace save_detail

template <class T>
class PrefsData {
 public:
  // Loads the value under key; an absent key gives defaultValue itself, and nothing is written.
  PrefsData(std::string key, T defaultValue) : m_Key(std::move(key)) {
    std::string text = save_detail::ReadStoredText(m_Key);
    if (text.empty() || !save_detail::ReadWrapper(m_Key, text, m_Value)) m_Value = std::move(defaultValue);
  }

  // Loads the value under key through an optional resolver; an absent key gives a fresh T.
  template <class R, class = std::enable_if_t<std::is_base_of_v<IDataResolver, R>>>
  PrefsData(std::string key, R* resolver) : m_Key(std::move(key)), m_DataResolver(resolver) {
    std::string text = save_detail::ReadStoredText(m_Key);
    std::string resolved;
    if (m_DataResolver && m_DataResolver->Resolve(text, resolved)) {
      save_detail::LogResolved(text, resolved);
      text = std::move(resolved);
    }
    if (text.empty() || !save_detail::ReadWrapper(m_Key, text, m_Value)) m_Value = T{};
  }

  // Unbound: holds T's zero value under no key until a loaded value is moved in.
  PrefsData() = default;
  PrefsData(PrefsData&&) noexcept = default;
  PrefsData& operator=(PrefsData&&) noexcept = default;
  PrefsData(const PrefsData&) = delete;
  PrefsData& operator=(const PrefsData&) = delete;

  // The kept value; never reads the store again. Edit lists and records in place, then Save().
  T& Value() { return m_Value; }
  const T& Value() const { return m_Value; }
  operator const T&() const { return m_Value; }

  // Keeps the value and saves it, even when it equals the kept one.
  void SetValue(T value) {
    m_Value = std::move(value);
    Save();
  }
  PrefsData& operator=(T value) {
    SetValue(std::move(value));
    return *this;
  }

  // Writes the stored text under the key, then tells the listeners.
  void Save() {
    RequireKey();
    save_detail::WriteStoredText(m_Key, StoredText());
    if (!OnChange.Empty()) OnChange.Invoke(m_Value);
  }

  // Forgets the value and empties the key, so that the next load takes the default. Raises no event.
  void Dispose() {
    RequireKey();
    m_Value = T{};
    save_detail::WriteStoredText(m_Key, "");
  }

  const std::string& Key() const { return m_Key; }
  // The text Save writes.
  std::string StoredText() const { return save_detail::WrapperText(m_Value); }

  engine::Event<const T&> OnChange;

 private:
  void RequireKey() const {
    if (m_Key.empty()) throw std::logic_error("a saved value was written before it was loaded");
  }
  T m_Value{};
  std::string m_Key;
  IDataResolver* m_DataResolver = nullptr;
};
