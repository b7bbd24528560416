// How impulses change a body's motion; the sign convention is in body.h.
#pragma once

#include "math/lanes.h"
#include "physics/body.h"

namespace bb {

// Velocity of the body's material at world point p; zero for a static body.
inline Vec3 point_velocity(const Body& body, Vec3 p) {
    if (body.Fixed) return Vec3{0, 0, 0};
    return vec3_add(body.Velocity, vec3_cross(vec3_sub(p, body.Position), body.AngularVelocity));
}

// Impulse j at world point p; nothing for a static body.
inline void apply_impulse(Body& body, Vec3 p, Vec3 j) {
    if (body.Fixed) return;
    Vec3 r = vec3_sub(p, body.Position);
    vec3_sub_from(body.AngularVelocity, vec3_scale(vec3_cross(r, j), body.InverseInertia));
    vec3_add_to(body.Velocity, vec3_scale(j, body.InverseMass));
}

// The same two with the offset r = p - Position already at hand.
inline Vec3 offset_velocity(const Body& body, Vec3 r) {
    if (body.Fixed) return Vec3{0, 0, 0};
    return vec3_add(body.Velocity, vec3_cross(r, body.AngularVelocity));
}
inline void apply_offset_impulse(Body& body, Vec3 r, Vec3 j) {
    if (body.Fixed) return;
    vec3_sub_from(body.AngularVelocity, vec3_scale(vec3_cross(r, j), body.InverseInertia));
    vec3_add_to(body.Velocity, vec3_scale(j, body.InverseMass));
}

inline void apply_angular_impulse(Body& body, Vec3 j) {
    if (body.Fixed) return;
    vec3_sub_from(body.AngularVelocity, vec3_scale(j, body.InverseInertia));
}
// Row k: the velocity change at p that the unit impulse e_k at p causes.
// Symmetric: InverseMass I + InverseInertia (|r|^2 I - r r^T), r = p - Position.
Mat3 response_matrix(const Body& body, Vec3 p);

Mat3 mat3_add(const Mat3& a, const Mat3& b);
// Adjugate over determinant (expanded along the first row); no test for zero.
Mat3 mat3_inverse(const Mat3& m);

// The arithmetic of the three above, for float and for wide::F4 (math/lanes.h):
// contacts prepared side by side get the same bits as one by one. Element
// (r, j) at 3r + j.

// Row k is e_k im + ((r x e_k) x r) ii, each product made as written: a
// product with a zero of e_k keeps its sign of zero.
template <class T> inline void response_rows(T rx, T ry, T rz, T im, T ii, T* k) {
    for (int row = 0; row < 3; row++) {
        float e0 = row == 0 ? 1.0f : 0.0f, e1 = row == 1 ? 1.0f : 0.0f, e2 = row == 2 ? 1.0f : 0.0f;
        T c1x = ry * e2 - rz * e1, c1y = rz * e0 - rx * e2, c1z = rx * e1 - ry * e0;
        T c2x = c1y * rz - c1z * ry, c2y = c1z * rx - c1x * rz, c2z = c1x * ry - c1y * rx;
        k[3 * row] = e0 * im + c2x * ii;
        k[3 * row + 1] = e1 * im + c2y * ii;
        k[3 * row + 2] = e2 * im + c2z * ii;
    }
}

template <class T> inline void inverse_of(const T* a, T* r) {
    T c00 = a[4] * a[8] - a[5] * a[7];
    T c01 = a[5] * a[6] - a[3] * a[8];
    T c02 = a[3] * a[7] - a[4] * a[6];
    T det = a[0] * c00 + a[1] * c01 + a[2] * c02;
    r[0] = c00 / det;
    r[1] = (a[2] * a[7] - a[1] * a[8]) / det;
    r[2] = (a[1] * a[5] - a[2] * a[4]) / det;
    r[3] = c01 / det;
    r[4] = (a[0] * a[8] - a[2] * a[6]) / det;
    r[5] = (a[2] * a[3] - a[0] * a[5]) / det;
    r[6] = c02 / det;
    r[7] = (a[1] * a[6] - a[0] * a[7]) / det;
    r[8] = (a[0] * a[4] - a[1] * a[3]) / det;
}

} // namespace bb
