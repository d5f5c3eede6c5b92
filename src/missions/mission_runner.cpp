/*
 * Carries a mission from its start to its result. With none running, update watches the markers
 * for a car close enough to begin one; otherwise it looks for reasons to stop, advances the clock
 * and the distance, steps the rules and refreshes the HUD. begin makes the rules from the marker
 * and resets the state of the run. end settles the run and shows the result, while cancel drops it
 * without a payout; both go through stop, which sets running back to -1. start has to come before
 * update, because it sizes armed_ to the markers.
 */
#include "missions/mission_runner.h"

#include <cmath>

#include "control/player_on_foot.h"
#include "economy/menugarage.h"
#include "missions/ghost_file.h"
#include "missions/mission_contacts.h"
#include "missions/mission_marker.h"
#include "missions/mission_records.h"
#include "missions/mission_texts.h"
#include "platform/core/log.h"
#include "platform/core/world.h"
#include "platform/prefs/pref_store.h"
#include "platform/ui/ui_components.h"
#include "vehicle/car_live.h"
#include "vehicle/evacuation.h"

namespace game {
namespace {

// A missing object or one without a UIText is skipped, so callers need not check. An unchanged
// text is not assigned again, though show_progress calls this every frame.
void set_text(const engine::Handle<engine::GameObject>& object, const std::string& text) {
    auto* label = object ? object->get_component<engine::UIText>() : nullptr;
    if (label && label->text != text) label->text = text;
}

// Compares the object's own flag, so repeated calls change nothing; an empty handle is ignored.
void show(const engine::Handle<engine::GameObject>& object, bool shown) {
    if (object && object->active_self() != shown) object->set_active(shown);
}

// Puts a ring at `at`, facing the way from `from`.
void place_ring(const engine::Handle<engine::GameObject>& ring, const glm::vec3& from,
                const glm::vec3& at) {
    if (!ring) return;
    show(ring, true);
    ring->transform().set_position(at);
    const glm::vec3 way = at - from;
    // The squared ground distance must exceed 1e-4, that is 1 cm. Closer points give no usable
    // direction, and the ring keeps its rotation.
    if (way.x * way.x + way.z * way.z > 1e-4f) {
        // Yaw is measured from +z towards +x: a way of (0, 0, 5) gives 0 degrees and (5, 0, 0)
        // gives 90.
        const float yaw = glm::degrees(std::atan2(way.x, way.z));
        ring->transform().set_euler({0.0f, yaw, 0.0f});
    }
}

}  // namespace

void mission_runner::describe(engine::ClassBuilder<mission_runner>& c) {
    c.field("car", &mission_runner::car)
        .field("garage", &mission_runner::garage)
        .field("on_foot", &mission_runner::on_foot)
        .field("pickups", &mission_runner::pickups)
        .field("markers", &mission_runner::markers)
        .field("ring_next", &mission_runner::ring_next)
        .field("ring_after", &mission_runner::ring_after)
        .field("address", &mission_runner::address)
        .field("ghost", &mission_runner::ghost)
        .field("hud", &mission_runner::hud)
        .field("hud_name", &mission_runner::hud_name)
        .field("hud_timer", &mission_runner::hud_timer)
        .field("hud_target", &mission_runner::hud_target)
        .field("hud_progress", &mission_runner::hud_progress)
        .field("result", &mission_runner::result)
        .field("result_title", &mission_runner::result_title)
        .field("result_reward", &mission_runner::result_reward)
        .field("result_record", &mission_runner::result_record)
        .field("mission_list", &mission_runner::mission_list)
        .field("list_rows", &mission_runner::list_rows)
        .field("running", &mission_runner::running)
        .field("elapsed", &mission_runner::elapsed);
    c.operation("mission_list_open", &mission_runner::mission_list_open)
        .operation("mission_list_close", &mission_runner::mission_list_close)
        .operation("mission_start", &mission_runner::mission_start)
        .operation("mission_result_ok", &mission_runner::mission_result_ok);
}

void mission_runner::start() {
    // watch_markers indexes armed_ by marker, so the sizes must match. All begin armed: a car
    // already inside a ring may start its mission.
    armed_.assign(markers.size(), true);
    stop();
}

mission_marker* mission_runner::marker_at(int index) const {
    // Out of range includes -1, so callers can pass running as it is and test for null.
    if (index < 0 || index >= static_cast<int>(markers.size())) return nullptr;
    const auto& object = markers[static_cast<std::size_t>(index)];
    return object ? object->get_component<mission_marker>() : nullptr;
}

// Whether a marker may start a mission now. Without a garage screen the answer is no, while a
// missing walker counts as being in the car.
bool mission_runner::driving() const {
    const auto* screen = garage ? garage->get_component<menugarage>() : nullptr;
    const auto* walker = on_foot ? on_foot->get_component<PlayerOnFoot>() : nullptr;
    if (!car || !screen || screen->garage || screen->pause_game) return false;
    if (walker && walker->on_foot) return false;
    return car_live::health > 0.0f;
}

void mission_runner::update() {
    if (running < 0) {
        watch_markers();
        return;
    }
    const auto* screen = garage ? garage->get_component<menugarage>() : nullptr;
    const auto* walker = on_foot ? on_foot->get_component<PlayerOnFoot>() : nullptr;
    const auto* tow = car ? car->get_component<evacuation>() : nullptr;
    // The order decides the outcome: the cancelling conditions come first, so a player who is on
    // foot and also back in the garage gets a cancelled mission, not a failed one with a result
    // screen.
    if (!car || !kind_) return cancel("the car is gone");
    if (screen && screen->garage) return cancel("back in the garage");
    if (car_live::health <= 0.0f) return cancel("game over");
    if (walker && walker->on_foot) return end(MissionStatus::kFailed, "LEFT THE CAR");
    // An accepted tow press adds the cooldown.
    if (tow && tow->reloadtime > last_tow_ + 1.0f) return end(MissionStatus::kFailed, "TOWED");
    // Follows the cooldown every frame, so only a jump between two frames counts as a tow: from 0
    // to 0.5 is ignored, from 0 to 1.5 fails the mission.
    last_tow_ = tow ? tow->reloadtime : 0.0f;

    const float dt = world().time().delta_time;
    elapsed += dt;
    const glm::vec3 at = car->transform().position();
    // Adds up the path, not the displacement: 3 m out and 3 m back make 6 m. Height changes add
    // nothing.
    distance_ += ground_distance(at, last_car_);
    last_car_ = at;
    // Taken after the clock, distance and position have moved on, so the rules judge this frame
    // and not the one before.
    const MissionFrame now = frame(dt);
    const MissionStatus status = kind_->step(now);
    if (const mission_marker* m = marker_at(running); m && m->kind == "race") {
        // Sampled before the status is acted on, so the recording that end saves includes the
        // finishing frame.
        recorder_.sample(elapsed, {at, car->transform().rotation()});
        GhostPose pose;
        const bool shown = ghost_run_.pose_at(elapsed, pose);
        show(ghost, shown);
        if (shown) {
            ghost->transform().set_position(pose.position);
            ghost->transform().set_rotation(pose.rotation);
        }
    }
    if (status != MissionStatus::kRunning) return end(status, kind_->failure_text());
    show_progress(now);
}

MissionFrame mission_runner::frame(float dt) const {
    MissionFrame f;
    f.dt = dt;
    f.elapsed = elapsed;
    f.car = car ? car->transform().position() : glm::vec3(0.0f);
    f.life = car_live::health;
    const auto* contacts = car ? car->get_component<mission_contacts>() : nullptr;
    f.hits = contacts ? contacts->hits : 0;
    // Stays 0 outside a coin rush, because begin fills rush_coins_ for that kind alone.
    f.coins = coins_taken();
    f.distance = distance_;
    return f;
}

// A coin counts as taken once its handle has gone empty. The empty handles must therefore stay in
// the list: 12 handles with 5 empty give 5.
int mission_runner::coins_taken() const {
    int gone = 0;
    for (const auto& coin : rush_coins_) gone += coin ? 0 : 1;
    return gone;
}

void mission_runner::watch_markers() {
    // The result's cover would lie over the garage and the game-over screen.
    const auto* screen = garage ? garage->get_component<menugarage>() : nullptr;
    if ((screen && screen->garage) || car_live::health <= 0.0f) show(result, false);
    // An open result screen blocks a new start, but the loop below still re-arms markers behind
    // it.
    const bool can_start = driving() && !(result && result->active_self());
    const glm::vec3 at = car ? car->transform().position() : glm::vec3(0.0f);
    for (std::size_t i = 0; i < markers.size(); ++i) {
        if (!markers[i]) continue;
        show(markers[i], true);
        const float d = ground_distance(at, markers[i]->transform().position());
        // Between the two radii the flag keeps its value. A car that ends its run 3 m from the
        // ring must get more than 9 m away before coming within 4.5 m starts it again.
        if (d > mission_marker::kRearmRadius) armed_[i] = true;
        if (can_start && armed_[i] && d < mission_marker::kStartRadius) {
            // The loop must not go on after a start: begin hides the markers, and further passes
            // would show the later ones again.
            return begin(static_cast<int>(i));
        }
    }
}

void mission_runner::begin(int index) {
    mission_marker* m = marker_at(index);
    if (!m) return;
    kind_ = make_mission_kind(*m);
    // Checked before running is set, so an unknown kind leaves the runner idle.
    if (!kind_) {
        engine::log::write("mission " + m->id + ": unknown kind \"" + m->kind + "\"");
        return;
    }
    running = index;
    elapsed = 0.0f;
    distance_ = 0.0f;
    armed_[static_cast<std::size_t>(index)] = false;
    // Without this the first update would count the way from the previous run's last position as
    // distance driven.
    last_car_ = car->transform().position();
    const auto* tow = car->get_component<evacuation>();
    // The cooldown may still be up from an earlier tow; starting from its present value keeps that
    // from failing this mission.
    last_tow_ = tow ? tow->reloadtime : 0.0f;
    rush_coins_.clear();
    if (m->kind == "coin_rush" && pickups) {
        for (engine::Transform* child : pickups->transform().children()) {
            const glm::vec3 p = child->position();
            // The area holds x0, z0, x1, z1, so its y and w are bounds on z. Edges count as
            // inside: an area of (0, 10, 50, 60) takes a coin at x 50, z 60 but not one at x 51.
            if (p.x >= m->area.x && p.x <= m->area.z && p.z >= m->area.y && p.z <= m->area.w) {
                rush_coins_.push_back(child->game_object().handle());
            }
        }
    }
    recorder_.clear();
    ghost_run_.clear();
    // The ghost is the record's run: without a record (never set, or wiped
    // by the restart) an old file shows nothing.
    if (m->kind == "race" && mission_records::read(world().prefs(), m->id).has_time) {
        // Ghosts lie in the folder of the preferences file; end builds the same path when it
        // writes one.
        const auto folder = world().prefs().file().parent_path();
        if (auto poses = ghost_file::load(ghost_file::path_for(folder, m->id))) {
            ghost_run_.set(std::move(*poses));
        }
    }
    for (const auto& marker : markers) show(marker, false);
    show(mission_list, false);
    show(result, false);
    show(hud, true);
    // The rules get their opening frame only now, after the clock, distance and coin list are
    // reset. Its hits are the car's count so far, which the runner does not set back to 0.
    kind_->begin(frame(0.0f));
    engine::log::write("mission " + m->id + " started");
    show_progress(frame(0.0f));
}

void mission_runner::show_progress(const MissionFrame& now) {
    const mission_marker* m = marker_at(running);
    if (!m) return;
    set_text(hud_name, m->title);
    set_text(hud_timer, mission_texts::time_left(m->time_limit, now.elapsed));
    set_text(hud_target, kind_->target_text());
    set_text(hud_progress, kind_->progress_text());
    const int next = kind_->next_point();
    if (m->kind == "race") {
        const auto count = static_cast<int>(m->points.size());
        if (next >= 0 && next < count) {
            // A ring faces along the leg that leads to it. Ring 0 has no ring before it and takes
            // the start marker's position; ring 2 is turned by the way from point 1.
            const glm::vec3 from =
                next > 0 ? m->points[static_cast<std::size_t>(next - 1)]
                         : markers[static_cast<std::size_t>(running)]->transform().position();
            place_ring(ring_next, from, m->points[static_cast<std::size_t>(next)]);
        }
        if (next + 1 < count) {
            place_ring(ring_after, m->points[static_cast<std::size_t>(next)],
                       m->points[static_cast<std::size_t>(next + 1)]);
        } else {
            // The last ring has no successor: with 8 points and next at 7 there is no point 8 to
            // show.
            show(ring_after, false);
        }
    } else if (m->kind == "delivery" && address && !m->points.empty()) {
        show(address, true);
        address->transform().set_position(m->points.front());
    }
}

void mission_runner::end(MissionStatus status, const std::string& why) {
    const mission_marker* m = marker_at(running);
    if (!m) return stop();
    const bool completed = status == MissionStatus::kCompleted;
    // The score must be read before stop, which destroys the rules object.
    const float value = m->records_time() ? elapsed : kind_->score();
    engine::PrefStore& prefs = world().prefs();
    // settle overwrites the record, so the old one is read here for the ghost's own comparison.
    const mission_records::Best before = mission_records::read(prefs, m->id);
    // The ghost goes first, so the store's flush that follows carries it too.
    if (completed && m->kind == "race" && (!before.has_time || elapsed < before.time) &&
        prefs.saving()) {
        // The condition matches the one settle uses for a race, so ghost and saved time come from
        // the same run: 61.2 s against a record of 61.2 s replaces neither.
        ghost_file::write(ghost_file::path_for(prefs.file().parent_path(), m->id),
                          recorder_.poses());
    }
    const mission_records::Payout pay = mission_records::settle(prefs, *m, completed, value);
    set_text(result_title, completed ? "COMPLETED" : "FAILED: " + why);
    set_text(result_reward, mission_texts::reward(pay));
    // Read again after settling. A failed run, or one that beat nothing, shows the standing best
    // here, and an empty line if there is none.
    const mission_records::Best best = mission_records::read(prefs, m->id);
    const bool has_best = m->records_time() ? best.has_time : best.has_score;
    set_text(result_record,
             pay.record ? "NEW RECORD " + mission_texts::record(*m, value)
             : has_best
                 ? "BEST " + mission_texts::record(*m, m->records_time() ? best.time : best.score)
                 : "");
    engine::log::write("mission " + m->id + (completed ? " completed" : " failed") + " after " +
                       mission_texts::lap(elapsed) + ": " + mission_texts::reward(pay) +
                       (pay.record ? ", new record" : ""));
    stop();
    show(result, true);
}

// Nothing is settled, so the run leaves no payout, record or result screen.
void mission_runner::cancel(const std::string& why) {
    if (const mission_marker* m = marker_at(running)) {
        engine::log::write("mission " + m->id + " cancelled: " + why);
    }
    stop();
}

// Also called by start with nothing running, so each step has to work on empty state. The result
// screen is left alone, and the markers come back with the next watch_markers.
void mission_runner::stop() {
    running = -1;
    kind_.reset();
    rush_coins_.clear();
    ghost_run_.clear();
    show(hud, false);
    show(ring_next, false);
    show(ring_after, false);
    show(address, false);
    show(ghost, false);
}

void mission_runner::mission_list_open() {
    const engine::PrefStore& prefs = world().prefs();
    for (std::size_t i = 0; i < list_rows.size(); ++i) {
        if (const mission_marker* m = marker_at(static_cast<int>(i))) {
            // Row i belongs to marker i. The record is read at each opening, so a run just
            // finished shows up.
            set_text(list_rows[i],
                     mission_texts::list_row(*m, mission_records::read(prefs, m->id)));
        }
    }
    show(mission_list, true);
}

void mission_runner::mission_list_close() { show(mission_list, false); }

void mission_runner::mission_start(float index) {
    show(mission_list, false);
    // Rounded to the nearest row, so 1.999 means row 2, where a plain cast would give 1.
    const int i = static_cast<int>(std::lround(index));
    mission_marker* m = marker_at(i);
    if (!m || !car) return;
    // The same press closes the garage first; a panel that kept it open keeps the mission off.
    if (const auto* screen = garage ? garage->get_component<menugarage>() : nullptr;
        screen && screen->garage) {
        return;
    }
    if (running >= 0) cancel("another mission chosen");
    // The car starts on the mission's marker, facing its way.
    car->transform().set_local_position(m->transform().position() + glm::vec3(0.0f, 1.5f, 0.0f));
    car->transform().set_local_euler({0.0f, m->start_yaw, 0.0f});
    // begin must follow the move: it takes last_car_ from the car's position, and the jump to the
    // marker would otherwise count as driven.
    begin(i);
}

// Hiding the result also lifts the block on starting from a marker, which watch_markers tests.
void mission_runner::mission_result_ok() { show(result, false); }

}  // namespace game
