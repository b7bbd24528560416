/*
 * These are the float forms of the impulse-response matrix and its 3x3 helpers, each calling the
 * shared lane templates so its arithmetic matches the wide path.
 */
#include "physics/body_mechanics.h"

namespace bb {

Mat3 response_matrix(const Body& body, Vec3 p) {
    Vec3 r = vec3_sub(p, body.Position);
    Mat3 k;
    response_rows(r.x, r.y, r.z, body.InverseMass, body.InverseInertia, k.m);
    return k;
}

Mat3 mat3_add(const Mat3& a, const Mat3& b) {
    Mat3 r;
    for (int i = 0; i < 9; i++) r.m[i] = a.m[i] + b.m[i];
    return r;
}

Mat3 mat3_inverse(const Mat3& m) {
    Mat3 r;
    inverse_of(m.m, r.m);
    return r;
}

} // namespace bb
