/*
 * Delivers finished network requests first, then due ad events, through the world's services.
 */
#include "platform/between_frames.h"

#include "platform/ads/ad_networks.h"
#include "platform/net/http_get.h"

namespace engine {

void run_between_frames(World& world) {
    world.service<Net>().deliver_completed();
    world.service<AdNetworks>().deliver_due();
}

}  // namespace engine
