/*
 * Turns a JSON animator controller document into parameters, clips and layers of states whose
 * references are resolved to indices and pointers. LoadDocument handles the three sections in that
 * order, because states look up clips and parameters by name. Reader checks the kind of a JSON
 * value and throws AssetError with the file, a place such as layers[0].states[2].clip and a
 * reason. State and parameter names are hashed while loading, so a query such as IsName compares
 * integers. The source document is kept, and Clone builds a copy by loading it again.
 */
#include "engine/anim/controller.hpp"

#include <algorithm>
#include <cctype>

#include "engine/core/engine.hpp"
#include "engine/core/type_info.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

// FNV-1a over the bytes of the name. The unsigned multiplication wraps by definition, and reading
// the bytes as unsigned char keeps values above 127 from sign-extending into the upper bits. Case
// matters: "Run" and "run" hash differently.
int AnimatorHash(std::string_view name) {
  uint32_t h = 2166136261u;
  for (unsigned char c : name) {
    h ^= c;
    h *= 16777619u;
  }
  return static_cast<int>(h);
}

// Accepts the short or the full form, so a state Run in layer Base answers to both "Run" and
// "Base.Run". Just the hashes are compared, so two names that collide count as equal.
bool AnimatorStateInfo::IsName(std::string_view name) const {
  int h = AnimatorHash(name);
  return h == shortNameHash || h == fullPathHash;
}

bool AnimatorStateInfo::IsTag(std::string_view tag) const { return AnimatorHash(tag) == tagHash; }

// Takes a short or full path hash and returns an index into states, or -1. The first match wins.
int AnimatorLayer::FindState(int hash) const {
  for (size_t i = 0; i < states.size(); ++i)
    if (states[i].nameHash == hash || states[i].fullPathHash == hash) return static_cast<int>(i);
  return -1;
}

namespace {

std::string Lower(std::string s) {
  // std::tolower is undefined for negative values other than EOF, hence the unsigned char
  // parameter for bytes above 127.
  std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return static_cast<char>(std::tolower(c)); });
  return s;
}

std::string At(const std::string& where, const char* member) { return where + "." + member; }
// Builds an element's place: "parameters[1]" at the top level, where there is no parent to put a
// dot after, and "layers[0].states[2]" below one.
std::string At(const std::string& where, const char* member, size_t i) {
  return where.empty() ? std::string(member) + "[" + std::to_string(i) + "]"
                       : where + "." + member + "[" + std::to_string(i) + "]";
}

// Reads the controller layout with errors that name the file, the place and the reason.
struct Reader {
  ReadContext& ctx;

  [[noreturn]] void Fail(const std::string& where, const std::string& reason) const {
    throw AssetError(ctx.file, where, reason);
  }
  // A missing or null member counts as an empty array, so callers can loop without a check. The
  // static fallback lets the function return a reference that outlives the call.
  const json& Array(const json& obj, const char* key, const std::string& where) const {
    static const json kEmpty = json::array();
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return kEmpty;
    if (!it->is_array()) Fail(At(where, key), "must be an array");
    return *it;
  }
  const json& Object(const json& j, const std::string& where) const {
    if (!j.is_object()) Fail(where, "must be an object");
    return j;
  }
  // With required set, a missing, null or empty value fails. Otherwise missing or null gives the
  // fallback, but an empty text that is present is returned as it stands.
  std::string String(const json& obj, const char* key, const std::string& where, bool required,
                     std::string fallback = {}) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) {
      if (required) Fail(At(where, key), "missing");
      return fallback;
    }
    if (!it->is_string()) Fail(At(where, key), "must be a string");
    std::string s = it->get<std::string>();
    if (required && s.empty()) Fail(At(where, key), "must not be empty");
    return s;
  }
  float Number(const json& obj, const char* key, const std::string& where, float fallback) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_number()) Fail(At(where, key), "must be a number");
    return static_cast<float>(it->get<double>());
  }
  bool Bool(const json& obj, const char* key, const std::string& where, bool fallback) const {
    auto it = obj.find(key);
    if (it == obj.end() || it->is_null()) return fallback;
    if (!it->is_boolean()) Fail(At(where, key), "must be true or false");
    return it->get<bool>();
  }
};

}  // namespace

AnimatorController::AnimatorController() = default;
AnimatorController::~AnimatorController() = default;

// clips_ holds plain pointers, some of them into ownClips_, so the two must be emptied together or
// FindClip would follow dangling pointers.
void AnimatorController::Reset() {
  parameters_.clear();
  layers_.clear();
  clips_.clear();
  ownClips_.clear();
}

int AnimatorController::FindParameter(std::string_view name) const {
  for (size_t i = 0; i < parameters_.size(); ++i)
    if (parameters_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Searches inline clips and clips loaded from assets alike, since clips_ lists both. Returns
// nullptr when no name matches.
const AnimationClip* AnimatorController::FindClip(std::string_view name) const {
  for (auto* c : clips_)
    if (c->Name() == name) return c;
  return nullptr;
}

int AnimatorController::FindLayer(std::string_view name) const {
  for (size_t i = 0; i < layers_.size(); ++i)
    if (layers_[i].name == name) return static_cast<int>(i);
  return -1;
}

// Replaces the whole content. Reset runs before anything is checked, so a load that throws leaves
// the old content gone and the new one partly filled in.
void AnimatorController::LoadDocument(const json& doc, ReadContext& ctx) {
  Reset();
  source_ = doc;
  sourceFile_ = ctx.file;
  Reader r{ctx};

  // parameters
  const json& params = r.Array(doc, "parameters", "");
  for (size_t i = 0; i < params.size(); ++i) {
    std::string where = At("", "parameters", i);
    const json& p = r.Object(params[i], where);
    AnimatorParameter out;
    out.name = r.String(p, "name", where, true);
    // The check comes before push_back, so a parameter cannot collide with itself. Names stay
    // unique, which makes the index from FindParameter unambiguous.
    if (FindParameter(out.name) >= 0) r.Fail(where, "duplicate parameter name '" + out.name + "'");
    out.nameHash = AnimatorHash(out.name);
    std::string type = Lower(r.String(p, "type", where, true));
    if (type == "float")
      out.type = AnimatorParameterType::Float;
    else if (type == "int" || type == "integer")
      out.type = AnimatorParameterType::Int;
    else if (type == "bool")
      out.type = AnimatorParameterType::Bool;
    else if (type == "trigger")
      out.type = AnimatorParameterType::Trigger;
    else
      r.Fail(At(where, "type"), "unknown parameter type '" + type + "' (bool, int, float or trigger)");
    // The default has to match the declared type: 2.5 is refused for an int, and a trigger takes
    // true or false like a bool. A null default counts as absent.
    if (auto d = p.find("default"); d != p.end() && !d->is_null()) {
      if (out.type == AnimatorParameterType::Float) {
        if (!d->is_number()) r.Fail(At(where, "default"), "must be a number");
        out.defaultFloat = static_cast<float>(d->get<double>());
      } else if (out.type == AnimatorParameterType::Int) {
        if (!d->is_number_integer()) r.Fail(At(where, "default"), "must be an integer");
        out.defaultInt = d->get<int>();
      } else {
        if (!d->is_boolean()) r.Fail(At(where, "default"), "must be true or false");
        out.defaultBool = d->get<bool>();
      }
    }
    parameters_.push_back(std::move(out));
  }

  // clips: inline definitions or clip files
  const json& clips = r.Array(doc, "clips", "");
  for (size_t i = 0; i < clips.size(); ++i) {
    std::string where = At("", "clips", i);
    const json& c = r.Object(clips[i], where);
    const AnimationClip* clip = nullptr;
    if (auto a = c.find("$asset"); a != c.end()) {
      if (!a->is_string()) r.Fail(At(where, "$asset"), "must be a path");
      std::string path = a->get<std::string>();
      // The cast yields null for a null pointer as well as for an asset of another type, so both
      // end in the same error. The controller does not take ownership of this clip.
      clip = dynamic_cast<const AnimationClip*>(ctx.LoadAsset(path));
      if (!clip) r.Fail(where, "no clip asset at '" + path + "'");
    } else {
      // The result is dropped on purpose: the call just makes sure that a non-empty name exists
      // before the clip reads itself.
      r.String(c, "name", where, true);
      auto own = std::make_unique<AnimationClip>();
      own->ReadInline(c, ctx, where);
      // The raw pointer stays valid after the move below, because moving a unique_ptr does not
      // move the clip it owns.
      clip = own.get();
      ownClips_.push_back(std::move(own));
    }
    // Compares the names the clips report, not asset paths, so an inline clip and a clip file with
    // the same name clash. States refer to clips by this name.
    if (FindClip(clip->Name())) r.Fail(where, "duplicate clip name '" + clip->Name() + "'");
    clips_.push_back(clip);
  }

  // layers and states; transitions once every state of the layer is known
  const json& layers = r.Array(doc, "layers", "");
  if (layers.empty()) r.Fail("layers", "a controller needs at least one layer");
  for (size_t li = 0; li < layers.size(); ++li) {
    std::string lwhere = At("", "layers", li);
    const json& l = r.Object(layers[li], lwhere);
    AnimatorLayer layer;
    // Captures the layer by reference and so sees the states added up to the moment of the call.
    // That serves both the duplicate check during the first pass and the lookups of destinations
    // and the default state afterwards.
    auto byName = [&layer](const std::string& name) {
      for (size_t i = 0; i < layer.states.size(); ++i)
        if (layer.states[i].name == name) return static_cast<int>(i);
      return -1;
    };
    // The first layer may leave out its name and becomes "Base"; later layers must give one.
    layer.name = r.String(l, "name", lwhere, li != 0, "Base");
    if (FindLayer(layer.name) >= 0) r.Fail(lwhere, "duplicate layer name '" + layer.name + "'");
    const json& states = r.Array(l, "states", lwhere);
    if (states.empty()) r.Fail(At(lwhere, "states"), "a layer needs at least one state");
    for (size_t si = 0; si < states.size(); ++si) {
      std::string swhere = At(lwhere, "states", si);
      const json& s = r.Object(states[si], swhere);
      AnimatorState st;
      st.name = r.String(s, "name", swhere, true);
      st.nameHash = AnimatorHash(st.name);
      if (byName(st.name) >= 0) r.Fail(swhere, "duplicate state name '" + st.name + "' in layer " + layer.name);
      st.fullPathHash = AnimatorHash(layer.name + "." + st.name);
      st.tag = r.String(s, "tag", swhere, false);
      st.tagHash = AnimatorHash(st.tag);
      std::string clipName = r.String(s, "clip", swhere, false);
      if (!clipName.empty()) {
        st.clip = FindClip(clipName);
        if (!st.clip) r.Fail(At(swhere, "clip"), "unknown clip '" + clipName + "'");
      }
      st.speed = r.Number(s, "speed", swhere, 1);
      std::string speedParam = r.String(s, "speedParameter", swhere, false);
      if (!speedParam.empty()) {
        st.speedParameter = FindParameter(speedParam);
        // The sign test must come first, as it keeps -1 from being used as an index into
        // parameters_.
        if (st.speedParameter < 0 || parameters_[st.speedParameter].type != AnimatorParameterType::Float)
          r.Fail(At(swhere, "speedParameter"), "'" + speedParam + "' is not a float parameter");
      }
      const json& behaviours = r.Array(s, "behaviours", swhere);
      for (size_t bi = 0; bi < behaviours.size(); ++bi) {
        std::string bwhere = At(swhere, "behaviours", bi);
        const json& b = r.Object(behaviours[bi], bwhere);
        std::string type = r.String(b, "type", bwhere, true);
        auto made = Engine::Types().Create(type);
        auto* smb = dynamic_cast<StateMachineBehaviour*>(made.get());
        if (!smb)
          r.Fail(At(bwhere, "type"), made ? type + " is not a state machine behaviour" : "unknown type " + type);
        // Ownership moves over after the cast has succeeded. On failure made still owns the object
        // and destroys it when Fail throws.
        made.release();
        std::unique_ptr<StateMachineBehaviour> owned(smb);
        owned->SetName(type);
        // Field values may sit in a "fields" object or directly beside "type".
        const json& fields = b.contains("fields") ? b["fields"] : b;
        std::string saved = ctx.path;
        // ReadFields reports places relative to ctx.path, so it is pointed at this behaviour for
        // the call and put back afterwards.
        ctx.path = At(bwhere, "fields");
        try {
          owned->ReadFields(fields, ctx);
        } catch (const AssetError&) {
          throw;
        } catch (const std::exception& e) {
          std::string what = e.what();
          // Fail is given the file and place separately, so a message that already starts with
          // them loses those prefixes. The 2 skips the colon and space.
          if (what.rfind(ctx.file + ": ", 0) == 0) what = what.substr(ctx.file.size() + 2);
          if (what.rfind(ctx.path + ": ", 0) == 0) what = what.substr(ctx.path.size() + 2);
          r.Fail(ctx.path, what);
        }
        ctx.path = std::move(saved);
        st.behaviours.push_back(std::move(owned));
      }
      layer.states.push_back(std::move(st));
    }

    // Shared by state transitions and anyState. Destinations become indices into this layer's
    // states, so the states must keep their order once transitions have been read.
    auto readTransition = [&](const json& t, const std::string& where) {
      r.Object(t, where);
      AnimatorTransition out;
      std::string to = r.String(t, "to", where, true);
      out.destination = byName(to);
      if (out.destination < 0) r.Fail(At(where, "to"), "unknown state '" + to + "' in layer " + layer.name);
      const json& conds = r.Array(t, "conditions", where);
      for (size_t ci = 0; ci < conds.size(); ++ci) {
        std::string cwhere = At(where, "conditions", ci);
        const json& c = conds[ci];
        json param, mode, threshold;
        // Two spellings are accepted: ["speed", "greater", 0.5] or an object with parameter, mode
        // and threshold. Absent parts stay null, which fails the checks for parameter and mode
        // below but can be valid for the threshold.
        if (c.is_array() && (c.size() == 2 || c.size() == 3)) {
          param = c[0];
          mode = c[1];
          if (c.size() == 3) threshold = c[2];
        } else if (c.is_object()) {
          param = c.value("parameter", json());
          mode = c.value("mode", json());
          threshold = c.value("threshold", json());
        } else {
          r.Fail(cwhere, "must be [parameter, mode] or [parameter, mode, threshold]");
        }
        if (!param.is_string()) r.Fail(cwhere, "the parameter must be a name");
        if (!mode.is_string()) r.Fail(cwhere, "the mode must be a text");
        AnimatorCondition cond;
        cond.parameter = FindParameter(param.get<std::string>());
        if (cond.parameter < 0) r.Fail(cwhere, "unknown parameter '" + param.get<std::string>() + "'");
        std::string m = Lower(mode.get<std::string>());
        if (m == "if" || m == "true")
          cond.mode = AnimatorConditionMode::If;
        else if (m == "ifnot" || m == "false")
          cond.mode = AnimatorConditionMode::IfNot;
        else if (m == "greater" || m == ">")
          cond.mode = AnimatorConditionMode::Greater;
        else if (m == "less" || m == "<")
          cond.mode = AnimatorConditionMode::Less;
        else if (m == "equals" || m == "==")
          cond.mode = AnimatorConditionMode::Equals;
        else if (m == "notequal" || m == "!=")
          cond.mode = AnimatorConditionMode::NotEqual;
        else
          r.Fail(cwhere, "unknown condition mode '" + mode.get<std::string>() + "'");
        auto type = parameters_[cond.parameter].type;
        bool isIf = cond.mode == AnimatorConditionMode::If || cond.mode == AnimatorConditionMode::IfNot;
        bool isOrder = cond.mode == AnimatorConditionMode::Greater || cond.mode == AnimatorConditionMode::Less;
        // A trigger takes If alone, a bool takes everything but Greater and Less, and numbers take
        // everything but If and IfNot. So ["grounded", "==", true] fits a bool parameter, while
        // ["grounded", ">", 0] is refused.
        bool fits = type == AnimatorParameterType::Trigger ? cond.mode == AnimatorConditionMode::If
                    : type == AnimatorParameterType::Bool  ? !isOrder
                                                           : !isIf;
        if (!fits)
          r.Fail(cwhere, "mode '" + mode.get<std::string>() + "' does not apply to parameter '" +
                             param.get<std::string>() + "'");
        // Thresholds are stored as floats, so true becomes 1 and false 0. If and IfNot may omit
        // the threshold; the other modes need one, and a text is refused for every mode.
        if (threshold.is_boolean())
          cond.threshold = threshold.get<bool>() ? 1.0f : 0.0f;
        else if (threshold.is_number())
          cond.threshold = static_cast<float>(threshold.get<double>());
        else if (!threshold.is_null())
          r.Fail(cwhere, "the threshold must be a number or true/false");
        else if (!isIf)
          r.Fail(cwhere, "mode '" + mode.get<std::string>() + "' needs a threshold");
        out.conditions.push_back(cond);
      }
      out.hasExitTime = r.Bool(t, "hasExitTime", where, false);
      // Defaults to 1 and, unlike duration, is not range-checked here.
      out.exitTime = r.Number(t, "exitTime", where, 1);
      out.duration = r.Number(t, "duration", where, 0);
      if (out.duration < 0) r.Fail(At(where, "duration"), "must not be negative");
      out.fixedDuration = r.Bool(t, "fixedDuration", where, false);
      out.offset = r.Number(t, "offset", where, 0);
      out.canTransitionToSelf = r.Bool(t, "canTransitionToSelf", where, true);
      return out;
    };
    // The first pass added one state per JSON element or threw, so si addresses the same state in
    // the document and in layer.states.
    for (size_t si = 0; si < states.size(); ++si) {
      std::string swhere = At(lwhere, "states", si);
      const json& ts = r.Array(states[si], "transitions", swhere);
      for (size_t ti = 0; ti < ts.size(); ++ti)
        layer.states[si].transitions.push_back(readTransition(ts[ti], At(swhere, "transitions", ti)));
    }
    const json& any = r.Array(l, "anyState", lwhere);
    for (size_t ti = 0; ti < any.size(); ++ti)
      layer.anyState.push_back(readTransition(any[ti], At(lwhere, "anyState", ti)));

    std::string def = r.String(l, "default", lwhere, false);
    if (!def.empty()) {
      layer.defaultState = byName(def);
      if (layer.defaultState < 0) r.Fail(At(lwhere, "default"), "unknown state '" + def + "'");
    }
    // Added when complete, so the duplicate check by FindLayer sees just the earlier layers.
    layers_.push_back(std::move(layer));
  }
}

// Parses the kept document again, which gives the copy its own behaviours and inline clips and
// pointers into its own lists. Changes made to the parsed members since loading are not carried
// over. The original file name is passed on so that errors still name it, and deferred references
// are resolved at the end, as AssetDatabase::Load does.
std::unique_ptr<Asset> AnimatorController::Clone() const {
  auto copy = std::make_unique<AnimatorController>();
  copy->SetName(Name());
  ReadContext ctx;
  ctx.file = sourceFile_;
  copy->LoadDocument(source_, ctx);
  ctx.ResolveDeferred();
  return copy;
}

}  // namespace engine
