// Volume, centroid and face-area sum of a closed polyhedron, from its faces.
#pragma once

#include "physics/body.h"

namespace bb {

struct MassProperties {
    float Volume; // six times the geometric volume
    Vec3 Centroid;
    Vec3 FaceAreaSum;
};
// What compute_mass_properties would store, without storing it. A face whose
// plane is pending counts with the normal compute_face_plane would make.
MassProperties mass_properties_of(const Body& body);
// Volume, Centroid and FaceAreaSum of the body from its faces.
void compute_mass_properties(Body& body);

} // namespace bb
