/*
 * Registers a walkable surface with its world's navigation mesh on waking and withdraws it on
 * destruction.
 */
#include "platform/nav/nav_surface.h"

#include "platform/nav/nav_mesh.h"

namespace engine {

void NavSurface::describe(ClassBuilder<NavSurface>& c) { c.field("area", &NavSurface::area); }

void NavSurface::awake() {
    navigation(world()).add(*this);
    registered_ = true;
}

void NavSurface::on_destroy() {
    // A surface that never woke has nothing to withdraw.
    if (registered_) navigation(world()).remove(*this);
    registered_ = false;
}

}  // namespace engine
