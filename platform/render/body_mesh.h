#pragma once
// Smooth procedural body parts for figures, as triangle meshes in a part's local space:
// a lathe of elliptical rings along y (limbs, torso) with shared corners, so the parts
// shade round rather than faceted.
#include <vector>

#include "platform/engine/math.h"
#include "platform/engine/rendering.h"

namespace render {

// One cross-section: at height y, half-widths rx (along x) and rz (along z), centred at z.
struct BodyRing {
    float y;
    float rx;
    float rz;
    float z = 0;
};

// Fills the renderer with a closed lathe through the rings (in order, ends capped) and
// smooth per-vertex normals.
void MakeLathe(engine::Renderer& r, const std::vector<BodyRing>& rings, int segments = 16);

}  // namespace render
