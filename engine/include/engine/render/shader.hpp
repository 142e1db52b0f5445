#pragma once
// Shader property ids, global shader values, property blocks, and the rule that picks the value a renderer is drawn
// with: the renderer's property block, else its material, else the global value, else zero.
//
// Ids are interned for the whole process (game code keeps them in statics); global values belong to the running
// engine, so every engine starts with none.
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "engine/core/engine.hpp"
#include "engine/core/object.hpp"
#include "engine/math/math.hpp"

namespace engine {

class Texture;
class Material;

enum class ShaderPropertyType { Float = 0, Vector = 1, Texture = 2 };

// One property value. Colours are vectors (r, g, b, a); ints are floats, as in the shaders that read them.
struct ShaderValue {
  ShaderPropertyType type = ShaderPropertyType::Float;
  float f = 0;
  Vec4 v{0};
  Ref<Texture> texture;
  Vec2 scale{1, 1};   // texture tiling
  Vec2 offset{0, 0};  // texture offset
};

inline Vec4 ToVec4(const Color& c) { return {c.r, c.g, c.b, c.a}; }
inline Color ToColor(const Vec4& v) { return {v.x, v.y, v.z, v.w}; }

// A handful of entries per material, so a flat vector in insertion order.
class ShaderValueTable {
 public:
  const ShaderValue* Find(int id) const;
  // The entry of id, made with the given type when missing; an entry of another type is retyped (a vector set over a
  // float replaces it), keeping texture scale and offset.
  ShaderValue& Slot(int id, ShaderPropertyType type);
  bool Erase(int id);
  void Clear() { entries_.clear(); }
  bool Empty() const { return entries_.empty(); }
  size_t Size() const { return entries_.size(); }
  const std::vector<std::pair<int, ShaderValue>>& Entries() const { return entries_; }

  void SetFloat(int id, float v) { Slot(id, ShaderPropertyType::Float).f = v; }
  void SetVector(int id, Vec4 v) { Slot(id, ShaderPropertyType::Vector).v = v; }
  void SetTexture(int id, Texture* t);
  // Reads give zero (or none) for a missing entry or one of another type.
  float GetFloat(int id) const;
  Vec4 GetVector(int id) const;
  Texture* GetTexture(int id) const;

 private:
  std::vector<std::pair<int, ShaderValue>> entries_;
};

class Shader {
 public:
  // The same name gives the same id for the whole process; ids start at 1.
  static int PropertyToID(std::string_view name);
  // The name of an id, empty for one never handed out.
  static const std::string& PropertyName(int id);

  static void SetGlobalFloat(int id, float v);
  static void SetGlobalFloat(std::string_view name, float v) { SetGlobalFloat(PropertyToID(name), v); }
  static float GetGlobalFloat(int id);
  static float GetGlobalFloat(std::string_view name) { return GetGlobalFloat(PropertyToID(name)); }
  static void SetGlobalInt(int id, int v) { SetGlobalFloat(id, static_cast<float>(v)); }
  static void SetGlobalInt(std::string_view name, int v) { SetGlobalInt(PropertyToID(name), v); }
  static int GetGlobalInt(int id) { return static_cast<int>(GetGlobalFloat(id)); }
  static int GetGlobalInt(std::string_view name) { return GetGlobalInt(PropertyToID(name)); }
  static void SetGlobalVector(int id, Vec4 v);
  static void SetGlobalVector(std::string_view name, Vec4 v) { SetGlobalVector(PropertyToID(name), v); }
  static Vec4 GetGlobalVector(int id);
  static Vec4 GetGlobalVector(std::string_view name) { return GetGlobalVector(PropertyToID(name)); }
  static void SetGlobalColor(int id, Color c) { SetGlobalVector(id, ToVec4(c)); }
  static void SetGlobalColor(std::string_view name, Color c) { SetGlobalColor(PropertyToID(name), c); }
  static Color GetGlobalColor(int id) { return ToColor(GetGlobalVector(id)); }
  static Color GetGlobalColor(std::string_view name) { return GetGlobalColor(PropertyToID(name)); }
  static void SetGlobalTexture(int id, Texture* t);
  static void SetGlobalTexture(std::string_view name, Texture* t) { SetGlobalTexture(PropertyToID(name), t); }
  static Texture* GetGlobalTexture(int id);
  static Texture* GetGlobalTexture(std::string_view name) { return GetGlobalTexture(PropertyToID(name)); }

  // The running engine's global values.
  static const ShaderValueTable& Globals();
};

// Per-renderer overrides that leave the materials untouched (Renderer::SetPropertyBlock copies one in).
class MaterialPropertyBlock {
 public:
  void SetFloat(int id, float v) { values_.SetFloat(id, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
  void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyToID(name), v); }
  void SetVector(int id, Vec4 v) { values_.SetVector(id, v); }
  void SetVector(std::string_view name, Vec4 v) { SetVector(Shader::PropertyToID(name), v); }
  void SetColor(int id, Color c) { SetVector(id, ToVec4(c)); }
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  void SetTexture(int id, Texture* t) { values_.SetTexture(id, t); }
  void SetTexture(std::string_view name, Texture* t) { SetTexture(Shader::PropertyToID(name), t); }

  float GetFloat(int id) const { return values_.GetFloat(id); }
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
  Vec4 GetVector(int id) const { return values_.GetVector(id); }
  Vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  Color GetColor(int id) const { return ToColor(GetVector(id)); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  Texture* GetTexture(int id) const { return values_.GetTexture(id); }
  Texture* GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }

  // Whether the block holds a value for id, of any type.
  bool HasProperty(int id) const { return values_.Find(id) != nullptr; }
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  bool isEmpty() const { return values_.Empty(); }
  void Clear() { values_.Clear(); }
  const ShaderValueTable& Values() const { return values_; }

 private:
  ShaderValueTable values_;
};

// The values a renderer is drawn with. A level only counts when it holds a value of the asked type.
struct DrawnValues {
  static const ShaderValue* Resolve(const MaterialPropertyBlock* block, const Material* material, int id,
                                    ShaderPropertyType type);
  static float Float(const MaterialPropertyBlock* block, const Material* material, int id);
  static Vec4 Vector(const MaterialPropertyBlock* block, const Material* material, int id);
  static Color ColorOf(const MaterialPropertyBlock* block, const Material* material, int id) {
    return ToColor(Vector(block, material, id));
  }
  static Texture* TextureOf(const MaterialPropertyBlock* block, const Material* material, int id);
};

// The engine's shader globals.
class ShaderGlobals : public EngineService {
 public:
  ShaderValueTable values;
};

}  // namespace engine
