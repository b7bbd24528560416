// Arithmetic written once for float and for four floats side by side.
//
// In a wide::F4 (math/wide_float.h) each lane does exactly what the float
// code does (the same IEEE operations in the same order; no fused or
// reordered operations are made of either), so four items computed side by
// side give the same bits as one at a time. The templates below take either.
#pragma once

#include "math/wide_float.h"

namespace bb {

// A three-vector of T with the operations of vector_math.h, each component
// in the same order.
template <class T> struct V3 {
    T x, y, z;
};
template <class T> inline V3<T> v3_add(V3<T> a, V3<T> b) {
    return V3<T>{a.x + b.x, a.y + b.y, a.z + b.z};
}
template <class T> inline V3<T> v3_sub(V3<T> a, V3<T> b) {
    return V3<T>{a.x - b.x, a.y - b.y, a.z - b.z};
}
template <class T, class S> inline V3<T> v3_scale(V3<T> a, S s) {
    return V3<T>{a.x * s, a.y * s, a.z * s};
}
template <class T> inline V3<T> v3_cross(V3<T> a, V3<T> b) {
    return V3<T>{a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
template <class T> inline T v3_dot(V3<T> a, V3<T> b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}

} // namespace bb
