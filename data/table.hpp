#pragma once
// Table<TKey, TItem>: a data asset of authored rows keyed by an item id, looked up through a dictionary built on the
// first lookup and rebuilt whenever the row list no longer matches it. Rows provide `TKey Key() const`.
#include <concepts>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/text/enum.hpp"

namespace Zolt::Data {

// A lookup of an id that has no row. Callers rely on every id they use having one.
struct KeyNotFound : std::out_of_range {
  using std::out_of_range::out_of_range;
};

template <class TItem, class TKey>
concept CoreParam = requires(const TItem& row) {
  { row.Key() } -> std::convertible_to<TKey>;
};

template <class TKey>
std::string KeyText(TKey key) {
  if constexpr (engine::ReflectedEnum<TKey>)
    return engine::EnumText(key);
  else
    return std::to_string(static_cast<long long>(key));
}

template <class TKey, class TItem>
requires CoreParam<TItem, TKey>
class Table : public engine::Asset {
  ENGINE_TYPE(Table, engine::Asset, "Zolt.Data.Table")

 public:
  using Key = TKey;
  using Item = TItem;

  std::vector<TItem> items;

  const std::vector<TItem>& Items() const { return items; }
  std::vector<TItem>& Items() { return items; }

  // The row whose Key equals key; the last of duplicates wins. Throws KeyNotFound for an id without a row.
  const TItem& GetItem(TKey key) const {
    if (const TItem* row = Find(key)) return *row;
    // The list may have changed since the index was built (rows added, removed or re-keyed): index it again before
    // calling the key missing, so that GetItem and HasItem never disagree.
    Reindex();
    if (const TItem* row = Find(key)) return *row;
    throw KeyNotFound("key " + KeyText(key) + " not found in table " + Name());
  }
  TItem& GetItem(TKey key) { return const_cast<TItem&>(static_cast<const Table&>(*this).GetItem(key)); }

  // True when key has a row.
  bool HasItem(TKey key) const {
    for (const auto& row : items)
      if (row.Key() == key) return true;
    return false;
  }

  ENGINE_FIELDS(items)

 private:
  // The indexed row, when the index still describes the list: same storage, same length and the row still carries
  // the key. Anything else is answered by a fresh index.
  const TItem* Find(TKey key) const {
    if (indexedData_ != items.data() || indexedSize_ != items.size()) Reindex();
    auto it = itemsDict_.find(key);
    if (it == itemsDict_.end() || it->second >= items.size()) return nullptr;
    const TItem& row = items[it->second];
    return row.Key() == key ? &row : nullptr;
  }
  void Reindex() const {
    itemsDict_.clear();
    for (size_t i = 0; i < items.size(); ++i) itemsDict_[items[i].Key()] = i;
    indexedData_ = items.data();
    indexedSize_ = items.size();
  }

  mutable std::map<TKey, size_t> itemsDict_;
  mutable const TItem* indexedData_ = nullptr;
  mutable size_t indexedSize_ = 0;
};

}  // namespace Zolt::Data
