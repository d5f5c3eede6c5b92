#pragma once

#include "platform/core/class_registry.h"
#include "platform/core/component.h"

namespace engine {

// Marks its object's mesh (the MeshFilter beside it) as walkable ground of
// the navigation mesh, in `area`. Upward faces within the slope limit count;
// the sides and bottom of a box do not. Taken at the object's world pose
// when the mesh is built.
class NavSurface : public Component {
public:
    int area = 0;  // [Limit: 0..30]

    static void describe(ClassBuilder<NavSurface>& c);

    void awake();
    void on_destroy();

private:
    bool registered_ = false;
};

}  // namespace engine
