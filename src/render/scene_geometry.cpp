/*
 * Builds one light's triangles on the processor into Renderer.FrameGeometry. build_body_geometry
 * places a body's vertices in WorldVertices, fans each face into lit triangles whose colours carry
 * the light in face axes, and records each face's lit flag in FaceLit. It then extrudes every edge
 * between a lit and an unlit face into a shadow quad. WorldVertices and FaceLit are shared scratch
 * overwritten per body, so edges are read right after that body's faces. sort_lit_triangles then
 * groups the lit triangles by texture index.
 */
#include "render/scene_geometry.h"

#include "game/world.h"
#include "render/renderer.h"

#include <cstring>

namespace bb {

// World positions of the body being built.

static uint8_t face_lit(const Body& body, const BodyFace* face) {
    // Faces outside FaceLit's range read as 0, unlit.
    long i = face - body.Faces;
    return i >= 0 && i < MaxBodyFaces ? Renderer.FrameGeometry.FaceLit[i] : 0;
}

void reset_light_geometry() {
    Renderer.FrameGeometry.LitCount = 0;
    Renderer.FrameGeometry.ShadowCount = 0;
    Renderer.FrameGeometry.DroppedTriangles = 0;
    std::memset(Renderer.FrameGeometry.TextureCounts, 0, sizeof Renderer.FrameGeometry.TextureCounts);
}

static uint32_t colour_channel(Vec3 axis, Vec3 q) {
    // A light along the axis (dot 1) gives 1, against it (dot -1) gives 255, across it 128.
    float c = 128.0f - 127.0f * vec3_dot(axis, q);
    if (!(c > 0.0f)) return 0; // also a NaN from a degenerate face
    if (c > 255.0f) return 255;
    return static_cast<uint32_t>(c);
}

static LitVertex lit_vertex(int index, uint32_t colour, Vec3 local, Vec3 t, Vec3 s) {
    Vec3 w = Renderer.WorldVertices[index];
    return LitVertex{w.x, w.y, w.z, colour, vec3_dot(t, local), vec3_dot(s, local)};
}

static bool add_shadow_triangle_pair(Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 e, Vec3 f) {
    LightGeometry& g = Renderer.FrameGeometry;
    // A quad's two triangles are added together or not at all, so the shadow array never holds
    // half a quad.
    if (g.ShadowCount + 2 > MaxLightTriangles) {
        g.DroppedTriangles += 2;
        return false;
    }
    ShadowVertex* v = g.Shadow + g.ShadowCount * 3;
    const Vec3 p[6] = {a, b, c, d, e, f};
    for (int i = 0; i < 6; i++) v[i] = ShadowVertex{p[i].x, p[i].y, p[i].z};
    g.ShadowCount += 2;
    return true;
}

void build_body_geometry(const Body& body, float shadow_length) {
    if (body.Removed) return;
    if (body.TextureIndex < 0 || body.TextureIndex >= TextureIndexCount) return;
    LightGeometry& g = Renderer.FrameGeometry;
    int vertices = vertex_count(body);
    // Clamping keeps WorldVertices in bounds; faces and edges reaching past it are skipped below.
    if (vertices > MaxBodyVertices) vertices = MaxBodyVertices;
    for (int i = 0; i < vertices; i++)
        Renderer.WorldVertices[i] = body_to_world(body, body.Vertices[i].Position);

    Vec3 q = mat3_mul_vec(body.Orientation, Renderer.LightDir);
    int m = body.TextureIndex;
    for (const BodyFace* face = body.Faces; face != body.FacesEnd; face++) {
        long index = face - body.Faces;
        if (index < MaxBodyFaces) g.FaceLit[index] = vec3_dot(face->Normal, q) > 0.0f ? 1 : 0;
        Vec3 n = vec3_normalized(face->Normal);
        // Helper axis h is y unless y is the normal's largest component, in which case it is x, so
        // h x n stays far from zero.
        Vec3 h = n.x * n.x > n.y * n.y || n.z * n.z > n.y * n.y ? Vec3{0, 1, 0} : Vec3{1, 0, 0};
        Vec3 t = vec3_normalized(vec3_cross(h, n));
        Vec3 s = vec3_cross(t, n);
        uint32_t colour =
            (colour_channel(n, q) << 16) | (colour_channel(s, q) << 8) | colour_channel(t, q);
        t = vec3_scale(t, body.TextureScale);
        s = vec3_scale(s, body.TextureScale);

        const BodyFaceRef* ring = face->Refs;
        bool placed = true;
        for (int j = 0; j < face->Count; j++)
            if (ring[j].Index < 0 || ring[j].Index >= vertices) placed = false;
        if (!placed) continue;
        // Fan triangulation: a five-corner ring gives triangles (0,1,2), (0,2,3), (0,3,4).
        for (int j = 2; j < face->Count; j++) {
            if (g.LitCount >= MaxLightTriangles) {
                g.DroppedTriangles++;
                continue;
            }
            const int corners[3] = {ring[0].Index, ring[j - 1].Index, ring[j].Index};
            LitVertex* out = g.Lit + g.LitCount * 3;
            for (int k = 0; k < 3; k++) {
                Vec3 local = vec3_add(body.Vertices[corners[k]].Position, body.TextureOffset);
                out[k] = lit_vertex(corners[k], colour, local, t, s);
            }
            g.LitTexture[g.LitCount] = static_cast<uint8_t>(m);
            // Rank within its texture index, which lets sort_lit_triangles place the triangle
            // without comparing.
            g.LitRunning[g.LitCount] = g.TextureCounts[m]++;
            g.LitCount++;
        }
    }

    Vec3 e = vec3_scale(Renderer.LightDir, -shadow_length);
    for (const BodyEdge* edge = body.Edges; edge != body.EdgesEnd; edge++) {
        // NOTE: an open surface's edge has no second face and casts nothing.
        if (!edge->FaceB) continue;
        uint8_t lit_a = face_lit(body, edge->FaceA);
        if (lit_a == face_lit(body, edge->FaceB)) continue;
        if (edge->V0 < 0 || edge->V0 >= vertices || edge->V1 < 0 || edge->V1 >= vertices) continue;
        Vec3 a = Renderer.WorldVertices[edge->V0], b = Renderer.WorldVertices[edge->V1];
        Vec3 a2 = vec3_add(a, e), b2 = vec3_add(b, e);
        // a and b swap when FaceB is the lit side, so the quad's winding follows which face is
        // lit.
        if (lit_a)
            add_shadow_triangle_pair(a, b, b2, a, b2, a2);
        else
            add_shadow_triangle_pair(b, a, a2, b, a2, b2);
    }
}

void build_light_geometry(const World& world) {
    reset_light_geometry();
    const PhysicsWorld& physics = world.Physics;
    for (int i = 0; i < physics.BodyCount; i++)
        build_body_geometry(physics.Bodies[i], world.ShadowLength);
}

void sort_lit_triangles(LitVertex* out) {
    LightGeometry& g = Renderer.FrameGeometry;
    uint16_t first = 0;
    for (int m = 0; m < TextureIndexCount; m++) {
        g.TextureFirst[m] = first;
        // Prefix sum: counts 3, 0, 5 give firsts 0, 3, 3, and the next index starts at 8.
        first = static_cast<uint16_t>(first + g.TextureCounts[m]);
    }
    for (int i = 0; i < g.LitCount; i++) {
        // Its index's first slot plus its rank, so triangles of one index keep build order; out
        // must hold LitCount * 3 vertices.
        int to = g.TextureFirst[g.LitTexture[i]] + g.LitRunning[i];
        std::memcpy(out + to * 3, g.Lit + i * 3, 3 * sizeof(LitVertex));
    }
}

} // namespace bb
