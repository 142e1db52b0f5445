#pragma once
// A headless engine with the game's types, and helpers to register small table assets and database templates.
#include <gtest/gtest.h>

#include <string>

#include "bootstrap.hpp"
#include "data/db.hpp"
#include "engine/serial/serial.hpp"
#include "engine/testing/fixture.hpp"

namespace data_test {

using engine::json;

inline json Asset(const char* type, json fields) {
  return json{{"format", "zolt-asset/1"}, {"type", type}, {"fields", std::move(fields)}};
}
inline json Ref(const std::string& path) { return json{{"$asset", path}}; }

class DataFixture : public engine::testing::EngineFixture {
 protected:
  void SetUp() override {
    EngineFixture::SetUp();
    zolt::app::RegisterGameTypes(engine::Engine::Types());
    Zolt::Data::DB::ResetInstance();
  }
  // Registers a database template whose component has these fields.
  void AddDatabase(json fields) {
    AddAsset(
        "resources/Services/[DB]",
        json{{"format", "zolt-scene/1"},
             {"objects",
              json::array({{{"id", 1},
                            {"name", "DB template"},
                            {"components",
                             json::array({{{"id", 2}, {"type", "Zolt.Data.DB"}, {"fields", std::move(fields)}}})}}})}});
  }
  template <class T>
  T* Load(const std::string& path) {
    return engine().Assets().Load<T>(path);
  }
};

}  // namespace data_test
