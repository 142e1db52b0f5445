#pragma once
// A kinematic body that only triggers and queries need to meet (an animated fighter's bone, say) can stay out of the
// simulation while it is kinematic: it then pushes nothing and has no collision callbacks with solids, and it costs
// nothing a step unless a trigger or a query is about. Triggers still report it and queries still hit it, at its
// transform's pose. It enters the simulation at that pose when it turns dynamic, gets a trigger collider or a
// pending MovePosition/MoveRotation. Its joints keep the pivots they were linked with.
namespace engine {

class Rigidbody;

void SetDormantWhileKinematic(Rigidbody& body, bool dormant);
bool IsDormantWhileKinematic(const Rigidbody& body);

}  // namespace engine
