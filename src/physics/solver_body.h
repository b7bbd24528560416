// The solver's copy of the bodies' motion, four floats to a vector, and the
// vector operations its passes use. Each lane does what the scalar vector
// functions do to its component, in the same order, so results are the same
// bits; the fourth lane is unused.
#pragma once

#include "math/vector_math.h"

#include <cstdint>

namespace bb {

struct alignas(16) SolverBody {
    float V[4]; // Velocity
    float W[4]; // AngularVelocity
    float InverseMass, InverseInertia;
    int32_t Fixed; // static: never moved, its motion reads as zero where a contact or joint asks
    int32_t Pad;
};

// A joint as the passes read it (the one-a-tick part made by prepare_joint).
struct alignas(16) SolverJoint {
    float OffsetA[4], OffsetB[4], Drift[4];
    // The offsets' components turned (y, z, x) and (z, x, y), as cross takes them.
    float OffsetAYzx[4], OffsetAZxy[4], OffsetBYzx[4], OffsetBZxy[4];
    float K0[4], K1[4], K2[4]; // InverseK's columns
    float TwistAxis[4], ConeAxis[4];
    // The bodies' inverse masses and inertias, each in all four floats.
    float MassA[4], InertiaA[4], MassB[4], InertiaB[4];
    float RowScale, ConeImpulse, TwistImpulse;
    int32_t Limits;
    int16_t A, B;  // body indices
    int16_t Joint; // index in Joints
    int16_t Kind;  // Limits when neither body is static, else 8
};

// One step of a contact chunk (solver.cpp): up to four contacts side by
// side, lane l holding a contact of the chunk's group l; each field is four
// floats, one a lane.
struct alignas(16) ContactStep {
    float OffsetA[3][4], OffsetB[3][4]; // x, y, z of the point less each body's Position
    float Normal[3][4];
    float Impulse[3][4]; // accumulated; read and written by the passes
    float K[9][4];       // InverseK, element (r, j) at 3r + j
    int32_t Active[4];   // -1 in a lane that holds a contact, 0 in one whose group has ended
    int16_t Contact[4];  // the lane's contact in Contacts
};

// Up to four groups of contacts, each a pair's run in Contacts, that share no
// movable body: solved side by side, step k holding contact k of each.
struct ContactChunk {
    int32_t FirstStep;    // its steps in SolverSteps, Steps of them
    int16_t Steps;        // the longest group's contacts
    int16_t Lanes;        // groups, 1 to 4
    int32_t PassesLeft;   // of every contact in it
    int32_t Wave;         // chunks of one wave share no movable body
    int16_t Bodies[4][2]; // body indices, A and B, of each lane's group; unused lanes repeat lane 0
    int16_t Counts[4];    // contacts of each lane's group; 0 for an unused lane
};

// A drive as the passes read it.
struct alignas(16) SolverDrive {
    float Turn[4];
    float Factor[4];                // in all four floats
    float InertiaA[4], InertiaB[4]; // the bodies' inverse inertias, in all four floats
    float Strength, StrengthSquared;
    int16_t A, B;
    int16_t Fixed; // 1: a body is static
};

inline wide::F4 from_vec3(Vec3 v) {
    return wide::F4(v.x, v.y, v.z, 0.0f);
}
inline void to_floats(float* p, Vec3 v) {
    p[0] = v.x;
    p[1] = v.y;
    p[2] = v.z;
    p[3] = 0.0f;
}
// The matrix of columns c0, c1, c2 times v: row r is (m[r][0] v.x + m[r][1] v.y)
// + m[r][2] v.z, as mat3_mul_vec.
inline wide::F4 mul_columns(wide::F4 c0, wide::F4 c1, wide::F4 c2, wide::F4 v) {
    using namespace wide;
    return (c0 * broadcast<0>(v) + c1 * broadcast<1>(v)) + c2 * broadcast<2>(v);
}

} // namespace bb
