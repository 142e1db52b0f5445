/*
 * Builds small physics scenes on a headless engine and turns physics callbacks into strings that
 * tests can search. Shapes are made by one private helper that places an empty object, after which
 * a collider and, if asked for, a body are added. Recorders attached to objects append to a vector
 * owned by the fixture, in the order the callbacks arrive, and tests filter that vector by
 * substring. The base set-up has to run before the layer names are written, because it provides
 * the engine they are stored in.
 */
#pragma once
// A headless engine with two named layers and helpers that build static and simulated shapes, plus a behaviour
// that records every trigger and collision callback it receives as "self:Event:other".
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/physics/physics.hpp"
#include "engine/testing/fixture.hpp"

namespace physics_test {

using namespace engine;

class Recorder : public Behaviour {
  ENGINE_TYPE(Recorder, Behaviour, "test.PhysicsRecorder")
 public:
  // Not owned. While it is null, callbacks are still received but no text is recorded.
  std::vector<std::string>* log = nullptr;
  Collision lastCollision;  // copy of the last OnCollision* argument

  void OnTriggerEnter(Collider& other) override { Add("TriggerEnter", other.gameObject().Name()); }
  void OnTriggerStay(Collider& other) override { Add("TriggerStay", other.gameObject().Name()); }
  void OnTriggerExit(Collider& other) override { Add("TriggerExit", other.gameObject().Name()); }
  void OnCollisionEnter(const Collision& c) override { Collide("CollisionEnter", c); }
  void OnCollisionStay(const Collision& c) override { Collide("CollisionStay", c); }
  void OnCollisionExit(const Collision& c) override { Collide("CollisionExit", c); }

 private:
  // Keeps the whole collision before logging, so a test can look at details that the text leaves
  // out.
  void Collide(const char* what, const Collision& c) {
    lastCollision = c;
    Add(what, c.gameObject->Name());
  }
  void Add(const char* what, const std::string& other) {
    if (log) log->push_back(gameObject().Name() + ":" + what + ":" + other);
  }
};

class PhysicsTest : public engine::testing::EngineFixture {
 protected:
  static constexpr float kDt = 0.02f;
  static constexpr int kGround = 8;
  static constexpr int kEnemy = 9;

  void SetUp() override {
    EngineFixture::SetUp();
    engine().Project().layers[kGround] = "Ground";
    engine().Project().layers[kEnemy] = "Enemy";
  }

  GameObject* Box(const std::string& name, Vec3 pos, Vec3 size, bool body = false, int layer = 0) {
    GameObject* go = Object(name, pos, layer);
    go->AddComponent<BoxCollider>()->SetSize(size);
    if (body) go->AddComponent<Rigidbody>();
    return go;
  }
  // Unlike Box, a ball gets a body unless told otherwise, so plain Ball calls are simulated and
  // plain Box calls are static.
  GameObject* Ball(const std::string& name, Vec3 pos, float radius, bool body = true, int layer = 0) {
    GameObject* go = Object(name, pos, layer);
    go->AddComponent<SphereCollider>()->SetRadius(radius);
    if (body) go->AddComponent<Rigidbody>();
    return go;
  }
  // The box is 1 high and centred at -0.5, so its top is at y = 0 and a resting shape's centre is
  // at half its height.
  GameObject* Ground(int layer = 0) { return Box("Ground", {0, -0.5f, 0}, {20, 1, 20}, false, layer); }
  // Null when the object has no Rigidbody; most callers dereference the result directly.
  static Rigidbody* Body(GameObject* go) { return go->GetComponent<Rigidbody>(); }

  Recorder* Record(GameObject* go) {
    auto* r = go->AddComponent<Recorder>();
    r->log = &events;
    return r;
  }
  // Entries of events that contain part.
  std::vector<std::string> With(const std::string& part) const {
    std::vector<std::string> out;
    for (auto& e : events)
      if (e.find(part) != std::string::npos) out.push_back(e);
    return out;
  }
  static void Simulate(int steps, float dt = kDt) {
    for (int i = 0; i < steps; ++i) Physics::Simulate(dt);
  }

  std::vector<std::string> events;

 private:
  // Shares its name with the engine's Object class. Calls such as Object::Destroy in the tests
  // still reach the class, because name lookup before :: ignores functions.
  GameObject* Object(const std::string& name, Vec3 pos, int layer) {
    GameObject* go = SpawnObject(name);
    go->SetLayer(layer);
    // The object is placed before its collider and body are added, so they start at the right
    // position and not at the origin.
    go->transform().SetPosition(pos);
    return go;
  }
};

}  // namespace physics_test
