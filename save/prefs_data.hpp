#pragma once
// PrefsData<T>: one saved value under one preference key, stored as the text {"m_Value":<JSON of the value>}.
// The value is read once, at construction; every assignment and every Save writes the whole text back at once and
// then raises OnChange. Lists and records are edited in place through Value() and reach the store only on Save().
//
// A stored text that cannot be read as a T never stops the game: the value falls back to its default, the key is
// logged, and the unreadable row is kept under "<key>.corrupt" so that it can still be looked at or repaired. The
// same holds for a row that holds no text (another type code, a NULL text). A text that reads except for some list
// elements or record members keeps what reads: the bad elements are left out (a record in a list of records is one
// element, kept whole or not at all), the bad members of a record keep their defaults, and the log and the
// "<key>.corrupt" copy are made as for an unreadable text.
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <vector>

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
// As ReadStoredText, but a row that is there and holds no text is reported (see ReportUnreadable).
std::string LoadStoredText(std::string_view key);
// Why the row under key is no text, or nullopt when it is a text or absent.
std::optional<std::string> NotText(std::string_view key);
void WriteStoredText(std::string_view key, std::string_view text);
// Logs the key with the reason and copies its row as it is to "<key>.corrupt".
void ReportUnreadable(std::string_view key, std::string_view reason);
// The same for a value that was read without some of its parts; `errors` are the reader's "path: reason" lines.
void ReportPartlyUnreadable(std::string_view key, const std::vector<std::string>& errors);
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

template <class T>
struct IsRowList : std::false_type {};
template <class E, class A>
struct IsRowList<std::vector<E, A>> : std::bool_constant<std::is_class_v<E> && !std::is_same_v<E, std::string>> {};

// Reads a stored text into out; false (out untouched, the reason given) when it does not parse as a T. With
// `dropped`, the parts that do not read are left out and listed there instead of failing the whole text.
template <class T>
bool TryReadWrapper(std::string_view key, const std::string& text, T& out, std::string& reason,
                    std::vector<std::string>* dropped = nullptr) {
  auto member = ParseWrapper(text, reason);
  if (!member) return false;
  if constexpr (IsRowList<T>::value) {
    // A row is read whole or left out: a row whose id did not read would pass for the row of the default id.
    if (dropped && member->is_array()) {
      T rows;
      for (size_t index = 0; index < member->size(); ++index) {
        typename T::value_type row{};
        try {
          engine::ReadContext ctx;
          ctx.file = std::string(key);
          ctx.path = "[" + std::to_string(index) + "]";
          engine::ReadValue((*member)[index], row, ctx);
          ctx.ResolveDeferred();
          rows.push_back(std::move(row));
        } catch (const std::exception& e) {
          dropped->push_back(e.what());
        }
      }
      out = std::move(rows);
      return true;
    }
  }
  try {
    T parsed{};
    engine::ReadContext ctx;
    ctx.file = std::string(key);
    ctx.tolerant = dropped != nullptr;
    engine::ReadValue(*member, parsed, ctx);
    ctx.ResolveDeferred();
    out = std::move(parsed);
    if (dropped) *dropped = std::move(ctx.errors);
    return true;
  } catch (const std::exception& e) {
    reason = e.what();
    return false;
  }
}

enum class ReadOutcome { Read, PartlyRead, Unreadable };

// As TryReadWrapper, keeping what reads; anything short of a whole read is reported.
template <class T>
ReadOutcome ReadWrapper(std::string_view key, const std::string& text, T& out) {
  std::string reason;
  std::vector<std::string> dropped;
  if (!TryReadWrapper(key, text, out, reason, &dropped)) {
    ReportUnreadable(key, reason);
    return ReadOutcome::Unreadable;
  }
  if (dropped.empty()) return ReadOutcome::Read;
  ReportPartlyUnreadable(key, dropped);
  return ReadOutcome::PartlyRead;
}

}  // namespace save_detail

template <class T>
class PrefsData {
 public:
  // Loads the value under key; an absent key gives defaultValue itself, and nothing is written.
  PrefsData(std::string key, T defaultValue) : m_Key(std::move(key)) {
    if (!Load(save_detail::LoadStoredText(m_Key))) m_Value = std::move(defaultValue);
  }

  // Loads the value under key through an optional resolver; an absent key gives a fresh T.
  template <class R, class = std::enable_if_t<std::is_base_of_v<IDataResolver, R>>>
  PrefsData(std::string key, R* resolver) : m_Key(std::move(key)), m_DataResolver(resolver) {
    std::string text = save_detail::LoadStoredText(m_Key);
    std::string resolved;
    if (m_DataResolver && m_DataResolver->Resolve(text, resolved)) {
      save_detail::LogResolved(text, resolved);
      text = std::move(resolved);
    }
    if (!Load(text)) m_Value = T{};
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
  // True when the load left out unreadable list elements or kept defaults for unreadable members.
  bool LostParts() const { return m_LostParts; }
  // The text Save writes.
  std::string StoredText() const { return save_detail::WrapperText(m_Value); }

  engine::Event<const T&> OnChange;

 private:
  void RequireKey() const {
    if (m_Key.empty()) throw std::logic_error("a saved value was written before it was loaded");
  }
  // False when the value is to take its default: no text, or nothing of it reads.
  bool Load(const std::string& text) {
    if (text.empty()) return false;
    auto outcome = save_detail::ReadWrapper(m_Key, text, m_Value);
    m_LostParts = outcome == save_detail::ReadOutcome::PartlyRead;
    return outcome != save_detail::ReadOutcome::Unreadable;
  }
  T m_Value{};
  std::string m_Key;
  IDataResolver* m_DataResolver = nullptr;
  bool m_LostParts = false;
};
