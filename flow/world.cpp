/*
 * Keeps a strip of pooled chunks around the camera and derives the playfield's height domains and
 * props from them. Each frame Stream checks the camera's chunk; when new chunks are created it
 * sorts the list, rebuilds the domains and then fills in props, in that order, because prop
 * clearing reads the domains. A coroutine started alongside reads the same domain list to feed two
 * shader globals. Domain lookups rely on the list staying sorted by left bound.
 */
#include "flow/world.hpp"

#include <algorithm>
#include <cmath>
#include <limits>

#include "combat/character.hpp"
#include "combat/tossable_object.hpp"
#include "data/db.hpp"
#include "data/level_format.hpp"
#include "engine/math/math.hpp"
#include "engine/random/random.hpp"
#include "engine/render/shader.hpp"
#include "flow/location.hpp"
#include "flow/prop_group.hpp"
#include "flow/runtime.hpp"
#include "fx/pool.hpp"
#include "save/inventory.hpp"

namespace {

int SavedCompletionLevel() { return Inventory::Instance()->completion.Value().level; }

const Zolt::Data::LevelScript* SavedLevelScript() {
  auto* progression = Zolt::Data::DB::Instance()->progression();
  if (!progression || progression->LevelCount() == 0) return nullptr;
  return &progression->GetLevel(SavedCompletionLevel());
}

// The cast passes over commands that are not enemy spawns, and the first match ends the search.
bool SpawnsCrusherThug(const Zolt::Data::LevelScript& level) {
  for (const auto& wave : level.waves)
    for (const auto& command : wave.commands)
      if (auto* spawn = dynamic_cast<const Zolt::RuntimeFlow::NodeSpawnGroupEnemy*>(command.get()))
        for (const auto& entry : spawn->enemies)
          if (entry.enemy == Zolt::Data::EnemyItemID::CrusherThug) return true;
  return false;
}

}  // namespace

// Bounds on a piece are relative to it, so the offset turns them into world x: a bound of -3 on a
// piece at 40 becomes 37. The lanes are not copied.
std::shared_ptr<WorldVerticalDomain> WorldVerticalDomain::Clone(float offset) const {
  auto copy = std::make_shared<WorldVerticalDomain>();
  copy->IsGround = IsGround;
  copy->leftBound = leftBound + offset;
  copy->height = height;
  copy->tallObject = tallObject;
  return copy;
}

// ---------------------------------------------------------------- start and streaming

void World::Start() {
  currentLevel = SavedCompletionLevel();
  const engine::Vec3 p = transform().position();
  transform().SetPosition({p.x, p.y, zPos});
  location = Runtime::HasInstance() ? Runtime::Instance()->CurrentLocation() : nullptr;
  // A laboratory upgrade of the props during the level lays every group out again.
  InventoryRecords::LaboratoryItemStatus::TossablesLevelChanged.Add(engine::Ref<engine::Object>(this),
                                                                    [this] { SpawnTossable(true); });
  StartRoutine(VerticalCutoffScync());
}

void World::Update() { Stream(); }

engine::Camera* World::StreamingCamera() {
  if (!_camera) _camera = engine::Camera::main();
  return _camera.Get();
}

// Returns true only when this call created a chunk and refreshed domains; staying within the same
// chunk returns false early.
bool World::Stream() {
  engine::Camera* camera = StreamingCamera();
  if (!camera || _width <= 0 || _enviromentTemplates.empty()) return false;
  const float camX = camera->transform().position().x;
  // Chunks are centred on multiples of the width. With a width of 20, a camera at 29 gives 1.45
  // and so chunk 1, which spans 10 to 30.
  const int cameraChunk = engine::math::RoundToInt(camX / _width);
  int idx = cameraChunk;
  // The level shifts which templates are used, not where chunks stand. At camera chunk 1 and level
  // 4 the indices are 4, 5 and 6, placed at 0, 1 and 2 widths.
  if (increaseChunkIndexByLevel) idx += currentLevel;
  if (idx == _positionIndex) return false;
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  spawnVerticalization = shared && currentLevel >= shared->startVerticalizationAtLevel;
  _positionIndex = idx;

  const int count = static_cast<int>(_enviromentTemplates.size());
  std::array<int, 3> wanted{};
  bool created = false;
  for (int k = -1; k <= 1; ++k) {
    const int index = idx + k;
    wanted[static_cast<size_t>(k + 1)] = index;
    const bool live = std::any_of(_enviroments.begin(), _enviroments.end(),
                                  [index](const auto& e) { return e && e->PositionIndex() == index; });
    if (live) continue;
    // Neighbours sit one width to either side of the camera's chunk. Rounding camera x +- width on its own would
    // put two chunks on one place (and leave a hole) whenever the camera stands exactly halfway between centres.
    const float x = static_cast<float>(cameraChunk + k) * _width;
    // The second modulo handles negative indices: -1 with three templates gives -1, then 2, so the
    // sequence repeats to the left as well.
    engine::GameObject* tmpl = _enviromentTemplates[static_cast<size_t>(((index % count) + count) % count)].Get();
    if (!tmpl) continue;
    EnvironmentPiece* piece = CreateEnvitoment(*tmpl, {x, 0, 0}, index);
    if (!piece) continue;
    created = true;
    // The pool may hand back an object that is still in the list; adding it twice would make later
    // passes treat one chunk as two.
    const bool listed =
        std::any_of(_enviroments.begin(), _enviroments.end(), [piece](const auto& e) { return e.Get() == piece; });
    if (!listed) _enviroments.emplace_back(piece);
  }
  if (!created) return false;

  // One stale chunk per change: a camera that jumps far hands the rest back over later changes.
  for (auto it = _enviroments.begin(); it != _enviroments.end(); ++it) {
    // The pointer is read before the erase because erasing invalidates the iterator. A dead
    // reference also counts as the one stale entry.
    EnvironmentPiece* e = it->Get();
    if (e && std::find(wanted.begin(), wanted.end(), e->PositionIndex()) != wanted.end()) continue;
    _enviroments.erase(it);
    if (e) e->ReturnToPool();
    break;
  }
  // Dead references must go before the sort, whose comparison dereferences both sides.
  std::erase_if(_enviroments, [](const auto& e) { return !e; });
  std::stable_sort(_enviroments.begin(), _enviroments.end(), [](const auto& a, const auto& b) {
    return a->transform().position().x < b->transform().position().x;
  });
  RebuildDomains();
  if (shared && SavedCompletionLevel() >= shared->startTossablesAtLevel) SpawnTossable(false);
  return true;
}

// Ability and boss levels, and levels that spawn a CrusherThug, are played without tall objects.
// Having no level script does not rule them out.
bool World::KeepsTallObjects() const {
  if (!spawnVerticalization) return false;
  if (Inventory::Instance()->ABGroupSprint20.Value() <= 0) return false;
  const Zolt::Data::LevelScript* level = SavedLevelScript();
  if (!level) return true;
  if (level->type == Zolt::Data::LevelType::Ability || level->type == Zolt::Data::LevelType::Boss) return false;
  return !SpawnsCrusherThug(*level);
}

EnvironmentPiece* World::CreateEnvitoment(engine::GameObject& tmpl, engine::Vec3 localPosition, int index) {
  engine::GameObject* go = Pool::Instance()->Get(&tmpl, &transform());
  go->transform().SetLocalPosition(localPosition);
  auto* piece = go->GetComponent<EnvironmentPiece>();
  if (!piece) return nullptr;
  piece->SetPositionIndex(index);
  // Done at creation, before RebuildDomains reads the piece's bounds.
  if (::TallObjectPiece* tall = piece->TallObjectPiece.Get(); tall && !KeepsTallObjects()) tall->Flatten();
  return piece;
}

// Merges the chunks' domains into the live list instead of replacing it. Spots and other holders
// keep shared pointers to domains, so a domain that persists must remain the same object, with its
// lanes.
void World::RebuildDomains() {
  std::vector<std::shared_ptr<VerticalDomain>> fresh;
  for (const auto& env : _enviroments) {
    ::TallObjectPiece* tall = env ? env->TallObjectPiece.Get() : nullptr;
    if (!tall) continue;
    const float x = tall->transform().position().x;
    for (const auto& d : tall->boundsDomains) fresh.push_back(d.Clone(x));
  }
  // Without tall pieces, one ground domain starting at the lowest float covers the whole
  // playfield, so lookups still find something.
  if (fresh.empty()) {
    auto ground = std::make_shared<VerticalDomain>();
    ground->IsGround = true;
    ground->leftBound = std::numeric_limits<float>::lowest();
    ground->height = 0;
    fresh.push_back(ground);
  }
  auto sameBound = [](const VerticalDomain& a, const VerticalDomain& b) {
    return engine::math::Approximately(a.leftBound, b.leftBound);
  };
  // Only left bounds are compared, so a match keeps the live domain with its existing height and
  // ground flag.
  std::erase_if(_verticalDomains, [&](const std::shared_ptr<VerticalDomain>& live) {
    return std::none_of(fresh.begin(), fresh.end(), [&](const auto& f) { return sameBound(*live, *f); });
  });
  for (const auto& f : fresh) {
    const bool known = std::any_of(_verticalDomains.begin(), _verticalDomains.end(),
                                   [&](const auto& live) { return sameBound(*live, *f); });
    if (!known) _verticalDomains.push_back(f);
  }
  // A domain has no right bound of its own: it ends where the next one starts, which holds only in
  // sorted order.
  std::stable_sort(_verticalDomains.begin(), _verticalDomains.end(),
                   [](const auto& a, const auto& b) { return a->leftBound < b->leftBound; });
}

// Finds the last domain starting at or before xPos. With bounds 0, 10 and 14, x 12 and x 10 both
// give the second, and x -1 gives null.
std::shared_ptr<WorldVerticalDomain> World::GetVerticalDomain(float xPos) const {
  std::shared_ptr<VerticalDomain> found;
  for (const auto& d : _verticalDomains) {
    if (xPos < d->leftBound) break;
    found = d;
  }
  return found;
}

// ---------------------------------------------------------------- props

void World::SpawnTossable(bool removal) {
  if (groups.size() < 3) return;
  // Iterating over a copy keeps the loop steady if the chunk list changes meanwhile.
  const auto pieces = _enviroments;
  for (const auto& ref : pieces) {
    EnvironmentPiece* chunk = ref.Get();
    if (!chunk) continue;
    Zolt::RuntimeFlow::InteractiveGroup* g = chunk->Group();
    if (removal && g) {
      engine::Object::Destroy(&g->gameObject());
      chunk->SetGroup(nullptr);
      g = nullptr;
    }
    // Without removal, only chunks lacking a group get one; with removal, each live chunk draws
    // anew.
    if (removal || !g) {
      // The chunk's previous index still counts as used during the draw, so a new layout favours a
      // different group.
      const int index = GenerateInteractiveIndex(_enviroments);
      chunk->interactiveGroupIndex = index;
      Zolt::RuntimeFlow::InteractiveGroup* tmpl = groups[static_cast<size_t>(index)].Get();
      g = tmpl ? engine::Object::Instantiate(*tmpl, &chunk->transform(), false) : nullptr;
      chunk->SetGroup(g);
    }
    // Groups that were kept are checked too, since a newly streamed chunk can bring a raised
    // domain close to them.
    if (g) ClearPropsNearTallObjects(*g);
  }
}

void World::ClearPropsNearTallObjects(Zolt::RuntimeFlow::InteractiveGroup& group) {
  auto* shared = Zolt::Data::DB::Instance()->sharedGameData();
  const float area = shared ? shared->tossRemoveArea : 0.0f;
  const size_t n = _verticalDomains.size();
  // Copied because RemoveTossable is called on the group during the loop.
  for (const auto& ref : std::vector<engine::Ref<TossableObject>>(group.tossables)) {
    TossableObject* prop = ref.Get();
    if (!prop) continue;
    const float x = prop->transform().position().x;
    bool near = false;
    for (size_t k = 0; k + 1 < n && !near; ++k) {
      const VerticalDomain& d = *_verticalDomains[k];
      // With a raised domain from 10 to 14 and an area of 1, props strictly between 9 and 15 are
      // removed.
      near = !d.IsGround && x > d.leftBound - area && x < _verticalDomains[k + 1]->leftBound + area;
    }
    // The last domain has no successor, so if raised it reaches right without limit.
    if (!near && n > 0) {
      const VerticalDomain& last = *_verticalDomains[n - 1];
      near = !last.IsGround && x > last.leftBound - area;
    }
    if (!near) continue;
    group.RemoveTossable(*prop);
    engine::Object::Destroy(&prop->gameObject());
  }
}

int World::GenerateInteractiveIndex(const std::vector<engine::Ref<EnvironmentPiece>>& pieces) const {
  std::vector<int> candidates;
  for (int i = 0; i < static_cast<int>(groups.size()); ++i) candidates.push_back(i);
  if (candidates.empty()) return 0;
  while (true) {
    // The draw spans the first to the last remaining candidate, so it may land on one taken out before.
    const int c = engine::Random::Range(candidates.front(), candidates.back() + 1);
    const bool used =
        std::any_of(pieces.begin(), pieces.end(), [c](const auto& p) { return p && p->interactiveGroupIndex == c; });
    if (!used) return c;
    // Erasing an index that was already taken out changes nothing and the draw repeats. Once the
    // candidates run out, the last draw is returned although a chunk already uses it.
    std::erase(candidates, c);
    if (candidates.empty()) return c;
  }
}

// ---------------------------------------------------------------- shader cut-off

engine::Routine World::VerticalCutoffScync() {
  // The location or hero may not exist yet when the routine starts, so it polls once a second.
  while (!location || !location->Character()) {
    co_await engine::Wait::Seconds(1);
    if (!location && Runtime::HasInstance()) location = Runtime::Instance()->CurrentLocation();
  }
  while (true) {
    Zolt::RuntimeFlow::Character* hero = location->Character();
    if (!hero) co_return;
    const float heroX = hero->Position().x;
    // Domains whose middle is 1000 or more units from the hero are not considered.
    float best = 1000;
    int found = -1;
    // Stops before the last domain, because both the middle and the second cut-off need the next
    // domain's left bound.
    for (int i = 0; i + 1 < static_cast<int>(_verticalDomains.size()); ++i) {
      const VerticalDomain& d = *_verticalDomains[static_cast<size_t>(i)];
      if (d.IsGround) continue;
      const float middle = (d.leftBound + _verticalDomains[static_cast<size_t>(i + 1)]->leftBound) / 2;
      const float distance = std::fabs(middle - heroX);
      if (distance < best) {
        best = distance;
        found = i;
      }
    }
    if (found < 0) {
      engine::Shader::SetGlobalFloat("_VerticalCutoff0", 0);
      engine::Shader::SetGlobalFloat("_VerticalCutoff1", 0);
      co_return;
    }
    // No wait lies between the search and these reads, so the index still fits the list.
    engine::Shader::SetGlobalFloat("_VerticalCutoff0", _verticalDomains[static_cast<size_t>(found)]->leftBound);
    engine::Shader::SetGlobalFloat("_VerticalCutoff1", _verticalDomains[static_cast<size_t>(found + 1)]->leftBound);
    co_await engine::Wait::Seconds(3);
  }
}
