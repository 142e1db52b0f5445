/*
 * Runs a controller's layered state machine for one object: parameters, play requests, timed
 * transitions, behaviour hooks and clip curves. Setters and the Play and CrossFade calls only
 * store a value or one request per layer; the next step acts on them. Step visits the layers in
 * order, and UpdateLayer applies a request, enters the default state, or advances time and then
 * tests transitions. Run data is indexed in parallel with the controller's parameters, layers and
 * states, so Sync must run before it is used. Hooks and clip events may rebind or disable the
 * animator, so step helpers return false when the step must end.
 */
#include "engine/anim/animator.hpp"

#include <algorithm>
#include <cmath>

#include "anim_internal.hpp"
#include "engine/core/time.hpp"
#include "engine/log/log.hpp"
#include "engine/serial/level_copy.hpp"
#include "engine/serial/serial.hpp"
#include "engine/text/format.hpp"

namespace engine {

namespace {
// Slack for comparing accumulated time. Ten additions of 0.1 give slightly less than 1.0 in
// double, which would otherwise miss an end at 1 by a whole update.
constexpr double kEpsilon = 1e-6;

// Negative infinity as a requested time means that no time was asked for: a state already playing
// goes on, another one starts at 0.
bool IsKeep(float t) { return std::isinf(t) && t < 0; }

const char* TypeLabel(AnimatorParameterType t) {
  switch (t) {
    case AnimatorParameterType::Float:
      return "float";
    case AnimatorParameterType::Int:
      return "int";
    case AnimatorParameterType::Bool:
      return "bool";
    case AnimatorParameterType::Trigger:
      return "trigger";
  }
  return "?";
}

// Counts nested steps, since a hook may call Advance from inside a step. The destructor lowers the
// count on every way out of the scope, exceptions included.
struct SteppingScope {
  int& depth;
  explicit SteppingScope(int& d) : depth(d) { ++depth; }
  ~SteppingScope() { --depth; }
};
}  // namespace

Animator::Animator() {
  // Registered here, where the controller field is in reach, by the first animator: a copy needs an original.
  [[maybe_unused]] static const bool copiedByHand =
      RegisterLevelCopy<Animator>([](Serializable& dst, const Serializable& src, CopyContext& ctx) {
        auto& d = static_cast<Animator&>(dst);
        const auto& s = static_cast<const Animator&>(src);
        detail::CopyFieldsOf<Animator::Super>(d, s, ctx);
        // Parameter values, layer progress and state behaviours are not copied by this function;
        // the destination's own Sync builds them from the controller.
        CopyValue(d.controller_, s.controller_, ctx);
        d.speed = s.speed;
        d.updateMode = s.updateMode;
      });
}
Animator::~Animator() = default;

// ---------------------------------------------------------------- fields and lifecycle

void Animator::WriteFields(json& out, WriteContext& ctx) const {
  Behaviour::WriteFields(out, ctx);
  WriteField(out, "controller", controller_, ctx);
  WriteField(out, "speed", speed, ctx);
  WriteField(out, "updateMode", updateMode, ctx);
}

// Only stores the controller. Binding waits for the next Sync, which sees that the stored
// controller differs from the bound one.
void Animator::ReadFields(const json& in, ReadContext& ctx) {
  Behaviour::ReadFields(in, ctx);
  ReadField(in, "controller", controller_, ctx);
  ReadField(in, "speed", speed, ctx);
  ReadField(in, "updateMode", updateMode, ctx);
}

// Records the local pose of the transforms below this one as the pose Rebind returns to. The
// animator's own transform is left out, so Rebind never moves the object itself.
void Animator::Awake() {
  bones_.clear();
  detail::PreOrder(transform(), true, [this](GameObject& go) {
    Transform& t = go.transform();
    if (&t != &transform())
      bones_.push_back({Ref<Transform>(&t), t.localPosition(), t.localRotation(), t.localScale()});
    return true;
  });
  Sync();
}

// Restores the recorded pose but not the state machine: unless Sync finds a changed controller,
// parameters and layer progress carry on from before the disable.
void Animator::OnEnable() {
  Sync();
  Rebind();
  Engine::Current().Service<AnimationSystem>().Add(this);
}

void Animator::OnDisable() {
  // Find can give null, in which case there is no list to leave.
  if (auto* s = AnimationSystem::Find()) s->Remove(this);
}

// Transforms that no longer resolve are skipped, and children added after Awake are untouched
// because they were never recorded.
void Animator::Rebind() {
  for (auto& b : bones_)
    if (Transform* t = b.transform.Get()) {
      t->SetLocalPositionAndRotation(b.position, b.rotation);
      t->SetLocalScale(b.scale);
    }
}

// ---------------------------------------------------------------- controller binding

void Animator::SetController(AnimatorController* c) {
  // Setting the controller that is already bound and alive resets nothing, because Sync finds no
  // difference.
  controller_ = c;
  Sync();
}

// Const so that getters can bind lazily. The pointer alone does not settle it: a new controller
// may sit at the address of a destroyed one, so the life token must also still be alive.
void Animator::Sync() const {
  AnimatorController* want = controller_.Get();
  if (want != bound_ || (bound_ && !(boundLife_ && boundLife_->alive))) const_cast<Animator*>(this)->Bind(want);
}

// Rebuilds all run data for the new controller, or leaves it empty for null. Layers restart from
// their default states, while matching parameters keep their values.
void Animator::Bind(AnimatorController* c) {
  // A step in progress holds the old number, so its next StillRunning check fails and it stops
  // before using indices of the old controller.
  ++generation_;
  // The caller may be a hook of one of these behaviours. Destroying them now would pull the object
  // from under its own running method, so during a step they are parked until the outermost Step
  // ends.
  if (stepping_) graveyard_.push_back(std::move(behaviours_));
  behaviours_.clear();
  std::vector<ParamKey> oldKeys = std::move(keys_);
  std::vector<Value> oldValues = std::move(values_);
  keys_.clear();
  values_.clear();
  layers_.clear();
  bound_ = c;
  boundLife_ = c ? c->LifeToken() : nullptr;
  if (!c) return;

  for (const auto& p : c->parameters()) {
    Value v;
    v.f = p.defaultFloat;
    v.i = p.defaultInt;
    v.b = p.defaultBool;
    // A value survives only if name and type both match: a float at 3 stays 3 under a new
    // controller with the same float, but takes the new default if that parameter is now an int.
    for (size_t i = 0; i < oldKeys.size(); ++i)
      if (oldKeys[i].name == p.name && oldKeys[i].type == p.type) v = oldValues[i];
    keys_.push_back({p.name, p.type});
    values_.push_back(v);
  }
  layers_.resize(c->layers().size());
  behaviours_.resize(c->layers().size());
  for (size_t l = 0; l < c->layers().size(); ++l) {
    const AnimatorLayer& layer = c->layers()[l];
    // The default state is only noted here; its enter hook waits for the layer's first update.
    layers_[l].current.state = layer.defaultState;
    behaviours_[l].resize(layer.states.size());
    for (size_t s = 0; s < layer.states.size(); ++s)
      for (const auto& proto : layer.states[s].behaviours)
        Guarded([&] { return "copying state behaviour " + proto->GetType().name; },
                [&] {
                  // Each animator runs its own clones, so data kept in a behaviour is not shared
                  // through the controller. Ownership is released only after the cast succeeds, so
                  // a clone of the wrong type is still freed when the throw leaves.
                  auto copy = proto->Clone();
                  auto* smb = dynamic_cast<StateMachineBehaviour*>(copy.get());
                  if (!smb) throw std::runtime_error("state behaviour " + proto->GetType().name + " cannot be copied");
                  copy.release();
                  behaviours_[l][s].emplace_back(smb);
                });
  }
}

std::vector<const AnimationClip*> Animator::clips() const {
  Sync();
  return bound_ ? bound_->clips() : std::vector<const AnimationClip*>{};
}

const std::vector<AnimatorParameter>& Animator::parameters() const {
  static const std::vector<AnimatorParameter> kNone;
  Sync();
  return bound_ ? bound_->parameters() : kNone;
}

// ---------------------------------------------------------------- parameters

int Animator::ParamIndex(std::string_view name, AnimatorParameterType type) const {
  // Returns an index that fits both keys_ and values_, which Bind fills in the controller's
  // parameter order. A missing name or a wrong type gives a warning and -1, on which setters do
  // nothing and getters return false or zero.
  Sync();
  int i = bound_ ? bound_->FindParameter(name) : -1;
  if (i < 0) {
    Log::Warning(text::Format("Animator {0}: parameter '{1}' does not exist", Name(), std::string(name)));
    return -1;
  }
  if (keys_[i].type != type) {
    Log::Warning(text::Format("Animator {0}: parameter '{1}' is a {2}, not a {3}", Name(), std::string(name),
                              TypeLabel(keys_[i].type), TypeLabel(type)));
    return -1;
  }
  return i;
}

void Animator::SetBool(std::string_view name, bool value) {
  if (int i = ParamIndex(name, AnimatorParameterType::Bool); i >= 0) values_[i].b = value;
}
bool Animator::GetBool(std::string_view name) const {
  int i = ParamIndex(name, AnimatorParameterType::Bool);
  return i >= 0 && values_[i].b;
}
void Animator::SetFloat(std::string_view name, float value) {
  if (int i = ParamIndex(name, AnimatorParameterType::Float); i >= 0) values_[i].f = value;
}
float Animator::GetFloat(std::string_view name) const {
  int i = ParamIndex(name, AnimatorParameterType::Float);
  return i >= 0 ? values_[i].f : 0.0f;
}
void Animator::SetInteger(std::string_view name, int value) {
  if (int i = ParamIndex(name, AnimatorParameterType::Int); i >= 0) values_[i].i = value;
}
int Animator::GetInteger(std::string_view name) const {
  int i = ParamIndex(name, AnimatorParameterType::Int);
  return i >= 0 ? values_[i].i : 0;
}
void Animator::SetTrigger(std::string_view name) {
  // A trigger shares the bool storage and stays set across steps until a transition that tests it
  // starts or ResetTrigger clears it.
  if (int i = ParamIndex(name, AnimatorParameterType::Trigger); i >= 0) values_[i].b = true;
}
void Animator::ResetTrigger(std::string_view name) {
  if (int i = ParamIndex(name, AnimatorParameterType::Trigger); i >= 0) values_[i].b = false;
}
bool Animator::GetTrigger(std::string_view name) const {
  int i = ParamIndex(name, AnimatorParameterType::Trigger);
  return i >= 0 && values_[i].b;
}

// ---------------------------------------------------------------- requests

void Animator::Enqueue(int stateHash, std::string_view label, int layer, Request r) {
  // Checks the request and resolves the state now, so ApplyRequest can index without checks. The
  // label serves only the messages.
  Sync();
  if (!bound_) {
    Log::Warning(
        text::Format("Animator {0}: state '{1}' could not be found: no controller", Name(), std::string(label)));
    return;
  }
  const auto& layers = bound_->layers();
  if (layer < -1 || layer >= static_cast<int>(layers.size())) {
    Log::Warning(text::Format("Animator {0}: invalid layer index {1}", Name(), layer));
    return;
  }
  int state = -1;
  if (layer == -1) {
    // Layer -1 searches the layers in order and takes the first one that has the state; layer is
    // then rewritten to that index.
    for (size_t l = 0; l < layers.size() && state < 0; ++l)
      if ((state = layers[l].FindState(stateHash)) >= 0) layer = static_cast<int>(l);
  } else {
    state = layers[layer].FindState(stateHash);
  }
  if (state < 0) {
    Log::Warning(text::Format("Animator {0}: state '{1}' could not be found", Name(), std::string(label)));
    return;
  }
  r.state = state;
  // There is one place per layer, so a later request replaces an earlier one: Play followed by
  // CrossFade before the next step leaves only the CrossFade.
  layers_[layer].pending = r;
  layers_[layer].hasPending = true;
}

void Animator::Play(std::string_view state, int layer, float normalizedTime) {
  // The fields are state, time, time in seconds, cross-fade, duration, duration in seconds. State
  // stays -1 until Enqueue has found it.
  Enqueue(AnimatorHash(state), state, layer, Request{-1, normalizedTime, false, false, 0, false});
}
void Animator::Play(int stateHash, int layer, float normalizedTime) {
  Enqueue(stateHash, std::to_string(stateHash), layer, Request{-1, normalizedTime, false, false, 0, false});
}
void Animator::PlayInFixedTime(std::string_view state, int layer, float fixedTime) {
  Enqueue(AnimatorHash(state), state, layer, Request{-1, fixedTime, true, false, 0, false});
}
void Animator::CrossFade(std::string_view state, float normalizedDuration, int layer, float normalizedTimeOffset) {
  // The duration is a fraction of the source state's length: 0.25 from a source of 2 seconds at
  // speed 1 takes half a second.
  Enqueue(AnimatorHash(state), state, layer, Request{-1, normalizedTimeOffset, false, true, normalizedDuration, false});
}
void Animator::CrossFade(int stateHash, float normalizedDuration, int layer, float normalizedTimeOffset) {
  Enqueue(stateHash, std::to_string(stateHash), layer,
          Request{-1, normalizedTimeOffset, false, true, normalizedDuration, false});
}
void Animator::CrossFadeInFixedTime(std::string_view state, float seconds, int layer, float fixedTimeOffset) {
  // Offset and duration are both in seconds, but the fade counts time already scaled by the
  // animator's speed: at speed 2, a fade of 1 second is over in half a second.
  Enqueue(AnimatorHash(state), state, layer, Request{-1, fixedTimeOffset, true, true, seconds, true});
}

// ---------------------------------------------------------------- queries

bool Animator::ValidLayer(int layer, const char* op) const {
  Sync();
  if (bound_ && layer >= 0 && layer < static_cast<int>(layers_.size())) return true;
  Log::Warning(text::Format("Animator {0}: {1}: invalid layer index {2}", Name(), op, layer));
  return false;
}

// An empty slot gives a default info. The normalized time is not wrapped, so 2.5 on a looping
// state means halfway through its third pass.
AnimatorStateInfo Animator::Info(int layer, const Slot& slot) const {
  AnimatorStateInfo info;
  if (slot.state < 0) return info;
  const AnimatorState& st = bound_->layers()[layer].states[slot.state];
  info.shortNameHash = st.nameHash;
  info.fullPathHash = st.fullPathHash;
  info.tagHash = st.tagHash;
  info.normalizedTime = static_cast<float>(slot.normalized);
  info.length = st.Duration();
  info.speed = st.speed;
  info.speedMultiplier = st.speedParameter >= 0 ? values_[st.speedParameter].f : 1.0f;
  info.loop = st.clip && st.clip->loop;
  return info;
}

AnimatorStateInfo Animator::GetCurrentAnimatorStateInfo(int layer) const {
  if (!ValidLayer(layer, "GetCurrentAnimatorStateInfo")) return {};
  return Info(layer, layers_[layer].current);
}

AnimatorStateInfo Animator::GetNextAnimatorStateInfo(int layer) const {
  if (!ValidLayer(layer, "GetNextAnimatorStateInfo")) return {};
  const LayerRun& l = layers_[layer];
  return l.inTransition ? Info(layer, l.next) : AnimatorStateInfo{};
}

bool Animator::IsInTransition(int layer) const {
  return ValidLayer(layer, "IsInTransition") && layers_[layer].inTransition;
}

int Animator::layerCount() const {
  Sync();
  return static_cast<int>(layers_.size());
}

std::string Animator::GetLayerName(int layer) const {
  return ValidLayer(layer, "GetLayerName") ? bound_->layers()[layer].name : std::string();
}

int Animator::GetLayerIndex(std::string_view name) const {
  Sync();
  return bound_ ? bound_->FindLayer(name) : -1;
}

bool Animator::HasState(int layer, int stateHash) const {
  Sync();
  // Unlike ValidLayer this gives no warning, and -1 is simply out of range here, not a search
  // through the layers.
  if (!bound_ || layer < 0 || layer >= static_cast<int>(layers_.size())) return false;
  return bound_->layers()[layer].FindState(stateHash) >= 0;
}

// ---------------------------------------------------------------- update

void Animator::Advance(float deltaTime) { Step(deltaTime, false); }

// Asked after each hook and clip event, as these run foreign code. False means that layer data and
// references taken before the call must not be touched again.
bool Animator::StillRunning(uint64_t generation) const {
  return generation == generation_ && bound_ && !IsDestroying() && (!requireEnabled_ || IsEnabledNotified());
}

void Animator::Step(float delta, bool requireEnabled) {
  Sync();
  if (!bound_) return;
  // A nested Advance would overwrite this setting for the outer step, so it is put back
  // afterwards.
  bool savedRequire = requireEnabled_;
  requireEnabled_ = requireEnabled;
  {
    SteppingScope scope(stepping_);
    const uint64_t generation = generation_;
    // A negative delta or speed gives a negative dt, which plays states backwards.
    const float dt = delta * speed;
    for (int l = 0; l < static_cast<int>(layers_.size()); ++l)
      if (!UpdateLayer(l, dt, generation)) break;
  }
  requireEnabled_ = savedRequire;
  // Only the outermost step may free parked behaviours, because an inner one can run inside a hook
  // of theirs.
  if (!stepping_) graveyard_.clear();
}

float Animator::StateSpeed(const AnimatorState& s) const {
  return s.speed * (s.speedParameter >= 0 ? values_[s.speedParameter].f : 1.0f);
}

// The slot is taken by value and the info is built once, so all behaviours of the state see the
// same data even if a hook changes the layer.
bool Animator::CallHooks(Hook hook, int layer, Slot slot, uint64_t generation) {
  // By index: a hook may rebind the animator, which parks these copies in the graveyard until the step ends.
  auto& list = behaviours_[layer][slot.state];
  if (list.empty()) return true;
  const AnimatorStateInfo info = Info(layer, slot);
  for (size_t i = 0; i < list.size(); ++i) {
    StateMachineBehaviour* b = list[i].get();
    const char* hookName = hook == Hook::Enter    ? "OnStateEnter"
                           : hook == Hook::Update ? "OnStateUpdate"
                                                  : "OnStateExit";
    Guarded([&] { return std::string(hookName) + " of " + b->GetType().name; },
            [&] {
              switch (hook) {
                case Hook::Enter:
                  b->OnStateEnter(*this, info, layer);
                  break;
                case Hook::Update:
                  b->OnStateUpdate(*this, info, layer);
                  break;
                case Hook::Exit:
                  b->OnStateExit(*this, info, layer);
                  break;
              }
            });
    // After a rebind the remaining hooks belong to the old controller, so they are not called.
    if (!StillRunning(generation)) return false;
  }
  return true;
}

bool Animator::AdvanceSlot(int layer, Slot& slot, float dt, uint64_t generation, double* normalizedDelta) {
  const AnimatorState& st = bound_->layers()[layer].states[slot.state];
  const double duration = st.Duration();
  // Converts the step into a fraction of the state: dt 0.1 at speed 2 over a duration of 0.5
  // advances by 0.4.
  const double dn = static_cast<double>(dt) * StateSpeed(st) / duration;
  if (normalizedDelta) *normalizedDelta = dn;
  if (dn == 0) return true;
  const double from = slot.normalized;
  const double to = from + dn;
  // A fresh slot also fires an event lying exactly on its start time. Later updates leave their
  // start out, so an event at the end of one update does not fire again in the next.
  const bool inclusive = slot.fresh;
  // Must be stored before events go out: a receiver that rebinds the animator frees the slot, and
  // receivers that ask for the state info should see the new time.
  slot.normalized = to;
  slot.fresh = false;
  if (!st.clip) return true;
  const AnimationClip& clip = *st.clip;
  return detail::ForEachPassedEvent(clip, from * duration, to * duration, inclusive, [&](const ClipEvent& e) {
    detail::SendClipEvent(gameObject(), clip, e);
    return StillRunning(generation);
  });
}

void Animator::ApplyCurves(int layer) {
  const LayerRun& run = layers_[layer];
  const auto& states = bound_->layers()[layer].states;
  const AnimationClip* a = states[run.current.state].clip;
  const AnimationClip* b = run.inTransition ? states[run.next.state].clip : nullptr;
  if ((!a || a->parameterCurves.empty()) && (!b || b->parameterCurves.empty())) return;
  // Weight of the destination: progress 0.1 of 0.4 gives 0.25, so a curve at 2 in the source and 6
  // in the destination writes 3.
  const double w = run.inTransition && run.duration > 0 ? std::clamp(run.progress / run.duration, 0.0, 1.0) : 0.0;
  auto write = [this](const std::string& name, float v) {
    int i = bound_->FindParameter(name);
    // Curves that match no float parameter are ignored without a warning.
    if (i >= 0 && keys_[i].type == AnimatorParameterType::Float) values_[i].f = v;
  };
  if (a)
    for (const auto& [name, curve] : a->parameterCurves) {
      float v = curve.Evaluate(a->ClipTimeAt(run.current.normalized));
      if (b)
        if (auto it = b->parameterCurves.find(name); it != b->parameterCurves.end()) {
          float vb = it->second.Evaluate(b->ClipTimeAt(run.next.normalized));
          v = static_cast<float>(v + (vb - v) * w);
        }
      write(name, v);
    }
  // A curve found only in the destination has nothing to blend with and is written at full value
  // from the start of the transition.
  if (b)
    for (const auto& [name, curve] : b->parameterCurves)
      if (!a || !a->parameterCurves.count(name)) write(name, curve.Evaluate(b->ClipTimeAt(run.next.normalized)));
}

bool Animator::UpdateLayer(int layer, float dt, uint64_t generation) {
  LayerRun& run = layers_[layer];
  if (run.hasPending) {
    bool changed = false;
    if (!ApplyRequest(layer, generation, &changed)) return false;
    if (changed) return true;  // the entered state starts at its requested time
  }
  // The first update only enters the default state; its time starts to move with the next one.
  if (!run.entered) {
    run.entered = true;
    ApplyCurves(layer);
    return CallHooks(Hook::Enter, layer, run.current, generation);
  }
  if (run.inTransition) {
    double sourceDelta = 0;
    if (!AdvanceSlot(layer, run.current, dt, generation, &sourceDelta)) return false;
    // Kept because the destination may become current below, and its looping exit times need the
    // range covered in this update.
    const double nextBefore = run.next.normalized;
    if (!AdvanceSlot(layer, run.next, dt, generation, nullptr)) return false;
    // The absolute value lets a fade complete while playing backwards. Without a fixed duration
    // the progress is measured in the source state's normalized time.
    run.progress += run.fixedDuration ? std::abs(static_cast<double>(dt)) : std::abs(sourceDelta);
    ApplyCurves(layer);
    if (!CallHooks(Hook::Update, layer, run.current, generation)) return false;
    if (!CallHooks(Hook::Update, layer, run.next, generation)) return false;
    if (run.progress + kEpsilon < run.duration) return true;  // no interruption while it runs
    // The layer is switched before the exit hook runs, so a hook that queries the animator already
    // finds the destination as current.
    Slot source = run.current;
    run.current = run.next;
    run.next = Slot{};
    run.inTransition = false;
    run.progress = run.duration = 0;
    if (!CallHooks(Hook::Exit, layer, source, generation)) return false;
    // The new current state may start its own transition in this same update.
    return EvaluateTransitions(layer, nextBefore, generation);
  }
  const double before = run.current.normalized;
  if (!AdvanceSlot(layer, run.current, dt, generation, nullptr)) return false;
  ApplyCurves(layer);
  if (!CallHooks(Hook::Update, layer, run.current, generation)) return false;
  return EvaluateTransitions(layer, before, generation);
}

// Returns false when the step must stop. changed becomes false only for a request that has nothing
// to do, and UpdateLayer then advances the layer as usual.
bool Animator::ApplyRequest(int layer, uint64_t generation, bool* changed) {
  *changed = true;
  LayerRun& run = layers_[layer];
  const Request r = run.pending;
  // Cleared before any hook runs, so a request made inside a hook is kept for the next step.
  run.hasPending = false;
  const AnimatorState& target = bound_->layers()[layer].states[r.state];
  const bool keep = IsKeep(r.time);
  // Seconds become a fraction of the target: 0.5 in a state of 2 seconds is 0.25. When keep is set
  // this value is not used.
  const double asked = r.timeFixed ? static_cast<double>(r.time) / target.Duration() : r.time;
  // A cross-fade without a positive duration is handled as a plain Play.
  const bool crossFade = r.crossFade && r.duration > 0;

  if (!run.entered) {  // the default state never started: there is nothing to leave
    run.entered = true;
    run.current = Slot{r.state, keep ? 0.0 : asked, true};
    ApplyCurves(layer);
    return CallHooks(Hook::Enter, layer, run.current, generation);
  }
  if (run.inTransition) {
    if (keep && r.state == run.next.state) {  // settle on the destination now
      Slot source = run.current;
      run.current = run.next;
      run.next = Slot{};
      run.inTransition = false;
      return CallHooks(Hook::Exit, layer, source, generation);
    }
    if (keep && r.state == run.current.state) {  // drop the destination, keep playing the source
      Slot dropped = run.next;
      run.next = Slot{};
      run.inTransition = false;
      ApplyCurves(layer);
      return CallHooks(Hook::Exit, layer, dropped, generation);
    }
    Slot source = run.current;
    Slot destination = run.next;
    run.next = Slot{};
    run.inTransition = false;
    if (crossFade) {  // the running transition completes first; the cross-fade starts from its destination
      // While A fades to B, a cross-fade to C makes B current, ends A, and then goes on below to
      // start B to C.
      run.current = destination;
      if (!CallHooks(Hook::Exit, layer, source, generation)) return false;
    } else {
      // Both states of the broken transition have been entered, so both get their exit hook before
      // the new state is entered.
      run.current = Slot{r.state, keep ? 0.0 : asked, true};
      if (!CallHooks(Hook::Exit, layer, source, generation)) return false;
      if (!CallHooks(Hook::Exit, layer, destination, generation)) return false;
      ApplyCurves(layer);
      return CallHooks(Hook::Enter, layer, run.current, generation);
    }
  }
  double start = asked;
  if (keep) {
    if (r.state == run.current.state) {  // already playing: it just goes on
      *changed = false;
      return true;
    }
    start = 0;
  }
  if (crossFade) {
    run.next = Slot{r.state, start, true};
    run.inTransition = true;
    run.progress = 0;
    run.duration = r.duration;
    run.fixedDuration = r.durationFixed;
    ApplyCurves(layer);
    return CallHooks(Hook::Enter, layer, run.next, generation);
  }
  Slot source = run.current;
  run.current = Slot{r.state, start, true};
  if (!CallHooks(Hook::Exit, layer, source, generation)) return false;
  ApplyCurves(layer);
  return CallHooks(Hook::Enter, layer, run.current, generation);
}

// All conditions must hold, and an empty list passes.
bool Animator::Conditions(const AnimatorTransition& t) const {
  for (const auto& c : t.conditions) {
    const Value& v = values_[c.parameter];
    const AnimatorParameterType type = keys_[c.parameter].type;
    bool ok;
    if (type == AnimatorParameterType::Bool || type == AnimatorParameterType::Trigger) {
      // For Equals and NotEqual any threshold other than zero stands for true.
      const bool want = c.threshold != 0;
      switch (c.mode) {
        case AnimatorConditionMode::If:
          ok = v.b;
          break;
        case AnimatorConditionMode::IfNot:
          ok = !v.b;
          break;
        case AnimatorConditionMode::Equals:
          ok = v.b == want;
          break;
        case AnimatorConditionMode::NotEqual:
          ok = v.b != want;
          break;
        // A mode that does not fit the type, such as Greater on a bool, fails and so blocks the
        // transition.
        default:
          ok = false;
          break;
      }
    } else {
      // Double holds a 32-bit int exactly, whereas float would already round 16777217.
      const double x = type == AnimatorParameterType::Int ? static_cast<double>(v.i) : static_cast<double>(v.f);
      const double th = c.threshold;
      switch (c.mode) {
        case AnimatorConditionMode::Greater:
          ok = x > th;
          break;
        case AnimatorConditionMode::Less:
          ok = x < th;
          break;
        case AnimatorConditionMode::Equals:
          ok = x == th;
          break;
        case AnimatorConditionMode::NotEqual:
          ok = x != th;
          break;
        default:
          ok = false;
          break;
      }
    }
    if (!ok) return false;
  }
  return true;
}

// Any-state transitions are tried before the state's own, each in list order, and the first match
// wins.
bool Animator::EvaluateTransitions(int layer, double previousNormalized, uint64_t generation) {
  const LayerRun& run = layers_[layer];
  // A hook may have started a transition through a nested Advance.
  if (run.inTransition) return true;
  const AnimatorLayer& def = bound_->layers()[layer];
  const AnimatorState& current = def.states[run.current.state];
  const double now = run.current.normalized;
  const bool loops = current.clip && current.clip->loop;
  auto exitReached = [&](const AnimatorTransition& t) {
    if (!t.hasExitTime) return true;
    const double e = t.exitTime;
    // Here the total time counts: an exit time of 2.5 on a looping state is met after two and a
    // half passes and stays met.
    if (!loops || e >= 1) return now + kEpsilon >= e;
    // A looping state offers an exit time below 1 once per loop: only when this update crossed it.
    const double next = std::floor(previousNormalized - e) + 1 + e;
    // With exit time 0.25 and a previous time of 1.9, the next occurrence is 2.25: reaching 2.3
    // passes, 2.2 does not. If the conditions fail at that moment, the transition waits for the
    // next pass.
    return previousNormalized < next && next <= now + kEpsilon;
  };
  for (const auto& t : def.anyState) {
    if (!t.canTransitionToSelf && t.destination == run.current.state) continue;
    if (exitReached(t) && Conditions(t)) return StartTransition(layer, t, generation);
  }
  for (const auto& t : current.transitions)
    if (exitReached(t) && Conditions(t)) return StartTransition(layer, t, generation);
  return true;
}

bool Animator::StartTransition(int layer, const AnimatorTransition& t, uint64_t generation) {
  // Triggers are used up before the hooks run, so one set again inside a hook is not lost.
  for (const auto& c : t.conditions)
    if (keys_[c.parameter].type == AnimatorParameterType::Trigger) values_[c.parameter].b = false;
  LayerRun& run = layers_[layer];
  const Slot destination{t.destination, t.offset, true};
  if (t.duration <= 0) {
    Slot source = run.current;
    run.current = destination;
    if (!CallHooks(Hook::Exit, layer, source, generation)) return false;
    ApplyCurves(layer);
    return CallHooks(Hook::Enter, layer, destination, generation);
  }
  // The source stays current until UpdateLayer completes the fade, so the destination is entered
  // now and the source is exited only at the end.
  run.next = destination;
  run.inTransition = true;
  run.progress = 0;
  run.duration = t.duration;
  run.fixedDuration = t.fixedDuration;
  ApplyCurves(layer);
  return CallHooks(Hook::Enter, layer, destination, generation);
}

}  // namespace engine
