#pragma once

#include <array>
#include <glm/vec3.hpp>
#include <string_view>

namespace engine {

// The bones of the procedural humanoid, by the names its objects carry.
// Hips is the root the ragdoll hangs from; Hand_R holds props.
enum class Bone {
    hips,
    spine,
    head,
    upper_arm_l,
    lower_arm_l,
    upper_arm_r,
    lower_arm_r,
    hand_r,
    upper_leg_l,
    lower_leg_l,
    upper_leg_r,
    lower_leg_r,
    count
};
inline constexpr int kBoneCount = static_cast<int>(Bone::count);
std::string_view bone_name(Bone bone);

// Offsets from the rest pose: Euler angles per bone (degrees, the engine's
// Z-X-Y order, in the bone's parent frame) and a shift of the hips.
// Signs: +X swings a hanging limb back and bends the spine and head forward;
// +Z lifts the right arm sideways, -Z the left.
struct HumanoidPose {
    std::array<glm::vec3, kBoneCount> euler{};
    glm::vec3 hips_offset{0.0f};  // [Units: m] in the model's frame
    glm::vec3& operator[](Bone bone) { return euler[static_cast<std::size_t>(bone)]; }
};

// Gestures a boolean parameter starts, each with its own motion. A rising
// edge of its parameter starts a one-shot clip, which plays for its length
// whatever the parameter does meanwhile; a looping clip plays while its
// parameter stays true.
enum class HumanoidClip {
    hello,
    talk_no,
    angry1,
    angry2,
    drink,
    phone_look,
    pick_up,
    fall,
    talk1,
    talk2,
    talk3,
    talk4,
    talk5,
    talk6,
    talk7,
    talk8,
    talk_stop,
    count
};
inline constexpr int kClipCount = static_cast<int>(HumanoidClip::count);

struct ClipInfo {
    std::string_view parameter;
    float length;    // [Units: s]; a looping clip's blend-in time
    bool looping;    // plays while the parameter is true
    bool full_body;  // replaces the walk entirely, legs included
};
const ClipInfo& clip_info(HumanoidClip clip);

// The walk cycle: `phase` in cycles, `amount` 0 standing .. 1 walking .. more
// running; `time` drives the idle sway.
void pose_locomotion(float phase, float amount, float time, HumanoidPose& pose);
// Blends `clip` at `t` seconds into `pose` (which holds the walk).
void pose_clip(HumanoidClip clip, float t, HumanoidPose& pose);

}  // namespace engine
