/*
 * Adds the audio bank type to the given type registry.
 */
#include "engine/audio/audio_bank.hpp"
#include "engine/core/type_info.hpp"
#include "engine/serial/serial.hpp"

namespace engine {

void Register_audio_Types(TypeRegistry& r) { r.Register<AudioBank>(); }

}  // namespace engine
