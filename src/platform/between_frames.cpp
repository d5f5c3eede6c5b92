#include "platform/between_frames.h"

#include "platform/ads/ad_networks.h"
#include "platform/net/http_get.h"

namespace engine {

void join_between_frames(World& world) {
    // The services are looked up each frame: a world makes them on first use.
    world.phases().join(FramePhase::between_frames, "net",
                        [&world](float) { world.service<Net>().deliver_completed(); });
    world.phases().join(FramePhase::between_frames, "ads",
                        [&world](float) { world.service<AdNetworks>().deliver_due(); });
}

}  // namespace engine
