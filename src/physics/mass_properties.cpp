#include "physics/mass_properties.h"

#include "math/lanes.h"

namespace bb {

// Six times the signed volumes of the three tetrahedra that cut the prism
// between triangle (a, b, c) and its projection onto z = 0, summed, and the
// sum of their volume-weighted centres. T is float or wide::F4: a triangle to
// a lane.
template <class T>
__attribute__((always_inline)) static inline void prism_terms(V3<T> a, V3<T> b, V3<T> c, T& volume,
                                                              V3<T>& moment) {
    T zero = T{};
    V3<T> pa = {a.x, a.y, zero}, pb = {b.x, b.y, zero}, pc = {c.x, c.y, zero};
    T t1 = v3_dot(v3_sub(pa, b), v3_cross(v3_sub(pc, b), v3_sub(pb, b)));
    T t2 = v3_dot(v3_sub(pa, b), v3_cross(v3_sub(a, b), v3_sub(pc, b)));
    T t3 = v3_dot(v3_sub(pc, b), v3_cross(v3_sub(a, b), v3_sub(c, b)));
    V3<T> c1 = v3_scale(v3_add(v3_add(v3_add(pa, pb), pc), b), 0.25f);
    V3<T> c2 = v3_scale(v3_add(v3_add(v3_add(a, b), pa), pc), 0.25f);
    V3<T> c3 = v3_scale(v3_add(v3_add(v3_add(a, b), c), pc), 0.25f);
    volume = t1 + t2 + t3;
    moment = v3_add(v3_add(v3_scale(c1, t1), v3_scale(c2, t2)), v3_scale(c3, t3));
}

namespace {
// Fan triangles gathered four at a time; their terms are summed in the order
// the triangles came, as one at a time.
struct PrismSum {
    const BodyVertex* Corners[3][4]; // a, b and c of up to four triangles
    int Count = 0;
    // The moment's x, y and z and the volume, a lane each, summed triangle
    // after triangle.
    wide::F4 Sum = wide::zero();

    void add(const BodyVertex* a, const BodyVertex* b, const BodyVertex* c) {
        Corners[0][Count] = a;
        Corners[1][Count] = b;
        Corners[2][Count] = c;
        if (++Count == 4) flush();
    }
    // x, y and z of four vertices, a lane each (the fourth row is the flags).
    static void gather(const BodyVertex* const* v, wide::F4* out) {
        using wide::loadu;
        wide::F4 r0 = loadu(&v[0]->Position.x), r1 = loadu(&v[1]->Position.x),
                 r2 = loadu(&v[2]->Position.x), r3 = loadu(&v[3]->Position.x);
        wide::transpose(r0, r1, r2, r3);
        out[0] = r0, out[1] = r1, out[2] = r2;
    }
    [[gnu::always_inline]] void flush() {
        if (Count == 0) return;
        // Empty lanes repeat the first triangle; their terms are not summed.
        for (int l = Count; l < 4; l++)
            for (int k = 0; k < 3; k++) Corners[k][l] = Corners[k][0];
        wide::F4 a[3], b[3], c[3];
        gather(Corners[0], a);
        gather(Corners[1], b);
        gather(Corners[2], c);
        wide::F4 volume;
        V3<wide::F4> moment;
        prism_terms(V3<wide::F4>{a[0], a[1], a[2]}, V3<wide::F4>{b[0], b[1], b[2]},
                    V3<wide::F4>{c[0], c[1], c[2]}, volume, moment);
        wide::F4 t[4] = {moment.x, moment.y, moment.z, volume};
        wide::transpose(t[0], t[1], t[2], t[3]); // a triangle a row
        for (int l = 0; l < Count; l++) Sum = Sum + t[l];
        Count = 0;
    }
};
} // namespace

MassProperties mass_properties_of(const Body& body) {
    PrismSum sum;
    // The area sum with x, y and z a lane each: area + normal * Weight.
    using namespace wide;
    const F4 xyz = from_bits(-1, -1, -1, 0);
    F4 area4 = zero();
    for (const BodyFace* f = body.Faces; f != body.FacesEnd; f++) {
        F4 normal;
        if (f->PlanePending) {
            Vec3 n = face_normal(*f);
            normal = F4(n.x, n.y, n.z, 0.0f);
        } else {
            normal = loadu(&f->Normal.x) & xyz;
        }
        area4 = area4 + normal * splat(f->Weight);
        if (f->Count <= 2) continue;
        for (int k = 1; k <= f->Count - 2; k++)
            sum.add(f->Refs[0].Vertex, f->Refs[k].Vertex, f->Refs[k + 1].Vertex);
    }
    sum.flush();
    alignas(16) float lanes[4];
    store(lanes, area4);
    Vec3 area = {lanes[0], lanes[1], lanes[2]};
    store(lanes, sum.Sum);
    float volume = lanes[3];
    Vec3 moment = {lanes[0], lanes[1], lanes[2]};
    return MassProperties{volume, Vec3{moment.x / volume, moment.y / volume, moment.z / volume},
                          area};
}

void compute_mass_properties(Body& body) {
    MassProperties m = mass_properties_of(body);
    body.Volume = m.Volume;
    body.Centroid = m.Centroid;
    body.FaceAreaSum = m.FaceAreaSum;
}

} // namespace bb
