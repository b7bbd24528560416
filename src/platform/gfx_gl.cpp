// The graphics device on OpenGL 2.1 (compatibility profile), fixed function:
// texture stages become GL_COMBINE texture environments, the texture factor
// their constant colour, and the left-handed 0..1-depth matrices are turned
// into GL's -1..1 depth when loaded.
#include "render/gfx.h"

#include "platform/platform.h"

// Makes glext.h declare the entry points beyond GL 1.1 (glActiveTexture, glGenBuffers and the
// rest) as functions to link against directly. It must come before the GL headers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace bb {

// ---------------------------------------------------------------- types

struct GlTexture {
    // The GL texture object. A GfxTexture handle t refers to Textures[t - 1], so handle 0 means no
    // texture.
    GLuint Name;
    int Width, Height;
    int Levels;                 // 0: generated mipmaps; 1: one level
    bool Filled;                // level 0 has been given pixels
    uint8_t* Staging;           // level 0 while locked, null otherwise
    GLint MinFilter, MagFilter; // what the texture object holds now
};

// Emulates a lockable vertex buffer. A lock hands out Staging, and the unlock uploads the first
// LockedBytes bytes. Draws check their range against LockedBytes, not against Bytes.
struct GlBuffer {
    GLuint Name;
    int Bytes;        // capacity
    int LockedBytes;  // written by the last lock
    uint8_t* Staging; // the lock's memory, Bytes long
};

// One texture stage as last set. Nothing is sent to GL until apply_stages runs at draw time.
// Texture 0 binds the white texture.
struct GlStage {
    uint32_t ColourOp, ColourArg1, ColourArg2;
    uint32_t AlphaOp, AlphaArg1, AlphaArg2;
    GfxTexture Texture;
    GfxFilter Mag, Min, Mip;
};

// ---------------------------------------------------------------- state

constexpr int MaxGfxTextures = 64;
// Handles are 1-based indices into these fixed arrays. The counts only grow, so a handle is never
// reused, and creation returns 0 once an array is full.
constexpr int MaxGfxBuffers = 8;

// Everything the GL back end remembers: the objects it made and the states
// last set, which later calls compare with or combine.
struct GlState {
    GlTexture Textures[MaxGfxTextures];
    int TextureCount = 0;
    GlBuffer Buffers[MaxGfxBuffers];
    int BufferCount = 0;
    GlStage Stages[GfxStageCount];
    // Kept as 0xAARRGGBB. apply_stages unpacks it into the constant colour of each enabled stage
    // at the next draw.
    uint32_t TextureFactor = 0;
    // Both blend factors are remembered because glBlendFunc needs both, while a render state sets
    // only one of them.
    GfxBlend SrcBlend = GfxBlendOne, DestBlend = GfxBlendZero;
    // Stencil function, reference and the three operations are remembered for the same reason:
    // glStencilFunc and glStencilOp each take several of them at once.
    GfxCompare StencilFunc = GfxCompareAlways;
    int StencilRef = 0;
    GfxStencilOp StencilPass = GfxStencilKeep, StencilFail = GfxStencilKeep,
                 StencilZFail = GfxStencilKeep;
    GfxVertexFormat VertexFormat = GfxXyzDiffuseTex1;
    // The buffer that gfx_draw_primitive reads from. It is only looked up at draw time, so a stale
    // or 0 handle makes the draw do nothing.
    GfxBuffer StreamSource = 0;
    GLuint WhiteTexture = 0;  // bound to stages that use no texture
    bool BgraColours = false; // colour arrays may be read as BGRA
    // Drawable height as of device creation or the last viewport. It is used to turn top-down rows
    // into GL's bottom-up rows.
    int FramebufferHeight = 0;
    // Reused by every swizzled draw, so once it has grown, copies do not allocate again.
    std::vector<uint8_t> SwizzleScratch;
};
static GlState Gl;

// ---------------------------------------------------------------- helpers

static GlTexture* texture_of(GfxTexture t) {
    // Handles 1..TextureCount map to Textures[t - 1]. A handle of 0 or one out of range gives
    // null, which callers treat as "no texture".
    return t >= 1 && static_cast<int>(t) <= Gl.TextureCount ? &Gl.Textures[t - 1] : nullptr;
}

static GlBuffer* buffer_of(GfxBuffer b) {
    return b >= 1 && static_cast<int>(b) <= Gl.BufferCount ? &Gl.Buffers[b - 1] : nullptr;
}

// A plain strstr would also accept a name that is only the prefix of a longer one. A hit counts
// only when a space or an end of the string bounds it on both sides.
static bool has_extension(const char* name) {
    const char* all = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!all) return false;
    size_t n = std::strlen(name);
    for (const char* p = std::strstr(all, name); p; p = std::strstr(p + 1, name))
        if ((p == all || p[-1] == ' ') && (p[n] == ' ' || p[n] == '\0')) return true;
    return false;
}

// Values not listed, GfxBlendOne among them, become GL_ONE.
static GLenum gl_blend(uint32_t b) {
    switch (b) {
    case GfxBlendZero:
        return GL_ZERO;
    case GfxBlendSrcColour:
        return GL_SRC_COLOR;
    case GfxBlendSrcAlpha:
        return GL_SRC_ALPHA;
    case GfxBlendInvSrcAlpha:
        return GL_ONE_MINUS_SRC_ALPHA;
    case GfxBlendDestColour:
        return GL_DST_COLOR;
    default:
        return GL_ONE;
    }
}

// Comparisons not listed become GL_ALWAYS, so the stencil test passes.
static GLenum gl_compare(uint32_t c) {
    switch (c) {
    case GfxCompareGreaterEqual:
        return GL_GEQUAL;
    case GfxCompareLessEqual:
        return GL_LEQUAL;
    default:
        return GL_ALWAYS;
    }
}

// Operations not listed, GfxStencilKeep among them, become GL_KEEP.
static GLenum gl_stencil_op(uint32_t op) {
    switch (op) {
    case GfxStencilReplace:
        return GL_REPLACE;
    case GfxStencilIncrement:
        return GL_INCR;
    case GfxStencilDecrement:
        return GL_DECR;
    default:
        return GL_KEEP;
    }
}

// GfxArgCurrent, and any other value, becomes GL_PREVIOUS: the output of the stage before, or the
// primary colour at stage 0.
static GLenum gl_source(uint32_t arg) {
    switch (arg) {
    case GfxArgTexture:
        return GL_TEXTURE;
    case GfxArgDiffuse:
        return GL_PRIMARY_COLOR;
    case GfxArgTextureFactor:
        return GL_CONSTANT;
    default:
        return GL_PREVIOUS;
    }
}

// Every other op, GfxOpSelectArg1 among them, becomes GL_REPLACE, which outputs source 0, the
// stage's first argument.
static GLenum gl_combine(uint32_t op) {
    switch (op) {
    case GfxOpModulate:
        return GL_MODULATE;
    case GfxOpDotProduct3:
        return GL_DOT3_RGB;
    default:
        return GL_REPLACE;
    }
}

// A texture with one level has no mip chain, so the mip filter is dropped for it. For example, Min
// linear and Mip point on a texture with generated mipmaps gives GL_LINEAR_MIPMAP_NEAREST.
static GLint gl_min_filter(const GlStage& s, int levels) {
    bool linear = s.Min == GfxFilterLinear;
    if (levels == 1 || s.Mip == GfxFilterNone) return linear ? GL_LINEAR : GL_NEAREST;
    if (s.Mip == GfxFilterLinear)
        return linear ? GL_LINEAR_MIPMAP_LINEAR : GL_NEAREST_MIPMAP_LINEAR;
    return linear ? GL_LINEAR_MIPMAP_NEAREST : GL_NEAREST_MIPMAP_NEAREST;
}

// glStencilOp sets all three operations together, so each change resends all three from the saved
// copies.
static void apply_stencil_ops() {
    glStencilOp(gl_stencil_op(Gl.StencilFail), gl_stencil_op(Gl.StencilZFail),
                gl_stencil_op(Gl.StencilPass));
}

// The texture stages as GL texture environments, set just before a draw.
static void apply_stages() {
    // Unpacks 0xAARRGGBB into RGBA floats. For example, 0x80FF0000 becomes (1, 0, 0, 128/255).
    GLfloat factor[4] = {((Gl.TextureFactor >> 16) & 0xFF) / 255.0f,
                         ((Gl.TextureFactor >> 8) & 0xFF) / 255.0f, (Gl.TextureFactor & 0xFF) / 255.0f,
                         (Gl.TextureFactor >> 24) / 255.0f};
    // Once a stage's colour op is disabled, that stage and every later one are turned off,
    // whatever they hold.
    bool on = true;
    for (int i = 0; i < GfxStageCount; i++) {
        const GlStage& s = Gl.Stages[i];
        glActiveTexture(GL_TEXTURE0 + i);
        on = on && s.ColourOp != GfxOpDisable;
        if (!on) {
            glDisable(GL_TEXTURE_2D);
            continue;
        }
        glEnable(GL_TEXTURE_2D);
        // NOTE: a GL texture environment only acts while a texture is bound,
        // so stages that only combine colours get a white one.
        GlTexture* t = texture_of(s.Texture);
        glBindTexture(GL_TEXTURE_2D, t ? t->Name : Gl.WhiteTexture);
        if (t) {
            // GL keeps filters on the texture object, but here they belong to the stage. They are
            // set when the texture is bound, and the values cached on the texture skip repeated
            // glTexParameteri calls.
            GLint min = gl_min_filter(s, t->Levels);
            GLint mag = s.Mag == GfxFilterLinear ? GL_LINEAR : GL_NEAREST;
            if (t->MinFilter != min) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, min);
            if (t->MagFilter != mag) glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, mag);
            t->MinFilter = min;
            t->MagFilter = mag;
        }
        glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, GL_COMBINE);
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_RGB, gl_combine(s.ColourOp));
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_RGB, gl_source(s.ColourArg1));
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_RGB, gl_source(s.ColourArg2));
        // Both colour operands take the sources' colours unchanged, not their inverses or alphas.
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_RGB, GL_SRC_COLOR);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_RGB, GL_SRC_COLOR);
        // Alpha has no dot product here; a disabled alpha op passes the previous alpha.
        bool modulate = s.AlphaOp == GfxOpModulate;
        glTexEnvi(GL_TEXTURE_ENV, GL_COMBINE_ALPHA, modulate ? GL_MODULATE : GL_REPLACE);
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC0_ALPHA,
                  s.AlphaOp == GfxOpDisable ? GL_PREVIOUS : gl_source(s.AlphaArg1));
        glTexEnvi(GL_TEXTURE_ENV, GL_SRC1_ALPHA, gl_source(s.AlphaArg2));
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND0_ALPHA, GL_SRC_ALPHA);
        glTexEnvi(GL_TEXTURE_ENV, GL_OPERAND1_ALPHA, GL_SRC_ALPHA);
        // GL_TEXTURE_ENV_COLOR belongs to each texture unit, so the factor is set on every enabled
        // stage.
        glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, factor);
    }
    // Leaves unit 0 active for the texture calls that follow outside a draw.
    glActiveTexture(GL_TEXTURE0);
}

// 0xAARRGGBB in memory is B, G, R, A; without BGRA colour arrays the red and
// blue bytes of a copy are swapped.
static void swap_red_blue(uint8_t* vertices, int count) {
    // A 24-byte vertex holds its position in bytes 0..11, its colour in 12..15 and its texture
    // coordinates in 16..23. Bytes 12 and 14 are swapped.
    for (int i = 0; i < count; i++) {
        uint8_t* c = vertices + i * 24 + 12;
        uint8_t b = c[0];
        c[0] = c[2];
        c[2] = b;
    }
}

// With a vertex buffer bound, base is an offset into it; without one, base is a client address.
static void apply_vertex_format(const uint8_t* base) {
    glEnableClientState(GL_VERTEX_ARRAY);
    if (Gl.VertexFormat == GfxXyz) {
        glVertexPointer(3, GL_FLOAT, 12, base);
        glDisableClientState(GL_COLOR_ARRAY);
        glClientActiveTexture(GL_TEXTURE0);
        glDisableClientState(GL_TEXTURE_COORD_ARRAY);
        // Position-only vertices carry no colour, so the primary colour is fixed at white and a
        // stage that modulates by diffuse leaves its other argument unchanged.
        glColor4f(1, 1, 1, 1);
        return;
    }
    glVertexPointer(3, GL_FLOAT, 24, base);
    glEnableClientState(GL_COLOR_ARRAY);
    // A size of GL_BGRA reads the bytes as B, G, R, A, which is how 0xAARRGGBB lies in memory. A
    // size of 4 reads them as R, G, B, A, which is why the draws swap a copy first.
    glColorPointer(Gl.BgraColours ? GL_BGRA : 4, GL_UNSIGNED_BYTE, 24, base + 12);
    glClientActiveTexture(GL_TEXTURE0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glTexCoordPointer(2, GL_FLOAT, 24, base + 16);
}

// ---------------------------------------------------------------- device

static void reset_stage_defaults() {
    for (int i = 0; i < GfxStageCount; i++) {
        Gl.Stages[i] = GlStage{i == 0 ? GfxOpModulate : GfxOpDisable,
                            GfxArgTexture,
                            GfxArgCurrent,
                            i == 0 ? GfxOpSelectArg1 : GfxOpDisable,
                            GfxArgTexture,
                            GfxArgCurrent,
                            0,
                            GfxFilterPoint,
                            GfxFilterPoint,
                            GfxFilterNone};
    }
}

// Needs a current GL context. The version is packed as major * 10 + minor, so "2.1" gives 21 for
// the comparisons below.
bool gfx_create_device(std::string& error) {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    int major = 0, minor = 0;
    if (!version || std::sscanf(version, "%d.%d", &major, &minor) != 2) {
        error = "the OpenGL driver reports no version";
        return false;
    }
    int gl = major * 10 + minor;
    GLint stencil = 0, units = 0;
    glGetIntegerv(GL_STENCIL_BITS, &stencil);
    if (stencil < 8) {
        error = "the OpenGL driver gives no 8-bit stencil buffer (it has " +
                std::to_string(stencil) + " bits)";
        return false;
    }
    if (gl < 13 && !(has_extension("GL_ARB_texture_env_combine") &&
                     has_extension("GL_ARB_texture_env_dot3"))) {
        error = "the OpenGL driver lacks the texture combiners (GL_ARB_texture_env_combine and "
                "GL_ARB_texture_env_dot3, OpenGL " +
                std::to_string(major) + "." + std::to_string(minor) + ")";
        return false;
    }
    if (gl < 15) {
        error = "the OpenGL driver is version " + std::to_string(major) + "." +
                std::to_string(minor) + "; vertex buffers and generated mipmaps need 1.5";
        return false;
    }
    // Each texture stage uses one fixed-function texture unit.
    glGetIntegerv(GL_MAX_TEXTURE_UNITS, &units);
    if (units < GfxStageCount) {
        error = "the OpenGL driver has " + std::to_string(units) +
                " texture unit(s); the lighting needs 2";
        return false;
    }
    // GL 3.2 and both extensions allow GL_BGRA as a colour array size. Without them, the draws
    // swap red and blue on a copy.
    Gl.BgraColours = gl >= 32 || has_extension("GL_ARB_vertex_array_bgra") ||
                  has_extension("GL_EXT_vertex_array_bgra");

    int framebuffer_width = 0;
    // Only the height is kept, for flipping rows.
    platform_drawable_size(framebuffer_width, Gl.FramebufferHeight);

    // Created only once, so creating the device again reuses it.
    if (!Gl.WhiteTexture) {
        const uint32_t white = 0xFFFFFFFFu;
        glGenTextures(1, &Gl.WhiteTexture);
        glBindTexture(GL_TEXTURE_2D, Gl.WhiteTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // A 1x1 texel of 0xFFFFFFFF, which is white with full alpha: sampling it as GL_TEXTURE
        // gives 1 in every channel.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, 1, 1, 0, GL_BGRA, GL_UNSIGNED_BYTE, &white);
    }
    reset_stage_defaults();
    // The fixed states of a fixed-function device: depth passes on equal, so
    // later passes over the same triangles draw; the front face is clockwise.
    glDepthFunc(GL_LEQUAL);
    glFrontFace(GL_CCW);
    glDisable(GL_LIGHTING);
    glDisable(GL_DITHER);
    glShadeModel(GL_SMOOTH);
    // Alignment 1 lets tightly packed rows of any width upload and read back without row padding.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // All eight stencil bits stay writable, for drawing and for clears alike.
    glStencilMask(0xFF);
    return true;
}

void gfx_back_buffer_size(int& width, int& height) {
    platform_drawable_size(width, height);
}

// The y given counts from the top. For example, with a drawable 600 high, y 0 and height 100
// become GL's y 500.
void gfx_set_viewport(int x, int y, int width, int height, float min_z, float max_z) {
    // The window may have been resized since the last viewport.
    int framebuffer_width = 0;
    platform_drawable_size(framebuffer_width, Gl.FramebufferHeight);
    // GL counts rows from the bottom.
    glViewport(x, Gl.FramebufferHeight - y - height, width, height);
    glDepthRange(min_z, max_z);
}

void gfx_set_projection(const float matrix[16]) {
    // Depth z/w from 0..1 to GL's -1..1: z' = 2z - w, column 2 of the rows.
    float m[16];
    std::memcpy(m, matrix, sizeof m);
    // For each row r, column 2 becomes 2 * column 2 - column 3. Then a point with z 0 maps to -1
    // and one with z = w maps to +1.
    for (int r = 0; r < 4; r++) m[4 * r + 2] = 2.0f * m[4 * r + 2] - m[4 * r + 3];
    glMatrixMode(GL_PROJECTION);
    // A row-major row-vector matrix is the column-major column-vector one.
    glLoadMatrixf(m);
    glMatrixMode(GL_MODELVIEW);
}

// Loaded as given, by the same layout equivalence as the projection. It leaves the modelview
// matrix as the current mode.
void gfx_set_view(const float matrix[16]) {
    glMatrixMode(GL_MODELVIEW);
    glLoadMatrixf(matrix);
}

// ---------------------------------------------------------------- buffers

GfxBuffer gfx_create_vertex_buffer(int bytes) {
    if (Gl.BufferCount >= MaxGfxBuffers || bytes <= 0) return 0;
    GlBuffer& b = Gl.Buffers[Gl.BufferCount];
    glGenBuffers(1, &b.Name);
    glBindBuffer(GL_ARRAY_BUFFER, b.Name);
    // Full-size storage to start with; the real contents arrive with each unlock.
    glBufferData(GL_ARRAY_BUFFER, bytes, nullptr, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    b.Bytes = bytes;
    b.LockedBytes = 0;
    b.Staging = static_cast<uint8_t*>(std::malloc(static_cast<size_t>(bytes)));
    // A failed allocation returns 0 and leaves the count as it was, so the slot is reused by the
    // next creation.
    if (!b.Staging) return 0;
    return static_cast<GfxBuffer>(++Gl.BufferCount);
}

// Every lock returns the same staging memory, still holding what was written before. The bytes
// given also bound the draws that follow; 0 is allowed.
void* gfx_lock_vertex_buffer(GfxBuffer buffer, int bytes) {
    GlBuffer* b = buffer_of(buffer);
    if (!b || bytes < 0 || bytes > b->Bytes) return nullptr;
    b->LockedBytes = bytes;
    return b->Staging;
}

void gfx_unlock_vertex_buffer(GfxBuffer buffer) {
    GlBuffer* b = buffer_of(buffer);
    if (!b) return;
    glBindBuffer(GL_ARRAY_BUFFER, b->Name);
    // New storage of just the written size is the discard: no wait for draws
    // still using the old one, and no clearing of bytes nobody reads.
    glBufferData(GL_ARRAY_BUFFER, b->LockedBytes, b->Staging, GL_STREAM_DRAW);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

// ---------------------------------------------------------------- textures

GfxTexture gfx_create_texture(int width, int height, int levels) {
    // Any level count other than 1 means a generated mip chain.
    if (Gl.TextureCount >= MaxGfxTextures || width <= 0 || height <= 0) return 0;
    GlTexture& t = Gl.Textures[Gl.TextureCount];
    // The cached filters are GL's defaults for a new texture object, so apply_stages' comparison
    // matches what GL really holds.
    t = GlTexture{
        0, width, height, levels == 1 ? 1 : 0, false, nullptr, GL_NEAREST_MIPMAP_LINEAR, GL_LINEAR};
    // Errors left by earlier calls are not this texture's (a few at most).
    for (int i = 0; i < 16 && glGetError() != GL_NO_ERROR; i++) {
    }
    glGenTextures(1, &t.Name);
    glBindTexture(GL_TEXTURE_2D, t.Name);
    // With GL_GENERATE_MIPMAP, each later upload of level 0, the unlock's included, rebuilds the
    // smaller levels.
    if (t.Levels == 0) glTexParameteri(GL_TEXTURE_2D, GL_GENERATE_MIPMAP, GL_TRUE);
    // Null data only reserves storage in GL.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, width, height, 0, GL_BGRA, GL_UNSIGNED_BYTE, nullptr);
    // A size or an amount of memory the driver refuses: no texture.
    if (t.Name == 0 || glGetError() != GL_NO_ERROR) {
        glDeleteTextures(1, &t.Name);
        return 0;
    }
    return static_cast<GfxTexture>(++Gl.TextureCount);
}

// The pitch is width * 4 bytes. Locking again before the unlock returns the same memory without
// reading back.
uint8_t* gfx_lock_texture(GfxTexture texture, int& pitch) {
    GlTexture* t = texture_of(texture);
    pitch = 0;
    if (!t) return nullptr;
    if (!t->Staging) {
        t->Staging =
            static_cast<uint8_t*>(std::calloc(static_cast<size_t>(t->Width) * t->Height, 4));
        if (!t->Staging) return nullptr;
        // A new texture has nothing to read back (the start-up's 15 uploads
        // would each wait for the driver).
        if (t->Filled) {
            glBindTexture(GL_TEXTURE_2D, t->Name);
            glGetTexImage(GL_TEXTURE_2D, 0, GL_BGRA, GL_UNSIGNED_BYTE, t->Staging);
        }
    }
    pitch = t->Width * 4;
    return t->Staging;
}

// Level 0 is always uploaded whole. Freeing the staging memory makes the next lock read the
// texture back from GL.
void gfx_unlock_texture(GfxTexture texture) {
    GlTexture* t = texture_of(texture);
    if (!t || !t->Staging) return;
    glBindTexture(GL_TEXTURE_2D, t->Name);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, t->Width, t->Height, 0, GL_BGRA, GL_UNSIGNED_BYTE,
                 t->Staging);
    t->Filled = true;
    std::free(t->Staging);
    t->Staging = nullptr;
}

// ---------------------------------------------------------------- frame

void gfx_clear(uint32_t colour, float depth, int stencil) {
    // Clearing ignores the write masks of the drawing states.
    GLboolean colour_mask[4], depth_mask;
    // The current write masks are saved here and restored after the clear.
    glGetBooleanv(GL_COLOR_WRITEMASK, colour_mask);
    glGetBooleanv(GL_DEPTH_WRITEMASK, &depth_mask);
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    // The colour is unpacked from 0xAARRGGBB, as in apply_stages.
    glClearColor(((colour >> 16) & 0xFF) / 255.0f, ((colour >> 8) & 0xFF) / 255.0f,
                 (colour & 0xFF) / 255.0f, (colour >> 24) / 255.0f);
    glClearDepth(depth);
    glClearStencil(stencil);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    glColorMask(colour_mask[0], colour_mask[1], colour_mask[2], colour_mask[3]);
    glDepthMask(depth_mask);
}

// GL needs nothing at the start of a scene.
void gfx_begin_scene() {}

void gfx_end_scene() {
    // Only submits the queued commands; the buffer swap happens in gfx_present through
    // platform_present_frame.
    glFlush();
}

void gfx_present() {
    platform_present_frame();
}

void gfx_set_render_state(GfxRenderState state, uint32_t value) {
    auto enable = [](GLenum cap, uint32_t on) { on ? glEnable(cap) : glDisable(cap); };
    switch (state) {
    case GfxAlphaBlendEnable:
        enable(GL_BLEND, value);
        break;
    case GfxSrcBlend:
        Gl.SrcBlend = static_cast<GfxBlend>(value);
        // Either change resends both factors, since glBlendFunc takes the pair.
        glBlendFunc(gl_blend(Gl.SrcBlend), gl_blend(Gl.DestBlend));
        break;
    case GfxDestBlend:
        Gl.DestBlend = static_cast<GfxBlend>(value);
        glBlendFunc(gl_blend(Gl.SrcBlend), gl_blend(Gl.DestBlend));
        break;
    case GfxZEnable:
        enable(GL_DEPTH_TEST, value);
        break;
    case GfxZWriteEnable:
        glDepthMask(value ? GL_TRUE : GL_FALSE);
        break;
    case GfxCullMode:
        enable(GL_CULL_FACE, value != GfxCullNone);
        // GL's front faces are counter-clockwise as seen.
        glCullFace(value == GfxCullCounterClockwise ? GL_FRONT : GL_BACK);
        break;
    case GfxStencilEnable:
        enable(GL_STENCIL_TEST, value);
        break;
    case GfxStencilFunc:
        Gl.StencilFunc = static_cast<GfxCompare>(value);
        // Compares all eight bits against the saved reference.
        glStencilFunc(gl_compare(Gl.StencilFunc), Gl.StencilRef, 0xFF);
        break;
    case GfxStencilRef:
        // The reference is cut to the stencil's 8 bits. For example, 0x1FF is stored as 0xFF.
        Gl.StencilRef = static_cast<int>(value & 0xFF);
        glStencilFunc(gl_compare(Gl.StencilFunc), Gl.StencilRef, 0xFF);
        break;
    case GfxStencilPass:
        Gl.StencilPass = static_cast<GfxStencilOp>(value);
        apply_stencil_ops();
        break;
    case GfxStencilFail:
        Gl.StencilFail = static_cast<GfxStencilOp>(value);
        apply_stencil_ops();
        break;
    case GfxStencilZFail:
        Gl.StencilZFail = static_cast<GfxStencilOp>(value);
        apply_stencil_ops();
        break;
    case GfxColourWriteEnable: {
        // Bits: 1 red, 2 green, 4 blue, 8 alpha.
        glColorMask(value & 1 ? GL_TRUE : GL_FALSE, value & 2 ? GL_TRUE : GL_FALSE,
                    value & 4 ? GL_TRUE : GL_FALSE, value & 8 ? GL_TRUE : GL_FALSE);
        break;
    }
    case GfxTextureFactor:
        // Only stored here; apply_stages sends it at the next draw.
        Gl.TextureFactor = value;
        break;
    // Accepted and ignored. Lighting stays off from device creation.
    case GfxTwoSidedStencil:
    case GfxLighting:
    case GfxClipping:
        break;
    }
}

// Stored only; apply_stages applies these filters to the texture bound at the next draw.
void gfx_set_sampler_filters(int stage, GfxFilter mag, GfxFilter min, GfxFilter mip) {
    if (stage < 0 || stage >= GfxStageCount) return;
    Gl.Stages[stage].Mag = mag;
    Gl.Stages[stage].Min = min;
    Gl.Stages[stage].Mip = mip;
}

// Stored only, like the filters. States not listed in the switch are ignored.
void gfx_set_texture_stage_state(int stage, GfxStageState state, uint32_t value) {
    if (stage < 0 || stage >= GfxStageCount) return;
    GlStage& s = Gl.Stages[stage];
    switch (state) {
    case GfxColourOp:
        s.ColourOp = value;
        break;
    case GfxColourArg1:
        s.ColourArg1 = value;
        break;
    case GfxColourArg2:
        s.ColourArg2 = value;
        break;
    case GfxAlphaOp:
        s.AlphaOp = value;
        break;
    case GfxAlphaArg1:
        s.AlphaArg1 = value;
        break;
    case GfxAlphaArg2:
        s.AlphaArg2 = value;
        break;
    }
}

void gfx_set_texture(int stage, GfxTexture texture) {
    if (stage < 0 || stage >= GfxStageCount) return;
    Gl.Stages[stage].Texture = texture;
}

void gfx_set_vertex_format(GfxVertexFormat format) {
    Gl.VertexFormat = format;
}

void gfx_set_stream_source(GfxBuffer buffer) {
    Gl.StreamSource = buffer;
}

// The range must lie in what the last lock wrote. For example, 2 triangles from vertex 10 in the
// 24-byte format need (10 + 6) * 24 = 384 bytes.
void gfx_draw_primitive(int first_vertex, int triangles) {
    GlBuffer* b = buffer_of(Gl.StreamSource);
    int stride = Gl.VertexFormat == GfxXyz ? 12 : 24;
    if (!b || triangles <= 0 || first_vertex < 0 ||
        (first_vertex + triangles * 3) * stride > b->LockedBytes)
        return;
    apply_stages();
    if (!Gl.BgraColours && Gl.VertexFormat == GfxXyzDiffuseTex1) {
        // Drawn from a swapped copy, as the buffer holds BGRA colours.
        gfx_draw_primitive_up(b->Staging + first_vertex * stride, triangles);
        return;
    }
    glBindBuffer(GL_ARRAY_BUFFER, b->Name);
    // A null base means offset 0 into the bound buffer; glDrawArrays then starts at first_vertex.
    apply_vertex_format(nullptr);
    glDrawArrays(GL_TRIANGLES, first_vertex, triangles * 3);
    glBindBuffer(GL_ARRAY_BUFFER, 0);
}

void gfx_draw_primitive_up(const void* vertices, int triangles) {
    if (!vertices || triangles <= 0) return;
    apply_stages();
    // Unbinding makes the vertex pointers client addresses instead of offsets into a buffer.
    glBindBuffer(GL_ARRAY_BUFFER, 0);
    const uint8_t* base = static_cast<const uint8_t*>(vertices);
    if (!Gl.BgraColours && Gl.VertexFormat == GfxXyzDiffuseTex1) {
        size_t bytes = static_cast<size_t>(triangles) * 3 * 24;
        // The caller's vertices stay untouched; only the copy is swapped.
        Gl.SwizzleScratch.assign(base, base + bytes);
        swap_red_blue(Gl.SwizzleScratch.data(), triangles * 3);
        base = Gl.SwizzleScratch.data();
    }
    apply_vertex_format(base);
    glDrawArrays(GL_TRIANGLES, 0, triangles * 3);
}

// Reads the top height rows, using the height cached at the last viewport, then turns them from
// bottom-up into top-down order.
void gfx_read_back_buffer(int width, int height, uint8_t* rgba) {
    if (!rgba || width <= 0 || height <= 0) return;
    std::vector<uint8_t> rows(static_cast<size_t>(width) * height * 4);
    glReadBuffer(GL_BACK);
    glReadPixels(0, Gl.FramebufferHeight - height, width, height, GL_RGBA, GL_UNSIGNED_BYTE,
                 rows.data());
    size_t row = static_cast<size_t>(width) * 4;
    for (int y = 0; y < height; y++) {
        std::memcpy(rgba + y * row, rows.data() + (height - 1 - y) * row, row);
        // Alpha is forced to 255, so the image is opaque whatever the framebuffer's alpha holds.
        for (int x = 0; x < width; x++) rgba[y * row + x * 4 + 3] = 255;
    }
}

} // namespace bb
