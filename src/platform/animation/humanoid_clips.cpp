/*
 * Computes humanoid poses from sine waves and fade curves instead of stored keyframes. The
 * functions keep no state: the caller supplies phase and time, and the result goes into the pose
 * passed in. For each frame pose_locomotion comes first and lays down the walk, then pose_clip
 * works over it, either blending chosen bones by a fade weight or, for pick_up and fall,
 * overwriting them. The name and clip tables are indexed by enum value and tie both to scene
 * objects and parameters.
 */
#include "platform/animation/humanoid_clips.h"

#include <algorithm>
#include <cmath>
#include <glm/glm.hpp>

namespace engine {
namespace {

constexpr float kTwoPi = 6.28318531f;

// 0 -> 1 over `in` seconds, back to 0 over the last `out` seconds of `length`.
float envelope(float t, float length, float in = 0.25f, float out = 0.3f) {
    // Both ramps are clamped, so times before 0 or after length give a weight of 0.
    const float a = std::clamp(t / in, 0.0f, 1.0f);
    const float b = std::clamp((length - t) / out, 0.0f, 1.0f);
    const float e = std::min(a, b);
    // Smoothstep eases both ends. With length 2 and the default fades, t = 0.125 gives e = 0.5 and
    // a weight of 0.5, while t = 0.05 gives e = 0.2 and a weight of only 0.104.
    return e * e * (3.0f - 2.0f * e);
}

void blend(HumanoidPose& pose, Bone bone, const glm::vec3& target, float weight) {
    // A weight of 0 keeps the current angles and 1 replaces them, so repeated blends layer in call
    // order.
    pose[bone] = glm::mix(pose[bone], target, weight);
}

// The arms and head of a talking gesture: `variant` picks one of eight.
void talk_gesture(int variant, float t, float e, HumanoidPose& pose) {
    const float beat = std::sin(t * 6.0f);
    // Bones a variant does not set stay at zero and are still blended below, which fades the
    // walk's swing out of them.
    glm::vec3 ua_r{0}, la_r{0}, ua_l{0}, la_l{0}, head{0}, spine{0};
    switch (variant) {
        case 1:  // circles with the right hand
            // Sine and cosine are a quarter cycle apart, so the arm traces an ellipse rather than
            // a line.
            ua_r = {-45 + 15 * std::sin(t * 5), 0, 15 + 10 * std::cos(t * 5)};
            la_r = {-60, 0, 0};
            break;
        case 2:  // both palms open
            ua_r = {-35, 0, 25};
            ua_l = {-35, 0, -25};
            la_r = la_l = {-70 + 10 * beat, 0, 0};
            break;
        case 3:  // points with the left hand
            ua_l = {-85, 0, -10};
            la_l = {-5, 0, 0};
            head = {0, -20, 0};
            break;
        case 4:  // shrugs
            // Clamping the beat at zero lifts the arms for half of each cycle and rests them for
            // the other half.
            ua_r = {-10, 0, 35 * std::max(0.0f, beat)};
            ua_l = {-10, 0, -35 * std::max(0.0f, beat)};
            la_r = la_l = {-90, 0, 0};
            head = {0, 0, 10 * beat};
            break;
        case 5:  // nods along
            head = {20 * std::max(0.0f, beat), 0, 0};
            ua_r = {-20, 0, 10};
            la_r = {-50, 0, 0};
            break;
        case 6:  // hands on the hips
            ua_r = {10, 0, 45};
            ua_l = {10, 0, -45};
            la_r = la_l = {-110, 0, 0};
            spine = {-5, 10 * std::sin(t * 2), 0};
            break;
        case 7:  // arms folded
            ua_r = {-30, 0, -15};
            ua_l = {-30, 0, 15};
            la_r = {-100, 0, 0};
            la_l = {-100, 0, 0};
            head = {0, 15 * std::sin(t * 1.5f), 0};
            break;
        default:  // scratches the head
            ua_r = {-150, 0, 40};
            la_r = {-100 + 10 * std::sin(t * 14), 0, 0};
            head = {10, 0, -10};
            break;
    }
    blend(pose, Bone::upper_arm_r, ua_r, e);
    blend(pose, Bone::lower_arm_r, la_r, e);
    blend(pose, Bone::upper_arm_l, ua_l, e);
    blend(pose, Bone::lower_arm_l, la_l, e);
    blend(pose, Bone::head, head, e);
    blend(pose, Bone::spine, spine, e);
}

}  // namespace

std::string_view bone_name(Bone bone) {
    // The order must match the Bone enum, whose value is the index. Animator looks for scene
    // objects with exactly these names.
    static constexpr std::string_view kNames[kBoneCount] = {
        "Hips",       "Spine",  "Head",       "UpperArm_L", "LowerArm_L", "UpperArm_R",
        "LowerArm_R", "Hand_R", "UpperLeg_L", "LowerLeg_L", "UpperLeg_R", "LowerLeg_R"};
    return kNames[static_cast<int>(bone)];
}

const ClipInfo& clip_info(HumanoidClip clip) {
    // One row per HumanoidClip value, in enum order, starting with the parameter that triggers the
    // clip and its length in seconds. For a looping clip the length is the fade-in time, not a
    // duration.
    static constexpr ClipInfo kClips[kClipCount] = {
        {"hello_anim01", 2.0f, false, false}, {"talk_no_anim", 2.0f, false, false},
        {"angry1_anim", 2.5f, false, false},  {"angry2_anim", 2.5f, false, false},
        {"drink", 4.5f, false, false},        {"phone_look", 0.4f, true, false},
        {"podbor", 1.8f, false, true},        {"padenie", 3.0f, false, true},
        {"talk_anim01", 2.5f, false, false},  {"talk_anim02", 2.5f, false, false},
        {"talk_anim03", 2.5f, false, false},  {"talk_anim04", 2.5f, false, false},
        {"talk_anim05", 2.5f, false, false},  {"talk_anim06", 2.5f, false, false},
        {"talk_anim07", 2.5f, false, false},  {"talk_anim08", 2.5f, false, false},
        {"talk_stop", 1.0f, false, false},
    };
    return kClips[static_cast<int>(clip)];
}

void pose_locomotion(float phase, float amount, float time, HumanoidPose& pose) {
    const float s = std::sin(phase * kTwoPi);
    const float c = std::cos(phase * kTwoPi);
    // The cap limits the swing when running: with a walk speed of 1.4, moving at 2.8 m/s asks for
    // 2 but gets 1.6, so the thighs peak at 48 instead of 60. Negative amounts count as standing.
    const float a = std::clamp(amount, 0.0f, 1.6f);
    pose[Bone::upper_leg_l] = {-30 * s * a, 0, 0};
    pose[Bone::upper_leg_r] = {30 * s * a, 0, 0};
    // Knees bend while the leg swings forward.
    pose[Bone::lower_leg_l] = {40 * std::max(0.0f, c) * a, 0, 0};
    // The negated cosine bends the right knee half a cycle after the left.
    pose[Bone::lower_leg_r] = {40 * std::max(0.0f, -c) * a, 0, 0};
    // Each arm swings against the leg on its own side.
    pose[Bone::upper_arm_l] = {22 * s * a, 0, -4};
    pose[Bone::upper_arm_r] = {-22 * s * a, 0, 4};
    // The elbows keep a slight bend of -5 when still and reach -20 at a full walk.
    pose[Bone::lower_arm_l] = pose[Bone::lower_arm_r] = {-15 * a - 5, 0, 0};
    // Breathing when still, a lean into the stride when moving.
    pose[Bone::spine] = {2.0f * std::sin(time * 1.7f) + 6 * std::min(a, 1.0f) * (a > 1 ? a : 0.5f),
                         4 * s * a, 0};
    pose[Bone::head] = {0, 0, 0};
    pose[Bone::hips] = {0, -5 * s * a, 0};
    // The absolute sine peaks twice per cycle, so the hips rise once for each step.
    pose.hips_offset = {0, 0.035f * std::abs(s) * std::min(a, 1.0f), 0};
}

void pose_clip(HumanoidClip clip, float t, HumanoidPose& pose) {
    const ClipInfo& info = clip_info(clip);
    // A looping clip ramps in linearly and then holds for as long as it is called; the others fade
    // in and out within their length.
    const float e =
        info.looping ? std::clamp(t / info.length, 0.0f, 1.0f) : envelope(t, info.length);
    switch (clip) {
        case HumanoidClip::hello:  // waves high with the right hand
            blend(pose, Bone::upper_arm_r, {0, 0, 155}, e);
            blend(pose, Bone::lower_arm_r, {0, 0, 25 * std::sin(t * 12)}, e);
            blend(pose, Bone::head, {-10, 10, 0}, e);
            break;
        case HumanoidClip::talk_no:  // shakes the head, palms out
            blend(pose, Bone::head, {0, 35 * std::sin(t * 11), 0}, e);
            blend(pose, Bone::upper_arm_r, {-30, 0, 25}, e);
            blend(pose, Bone::upper_arm_l, {-30, 0, -25}, e);
            blend(pose, Bone::lower_arm_r, {-60, 0, 0}, e);
            blend(pose, Bone::lower_arm_l, {-60, 0, 0}, e);
            break;
        case HumanoidClip::angry1:  // shakes a fist at the car
            blend(pose, Bone::upper_arm_r, {-95, 0, 5}, e);
            blend(pose, Bone::lower_arm_r, {-45 + 30 * std::sin(t * 15), 0, 0}, e);
            blend(pose, Bone::spine, {12, 0, 0}, e);
            blend(pose, Bone::head, {-10, 0, 0}, e);
            break;
        case HumanoidClip::angry2:  // both arms up, shaking
            blend(pose, Bone::upper_arm_r, {0, 0, 145 + 12 * std::sin(t * 13)}, e);
            blend(pose, Bone::upper_arm_l, {0, 0, -145 - 12 * std::sin(t * 13)}, e);
            blend(pose, Bone::lower_arm_r, {-40, 0, 0}, e);
            blend(pose, Bone::lower_arm_l, {-40, 0, 0}, e);
            blend(pose, Bone::head, {-15, 0, 0}, e);
            break;
        case HumanoidClip::drink: {  // bottle to the mouth, head back
            // The head tilts on its own schedule inside the clip: it starts at 0.8 s, is fully
            // back from 1.2 s to 2.9 s and is level again by 3.4 s, before the arm starts down at
            // 4.2 s.
            const float sip = envelope(t - 0.8f, 2.6f, 0.4f, 0.5f);
            blend(pose, Bone::upper_arm_r, {-45, 0, 20}, e);
            blend(pose, Bone::lower_arm_r, {-125, 0, 0}, e);
            blend(pose, Bone::head, {-30 * sip, 0, 0}, e);
            break;
        }
        case HumanoidClip::phone_look:  // phone before the face, head bowed
            blend(pose, Bone::upper_arm_r, {-25, 0, 10}, e);
            blend(pose, Bone::lower_arm_r, {-105, 0, 0}, e);
            blend(pose, Bone::head, {30, 0, 0}, e);
            break;
        case HumanoidClip::pick_up: {  // bends down to the ground and back
            // Down within 0.6 s, held until 1.1 s, upright again at 1.8 s. The bones below are
            // assigned rather than blended, so no walking swing shows through while the body is
            // bent.
            const float b = envelope(t, info.length, 0.6f, 0.7f);
            for (Bone leg : {Bone::upper_leg_l, Bone::upper_leg_r}) pose[leg] = {-45 * b, 0, 0};
            for (Bone leg : {Bone::lower_leg_l, Bone::lower_leg_r}) pose[leg] = {75 * b, 0, 0};
            pose[Bone::spine] = {65 * b, 0, 0};
            pose[Bone::upper_arm_r] = {-70 * b, 0, 5};
            pose[Bone::upper_arm_l] = {-40 * b, 0, -5};
            pose[Bone::lower_arm_r] = pose[Bone::lower_arm_l] = {-10 * b, 0, 0};
            pose[Bone::hips] = {0, 0, 0};
            // Lowering the hips goes with the bent legs; both scale with b so that they move
            // together.
            pose.hips_offset = {0, -0.3f * b, 0};
            break;
        }
        case HumanoidClip::fall: {  // thrown on the back, lies, gets up
            const float down = std::clamp(t / 0.35f, 0.0f, 1.0f);
            const float up = std::clamp((t - 2.1f) / 0.9f, 0.0f, 1.0f);
            // p is how far the body has fallen: it reaches 1 at 0.35 s, stays there until 2.1 s
            // and eases back to 0 at 3.0 s, the clip's length. At 2.55 s, up is 0.5 and p is 0.5,
            // which puts the hips at -42.5.
            const float p = down * (1.0f - up * up * (3 - 2 * up));
            pose[Bone::hips] = {-85 * p, 0, 0};
            // The hips sink and shift along z in step with their rotation.
            pose.hips_offset = {0, -0.78f * p, -0.35f * p};
            pose[Bone::spine] = {10 * p, 0, 0};
            pose[Bone::head] = {20 * p, 0, 0};
            pose[Bone::upper_arm_r] = {-20 * p, 0, 70 * p};
            pose[Bone::upper_arm_l] = {-20 * p, 0, -70 * p};
            pose[Bone::lower_arm_r] = pose[Bone::lower_arm_l] = {-20 * p, 0, 0};
            pose[Bone::upper_leg_l] = {-15 * p, 0, -8 * p};
            pose[Bone::upper_leg_r] = {-35 * p, 0, 8 * p};
            pose[Bone::lower_leg_l] = {10 * p, 0, 0};
            pose[Bone::lower_leg_r] = {50 * p, 0, 0};
            break;
        }
        case HumanoidClip::talk_stop:  // a short nod and a wave goodbye
            blend(pose, Bone::head, {15 * std::sin(t * 9), 0, 0}, e);
            blend(pose, Bone::upper_arm_l, {-20, 0, -110}, e);
            blend(pose, Bone::lower_arm_l, {0, 0, -20 * std::sin(t * 12)}, e);
            break;
        default: {
            // Numbers the talk clips from 1, relying on their enum values being consecutive. The
            // eighth lands in the default case of talk_gesture.
            const int variant = static_cast<int>(clip) - static_cast<int>(HumanoidClip::talk1) + 1;
            talk_gesture(variant, t, e, pose);
            break;
        }
    }
}

}  // namespace engine
