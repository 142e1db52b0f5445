#pragma once
// Small stateless helpers: a named-placeholder formatter, list picks and shuffles, enum listing, a few vector and
// rotation formulas, and the scene component that fixes the frame rate.
#include <algorithm>
#include <functional>
#include <map>
#include <optional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/application.hpp"
#include "engine/core/gameobject.hpp"
#include "engine/math/math.hpp"
#include "engine/random/random.hpp"
#include "engine/text/enum.hpp"

namespace Zolt {

struct StringUtility {
  // The text of a named property, or nothing when the template has no such property.
  using PropertySource = std::function<std::optional<std::string>(std::string_view name)>;

  // Fills {Name} from the template's properties; {{Name}} gives {Name}; {{{Name}}} gives the value in braces.
  // Throws std::invalid_argument for "Unbalanced braces" and "Not found: " + name.
  static std::string Format(std::string_view pattern, const PropertySource& source);
  // Properties are the object's authored fields; a null template is an argument error.
  static std::string Format(std::string_view pattern, const engine::Serializable* templateObject);
  static std::string Truncate(const std::string& value, size_t maxLength) {
    return value.size() <= maxLength ? value : value.substr(0, maxLength);
  }
};

struct ListExtension {
  template <class T>
  static std::vector<T> Clone(const std::vector<T>& list) {
    return list;
  }
  // A uniformly random element; the list must not be empty.
  template <class T>
  static const T& GetRandom(const std::vector<T>& list) {
    if (list.empty()) throw std::out_of_range("GetRandom of an empty list");
    return list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
  }
  // In place, with the shared standard-library generator.
  template <class T>
  static void Shuffle(std::vector<T>& list) {
    auto& rng = engine::SystemRandom::Shared();
    int n = static_cast<int>(list.size());
    while (n > 1) {
      const int k = rng.Next(n);
      --n;
      std::swap(list[static_cast<size_t>(k)], list[static_cast<size_t>(n)]);
    }
  }
};

struct ArrayUtil {
  // In place, with the engine's generator; returns the same list.
  template <class T>
  static std::span<T> Shuffle(std::span<T> list) {
    const int count = static_cast<int>(list.size());
    for (int i = 0; i < count; ++i) {
      const int j = engine::Random::Range(i, count);
      std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(j)]);
    }
    return list;
  }
  template <class T>
  static std::vector<T>& Shuffle(std::vector<T>& list) {
    Shuffle(std::span<T>(list));
    return list;
  }
};

struct LinqExtention {
  template <class Range, class F>
  static void ForEach(const Range& sequence, F&& action) {
    for (const auto& e : sequence) action(e);
  }
};

struct DictionaryExtension {
  // The value under key, or the value type's default.
  template <class Map, class K>
  static typename Map::mapped_type Get(const Map& dictionary, const K& key) {
    auto it = dictionary.find(key);
    return it == dictionary.end() ? typename Map::mapped_type{} : it->second;
  }
};

struct EnumUtil {
  // Every member, in ascending order of their numbers.
  template <engine::ReflectedEnum E>
  static std::vector<E> GetValues() {
    std::vector<E> v(engine::EnumValues<E>().begin(), engine::EnumValues<E>().end());
    std::sort(v.begin(), v.end());
    return v;
  }
};

struct MathUtil {
  static engine::Vec2 RadialToCartesian(float angle, float radius) {
    return {std::cos(angle) * radius, std::sin(angle) * radius};
  }
  // The angle modulo 360 keeping its sign, less 360 above 180; from and to play no part.
  static float ClampAngle(float angle, float from, float to);
};

struct QuaternionExtension {
  // Eases rotation towards target, each component critically damped; derivative carries the velocity.
  static engine::Quat SmoothDamp(engine::Quat rotation, engine::Quat target, engine::Vec4& derivative, float time);
};

struct TransformExtention {
  static void ResetAll(engine::Transform& transform) {
    transform.SetLocalPosition(engine::Vec3(0));
    transform.SetLocalRotation(engine::Quat(1, 0, 0, 0));
    transform.SetLocalScale(engine::Vec3(1));
  }
};

struct VectorExtention {
  static engine::Vec3 InvertedX(engine::Vec3 v) { return {-v.x, v.y, v.z}; }
  static engine::Vec2 InvertedX(engine::Vec2 v) { return {-v.x, v.y}; }
};

struct CameraExtension {
  // 2 x distance x tan(fov / 2), the field of view in degrees.
  static float GetFrustrumHeight(float fieldOfViewDegrees, float distance);
  static float GetFrustrumWidth(float fieldOfViewDegrees, float aspect, float distance) {
    return GetFrustrumHeight(fieldOfViewDegrees, distance) * aspect;
  }
};

struct ApplicationExtension {
  static inline bool debugInternetReachability = true;  // not consulted
  static engine::NetworkReachability internetReachability() { return engine::Application::internetReachability(); }
};

}  // namespace Zolt

// Fixes the frame rate when the scene starts.
class GameManager : public engine::Behaviour {
  ENGINE_TYPE(GameManager, engine::Behaviour, "GameManager")

 protected:
  void Awake() override { engine::Application::targetFrameRate = 60; }
};
