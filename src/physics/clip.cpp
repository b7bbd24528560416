#include "physics/clip.h"

#include <xmmintrin.h>

namespace bb {

namespace {

// One cut edge. Key holds the edge's two vertex indices (16 bits each) in the
// order the neighbouring face will search for.
struct CrossingEntry {
    uint32_t Key;
    int32_t VertexIndex; // new vertex in the destination; -1 once the cap used it
    CrossingEntry* Link; // the same face's exit, for an entering crossing
};

void make_empty(Body& b) {
    b.VerticesEnd = b.Vertices;
    b.FaceRefsEnd = b.FaceRefs;
    b.FacesEnd = b.Faces;
}

} // namespace

int inside_of_four(const BodyVertex* v, int count, Vec3 n, float d) {
    // A missing vertex repeats the first; its bit is dropped.
    __m128 r0 = _mm_loadu_ps(&v[0].Position.x);
    __m128 r1 = count > 1 ? _mm_loadu_ps(&v[1].Position.x) : r0;
    __m128 r2 = count > 2 ? _mm_loadu_ps(&v[2].Position.x) : r0;
    __m128 r3 = count > 3 ? _mm_loadu_ps(&v[3].Position.x) : r0;
    _MM_TRANSPOSE4_PS(r0, r1, r2, r3);
    __m128 dot =
        _mm_add_ps(_mm_add_ps(_mm_mul_ps(_mm_set1_ps(n.x), r0), _mm_mul_ps(_mm_set1_ps(n.y), r1)),
                   _mm_mul_ps(_mm_set1_ps(n.z), r2));
    return _mm_movemask_ps(_mm_cmpgt_ps(dot, _mm_set1_ps(d))) & ((1 << count) - 1);
}

void clip_polyhedron(Body& dst, Body& src, Vec3 n, float d, bool make_planes) {
    bool any_inside = false;
    for (BodyVertex* v = src.Vertices; v < src.VerticesEnd; v += 4) {
        int count = src.VerticesEnd - v < 4 ? static_cast<int>(src.VerticesEnd - v) : 4;
        int inside = inside_of_four(v, count, n, d);
        for (int i = 0; i < count; i++) {
            v[i].Inside = static_cast<uint8_t>(inside >> i & 1);
            v[i].Remap = -1;
        }
        any_inside |= inside != 0;
    }
    // Crossing keys hold vertex indices in 16 bits; Remap holds copies in 15.
    int vertex_room = dst.VertexCapacity < 32767 ? dst.VertexCapacity : 32767;
    if (!any_inside || vertex_count(src) > 65535) {
        make_empty(dst);
        return;
    }

    CrossingEntry crossings[MaxCrossings];
    int crossing_count = 0;
    int k = 0;
    BodyFaceRef* ref = dst.FaceRefs;
    BodyFaceRef* ref_limit = dst.FaceRefs + dst.FaceRefCapacity;
    BodyFace* face = dst.Faces;
    BodyFace* face_limit = dst.Faces + dst.FaceCapacity;

    for (BodyFace* f = src.Faces; f != src.FacesEnd; f++) {
        if (face == face_limit) {
            make_empty(dst);
            return;
        }
        BodyFaceRef* face_refs = ref;
        int w = 0;
        CrossingEntry* enter = nullptr;
        CrossingEntry* exit = nullptr;
        // Each corner's vertex, index and side are read once and carried on
        // as the next corner's previous one.
        const BodyFaceRef* refs = f->Refs;
        int count = f->Count;
        BodyVertex* prev = count > 0 ? refs[count - 1].Vertex : nullptr;
        uint32_t pi = count > 0 ? static_cast<uint32_t>(refs[count - 1].Index) : 0;
        uint8_t prev_inside = count > 0 ? prev->Inside : 0;
        for (int i = 0; i < count; i++) {
            BodyVertex* cur = refs[i].Vertex;
            uint32_t ci = static_cast<uint32_t>(refs[i].Index);
            uint8_t cur_inside = cur->Inside;
            if (cur_inside != prev_inside) {
                uint32_t key = ci * 65536u + pi;
                CrossingEntry* c = nullptr;
                for (int e = 0; e < crossing_count; e++)
                    if (crossings[e].Key == key) {
                        c = &crossings[e];
                        break;
                    }
                if (!c) {
                    if (crossing_count == MaxCrossings || k >= vertex_room) {
                        make_empty(dst);
                        return;
                    }
                    c = &crossings[crossing_count++];
                    *c = CrossingEntry{pi * 65536u + ci, k, nullptr};
                    Vec3 p = prev->Position, q = cur->Position;
                    float np = vec3_dot(n, p);
                    float t = (np - d) / (np - vec3_dot(n, q));
                    dst.Vertices[k] =
                        BodyVertex{vec3_sub(p, vec3_scale(vec3_sub(p, q), t)), 0, 1, -1};
                    k++;
                }
                if (cur_inside)
                    enter = c;
                else
                    exit = c;
                if (ref == ref_limit) {
                    make_empty(dst);
                    return;
                }
                *ref++ = BodyFaceRef{&dst.Vertices[c->VertexIndex], c->VertexIndex};
                w++;
            }
            if (cur_inside) {
                if (cur->Remap == -1) {
                    if (k >= vertex_room) {
                        make_empty(dst);
                        return;
                    }
                    dst.Vertices[k] = *cur;
                    cur->Remap = static_cast<int16_t>(k);
                    k++;
                }
                if (ref == ref_limit) {
                    make_empty(dst);
                    return;
                }
                *ref++ = BodyFaceRef{&dst.Vertices[cur->Remap], cur->Remap};
                w++;
            }
            prev = cur;
            pi = ci;
            prev_inside = cur_inside;
        }
        if (w < 3) continue; // dropped; its references stay unused
        *face = *f;
        face->Refs = face_refs;
        face->Count = w;
        if (enter) {
            enter->Link = exit;
            if (make_planes)
                compute_face_plane(*face);
            else
                face->PlanePending = 1;
        }
        face++;
    }

    dst.VerticesEnd = dst.Vertices + k;
    if (crossing_count == 0) {
        dst.FaceRefsEnd = ref;
        dst.FacesEnd = face;
        return;
    }

    if (face == face_limit) {
        make_empty(dst);
        return;
    }
    BodyFaceRef* cap_refs = ref;
    int c = 0;
    for (int e = 0; e < crossing_count; e++) {
        CrossingEntry* start = &crossings[e];
        if (start->VertexIndex == -1) continue;
        CrossingEntry* at = start;
        do {
            // An open ring, or one that runs into another ring, cannot close.
            if (!at || at->VertexIndex == -1 || ref == ref_limit) {
                make_empty(dst);
                return;
            }
            *ref++ = BodyFaceRef{&dst.Vertices[at->VertexIndex], at->VertexIndex};
            at->VertexIndex = -1;
            c++;
            at = at->Link;
        } while (at != start);
    }
    // Field by field: a whole-record clear is a slow string store here.
    face->Normal = Vec3{0, 0, 0};
    face->Offset = 0.0f;
    face->Refs = cap_refs;
    face->Weight = -1.0f;
    face->Tag = 0;
    face->Count = c;
    if (make_planes)
        compute_face_plane(*face);
    else
        face->PlanePending = 1;
    dst.FaceRefsEnd = ref;
    dst.FacesEnd = face + 1;
}

} // namespace bb
