#pragma once
// Enum reflection. Declare the enum with its numbers as usual, then at global namespace scope:
//   ENGINE_ENUM(Game::AbilityData::ItemID, NONE, SWORD, SHIELD)
// Items may also be written (NONE, 777): the number is then checked against the enum at compile time.
// Up to 128 items; works for enum class and plain enums, nested in classes or namespaces.
#include <cstddef>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <type_traits>

#include "engine/text/detail/enum_pp.hpp"

namespace engine {

// Specialised by ENGINE_ENUM; `reflected` lets generic code (serialiser, Format) tell reflected enums apart.
template <class E>
struct EnumTraits {
  static constexpr bool reflected = false;
};

template <class E>
concept ReflectedEnum = std::is_enum_v<E> && EnumTraits<E>::reflected;

template <ReflectedEnum E>
constexpr std::span<const E> EnumValues() {  // declaration order
  return std::span<const E>(EnumTraits<E>::values);
}

template <ReflectedEnum E>
constexpr std::string_view EnumName(E v) {  // empty when v is not a member; the first name of an alias
  const auto& values = EnumTraits<E>::values;
  for (size_t i = 0; i < std::size(values); ++i)
    if (values[i] == v) return EnumTraits<E>::names[i];
  return {};
}

template <ReflectedEnum E>
constexpr bool EnumIsDefined(E v) {
  for (E x : EnumTraits<E>::values)
    if (x == v) return true;
  return false;
}

template <ReflectedEnum E>
std::string EnumText(E v) {  // the name, or the number for a value that is not a member
  if (std::string_view n = EnumName(v); !n.empty()) return std::string(n);
  using U = std::underlying_type_t<E>;
  if constexpr (std::is_signed_v<U>)
    return std::to_string(static_cast<long long>(v));
  else
    return std::to_string(static_cast<unsigned long long>(v));
}

template <ReflectedEnum E>
constexpr std::optional<E> EnumParse(std::string_view text) {  // exact, case-sensitive names only
  const auto& names = EnumTraits<E>::names;
  for (size_t i = 0; i < std::size(names); ++i)
    if (names[i] == text) return EnumTraits<E>::values[i];
  return std::nullopt;
}

}  // namespace engine

#define ENGINE_ENUM_PP_STR_(x) #x
#define ENGINE_ENUM_PP_STR(x) ENGINE_ENUM_PP_STR_(x)
#define ENGINE_ENUM_VALUE_(E, x) E::ENGINE_ENUM_PP_NAME(x),
#define ENGINE_ENUM_NAME_(E, x) std::string_view(ENGINE_ENUM_PP_STR(ENGINE_ENUM_PP_NAME(x))),
#define ENGINE_ENUM_CHECK_NUMBER_(E, x)                                                         \
  static_assert(static_cast<long long>(E::ENGINE_ENUM_PP_FIRST_ x) == (ENGINE_ENUM_PP_REST_ x), \
                "ENGINE_ENUM: the number given differs from the enum's");
#define ENGINE_ENUM_CHECK_NONE_(E, x)
#define ENGINE_ENUM_CHECK_(E, x) \
  ENGINE_ENUM_PP_IF(ENGINE_ENUM_PP_IS_PAREN(x), ENGINE_ENUM_CHECK_NUMBER_, ENGINE_ENUM_CHECK_NONE_)(E, x)

#define ENGINE_ENUM(E, ...)                                                                                   \
  template <>                                                                                                 \
  struct engine::EnumTraits<E> {                                                                              \
    static_assert(std::is_enum_v<E>, "ENGINE_ENUM needs an enum type");                                       \
    static constexpr bool reflected = true;                                                                   \
    static constexpr E values[] = {ENGINE_ENUM_PP_FOR_EACH(ENGINE_ENUM_VALUE_, E, __VA_ARGS__)};              \
    static constexpr std::string_view names[] = {ENGINE_ENUM_PP_FOR_EACH(ENGINE_ENUM_NAME_, E, __VA_ARGS__)}; \
    ENGINE_ENUM_PP_FOR_EACH(ENGINE_ENUM_CHECK_, E, __VA_ARGS__)                                               \
  }
