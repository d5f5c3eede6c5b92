#pragma once

#include <memory>
#include <string>
#include <vector>

#include "platform/core/class_registry.h"
#include "platform/core/component.h"
#include "platform/core/handle.h"

class btTypedConstraint;

namespace engine {

class Rigidbody;

// How a limb's body hangs from another body: on the limb's object, which
// carries the limb's Rigidbody. The joint sits at the limb object's origin;
// its axis runs down the limb (the object's -Y).
//   "cone"  a ball joint: the limb swings up to `swing` off its pose and
//           twists up to `twist` about its axis
//   "hinge" a knee or elbow: turns about the object's X axis from `low` to
//           `high` (positive bends the limb back, as +X swings it)
class RagdollJoint : public Component {
public:
    Handle<GameObject> connected;  // the body it hangs from
    std::string kind = "cone";
    float swing = 45.0f;  // [Limit: 0..180] [Units: degrees]
    float twist = 20.0f;  // [Limit: 0..180] [Units: degrees]
    float low = -5.0f;    // [Units: degrees]
    float high = 120.0f;  // [Units: degrees]

    static void describe(ClassBuilder<RagdollJoint>& c);
};

// Joins the limbs below its object into a ragdoll with Bullet constraints.
// At creation every body under `root` is made kinematic and every collider
// there disabled: the limbs follow the animation and touch nothing until
// code frees them. Until then the bodies also stay switched off, so a crowd
// of living pedestrians costs the physics step nothing for its limbs. In the
// first physics step in which a limb's body is made dynamic, every limb body
// is switched on and the constraints are made, each in the pose the limbs
// have then; they go with this component. Limbs go with the ragdoll's own object:
// destroying one on its own is not supported.
class Ragdoll : public Component {
public:
    Handle<GameObject> root;  // the top of the limbs (the hips)

    static void describe(ClassBuilder<Ragdoll>& c);

    Ragdoll();
    ~Ragdoll() override;
    void awake();
    void start();
    void fixed_update();
    void on_destroy();

    bool joined() const { return !constraints_.empty(); }
    std::size_t joint_count() const { return constraints_.size(); }

private:
    void join();
    void release();

    std::vector<std::unique_ptr<btTypedConstraint>> constraints_;
    std::vector<Handle<Rigidbody>> limbs_;  // the joints' bodies, watched for release
    bool tried_ = false;
};

}  // namespace engine
