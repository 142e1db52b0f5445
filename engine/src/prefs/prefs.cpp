/*
 * Forwards static preference calls to one installed store and groups writes through nested
 * transaction scopes. Scopes on the same store share its depth counter and abandoned flag, so the
 * outermost one opens and closes the group.
 */
#include "engine/prefs/prefs.hpp"

#include <exception>

#include "engine/log/log.hpp"

namespace engine {
namespace {
PrefsStore* g_store = nullptr;
}  // namespace

PrefsStore& Prefs::Store() {
  if (g_store == nullptr) throw std::runtime_error("no preference store");
  return *g_store;
}

// Only the pointer is kept, so the store must outlive its use here; after null, Store() throws.
void Prefs::Install(PrefsStore* store) { g_store = store; }

std::string Prefs::GetString(std::string_view key, std::string_view def) {
  auto v = Store().GetString(key);
  return v ? std::move(*v) : std::string(def);
}
void Prefs::SetString(std::string_view key, std::string_view value) { Store().SetString(key, value); }
int Prefs::GetInt(std::string_view key, int def) { return Store().GetInt(key).value_or(def); }
void Prefs::SetInt(std::string_view key, int value) { Store().SetInt(key, value); }
float Prefs::GetFloat(std::string_view key, float def) { return Store().GetFloat(key).value_or(def); }
void Prefs::SetFloat(std::string_view key, float value) { Store().SetFloat(key, value); }
bool Prefs::HasKey(std::string_view key) { return Store().HasKey(key); }
void Prefs::DeleteKey(std::string_view key) { Store().DeleteKey(key); }
void Prefs::DeleteAll() { Store().DeleteAll(); }
void Prefs::Save() { Store().Flush(); }
PrefsTransaction Prefs::Transaction() { return PrefsTransaction(Store()); }

PrefsTransaction::PrefsTransaction() : PrefsTransaction(Prefs::Store()) {}

PrefsTransaction::PrefsTransaction(PrefsStore& store) : store_(store), uncaught_(std::uncaught_exceptions()) {
  if (store_.groupDepth_ == 0) {
    store_.groupAbandoned_ = false;
    store_.BeginGroup();
  }
  // Raised after BeginGroup, so if that throws the depth stays 0.
  ++store_.groupDepth_;
}

PrefsTransaction::~PrefsTransaction() {
  // Left by an exception: the group is incomplete, so none of it may stay, even if an outer scope carries on.
  if (std::uncaught_exceptions() > uncaught_) store_.groupAbandoned_ = true;
  // An inner scope left by an exception takes the depth from 2 to 1 and returns; the outer one
  // reaches 0 and calls EndGroup(false).
  if (--store_.groupDepth_ > 0) return;
  // An exception escaping a destructor would terminate the program.
  try {
    store_.EndGroup(!store_.groupAbandoned_);
  } catch (const std::exception& e) {
    Log::Exception(e);
  }
}

}  // namespace engine
