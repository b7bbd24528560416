/*
 * Normalizes vectors and rotates 3x3 matrices and vectors, with element (row r, column c) at m[3 r
 * + c]. Post-rotations mix two columns, which multiplies on the right. Pre-rotations mix two rows,
 * which multiplies on the left. Every sine and cosine comes from float_sincos.
 */
#include "math/vector_math.h"

namespace bb {

// Returns the reciprocal of the length, not the length. A zero vector gets k = 0, stays zero and
// returns 0.
float vec3_normalize(Vec3& a) {
    float len = float_sqrt(vec3_length_squared(a));
    float k = len == 0.0f ? 0.0f : 1.0f / len;
    a = vec3_scale(a, k);
    return k;
}

Vec3 vec3_normalized(Vec3 a) {
    vec3_normalize(a);
    return a;
}

void mat3_identity(Mat3& m) {
    m = Mat3{{1, 0, 0, 0, 1, 0, 0, 0, 1}};
}

Mat3 mat3_transpose(const Mat3& m) {
    return Mat3{{m.m[0], m.m[3], m.m[6], m.m[1], m.m[4], m.m[7], m.m[2], m.m[5], m.m[8]}};
}

// Combines columns a and b of every row: a' = co a + si b, b' = co b - si a.
static void combine_columns(Mat3& m, int a, int b, float co, float si) {
    for (int r = 0; r < 3; r++) {
        float ma = m.m[3 * r + a], mb = m.m[3 * r + b];
        m.m[3 * r + a] = co * ma + si * mb;
        m.m[3 * r + b] = co * mb - si * ma;
    }
}

// Combines rows a and b: row a' = co a + si b, row b' = co b - si a.
static void combine_rows(Mat3& m, int a, int b, float co, float si) {
    for (int j = 0; j < 3; j++) {
        float ma = m.m[3 * a + j], mb = m.m[3 * b + j];
        m.m[3 * a + j] = co * ma + si * mb;
        m.m[3 * b + j] = co * mb - si * ma;
    }
}

void mat3_post_rotate_x(Mat3& m, float t) {
    float co, si;
    // float_sincos writes the sine first, so si and co are passed in that order.
    float_sincos(t, si, co);
    combine_columns(m, 1, 2, co, si);
}
void mat3_post_rotate_z(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    combine_columns(m, 0, 1, co, si);
}

// The same as combine_columns(m, 2, 0, co, si): column 0 takes minus si times column 2.
void mat3_post_rotate_y(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    for (int r = 0; r < 3; r++) {
        float m0 = m.m[3 * r], m2 = m.m[3 * r + 2];
        m.m[3 * r] = co * m0 - si * m2;
        m.m[3 * r + 2] = si * m0 + co * m2;
    }
}

void mat3_pre_rotate_x(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    combine_rows(m, 1, 2, co, si);
}

// The same as combine_rows(m, 2, 0, co, si), with the signs set as in mat3_post_rotate_y.
void mat3_pre_rotate_y(Mat3& m, float t) {
    float co, si;
    float_sincos(t, si, co);
    for (int j = 0; j < 3; j++) {
        float r0 = m.m[j], r2 = m.m[6 + j];
        m.m[j] = co * r0 - si * r2;
        m.m[6 + j] = si * r0 + co * r2;
    }
}

// v co plus k (k·v)(1 - co) plus (v × k) si, which is a rotation for a unit k, as axis_turn
// supplies.
void vec3_rotate_axis(Vec3& v, Vec3 k, float co, float si) {
    float f = vec3_dot(k, v) * (1.0f - co);
    Vec3 c = vec3_cross(v, k);
    v = Vec3{v.x * co + k.x * f + c.x * si, v.y * co + k.y * f + c.y * si,
             v.z * co + k.z * f + c.z * si};
}

// The angle is |w|. A zero w gives a zero axis with Sin 0 and Cos 1, so vec3_rotate_by_vector
// leaves v unchanged.
AxisTurn axis_turn(Vec3 w) {
    float angle = float_sqrt(vec3_length_squared(w));
    AxisTurn turn;
    turn.Axis = vec3_normalized(w);
    float_sincos(angle, turn.Sin, turn.Cos);
    return turn;
}

void vec3_rotate_by_vector(Vec3& v, Vec3 w) {
    AxisTurn t = axis_turn(w);
    vec3_rotate_axis(v, t.Axis, t.Cos, t.Sin);
}

float angle_atan2(float y, float x) {
    return float_atan2(y, x);
}

} // namespace bb
