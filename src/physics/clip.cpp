#include "physics/clip.h"

#include "physics/box.h"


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

// What a cut makes of a polyhedron depends, but for the positions of its new
// vertices, only on the faces' corner indices and on which vertices are kept.
// For the corners of a made box (the first cut of most pair tests) it is
// worked out beforehand for each set of kept vertices, by the steps of the
// loop in clip_polyhedron below, and replayed.
struct BoxCut {
    int8_t Replay;      // 0: nothing kept, or the cap ring does not close; cut the usual way
    int8_t VertexCount; // new vertices, in order:
    int8_t From[20];    // a copy of vertex From when To is -1; else the crossing of the edge
    int8_t To[20];      // from vertex From (the earlier corner) to vertex To
    int8_t FaceCount;   // kept faces, the cap not counted
    int8_t Face[6];     // source face
    int8_t Start[6];    // first corner in Refs
    int8_t Corners[6];
    int8_t Entered[6]; // 1 when a crossing enters the face: its plane becomes pending
    int8_t HasCap;
    int8_t CapStart;
    int8_t CapCount;
    int8_t RefCount; // every corner written, those of dropped faces too
    int8_t Refs[64]; // new vertex indices
};

constexpr BoxCut make_box_cut(int mask) {
    BoxCut r{};
    if (mask == 0) return r;
    bool inside[8] = {};
    int remap[8] = {};
    for (int i = 0; i < 8; i++) {
        inside[i] = (mask >> i & 1) != 0;
        remap[i] = -1;
    }
    int key[24] = {}, vertex[24] = {}, link[24] = {};
    int crossings = 0, k = 0, refs = 0, kept = 0;
    for (int f = 0; f < 6; f++) {
        const int* corner = BoxFaceIndices + 5 * f;
        int start = refs, w = 0, enter = -1, exit = -1;
        for (int i = 0; i < 4; i++) {
            int ci = corner[i], pi = corner[i == 0 ? 3 : i - 1];
            if (inside[ci] != inside[pi]) {
                int e = 0;
                while (e < crossings && key[e] != ci * 65536 + pi) e++;
                if (e == crossings) {
                    key[e] = pi * 65536 + ci;
                    vertex[e] = k;
                    link[e] = -1;
                    crossings++;
                    r.From[k] = static_cast<int8_t>(pi);
                    r.To[k] = static_cast<int8_t>(ci);
                    k++;
                }
                if (inside[ci])
                    enter = e;
                else
                    exit = e;
                r.Refs[refs++] = static_cast<int8_t>(vertex[e]);
                w++;
            }
            if (inside[ci]) {
                if (remap[ci] == -1) {
                    r.From[k] = static_cast<int8_t>(ci);
                    r.To[k] = -1;
                    remap[ci] = k++;
                }
                r.Refs[refs++] = static_cast<int8_t>(remap[ci]);
                w++;
            }
        }
        if (w < 3) continue;
        r.Face[kept] = static_cast<int8_t>(f);
        r.Start[kept] = static_cast<int8_t>(start);
        r.Corners[kept] = static_cast<int8_t>(w);
        r.Entered[kept] = enter >= 0;
        kept++;
        if (enter >= 0) link[enter] = exit;
    }
    r.VertexCount = static_cast<int8_t>(k);
    r.FaceCount = static_cast<int8_t>(kept);
    if (crossings > 0) {
        r.HasCap = 1;
        r.CapStart = static_cast<int8_t>(refs);
        int c = 0;
        for (int e = 0; e < crossings; e++) {
            if (vertex[e] == -1) continue;
            int at = e;
            do {
                if (at < 0 || vertex[at] == -1) return BoxCut{};
                r.Refs[refs++] = static_cast<int8_t>(vertex[at]);
                vertex[at] = -1;
                c++;
                at = link[at];
            } while (at != e);
        }
        r.CapCount = static_cast<int8_t>(c);
    }
    r.RefCount = static_cast<int8_t>(refs);
    r.Replay = 1;
    return r;
}

struct BoxCutTable {
    BoxCut Cuts[256];
};

constexpr BoxCutTable make_box_cuts() {
    BoxCutTable t{};
    for (int mask = 0; mask < 256; mask++) t.Cuts[mask] = make_box_cut(mask);
    return t;
}

constexpr BoxCutTable BoxCuts = make_box_cuts();

// Eight vertices and the faces of a made box, corner for corner.
bool has_box_corners(const Body& b) {
    if (b.VerticesEnd - b.Vertices != 8 || b.FacesEnd - b.Faces != 6) return false;
    for (int f = 0; f < 6; f++) {
        const BodyFace& face = b.Faces[f];
        if (face.Count != 4) return false;
        for (int i = 0; i < 4; i++)
            if (face.Refs[i].Index != BoxFaceIndices[5 * f + i]) return false;
    }
    return true;
}

void replay_box_cut(Body& dst, Body& src, const BoxCut& r, Vec3 n, float d) {
    BodyVertex* out = dst.Vertices;
    BodyVertex* in = src.Vertices;
    for (int k = 0; k < r.VertexCount; k++) {
        if (r.To[k] < 0) {
            out[k] = in[r.From[k]];
            in[r.From[k]].Remap = static_cast<int16_t>(k);
        } else {
            Vec3 p = in[r.From[k]].Position, q = in[r.To[k]].Position;
            float np = vec3_dot(n, p);
            float t = (np - d) / (np - vec3_dot(n, q));
            out[k] = BodyVertex{vec3_sub(p, vec3_scale(vec3_sub(p, q), t)), 0, 1, -1};
        }
    }
    BodyFaceRef* refs = dst.FaceRefs;
    for (int i = 0; i < r.RefCount; i++) refs[i] = BodyFaceRef{&out[r.Refs[i]], r.Refs[i]};
    BodyFace* face = dst.Faces;
    for (int j = 0; j < r.FaceCount; j++, face++) {
        *face = src.Faces[r.Face[j]];
        face->Refs = refs + r.Start[j];
        face->Count = r.Corners[j];
        if (r.Entered[j]) face->PlanePending = 1;
    }
    if (r.HasCap) {
        face->Normal = Vec3{0, 0, 0};
        face->Offset = 0.0f;
        face->Refs = refs + r.CapStart;
        face->Weight = -1.0f;
        face->Tag = 0;
        face->Count = r.CapCount;
        face->PlanePending = 1;
        face++;
    }
    dst.VerticesEnd = out + r.VertexCount;
    dst.FaceRefsEnd = refs + r.RefCount;
    dst.FacesEnd = face;
}

} // namespace

int inside_of_four(const BodyVertex* v, int count, Vec3 n, float d) {
    // A missing vertex repeats the first; its bit is dropped.
    using namespace wide;
    F4 r0 = loadu(&v[0].Position.x);
    F4 r1 = count > 1 ? loadu(&v[1].Position.x) : r0;
    F4 r2 = count > 2 ? loadu(&v[2].Position.x) : r0;
    F4 r3 = count > 3 ? loadu(&v[3].Position.x) : r0;
    transpose(r0, r1, r2, r3);
    F4 dot = (splat(n.x) * r0 + splat(n.y) * r1) + splat(n.z) * r2;
    return sign_mask(cmp_gt(dot, splat(d))) & ((1 << count) - 1);
}

void clip_polyhedron(Body& dst, Body& src, Vec3 n, float d, bool make_planes) {
    bool any_inside = false;
    int mask = 0; // of the first eight vertices
    for (BodyVertex* v = src.Vertices; v < src.VerticesEnd; v += 4) {
        int count = src.VerticesEnd - v < 4 ? static_cast<int>(src.VerticesEnd - v) : 4;
        int inside = inside_of_four(v, count, n, d);
        for (int i = 0; i < count; i++) {
            v[i].Inside = static_cast<uint8_t>(inside >> i & 1);
            v[i].Remap = -1;
        }
        if (v - src.Vertices < 8) mask |= inside << (v - src.Vertices);
        any_inside |= inside != 0;
    }
    // Crossing keys hold vertex indices in 16 bits; Remap holds copies in 15.
    int vertex_room = dst.VertexCapacity < 32767 ? dst.VertexCapacity : 32767;
    if (!any_inside || vertex_count(src) > 65535) {
        make_empty(dst);
        return;
    }
    // With room for any box cut, the loop below would never run out of it.
    if (!make_planes && vertex_room >= 20 && dst.FaceRefCapacity >= 64 && dst.FaceCapacity >= 7 &&
        BoxCuts.Cuts[mask].Replay && has_box_corners(src)) {
        replay_box_cut(dst, src, BoxCuts.Cuts[mask], n, d);
        return;
    }

    CrossingEntry crossings[MaxCrossings];
    // Held in a local: the stores below could otherwise alias it.
    BodyVertex* const out = dst.Vertices;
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
                    out[k] = BodyVertex{vec3_sub(p, vec3_scale(vec3_sub(p, q), t)), 0, 1, -1};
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
                *ref++ = BodyFaceRef{&out[c->VertexIndex], c->VertexIndex};
                w++;
            }
            if (cur_inside) {
                if (cur->Remap == -1) {
                    if (k >= vertex_room) {
                        make_empty(dst);
                        return;
                    }
                    out[k] = *cur;
                    cur->Remap = static_cast<int16_t>(k);
                    k++;
                }
                if (ref == ref_limit) {
                    make_empty(dst);
                    return;
                }
                *ref++ = BodyFaceRef{&out[cur->Remap], cur->Remap};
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

    dst.VerticesEnd = out + k;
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
            *ref++ = BodyFaceRef{&out[at->VertexIndex], at->VertexIndex};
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
