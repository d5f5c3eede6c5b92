/*
 * Turns named parameters and elapsed time into local transforms once per update. The humanoid path
 * layers a walk, a held looping clip and a one-shot clip into a single pose, then applies it to
 * the bones; any other rig name takes the spin path. Both paths record rest transforms on their
 * first run and write rest plus offset each frame, so errors do not build up in the transforms.
 */
#include "platform/animation/animator.h"

#include <algorithm>
#include <cmath>
#include <glm/gtc/constants.hpp>

#include "platform/core/game_object.h"
#include "platform/core/world.h"

namespace engine {
namespace {

// Into [0, period).
float wrap(float value, float period) {
    // fmod keeps the sign of its first argument, so a negative remainder is shifted up: -30 with
    // period 360 becomes 330.
    const float wrapped = std::fmod(value, period);
    return wrapped < 0.0f ? wrapped + period : wrapped;
}

}  // namespace

void Animator::describe(ClassBuilder<Animator>& c) {
    c.field("rig", &Animator::rig)
        .field("spin_speed", &Animator::spin_speed)
        .field("bob_height", &Animator::bob_height)
        .field("bob_speed", &Animator::bob_speed)
        .field("stride", &Animator::stride)
        .field("walk_speed", &Animator::walk_speed)
        .field("parameters", &Animator::parameters)
        .field("state", &Animator::state);
}

// Room for every parameter the clips and the character motor use, so the
// first set of one in the middle of play allocates nothing.
Animator::Animator() {
    parameters.entries.reserve(kClipCount + 8);
    floats_.entries.reserve(4);
}

// Edges are sampled in update, so a value set to true and back to false between two updates starts
// no clip.
void Animator::set_bool(std::string_view name, bool value) { parameters[name] = value; }

bool Animator::get_bool(std::string_view name) const {
    const bool* found = parameters.find(name);
    return found && *found;
}

void Animator::set_float(std::string_view name, float value) { floats_[name] = value; }

float Animator::get_float(std::string_view name) const {
    const float* found = floats_.find(name);
    return found ? *found : 0.0f;
}

void Animator::update() {
    if (rig == "humanoid") {
        update_humanoid();
    } else {
        update_spin();
    }
}

bool Animator::find_bones() {
    // Bones are looked up once, by name, in this object's subtree.
    auto visit = [this](Transform& t, auto& self) -> void {
        for (int b = 0; b < kBoneCount; ++b) {
            // The walk is depth first with parents before children, and the first object with a
            // bone's name keeps the slot. The rest pose is read here, so this has to run before
            // any pose is written.
            if (!bones_[b].object && t.game_object().name() == bone_name(static_cast<Bone>(b))) {
                bones_[b] = {t.game_object().handle(), t.local_position(), t.local_rotation()};
            }
        }
        for (Transform* child : t.children()) self(*child, self);
    };
    visit(transform(), visit);
    // Set even when nothing matched, so the subtree is not searched again every frame.
    bones_found_ = true;
    return static_cast<bool>(bones_[0].object);
}

void Animator::update_humanoid() {
    if (!bones_found_) find_bones();
    const float dt = world().time().delta_time;
    const float speed = get_float("Forward");
    // With the default stride of 1.3, a "Forward" of 1.3 m/s advances one full cycle per second.
    // The lower bound keeps a zero stride from dividing by zero.
    walk_phase_ = wrap(walk_phase_ + speed / std::max(stride, 0.01f) * dt, 1.0f);
    idle_time_ = wrap(idle_time_ + dt, 1000.0f);

    // Rising edges start clips; the last one in the table wins a tie.
    HumanoidClip looping = HumanoidClip::count;
    for (int c = 0; c < kClipCount; ++c) {
        const ClipInfo& info = clip_info(static_cast<HumanoidClip>(c));
        const bool on = get_bool(info.parameter);
        if (info.looping) {
            if (on) looping = static_cast<HumanoidClip>(c);
        } else if (on && !was_on_[c]) {
            // There is one slot for one-shot clips, so a new start replaces the clip in progress
            // and begins at time zero.
            playing_ = c;
            clip_time_ = 0.0f;
        }
        // Remembered for the next update: a gesture parameter left true plays its clip once and
        // must go false before it can start it again.
        was_on_[c] = on;
    }
    HumanoidPose pose;
    // The walk must be posed first, as the clips below blend over the values it leaves. A one-shot
    // comes last and so lies over a looping clip.
    pose_locomotion(walk_phase_, speed / std::max(walk_speed, 0.01f), idle_time_, pose);
    state = "Locomotion";
    if (looping != HumanoidClip::count) {
        loop_time_ += dt;
        pose_clip(looping, loop_time_, pose);
        state.assign(clip_info(looping).parameter);
    } else {
        loop_time_ = 0.0f;
    }
    if (playing_ >= 0) {
        clip_time_ += dt;
        const auto clip = static_cast<HumanoidClip>(playing_);
        if (clip_time_ >= clip_info(clip).length) {
            playing_ = -1;
        } else {
            pose_clip(clip, clip_time_, pose);
            state.assign(clip_info(clip).parameter);
        }
    }
    for (int b = 0; b < kBoneCount; ++b) {
        BoneRest& bone = bones_[b];
        // Bones that were not found are skipped, so a partial skeleton still moves.
        if (!bone.object) continue;
        Transform& t = bone.object->transform();
        // The pose is a rotation relative to the rest pose, so zero angles leave the bone as it
        // was built.
        t.set_local_rotation(bone.rotation * quat_from_euler(pose.euler[b]));
        if (b == static_cast<int>(Bone::hips))
            t.set_local_position(bone.position + pose.hips_offset);
    }
}

void Animator::update_spin() {
    // The rest pose is taken when the motion first runs rather than at
    // creation: children added by code after the component still count.
    if (!moved_) {
        const auto& children = transform().children();
        GameObject& target = children.empty() ? game_object() : children.front()->game_object();
        moved_ = target.handle();
        rest_position_ = target.transform().local_position();
        rest_rotation_ = target.transform().local_rotation();
    }
    // Both phases stay wrapped, so a pickup that spins for hours keeps its precision.
    const float dt = world().time().delta_time;
    // At the default 90 degrees/s a full turn takes four seconds.
    spin_angle_ = wrap(spin_angle_ + spin_speed * dt, 360.0f);
    bob_phase_ = wrap(bob_phase_ + bob_speed * dt, 1.0f);
    // A phase of 0.25 gives the full height, 0.5 the rest height and 0.75 the full height below
    // it.
    const float lift = bob_height * std::sin(bob_phase_ * glm::two_pi<float>());

    Transform& t = moved_->transform();
    t.set_local_position(rest_position_ + glm::vec3(0.0f, lift, 0.0f));
    t.set_local_rotation(rest_rotation_ *
                         glm::angleAxis(glm::radians(spin_angle_), glm::vec3(0.0f, 1.0f, 0.0f)));
}

}  // namespace engine
