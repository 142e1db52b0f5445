#pragma once
// Materials: a shader name and property values. An asset declares its properties, and HasProperty is true only for
// those, whatever was set later, because game code asks the material whether its shader understands a property
// before it writes one. A value set on a material overrides the global one in drawing, declared or not.
//
// JSON: {"format":"zolt-asset/1","type":"engine.Material","shader":"Zolt/Body",
//        "properties":{"_Color":[1,1,1,1],"_DissolveValue":0,"_MainTex":{"texture":{"$asset":"textures/x"},
//                      "offset":[0,0],"scale":[1,1]}}}
// A number is a float, an array of 2 to 4 numbers a vector (three numbers: a colour with alpha 1), an object or null a
// texture ({"$asset": path} alone is also a texture), true/false the floats 1/0.
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/render/shader.hpp"

namespace engine {

class Texture;

class Material : public Asset, public std::enable_shared_from_this<Material> {
  ENGINE_TYPE(Material, Asset, "engine.Material")
 public:
  Material() = default;
  explicit Material(std::string shaderName) : shader(std::move(shaderName)) {}

  std::string shader;

  bool HasProperty(int id) const;
  bool HasProperty(std::string_view name) const { return HasProperty(Shader::PropertyToID(name)); }
  // Ids of the declared properties, in the asset's order.
  const std::vector<int>& DeclaredProperties() const { return declared_; }

  void SetFloat(int id, float v) { values_.SetFloat(id, v); }
  void SetFloat(std::string_view name, float v) { SetFloat(Shader::PropertyToID(name), v); }
  float GetFloat(int id) const { return values_.GetFloat(id); }
  float GetFloat(std::string_view name) const { return GetFloat(Shader::PropertyToID(name)); }
  void SetInt(int id, int v) { SetFloat(id, static_cast<float>(v)); }
  void SetInt(std::string_view name, int v) { SetInt(Shader::PropertyToID(name), v); }
  int GetInt(int id) const { return static_cast<int>(GetFloat(id)); }
  int GetInt(std::string_view name) const { return GetInt(Shader::PropertyToID(name)); }
  void SetVector(int id, Vec4 v) { values_.SetVector(id, v); }
  void SetVector(std::string_view name, Vec4 v) { SetVector(Shader::PropertyToID(name), v); }
  Vec4 GetVector(int id) const { return values_.GetVector(id); }
  Vec4 GetVector(std::string_view name) const { return GetVector(Shader::PropertyToID(name)); }
  void SetColor(int id, Color c) { SetVector(id, ToVec4(c)); }
  void SetColor(std::string_view name, Color c) { SetColor(Shader::PropertyToID(name), c); }
  Color GetColor(int id) const { return ToColor(GetVector(id)); }
  Color GetColor(std::string_view name) const { return GetColor(Shader::PropertyToID(name)); }
  void SetTexture(int id, Texture* t) { values_.SetTexture(id, t); }
  void SetTexture(std::string_view name, Texture* t) { SetTexture(Shader::PropertyToID(name), t); }
  Texture* GetTexture(int id) const { return values_.GetTexture(id); }
  Texture* GetTexture(std::string_view name) const { return GetTexture(Shader::PropertyToID(name)); }
  void SetTextureOffset(int id, Vec2 offset);
  void SetTextureOffset(std::string_view name, Vec2 offset) { SetTextureOffset(Shader::PropertyToID(name), offset); }
  Vec2 GetTextureOffset(int id) const;
  Vec2 GetTextureOffset(std::string_view name) const { return GetTextureOffset(Shader::PropertyToID(name)); }
  void SetTextureScale(int id, Vec2 scale);
  void SetTextureScale(std::string_view name, Vec2 scale) { SetTextureScale(Shader::PropertyToID(name), scale); }
  Vec2 GetTextureScale(int id) const;
  Vec2 GetTextureScale(std::string_view name) const { return GetTextureScale(Shader::PropertyToID(name)); }

  // "_Color" and "_MainTex".
  Color color() const { return GetColor(ColorId()); }
  void SetColor(Color c) { SetColor(ColorId(), c); }
  Texture* mainTexture() const { return GetTexture(MainTexId()); }
  void SetMainTexture(Texture* t) { SetTexture(MainTexId(), t); }
  Vec2 mainTextureOffset() const { return GetTextureOffset(MainTexId()); }
  void SetMainTextureOffset(Vec2 o) { SetTextureOffset(MainTexId(), o); }
  static int ColorId();
  static int MainTexId();

  // The material's own value of id (declared or set), for drawing.
  const ShaderValue* Find(int id) const { return values_.Find(id); }
  const ShaderValueTable& Values() const { return values_; }

  // A copy with the same shader, declared properties and values, named like this one.
  std::unique_ptr<Material> Copy() const;
  // A copy made by a renderer for itself (Renderer::material); its name gets " (Instance)".
  static std::shared_ptr<Material> MakeRendererCopy(const Material& source, int ownerInstanceId);
  // The renderer (instance id) that made this copy, 0 for assets and other materials.
  int CopyOwner() const { return copyOwner_; }

  void LoadDocument(const json& doc, ReadContext& ctx) override;
  std::unique_ptr<Asset> Clone() const override { return Copy(); }

 private:
  void ReadProperty(const std::string& name, const json& v, ReadContext& ctx);
  std::vector<int> declared_;
  ShaderValueTable values_;
  int copyOwner_ = 0;
};

}  // namespace engine
