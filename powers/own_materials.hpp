#pragma once
// For effects that tint a renderer every frame: materials() hands back a new list each call, so a renderer takes
// its own copies once and is then edited through sharedMaterials() in place.
#include "engine/render/material.hpp"
#include "engine/render/renderer.hpp"

inline void OwnMaterialsOnce(engine::Renderer& r) {
  for (engine::Material* m : r.sharedMaterials())
    if (m && m->CopyOwner() != r.GetInstanceID()) {
      r.materials();
      return;
    }
}
