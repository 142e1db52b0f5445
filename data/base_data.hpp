#pragma once
// BaseData: the common head of most table rows (title, icons, description, linked asset) with the placeholders the
// screens show for missing values, and the field macro for rows that extend it.
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/core/gameobject.hpp"

namespace Zolt::Data {

// Sprites, clips, meshes and materials are referenced as plain assets until the rendering layer gives them types.
using SpriteRef = engine::Ref<engine::Object>;
using MediaRef = engine::Ref<engine::Object>;
using TemplateRef = engine::Ref<engine::GameObject>;

inline constexpr const char* kIconNotFound = "UI/icon_not_found";

struct BaseData {
  std::string title;
  SpriteRef icon;
  SpriteRef icon_Inactive;
  std::string description;
  engine::Ref<engine::Asset> so;

  std::string Title() const { return title.empty() ? std::string("[Title not filled]") : title; }
  std::string Description() const {
    return description.empty() ? std::string("[Description not filled]") : description;
  }
  // The sprite, or the built-in fallback sprite when it is absent.
  engine::Object* Icon() const { return icon ? icon.Get() : engine::Resources::Load<engine::Object>(kIconNotFound); }
  engine::Object* Icon_Inactive() const {
    return icon_Inactive ? icon_Inactive.Get() : engine::Resources::Load<engine::Object>(kIconNotFound);
  }

  ENGINE_STRUCT_FIELDS(title, icon, icon_Inactive, description, so)
};

}  // namespace Zolt::Data

// Fields of a row that extends another plain row type: the base's fields first, then these, in declaration order.
#define ZOLT_DERIVED_FIELDS(BASE, ...) ENGINE_STRUCT_FIELDS_AFTER(BASE, __VA_ARGS__)
