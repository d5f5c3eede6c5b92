#include "ads/rotator_reclam.h"

namespace game {

bool rotator_reclam::reclam_on_easy = false;
bool rotator_reclam::reclam_on_hard = false;

void rotator_reclam::describe(engine::ClassBuilder<rotator_reclam>& c) {
    c.class_value("reclam_on_easy", &rotator_reclam::reclam_on_easy)
        .class_value("reclam_on_hard", &rotator_reclam::reclam_on_hard);
}

}  // namespace game
