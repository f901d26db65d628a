// The OpenGL renderer, for desktop GL 3.3 and WebGL 2 alike. In this file, in order:
// - shaders: the mesh, line, sprite and interface programs, and the interface's vertex layout
// - GL helpers: compiling and linking, textures, the line and particle patterns drawn in code,
//   the frame's targets, the vertex layouts and the passes' states
// - the warm-up's passes: every program, state, texture kind and target the frame draws with
// - GlRenderer::Impl: its GL objects and set-up, then the multisampled target, meshes uploaded on
//   first sight, pattern textures, and the passes: meshes, lines, sprites, the interface
// - GlRenderer: a frame drawn from a draw list, a warm-up pass drawn, pixels read back, a PNG saved

#define GL_GLEXT_PROTOTYPES 1
#include "engine/sdl/GlRenderer.h"

#ifdef __EMSCRIPTEN__
#include <GLES3/gl3.h>
#else
#include <GL/glcorearb.h>
#endif

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <future>
#include <unordered_map>

#include <glm/gtc/matrix_transform.hpp>
#include <glm/gtc/type_ptr.hpp>
#include <stb/stb_image_write.h>

#include "engine/sdl/UiAtlas_internal.h"

namespace engine::sdl {

namespace {

// ---- shaders ----

// The shaders are written once, in the common ground of GLSL 3.30 core and GLSL ES 3.00 (WebGL 2);
// only the first lines differ: ES needs a default float precision.
#ifdef __EMSCRIPTEN__
const char* ShaderHeader = "#version 300 es\nprecision highp float;\nprecision highp int;\n";
#else
// Compile puts this in front of each source, because #version has to come before anything else.
// The sources below therefore carry no version line of their own.
const char* ShaderHeader = "#version 330 core\n";
#endif

// Drawn instanced: iModel0 to iModel3 are the columns of one copy's model matrix. Normals go
// through the inverse transpose, so they stay at right angles to a surface that is scaled
// unevenly: with a scale of (2, 1, 1) the normal (1, 1, 0) becomes (0.5, 1, 0). The location
// numbers must match SetMeshLayout.
const char* MeshVertex = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec3 aNormal;
layout(location = 2) in vec4 aColor;
layout(location = 3) in vec4 iModel0;
layout(location = 4) in vec4 iModel1;
layout(location = 5) in vec4 iModel2;
layout(location = 6) in vec4 iModel3;
layout(location = 7) in vec4 iTint;
uniform mat4 uViewProjection;
out vec3 vNormal;
out vec4 vColor;
void main() {
    mat4 model = mat4(iModel0, iModel1, iModel2, iModel3);
    vNormal = transpose(inverse(mat3(model))) * aNormal;
    vColor = aColor * iTint;
    gl_Position = uViewProjection * model * vec4(aPosition, 1.0);
}
)";

// uLightDirection is the way the light travels, hence the minus sign in the dot product. The
// normal is made unit length again, since interpolation between vertices shortens it. The ambient
// factor runs from 0.6 for a face pointing straight down to 1.0 for one pointing straight up.
const char* MeshFragment = R"(in vec3 vNormal;
in vec4 vColor;
uniform vec3 uLightDirection;
uniform vec3 uLight;
uniform vec3 uAmbient;
out vec4 oColor;
void main() {
    vec3 n = normalize(vNormal);
    if (!gl_FrontFacing) n = -n;
    float diffuse = max(dot(n, -uLightDirection), 0.0);
    // A little more ambient from the sky than from the ground.
    vec3 ambient = uAmbient * (0.8 + 0.2 * n.y);
    oColor = vec4(vColor.rgb * (ambient + uLight * diffuse), clamp(vColor.a, 0.0, 1.0));
}
)";

// Line vertices arrive already in world space, so there is no model matrix. The locations must
// match SetLineLayout.
const char* LineVertexSrc = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vUv = aUv;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Shared by lines and sprites, whose vertex shaders both hand over vUv and vColor. The limit of
// 0.002 is about half of one 8-bit step (1/255 is 0.0039), so what is discarded would hardly
// change the target.
const char* TexturedFragment = R"(in vec2 vUv;
in vec4 vColor;
uniform sampler2D uTexture;
out vec4 oColor;
void main() {
    vec4 c = clamp(vColor, 0.0, 1.0) * texture(uTexture, vUv);
    if (c.a <= 0.002) discard;
    oColor = c;
}
)";

// Corners run from -0.5 to 0.5, so iSize is the full width of the sprite: with a size of 2, the
// corner (0.5, 0.5) moves one unit right and one up in view space. Adding 0.5 to the corner gives
// texture coordinates from 0 to 1.
const char* SpriteVertex = R"(layout(location = 0) in vec2 aCorner;
layout(location = 1) in vec3 iPosition;
layout(location = 2) in float iSize;
layout(location = 3) in vec4 iColor;
uniform mat4 uView;
uniform mat4 uProjection;
out vec2 vUv;
out vec4 vColor;
void main() {
    vec4 centre = uView * vec4(iPosition, 1.0);
    // Camera-facing: offset in view space.
    centre.xy += aCorner * iSize;
    vUv = aCorner + 0.5;
    vColor = iColor;
    gl_Position = uProjection * centre;
}
)";

// vHalf and vParams are the same on all six vertices of a quad, so they are passed flat; mode and
// fill kind then reach the fragment shader without interpolation. The locations must match
// SetUiLayout.
const char* UiVertexSrc = R"(layout(location = 0) in vec3 aPosition;
layout(location = 1) in vec2 aUv;
layout(location = 2) in vec2 aRect;
layout(location = 3) in vec2 aHalf;
layout(location = 4) in vec4 aParams;
layout(location = 5) in vec4 aColor;
uniform mat4 uViewProjection;
out vec2 vUv;
out vec2 vRect;
flat out vec2 vHalf;
flat out vec4 vParams;
out vec4 vColor;
void main() {
    vUv = aUv;
    vRect = aRect;
    vHalf = aHalf;
    vParams = aParams;
    vColor = aColor;
    gl_Position = uViewProjection * vec4(aPosition, 1.0);
}
)";

// Fills cut first: kind 1 at amount 0.3 keeps the left 30 percent, and kind 5 sweeps clockwise
// from the top, the right-hand middle lying at 0.25. Modes 0 to 3 compute a distance to the
// outline, negative inside: for a box with half size (10, 5) and radius 2, the centre gives -5.
// That distance in pixels becomes coverage, 0.5 exactly on the edge. Mode 4 multiplies by the
// atlas colour. Other modes treat atlas alpha as a distance field whose outline is at 0.5,
// softened by fwidth.
const char* UiFragment = R"(in vec2 vUv;
in vec2 vRect;
flat in vec2 vHalf;
flat in vec4 vParams;  // radius, mode, fill kind, fill amount
in vec4 vColor;
uniform sampler2D uAtlas;
out vec4 oColor;
float Box(vec2 p, vec2 b, float r) {
    vec2 d = abs(p) - b + vec2(r);
    return length(max(d, 0.0)) + min(max(d.x, d.y), 0.0) - r;
}
void main() {
    int mode = int(vParams.y + 0.5);
    int fill = int(vParams.z + 0.5);
    float amount = vParams.w;
    if (fill == 1 && vRect.x > amount) discard;
    if (fill == 2 && vRect.x < 1.0 - amount) discard;
    if (fill == 3 && vRect.y > amount) discard;
    if (fill == 4 && vRect.y < 1.0 - amount) discard;
    if (fill == 5) {
        vec2 q = vRect - 0.5;
        float t = fract(atan(q.x, q.y) / 6.2831853 + 1.0);
        if (t > amount) discard;
    }
    vec4 c = clamp(vColor, 0.0, 1.0);
    if (mode <= 3) {
        vec2 p = (vRect - 0.5) * 2.0 * vHalf;
        float d;
        if (mode == 0) d = Box(p, vHalf, 0.0);
        else if (mode == 1) d = Box(p, vHalf, min(vParams.x, min(vHalf.x, vHalf.y)));
        else if (mode == 2) d = (length(p / vHalf) - 1.0) * min(vHalf.x, vHalf.y);
        else {
            // Pointy-top hexagon filling the rectangle's height, stretched to its width.
            vec2 u = abs(p / vHalf);
            vec2 n = normalize(vec2(0.5, 1.0));
            d = max(u.x - 1.0, dot(u, n) - n.y) * min(vHalf.x, vHalf.y);
        }
        float pixel = max(length(fwidth(p)) * 0.7071, 1e-5);
        c.a *= clamp(0.5 - d / pixel, 0.0, 1.0);
    } else if (mode == 4) {
        c *= texture(uAtlas, vUv);
    } else {
        float a = texture(uAtlas, vUv).a;
        float w = max(fwidth(a) * 0.7, 0.01);
        c.a *= smoothstep(0.5 - w, 0.5 + w, a);
    }
    if (c.a <= 0.002) discard;
    oColor = c;
}
)";

#ifndef __EMSCRIPTEN__
// The frame is resolved straight into the window by a full-screen pass of these, not by
// framebuffer blits: a software GL builds its blit shaders anew at every start (a seventh of a
// second, all of it in the first frame), while these come from its shader cache like the others.
// A read-back resolves the kept frame once more, into a target of its own.
const char* ScreenVertex = R"(void main() {
    vec2 corner = vec2(float((gl_VertexID << 1) & 2), float(gl_VertexID & 2));
    gl_Position = vec4(corner * 2.0 - 1.0, 0.0, 1.0);
}
)";

// The average of every sample of the pixel: what a multisample resolve does.
const char* ResolveFragment = R"(uniform sampler2DMS uColor;
uniform int uSamples;
out vec4 oColor;
void main() {
    ivec2 p = ivec2(gl_FragCoord.xy);
    vec4 sum = vec4(0.0);
    for (int i = 0; i < uSamples; ++i) sum += texelFetch(uColor, p, i);
    oColor = sum / float(uSamples);
}
)";
#endif

// One record per vertex, filled by AddUiQuad. A new field needs its own attribute in SetUiLayout
// and an input in UiVertexSrc, as the layout is spelled out by offsets.
struct UiVertex {
    Vector3 Position;
    Vector2 Uv;
    Vector2 Rect;    // 0..1 across the element's rectangle
    Vector2 Half;    // half the rectangle's size, element units
    Vector4 Params;  // corner radius, mode, fill kind, fill amount
    Color Tint;
};

// UiFragment compares these as plain numbers: up to 3 is a computed shape, 4 a coloured atlas
// picture, above that a distance field. Renumbering them means changing the shader as well.
enum UiMode { ModeRect = 0, ModeRounded = 1, ModeEllipse = 2, ModeHexagon = 3, ModeTexture = 4, ModeSdf = 5 };

// ---- GL helpers ----

GLuint Compile(GLenum type, const char* source, std::string* error) {
    // Returns 0 on failure with the shader already deleted, so the caller has nothing to free.
    // `error` may be null, as it is in the warm-up.
    const GLuint s = glCreateShader(type);
    const char* parts[] = {ShaderHeader, source};
    glShaderSource(s, 2, parts, nullptr);
    glCompileShader(s);
    GLint ok = 0;
    glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetShaderInfoLog(s, sizeof log, nullptr, log);
        if (error) *error = std::string("shader: ") + log;
        glDeleteShader(s);
        return 0;
    }
    return s;
}

// Returns 0 if either shader or the link fails, and frees whatever it had made by then. Otherwise
// the caller owns the program.
GLuint Link(const char* vs, const char* fs, std::string* error) {
    const GLuint v = Compile(GL_VERTEX_SHADER, vs, error);
    if (!v) return 0;
    const GLuint f = Compile(GL_FRAGMENT_SHADER, fs, error);
    if (!f) {
        glDeleteShader(v);
        return 0;
    }
    const GLuint p = glCreateProgram();
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // The shaders are attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) {
        char log[2048];
        glGetProgramInfoLog(p, sizeof log, nullptr, log);
        if (error) *error = std::string("shader link: ") + log;
        glDeleteProgram(p);
        return 0;
    }
    return p;
}

// With a buffer bound, GL reads this pointer argument as a byte offset into that buffer.
const void* Offset(size_t bytes) { return reinterpret_cast<const void*>(bytes); }

// The sample count wished for, as far as the current context offers it.
int SamplesOffered(int samples) {
    // The result is at least 1 and at most what the driver allows: where 8 are offered, a wish for
    // 16 gives 8, one for 4 gives 4 and one for 0 gives 1. Needs a current context.
    GLint maxSamples = 1;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
#ifndef __EMSCRIPTEN__
    // On the desktop the colour target is a multisample texture with a limit of its own. Colour
    // and depth must have the same sample count, so the smaller limit decides.
    GLint maxTextureSamples = 1;
    glGetIntegerv(GL_MAX_COLOR_TEXTURE_SAMPLES, &maxTextureSamples);
    maxSamples = std::min(maxSamples, maxTextureSamples);
#endif
    return std::clamp(samples, 1, std::max(1, static_cast<int>(maxSamples)));
}

#ifndef __EMSCRIPTEN__
// The frame's target: a multisampled colour texture and depth buffer, and their framebuffer.
void MakeSampleTarget(int w, int h, int samples, GLuint& fbo, GLuint& color, GLuint& depth) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, color);
    // GL_TRUE asks for fixed sample positions, which GL requires when a multisample texture shares
    // a framebuffer with a renderbuffer, as it does here with the depth.
    glTexImage2DMultisample(GL_TEXTURE_2D_MULTISAMPLE, samples, GL_RGBA8, w, h, GL_TRUE);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glGenRenderbuffers(1, &depth);
    glBindRenderbuffer(GL_RENDERBUFFER, depth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &fbo);
    // The framebuffer stays bound on return, so callers bind the one they want to draw to
    // afterwards.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D_MULTISAMPLE, color, 0);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, depth);
}

// The single-sample copy of the frame that pixels are read back from.
void MakeCopyTarget(int w, int h, GLuint& fbo, GLuint& color) {
    glGenTextures(1, &color);
    glBindTexture(GL_TEXTURE_2D, color);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
    // GL's default minifying filter expects smaller levels, which this texture does not have. With
    // a plain filter one level is enough for it to be complete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
    glBindTexture(GL_TEXTURE_2D, 0);
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, color, 0);
}
#endif

// ---- vertex layouts and pass states, the same for the frame and for the warm-up ----

// A mesh's vertex as uploaded.
struct MeshPoint {
    Vector3 Position;
    Vector3 Normal;
    Color Tint;
};

// Attribute `index`: `components` floats at `offset` in records of `stride` bytes of the bound
// buffer, one record a vertex (`perInstance` false) or a drawn copy.
void SetAttribute(GLuint index, GLint components, size_t stride, size_t offset, bool perInstance = false) {
    // The attribute is stored in the bound vertex array together with the buffer bound to
    // GL_ARRAY_BUFFER at this moment. Both must be bound before the call.
    glEnableVertexAttribArray(index);
    glVertexAttribPointer(index, components, GL_FLOAT, GL_FALSE, static_cast<GLsizei>(stride), Offset(offset));
    if (perInstance) glVertexAttribDivisor(index, 1);
}

// A mesh's vertices, then the instances' model matrices and tints.
void SetMeshLayout(GLuint vertices, GLuint instances) {
    // Records where the data will be read from, so the instance buffer may still be empty and can
    // be refilled later without repeating this. The warm-up passes one buffer for both.
    glBindBuffer(GL_ARRAY_BUFFER, vertices);
    SetAttribute(0, 3, sizeof(MeshPoint), offsetof(MeshPoint, Position));
    SetAttribute(1, 3, sizeof(MeshPoint), offsetof(MeshPoint, Normal));
    SetAttribute(2, 4, sizeof(MeshPoint), offsetof(MeshPoint, Tint));
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    // A matrix attribute takes four locations, one per column: c = 2 fills location 5, starting
    // two Vector4 into Model.
    for (GLuint c = 0; c < 4; ++c)
        SetAttribute(3 + c, 4, sizeof(MeshInstance), offsetof(MeshInstance, Model) + sizeof(Vector4) * c, true);
    SetAttribute(7, 4, sizeof(MeshInstance), offsetof(MeshInstance, Tint), true);
}

void SetLineLayout(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    SetAttribute(0, 3, sizeof(LineVertex), offsetof(LineVertex, Position));
    SetAttribute(1, 2, sizeof(LineVertex), offsetof(LineVertex, Uv));
    SetAttribute(2, 4, sizeof(LineVertex), offsetof(LineVertex, Tint));
}

// The sprite's six corners, then the instances.
void SetSpriteLayout(GLuint corners, GLuint instances) {
    // The corners are tightly packed pairs of floats and advance per vertex; everything from the
    // second buffer advances once per sprite.
    glBindBuffer(GL_ARRAY_BUFFER, corners);
    SetAttribute(0, 2, 2 * sizeof(float), 0);
    glBindBuffer(GL_ARRAY_BUFFER, instances);
    SetAttribute(1, 3, sizeof(SpriteInstance), offsetof(SpriteInstance, Position), true);
    SetAttribute(2, 1, sizeof(SpriteInstance), offsetof(SpriteInstance, Size), true);
    SetAttribute(3, 4, sizeof(SpriteInstance), offsetof(SpriteInstance, Tint), true);
}

void SetUiLayout(GLuint buffer) {
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    SetAttribute(0, 3, sizeof(UiVertex), offsetof(UiVertex, Position));
    SetAttribute(1, 2, sizeof(UiVertex), offsetof(UiVertex, Uv));
    SetAttribute(2, 2, sizeof(UiVertex), offsetof(UiVertex, Rect));
    SetAttribute(3, 2, sizeof(UiVertex), offsetof(UiVertex, Half));
    SetAttribute(4, 4, sizeof(UiVertex), offsetof(UiVertex, Params));
    SetAttribute(5, 4, sizeof(UiVertex), offsetof(UiVertex, Tint));
}

// The depth, culling and blending of each of the frame's passes, set whole at every change.
enum class PassState {
    Opaque,       // meshes without transparency: depth tested and written, back faces culled
    Transparent,  // meshes with it: blended, depth tested, not written
    Blended,      // lines, sprites and world-space interface: the same, both faces drawn
    Overlay,      // screen-space interface: blended over everything
    Resolve,      // the samples averaged into one colour: nothing tested, nothing blended
};

// Sets each of these states at every call, so the result does not depend on the pass before.
// Front-face winding is not among them; DrawMeshes changes that and puts it back.
void SetPassState(PassState pass) {
    const bool depthTest = pass != PassState::Overlay && pass != PassState::Resolve;
    const bool cull = pass == PassState::Opaque || pass == PassState::Transparent;
    const bool blend = pass != PassState::Opaque && pass != PassState::Resolve;
    const auto enable = [](GLenum capability, bool on) {
        if (on)
            glEnable(capability);
        else
            glDisable(capability);
    };
    enable(GL_DEPTH_TEST, depthTest);
    // Equal depth passes, so something drawn later at exactly the same depth still shows.
    glDepthFunc(GL_LEQUAL);
    enable(GL_CULL_FACE, cull);
    glCullFace(GL_BACK);
    enable(GL_BLEND, blend);
    // Colour is mixed by the source's alpha, while alpha itself is accumulated: drawing 0.5 over
    // an opaque 1.0 gives 0.5 + 1.0 * 0.5 = 1.0, so translucent drawing does not make the target
    // see-through.
    glBlendFuncSeparate(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA, GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // The mask also governs glClear, which leaves the depth buffer alone while it is off. That is
    // why the clears set it to GL_TRUE themselves.
    glDepthMask(pass == PassState::Opaque || pass == PassState::Resolve ? GL_TRUE : GL_FALSE);
}

// The bound texture's wrapping (along u repeated or not, across it clamped) and filters.
void SetTextureSampling(bool repeatU, bool mipmaps) {
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, repeatU ? GL_REPEAT : GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, mipmaps ? GL_LINEAR_MIPMAP_LINEAR : GL_LINEAR);
}

// The new texture stays bound on return. Init relies on this when it uploads the atlas's smaller
// levels straight after.
GLuint MakeTexture(int w, int h, const std::vector<std::uint8_t>& rgba, bool repeatU, bool mipmaps) {
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    // `rgba` must hold w * h * 4 bytes, as GL reads that many without being told the vector's
    // size.
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    SetTextureSampling(repeatU, mipmaps);
    if (mipmaps) glGenerateMipmap(GL_TEXTURE_2D);
    return t;
}

// The smaller levels of an RGBA texture down to one pixel, each texel the mean of the four
// under it (a side of one pixel repeats its row or column). Made on the atlas's own thread: the
// software GL draws the driver's own generation with shaders it builds on the spot, a stall of a
// tenth of a second in the frame that asked for it.
std::vector<std::vector<std::uint8_t>> MakeMipChain(const std::vector<std::uint8_t>& rgba, int w, int h) {
    // The full-size picture is not in the result: entry 0 is the half-size level. A 4 x 2 picture
    // gives 2 x 1 and then 1 x 1; a picture of one pixel gives an empty list.
    std::vector<std::vector<std::uint8_t>> levels;
    const std::vector<std::uint8_t>* above = &rgba;
    while (w > 1 || h > 1) {
        const int nw = std::max(w / 2, 1), nh = std::max(h / 2, 1);
        std::vector<std::uint8_t> level(static_cast<size_t>(nw) * static_cast<size_t>(nh) * 4);
        const std::uint8_t* src = above->data();
        for (int y = 0; y < nh; ++y) {
            // The limit to h - 1 matters once a side has shrunk to 1: both rows are then row 0 and
            // it is averaged with itself. With an odd side the last row or column is left out,
            // since 5 halves to 2.
            const int y0 = std::min(2 * y, h - 1), y1 = std::min(2 * y + 1, h - 1);
            for (int x = 0; x < nw; ++x) {
                const int x0 = std::min(2 * x, w - 1), x1 = std::min(2 * x + 1, w - 1);
                const std::uint8_t* a = src + (static_cast<size_t>(y0) * w + x0) * 4;
                const std::uint8_t* b = src + (static_cast<size_t>(y0) * w + x1) * 4;
                const std::uint8_t* c = src + (static_cast<size_t>(y1) * w + x0) * 4;
                const std::uint8_t* d = src + (static_cast<size_t>(y1) * w + x1) * 4;
                std::uint8_t* out = &level[(static_cast<size_t>(y) * nw + x) * 4];
                // Adding 2 rounds to the nearest value instead of down: 1, 2, 2, 2 sum to 7, and 9
                // / 4 gives 2. The sum is done in int, so four bytes cannot overflow.
                for (int k = 0; k < 4; ++k) out[k] = static_cast<std::uint8_t>((a[k] + b[k] + c[k] + d[k] + 2) / 4);
            }
        }
        levels.push_back(std::move(level));
        // push_back may move the vectors, so the pointer is taken anew after each one and the old
        // pointer is not used again.
        above = &levels.back();
        w = nw;
        h = nh;
    }
    return levels;
}

// The smoothstep curve: 0 up to edge0, 1 from edge1 on, 0.5 halfway. The edges must differ, as
// their distance is a divisor.
float Smooth(float edge0, float edge1, float x) {
    const float t = std::clamp((x - edge0) / (edge1 - edge0), 0.f, 1.f);
    return t * t * (3.f - 2.f * t);
}

constexpr int LinePatternWidth = 64, LinePatternHeight = 16, SpritePatternSize = 64;

// The line textures: white with an alpha pattern, u along the line, v across it.
std::vector<std::uint8_t> LinePattern(const std::string& name, int w, int h) {
    // Filled with 255, so the colour channels are already white and the loop writes alpha alone.
    std::vector<std::uint8_t> px(static_cast<size_t>(w * h * 4), 255);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            // Sampled at texel centres: u runs from 0 to 1 along one repeat and v from -0.5 to 0.5
            // across the line. A name without a branch below keeps alpha 1, a solid line.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(w);
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(h) - 0.5f;
            float a = 1.f;
            if (name == "Dash") {
                // Solid from 0.12 to 0.58 and clear from 0.65 round to 0.05 of the next repeat.
                // Both ends are clear, so repeats join without a seam.
                a = Smooth(0.05f, 0.12f, u) * (1.f - Smooth(0.58f, 0.65f, u));
            } else if (name == "Arrow") {
                // Chevrons pointing along the line, toward its end: the tip leads at mid-width.
                const float start = 0.55f - std::abs(v) * 0.7f;
                // At mid-width the stroke is solid from about 0.57 to 0.85, at the line's edges
                // from about 0.22 to 0.50. The slowest fade ends at 0.91, before the repeat does.
                a = Smooth(start - 0.04f, start + 0.02f, u) * (1.f - Smooth(start + 0.3f, start + 0.36f, u));
            } else if (name == "Dots") {
                // Rescales u to the units of v. For a 64 x 16 texture the factor is 4, so u = 0.6
                // lies 0.4 line widths from the centre, and the dot is round when a repeat is four
                // widths long.
                const float du = (u - 0.5f) * static_cast<float>(w) / static_cast<float>(h);
                const float r = std::sqrt(du * du + v * v);
                a = 1.f - Smooth(0.3f, 0.38f, r);
            } else if (name == "Cross") {
                // One x per repeat, its arms a fifth of the line's width thick.
                const float du = (u - 0.5f) * static_cast<float>(w) / static_cast<float>(h);
                // Distance to the nearer of the two diagonals; 0.7071 is one over the square root
                // of two.
                const float d = std::min(std::abs(du - v), std::abs(du + v)) * 0.7071f;
                // The first factor gives the arms their thickness, the second cuts them off
                // between 0.36 and 0.42, short of the line's edges at 0.5.
                a = (1.f - Smooth(0.07f, 0.11f, d)) * (1.f - Smooth(0.36f, 0.42f, std::max(std::abs(du), std::abs(v))));
            }
            px[static_cast<size_t>((y * w + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * 255.f));
        }
    return px;
}

// The particle sprites: white with an alpha shape.
std::vector<std::uint8_t> SpritePattern(const std::string& name, int size) {
    std::vector<std::uint8_t> px(static_cast<size_t>(size * size * 4), 255);
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            // Here both coordinates run from -1 to 1, so r is 1 at the middle of each side and
            // about 1.41 in the corners.
            const float u = (static_cast<float>(x) + 0.5f) / static_cast<float>(size) * 2.f - 1.f;
            const float v = (static_cast<float>(y) + 0.5f) / static_cast<float>(size) * 2.f - 1.f;
            const float r = std::sqrt(u * u + v * v);
            float a;
            if (name == "Ring") {
                // Solid between r = 0.70 and 0.86, faded out at 0.62 and 0.94, so the ring does
                // not touch the texture's border.
                a = 1.f - Smooth(0.08f, 0.16f, std::abs(r - 0.78f));
            } else if (name == "Cross") {
                const float d = std::min(std::abs(u - v), std::abs(u + v)) * 0.7071f;
                a = (1.f - Smooth(0.08f, 0.15f, d)) * (1.f - Smooth(0.62f, 0.72f, r));
            } else if (name == "Spark") {
                // Each term is bright along one axis and falls off quickly away from it. On the
                // vertical axis at v = 0.5 they add up to about 1.01, and 1 - r halves that. At
                // the centre the sum nears 2, hence the clamp.
                const float arms = std::exp(-std::abs(u) * 9.f) + std::exp(-std::abs(v) * 9.f);
                a = std::clamp(arms * (1.f - r), 0.f, 1.f);
            } else {
                // A soft dot, also used for names without a branch: alpha is 0.35 at r = 0.5. The
                // clamp keeps the base from going negative in the corners, where pow with 1.5
                // would give NaN.
                a = std::pow(std::clamp(1.f - r, 0.f, 1.f), 1.5f);
            }
            px[static_cast<size_t>((y * size + x) * 4 + 3)] = static_cast<std::uint8_t>(std::lround(a * 255.f));
        }
    return px;
}

#ifndef __EMSCRIPTEN__
// ---- the warm-up ----

// What a warm-up draw samples: the frame's textures' kinds, each with the filters, wrapping and
// full set of levels of the one it stands for, and a size of a power of two where it has one.
enum class WarmTexture { None, Atlas, AtlasMips, White, LinePattern, Sprite, Samples };
enum class WarmProgram { Mesh, Line, Sprite, Ui, Resolve };
// Samples and Copy are small versions of the frame's two targets; Window is framebuffer 0 of
// whichever context is current.
enum class WarmTarget { Samples, Window, Copy };

// WarmUpKey hashes these records as raw bytes. Four enums of the same size leave no padding
// between them; a field that brought padding in would put undefined bytes into the hash.
struct WarmUpPass {
    WarmProgram Program;
    PassState State;
    WarmTexture Texture;
    WarmTarget Target;
};

// Every program, pass state, texture kind and target the frame draws with; the first frame's
// first. The atlas is sampled without its smaller levels in the first frame only. The first
// frame waits for its interface and meshes only: the thread that drew the meshes draws the
// window's pass next, done by the time the frame reaches it or nearly so.
constexpr WarmUpPass WarmUpPasses[] = {
    {WarmProgram::Ui, PassState::Overlay, WarmTexture::Atlas, WarmTarget::Samples},
    {WarmProgram::Mesh, PassState::Opaque, WarmTexture::None, WarmTarget::Samples},
    {WarmProgram::Resolve, PassState::Resolve, WarmTexture::Samples, WarmTarget::Window},
    {WarmProgram::Ui, PassState::Overlay, WarmTexture::AtlasMips, WarmTarget::Samples},
    {WarmProgram::Mesh, PassState::Transparent, WarmTexture::None, WarmTarget::Samples},
    {WarmProgram::Line, PassState::Blended, WarmTexture::LinePattern, WarmTarget::Samples},
    {WarmProgram::Ui, PassState::Blended, WarmTexture::AtlasMips, WarmTarget::Samples},
    {WarmProgram::Line, PassState::Blended, WarmTexture::White, WarmTarget::Samples},
    {WarmProgram::Sprite, PassState::Blended, WarmTexture::Sprite, WarmTarget::Samples},
    {WarmProgram::Ui, PassState::Blended, WarmTexture::Atlas, WarmTarget::Samples},
    {WarmProgram::Resolve, PassState::Resolve, WarmTexture::Samples, WarmTarget::Copy},
};
// Counts entries from the front of WarmUpPasses, so the passes the first frame waits for must stay
// there: the interface without smaller atlas levels, and the opaque meshes.
constexpr int FirstFramePasses = 2;

// An empty texture of `w` x `h` with every level down to one pixel, filtered as given.
GLuint MakeEmptyTexture(int w, int h, bool repeatU, bool mipmapped) {
    // Passing no pixels leaves the contents undefined, which does not matter here, as the draw is
    // made for its side effect in the driver and nobody looks at the picture.
    GLuint t = 0;
    glGenTextures(1, &t);
    glBindTexture(GL_TEXTURE_2D, t);
    for (int level = 0;; ++level) {
        glTexImage2D(GL_TEXTURE_2D, level, GL_RGBA8, w, h, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
        // An 8 x 4 texture gets 8 x 4, 4 x 2, 2 x 1 and 1 x 1. Going all the way down makes it
        // complete for the mipmapped filter.
        if (w == 1 && h == 1) break;
        w = std::max(w / 2, 1);
        h = std::max(h / 2, 1);
    }
    SetTextureSampling(repeatU, mipmapped);
    return t;
}
#endif

}  // namespace

// ---- GlRenderer::Impl ----

struct GlRenderer::Impl {
    bool Ready = false;
    // A MeshProgram of 0 means there is nothing to free, and Shutdown returns at once on it.
    GLuint MeshProgram = 0, LineProgram = 0, SpriteProgram = 0, UiProgram = 0;
    // GL ignores a uniform set at location -1, so a name the driver optimised away does no harm.
    GLint MeshViewProjection = -1, MeshLightDirection = -1, MeshLight = -1, MeshAmbient = -1;
    GLint LineViewProjection = -1, LineTexture = -1;
    GLint SpriteView = -1, SpriteProjection = -1, SpriteTexture = -1;
    GLint UiViewProjection = -1, UiAtlasTexture = -1;
    // One buffer for all meshes, refilled before each batch. The vertex array of each uploaded
    // mesh points at it, so it must be created before the first Upload and live as long as they
    // do.
    GLuint InstanceBuffer = 0;
    GLuint LineVao = 0, LineBuffer = 0;
    GLuint SpriteVao = 0, SpriteCorners = 0, SpriteBuffer = 0;
    GLuint UiVao = 0, UiBuffer = 0;
    GLuint AtlasTexture = 0, WhiteTexture = 0;
    std::vector<std::vector<std::uint8_t>> AtlasMips;  // the atlas's smaller levels, made beside it
    // The first frame samples the atlas without them: the software GL builds its sampling code
    // for each filter as a frame first draws with it, and the mipmapped one takes longer.
    bool AtlasMipsPending = false;
    // Set by the frame loop before each Draw; while true, the switch to the mipmapped filter is
    // put off.
    bool AtlasMipsHeld = false;  // their sampling is not compiled yet (HoldAtlasMips)
    // Counts calls of Draw. Above 0 the first frame is over and the atlas filter may change.
    long Frames = 0;
    std::unordered_map<std::string, GLuint> LineTextures, SpriteTextures;

    struct GpuMesh {
        // Weak, so the GPU copy does not keep the mesh alive; Draw deletes the copy once this has
        // expired.
        std::weak_ptr<const Mesh> Source;
        GLuint Vao = 0, Vertices = 0, Indices = 0;
        GLsizei IndexCount = 0;
    };
    // Keyed by address. A new mesh can land at the address of a dead one, so a hit counts only if
    // Source is still the same mesh.
    std::unordered_map<const Mesh*, GpuMesh> Meshes;

    // Multisampled target, and the single-sample copy that pixels are read back from.
    int Samples = 1;
    // The size the targets below were made for; EnsureTarget compares against it.
    int TargetW = 0, TargetH = 0;
    GLuint MsFbo = 0, MsColor = 0, MsDepth = 0;
    GLuint ResolveFbo = 0, ResolveColor = 0;
#ifndef __EMSCRIPTEN__
    // The colour is a texture here, read by the pass that resolves the frame.
    GLuint ResolveProgram = 0, ScreenVao = 0;
    GLint ResolveColorUniform = -1, ResolveSamples = -1;
#endif

    UiAtlas Atlas;
    // The atlas being built on its own thread (PrepareAtlas); goes before the atlas does.
    std::future<bool> AtlasJob;
    // Written by the atlas's thread, so it may be read only after AtlasJob has been collected.
    std::string AtlasError;
    // The time the atlas took to build, and the part of it that Init had to stand waiting for.
    double AtlasMs = 0, AtlasWaitMs = 0;
    // Scratch space, emptied and refilled by BuildUi; kept here so its memory is reused from frame
    // to frame.
    std::vector<UiVertex> UiVertices;
    std::vector<GlyphQuad> Glyphs;
    FrameStats Stats;

    bool Init(const std::string& fontFolder, int samples, std::string* error, std::string* warning,
              const std::string& atlasCache);
    void Shutdown();
    void EnsureTarget(int w, int h);
    void DeleteTarget();
    GpuMesh* Upload(const std::shared_ptr<const Mesh>& mesh);
    GLuint LineTextureFor(const std::string& name);
    GLuint SpriteTextureFor(const std::string& name);
    void DrawMeshes(const DrawList& list, const Matrix4& viewProjection, bool transparent);
    void DrawLines(const DrawList& list, const Matrix4& viewProjection);
    void DrawSprites(const DrawList& list);
    void BuildUi(const std::vector<UiDrawItem>& items);
    void AddUiQuad(const UiDrawItem& item, Vector2 localMin, Vector2 localMax, Vector2 uvMin, Vector2 uvMax, int mode);
    void DrawUi(const Matrix4& viewProjection);
    // Averages the target's samples into the bound framebuffer (not on the web: blits there).
    void Resolve() const;
};

bool GlRenderer::Impl::Init(const std::string& fontFolder, int samples, std::string* error, std::string* warning,
                            const std::string& atlasCache) {
    // Each link is tried only if the one before worked. The first failure therefore keeps its
    // message in `error`, and testing the last program covers all four.
    MeshProgram = Link(MeshVertex, MeshFragment, error);
    LineProgram = MeshProgram ? Link(LineVertexSrc, TexturedFragment, error) : 0;
    SpriteProgram = LineProgram ? Link(SpriteVertex, TexturedFragment, error) : 0;
    UiProgram = SpriteProgram ? Link(UiVertexSrc, UiFragment, error) : 0;
    if (!UiProgram) return false;
#ifndef __EMSCRIPTEN__
    ResolveProgram = Link(ScreenVertex, ResolveFragment, error);
    if (!ResolveProgram) return false;
    ResolveColorUniform = glGetUniformLocation(ResolveProgram, "uColor");
    ResolveSamples = glGetUniformLocation(ResolveProgram, "uSamples");
    glGenVertexArrays(1, &ScreenVao);
#endif
    MeshViewProjection = glGetUniformLocation(MeshProgram, "uViewProjection");
    MeshLightDirection = glGetUniformLocation(MeshProgram, "uLightDirection");
    MeshLight = glGetUniformLocation(MeshProgram, "uLight");
    MeshAmbient = glGetUniformLocation(MeshProgram, "uAmbient");
    LineViewProjection = glGetUniformLocation(LineProgram, "uViewProjection");
    LineTexture = glGetUniformLocation(LineProgram, "uTexture");
    SpriteView = glGetUniformLocation(SpriteProgram, "uView");
    SpriteProjection = glGetUniformLocation(SpriteProgram, "uProjection");
    SpriteTexture = glGetUniformLocation(SpriteProgram, "uTexture");
    UiViewProjection = glGetUniformLocation(UiProgram, "uViewProjection");
    UiAtlasTexture = glGetUniformLocation(UiProgram, "uAtlas");

    glGenBuffers(1, &InstanceBuffer);

    glGenVertexArrays(1, &LineVao);
    glGenBuffers(1, &LineBuffer);
    // The vertex array must be bound first: the layout calls write into whichever one is current.
    glBindVertexArray(LineVao);
    SetLineLayout(LineBuffer);

    glGenVertexArrays(1, &SpriteVao);
    glGenBuffers(1, &SpriteCorners);
    glGenBuffers(1, &SpriteBuffer);
    glBindVertexArray(SpriteVao);
    // Two triangles, bottom-left, bottom-right, top-right and bottom-left, top-right, top-left, in
    // the -0.5 to 0.5 range SpriteVertex expects.
    const float corners[] = {-0.5f, -0.5f, 0.5f, -0.5f, 0.5f, 0.5f, -0.5f, -0.5f, 0.5f, 0.5f, -0.5f, 0.5f};
    glBindBuffer(GL_ARRAY_BUFFER, SpriteCorners);
    glBufferData(GL_ARRAY_BUFFER, sizeof corners, corners, GL_STATIC_DRAW);
    SetSpriteLayout(SpriteCorners, SpriteBuffer);

    glGenVertexArrays(1, &UiVao);
    glGenBuffers(1, &UiBuffer);
    glBindVertexArray(UiVao);
    SetUiLayout(UiBuffer);
    // Unbound, so that index buffers bound later do not end up in the interface's vertex array.
    glBindVertexArray(0);

    bool fonts = false;
    std::string fontError;
    const auto waitFrom = std::chrono::steady_clock::now();
    const auto msSince = [](std::chrono::steady_clock::time_point from) {
        return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - from).count();
    };
    if (AtlasJob.valid()) {
        // Waits for the thread, after which its atlas, levels, error text and timing may be read
        // here. It also empties the future, so another Init without PrepareAtlas takes the other
        // branch.
        fonts = AtlasJob.get();
        fontError = AtlasError;
    } else {
        // Nothing was prepared, so the atlas is built on this thread, and the whole build counts
        // as waiting.
        fonts = Atlas.Build(fontFolder, &fontError, atlasCache);
        AtlasMips = MakeMipChain(Atlas.GetPixels(), UiAtlas::Width, UiAtlas::Height);
        AtlasMs = msSince(waitFrom);
    }
    AtlasWaitMs = msSince(waitFrom);
    // Missing fonts are not a failure: the renderer still starts, and the caller gets a warning to
    // show.
    if (!fonts && warning) *warning = fontError;
    // Made with the plain filter and without driver-made levels. Draw turns the mipmapped filter
    // on later.
    AtlasTexture = MakeTexture(UiAtlas::Width, UiAtlas::Height, Atlas.GetPixels(), false, false);
    // Entry 0 of AtlasMips becomes level 1 at half the atlas's size, and so on down to one pixel.
    // The atlas texture is still bound from MakeTexture. With a level missing, it would be
    // incomplete under the mipmapped filter.
    for (size_t level = 0, w = UiAtlas::Width, h = UiAtlas::Height; level < AtlasMips.size(); ++level) {
        w = std::max<size_t>(w / 2, 1);
        h = std::max<size_t>(h / 2, 1);
        glTexImage2D(GL_TEXTURE_2D, static_cast<GLint>(level + 1), GL_RGBA8, static_cast<GLsizei>(w),
                     static_cast<GLsizei>(h), 0, GL_RGBA, GL_UNSIGNED_BYTE, AtlasMips[level].data());
    }
    // GL has its own copy now, so the memory is released.
    AtlasMips = {};
    AtlasMipsPending = true;
    // A single white texel leaves the vertex colour as it is, so solid lines can use the same
    // shader as patterned ones.
    WhiteTexture = MakeTexture(1, 1, std::vector<std::uint8_t>(4, 255), true, false);

    Samples = SamplesOffered(samples);
    // The calls above are not checked one by one; an error flagged by any of them shows up here
    // and makes the set-up fail.
    Ready = glGetError() == GL_NO_ERROR;
    if (!Ready && error) *error = "GL setup failed";
    return Ready;
}

void GlRenderer::Impl::Shutdown() {
    // The context that made the objects must be current. A second call finds MeshProgram at 0 and
    // does nothing.
    if (!MeshProgram) return;
    for (auto& [ptr, m] : Meshes) {
        glDeleteVertexArrays(1, &m.Vao);
        glDeleteBuffers(1, &m.Vertices);
        glDeleteBuffers(1, &m.Indices);
    }
    Meshes.clear();
    for (auto& [name, t] : LineTextures) glDeleteTextures(1, &t);
    for (auto& [name, t] : SpriteTextures) glDeleteTextures(1, &t);
    LineTextures.clear();
    SpriteTextures.clear();
    glDeleteTextures(1, &AtlasTexture);
    glDeleteTextures(1, &WhiteTexture);
    const GLuint buffers[] = {InstanceBuffer, LineBuffer, SpriteCorners, SpriteBuffer, UiBuffer};
    // The counts here and below are written out, so they must grow along with their arrays.
    glDeleteBuffers(5, buffers);
    const GLuint vaos[] = {LineVao, SpriteVao, UiVao};
    glDeleteVertexArrays(3, vaos);
    glDeleteProgram(MeshProgram);
    glDeleteProgram(LineProgram);
    glDeleteProgram(SpriteProgram);
    glDeleteProgram(UiProgram);
    MeshProgram = LineProgram = SpriteProgram = UiProgram = 0;
#ifndef __EMSCRIPTEN__
    glDeleteProgram(ResolveProgram);
    glDeleteVertexArrays(1, &ScreenVao);
    ResolveProgram = ScreenVao = 0;
#endif
    DeleteTarget();
    TargetW = TargetH = 0;
    // Draw, PrepareTarget and ReadPixels return early from now on.
    Ready = false;
}

void GlRenderer::Impl::DeleteTarget() {
    // The five objects are made and deleted together, so MsFbo speaks for the whole set.
    if (!MsFbo) return;
    glDeleteFramebuffers(1, &MsFbo);
    glDeleteFramebuffers(1, &ResolveFbo);
    glDeleteRenderbuffers(1, &MsDepth);
#ifdef __EMSCRIPTEN__
    const GLuint rbs[] = {MsColor, ResolveColor};
    glDeleteRenderbuffers(2, rbs);
#else
    // The colours are textures here but renderbuffers on the web. The two have separate names in
    // GL, so each must be deleted by the call that matches how EnsureTarget made it.
    const GLuint textures[] = {MsColor, ResolveColor};
    glDeleteTextures(2, textures);
#endif
    MsFbo = ResolveFbo = MsColor = MsDepth = ResolveColor = 0;
}

void GlRenderer::Impl::EnsureTarget(int w, int h) {
    // The usual case, with the size unchanged. When the window is resized, all targets are made
    // again and their old contents are lost. Callers have already turned away sizes of 0 or less.
    if (w == TargetW && h == TargetH && MsFbo) return;
    DeleteTarget();
    TargetW = w;
    TargetH = h;
#ifdef __EMSCRIPTEN__
    glGenFramebuffers(1, &MsFbo);
    glGenRenderbuffers(1, &MsDepth);
    glBindRenderbuffer(GL_RENDERBUFFER, MsDepth);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, Samples, GL_DEPTH_COMPONENT24, w, h);
    glGenFramebuffers(1, &ResolveFbo);
    // WebGL 2 has no multisample textures: the frame is resolved and shown by blits there.
    glGenRenderbuffers(1, &MsColor);
    glBindRenderbuffer(GL_RENDERBUFFER, MsColor);
    glRenderbufferStorageMultisample(GL_RENDERBUFFER, Samples, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, MsFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, MsColor);
    glGenRenderbuffers(1, &ResolveColor);
    glBindRenderbuffer(GL_RENDERBUFFER, ResolveColor);
    glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, w, h);
    glBindFramebuffer(GL_FRAMEBUFFER, ResolveFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, ResolveColor);
    glBindFramebuffer(GL_FRAMEBUFFER, MsFbo);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, MsDepth);
#else
    MakeSampleTarget(w, h, Samples, MsFbo, MsColor, MsDepth);
    MakeCopyTarget(w, h, ResolveFbo, ResolveColor);
#endif
    // Leaves the window bound, so callers must bind MsFbo before drawing the frame.
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
}

GlRenderer::Impl::GpuMesh* GlRenderer::Impl::Upload(const std::shared_ptr<const Mesh>& mesh) {
    auto it = Meshes.find(mesh.get());
    if (it != Meshes.end()) {
        // If the old mesh has died, lock() gives null, which does not match, and the stale copy is
        // replaced below.
        if (it->second.Source.lock() == mesh) return &it->second;
        // Same address, different mesh: the old one is gone.
        glDeleteVertexArrays(1, &it->second.Vao);
        glDeleteBuffers(1, &it->second.Vertices);
        glDeleteBuffers(1, &it->second.Indices);
        Meshes.erase(it);
    }
    // Normals and colours may be shorter than the positions. With 4 positions and 3 normals,
    // vertex 3 gets the upward normal (0, 1, 0), so the loop does not read past an array's end.
    std::vector<MeshPoint> vertices(mesh->Positions.size());
    for (size_t i = 0; i < vertices.size(); ++i) {
        vertices[i].Position = mesh->Positions[i];
        vertices[i].Normal = i < mesh->Normals.size() ? mesh->Normals[i] : Vector3(0, 1, 0);
        vertices[i].Tint = i < mesh->Colors.size() ? mesh->Colors[i] : Color{};
    }
    GpuMesh g;
    g.Source = mesh;
    g.IndexCount = static_cast<GLsizei>(mesh->Indices.size());
    glGenVertexArrays(1, &g.Vao);
    glGenBuffers(1, &g.Vertices);
    glGenBuffers(1, &g.Indices);
    glBindVertexArray(g.Vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.Vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(vertices.size() * sizeof(MeshPoint)), vertices.data(),
                 GL_STATIC_DRAW);
    SetMeshLayout(g.Vertices, InstanceBuffer);
    // The index buffer's binding belongs to the vertex array, so this has to happen while g.Vao is
    // bound, or the draw would not find the indices.
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, g.Indices);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh->Indices.size() * sizeof(uint32_t)),
                 mesh->Indices.data(), GL_STATIC_DRAW);
    // Unbound before anything else can bind another index buffer into this mesh's vertex array.
    glBindVertexArray(0);
    // Pointers to an unordered_map's elements survive later insertions, so the result stays usable
    // until this entry is erased.
    return &Meshes.emplace(mesh.get(), g).first->second;
}

GLuint GlRenderer::Impl::LineTextureFor(const std::string& name) {
    // Other names, the empty one included, are solid lines and share the white texture without
    // taking an entry in the map.
    if (name != "Dash" && name != "Arrow" && name != "Dots" && name != "Cross") return WhiteTexture;
    auto it = LineTextures.find(name);
    if (it != LineTextures.end()) return it->second;
    // Drawn in code on first use and kept until Shutdown. It repeats along u, so a long line can
    // run through many repeats.
    const GLuint t = MakeTexture(LinePatternWidth, LinePatternHeight,
                                 LinePattern(name, LinePatternWidth, LinePatternHeight), true, true);
    LineTextures.emplace(name, t);
    return t;
}

GLuint GlRenderer::Impl::SpriteTextureFor(const std::string& name) {
    // Unknown names are folded into "Dot" before the lookup, so they share one texture instead of
    // making one each.
    const std::string key = name == "Ring" || name == "Spark" || name == "Cross" ? name : "Dot";
    auto it = SpriteTextures.find(key);
    if (it != SpriteTextures.end()) return it->second;
    const GLuint t =
        MakeTexture(SpritePatternSize, SpritePatternSize, SpritePattern(key, SpritePatternSize), false, true);
    SpriteTextures.emplace(key, t);
    return t;
}

// ---- passes ----

void GlRenderer::Impl::DrawMeshes(const DrawList& list, const Matrix4& viewProjection, bool transparent) {
    // Draw runs this twice, for the opaque batches and then for the transparent ones. Within each
    // run the batches keep the order of the list.
    glUseProgram(MeshProgram);
    glUniformMatrix4fv(MeshViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    // The direction must not have zero length, which would normalize to NaN.
    const Vector3 dir = glm::normalize(list.Light.Direction);
    glUniform3f(MeshLightDirection, dir.x, dir.y, dir.z);
    glUniform3f(MeshLight, list.Light.Light.r, list.Light.Light.g, list.Light.Light.b);
    glUniform3f(MeshAmbient, list.Light.Ambient.r, list.Light.Ambient.g, list.Light.Ambient.b);
    for (const MeshBatch* batch : list.Meshes) {
        if (batch->Transparent != transparent) continue;
        // Upload may bind other buffers and vertex arrays, so it comes before the bindings that
        // the draw needs.
        GpuMesh* gpu = Upload(batch->Shape);
        // A mirroring transform reverses the winding of the triangles. Without the switch, culling
        // would remove the faces turned to the viewer and keep those behind.
        glFrontFace(batch->Mirrored ? GL_CW : GL_CCW);
        glBindBuffer(GL_ARRAY_BUFFER, InstanceBuffer);
        // Replaces the whole contents for each batch, so the driver can hand out fresh memory
        // instead of waiting for the previous draw to finish with the old.
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch->Instances.size() * sizeof(MeshInstance)),
                     batch->Instances.data(), GL_STREAM_DRAW);
        glBindVertexArray(gpu->Vao);
        glDrawElementsInstanced(GL_TRIANGLES, gpu->IndexCount, GL_UNSIGNED_INT, nullptr,
                                static_cast<GLsizei>(batch->Instances.size()));
        ++Stats.DrawCalls;
        // Counts the copies as well: a mesh of 36 indices drawn 10 times adds 12 * 10 = 120
        // triangles.
        Stats.Triangles += static_cast<long long>(gpu->IndexCount / 3) * static_cast<long long>(batch->Instances.size());
    }
    // Back to GL's default winding, since the other passes do not set it.
    glFrontFace(GL_CCW);
}

void GlRenderer::Impl::DrawLines(const DrawList& list, const Matrix4& viewProjection) {
    // With nothing to draw, no state is touched and no draw call is counted.
    if (list.Lines.empty()) return;
    glUseProgram(LineProgram);
    glUniformMatrix4fv(LineViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(LineTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(LineVao);
    glBindBuffer(GL_ARRAY_BUFFER, LineBuffer);
    for (const LineBatch* batch : list.Lines) {
        // May create the texture on the spot, which binds it too; binding by the returned name
        // covers both cases.
        glBindTexture(GL_TEXTURE_2D, LineTextureFor(batch->Texture));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch->Vertices.size() * sizeof(LineVertex)),
                     batch->Vertices.data(), GL_STREAM_DRAW);
        // The batch already holds whole triangles, three vertices each, so there are no indices.
        glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(batch->Vertices.size()));
        ++Stats.DrawCalls;
        Stats.Triangles += static_cast<long long>(batch->Vertices.size() / 3);
    }
}

void GlRenderer::Impl::DrawSprites(const DrawList& list) {
    if (list.Sprites.empty()) return;
    glUseProgram(SpriteProgram);
    // View and projection go in separately, because the shader widens the sprite between the two,
    // in view space.
    glUniformMatrix4fv(SpriteView, 1, GL_FALSE, glm::value_ptr(list.View));
    glUniformMatrix4fv(SpriteProjection, 1, GL_FALSE, glm::value_ptr(list.Projection));
    glUniform1i(SpriteTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(SpriteVao);
    glBindBuffer(GL_ARRAY_BUFFER, SpriteBuffer);
    for (const SpriteBatch* batch : list.Sprites) {
        glBindTexture(GL_TEXTURE_2D, SpriteTextureFor(batch->Texture));
        glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(batch->Instances.size() * sizeof(SpriteInstance)),
                     batch->Instances.data(), GL_STREAM_DRAW);
        // Six corner vertices for each instance, which makes the two triangles counted below.
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, static_cast<GLsizei>(batch->Instances.size()));
        ++Stats.DrawCalls;
        Stats.Triangles += 2LL * static_cast<long long>(batch->Instances.size());
    }
}

// Puts a rectangle given in the element's own units onto the plane spanned by its corners, so the
// same code serves flat screen elements and ones turned in the world. Size must be above zero on
// both sides, as it is a divisor here; BuildUi has skipped the rest.
void GlRenderer::Impl::AddUiQuad(const UiDrawItem& item, Vector2 localMin, Vector2 localMax, Vector2 uvMin,
                                 Vector2 uvMax, int mode) {
    // The element's frame: corners are bottom-left, top-left, top-right, bottom-right.
    const Vector3 origin = item.Corners[0];
    // The step in space for one element unit: corners 100 apart on an element 50 wide give 2 per
    // unit.
    const Vector3 ax = (item.Corners[3] - item.Corners[0]) / item.Size.x;
    const Vector3 ay = (item.Corners[1] - item.Corners[0]) / item.Size.y;
    const Vector2 half = item.Size * 0.5f;
    int fill = 0;
    // 0 means no cut; the shader's kinds start at 1, so the enum is moved up by one. A full image
    // and anything that is not an image stay at 0.
    if (item.Kind == UiDrawKind::Image && item.FillAmount < 1.f) fill = 1 + static_cast<int>(item.Fill);
    const Vector4 params(item.Radius, static_cast<float>(mode), static_cast<float>(fill), item.FillAmount);
    auto vertex = [&](Vector2 local, Vector2 uv) {
        UiVertex v;
        v.Position = origin + ax * local.x + ay * local.y;
        v.Uv = uv;
        // Measured across the whole element, not this quad: a glyph corner at 25 in an element 100
        // wide gets 0.25.
        v.Rect = local / item.Size;
        v.Half = half;
        v.Params = params;
        v.Tint = item.DrawColor;
        return v;
    };
    // uvMin is the top-left texel of the region (rows are stored top first).
    const UiVertex bl = vertex(localMin, Vector2(uvMin.x, uvMax.y));
    const UiVertex tl = vertex(Vector2(localMin.x, localMax.y), uvMin);
    const UiVertex tr = vertex(localMax, Vector2(uvMax.x, uvMin.y));
    const UiVertex br = vertex(Vector2(localMax.x, localMin.y), uvMax);
    // Two triangles sharing the diagonal from bottom-left to top-right. They run clockwise, which
    // is fine because the interface's passes do not cull.
    UiVertices.insert(UiVertices.end(), {bl, tl, tr, bl, tr, br});
}

// Replaces the vertices of the previous call, so each BuildUi must be followed by its DrawUi
// before the next one. Items keep their order, which decides what covers what.
void GlRenderer::Impl::BuildUi(const std::vector<UiDrawItem>& items) {
    UiVertices.clear();
    for (const UiDrawItem& item : items) {
        // Also protects AddUiQuad, which divides by both sides of Size.
        if (item.Size.x <= 0.f || item.Size.y <= 0.f || item.DrawColor.a <= 0.f) continue;
        if (item.Kind == UiDrawKind::Text) {
            Glyphs.clear();
            Atlas.LayoutText(item.Text, item.FontSize, item.Bold, item.Alignment, item.Size, Glyphs);
            // Each glyph becomes one quad, positioned in the element's units and drawn as a
            // distance field.
            for (const GlyphQuad& g : Glyphs) AddUiQuad(item, g.Min, g.Max, g.UvMin, g.UvMax, ModeSdf);
            continue;
        }
        // An amount of 0 or less leaves nothing to show; 1 or more is drawn whole, without a cut.
        if (item.Kind == UiDrawKind::Image && item.FillAmount <= 0.f) continue;
        ImageShape shape = item.Shape;
        if (!item.Sprite.empty()) Atlas.ShapeForSprite(item.Sprite, shape);
        const AtlasRegion white = Atlas.GetWhite();
        // Shapes that have a picture in the atlas are drawn from it; the rest are worked out by
        // the shader.
        if (const AtlasRegion* icon = Atlas.GetIcon(shape)) {
            AddUiQuad(item, Vector2(0.f), item.Size, icon->UvMin, icon->UvMax, ModeTexture);
            continue;
        }
        int mode = ModeRect;
        // A plain rectangle with a radius above 0 is drawn as a rounded one; the shader limits the
        // radius to half the shorter side.
        if (shape == ImageShape::RoundedRectangle || (item.Radius > 0.f && shape == ImageShape::Rectangle))
            mode = ModeRounded;
        else if (shape == ImageShape::Circle)
            mode = ModeEllipse;
        else if (shape == ImageShape::Hexagon)
            mode = ModeHexagon;
        AddUiQuad(item, Vector2(0.f), item.Size, white.UvMin, white.UvMax, mode);
    }
}

void GlRenderer::Impl::DrawUi(const Matrix4& viewProjection) {
    // Happens for an empty layer, which then costs no draw call.
    if (UiVertices.empty()) return;
    glUseProgram(UiProgram);
    glUniformMatrix4fv(UiViewProjection, 1, GL_FALSE, glm::value_ptr(viewProjection));
    glUniform1i(UiAtlasTexture, 0);
    glActiveTexture(GL_TEXTURE0);
    // Glyphs and icons live in one texture, so the whole layer goes out in a single draw. GL
    // blends triangles in the order given, so later items still cover earlier ones.
    glBindTexture(GL_TEXTURE_2D, AtlasTexture);
    glBindVertexArray(UiVao);
    glBindBuffer(GL_ARRAY_BUFFER, UiBuffer);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(UiVertices.size() * sizeof(UiVertex)), UiVertices.data(),
                 GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(UiVertices.size()));
    ++Stats.DrawCalls;
    Stats.Triangles += static_cast<long long>(UiVertices.size() / 3);
}

void GlRenderer::Impl::Resolve() const {
#ifndef __EMSCRIPTEN__
    // The caller binds the destination first: Draw the window, ReadPixels the copy. The samples
    // are just read, so the same frame can be resolved more than once.
    SetPassState(PassState::Resolve);
    glViewport(0, 0, TargetW, TargetH);
    // Holds no attributes, but a core profile refuses to draw without a vertex array bound.
    glBindVertexArray(ScreenVao);
    glUseProgram(ResolveProgram);
    glUniform1i(ResolveColorUniform, 0);
    glUniform1i(ResolveSamples, Samples);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, MsColor);
    // The shader makes the corners from the vertex numbers: (-1, -1), (3, -1) and (-1, 3). This
    // one oversized triangle covers the whole view, and what sticks out is clipped.
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, 0);
    glBindVertexArray(0);
#endif
}

// ---- GlRenderer ----

GlRenderer::GlRenderer() : _impl(std::make_unique<Impl>()) {}
// Deletes no GL objects. Shutdown has to do that beforehand, while the context is still current.
GlRenderer::~GlRenderer() = default;

bool GlRenderer::Init(const std::string& fontFolder, int samples, std::string* error, std::string* warning,
                      const std::string& atlasCache) {
    return _impl->Init(fontFolder, samples, error, warning, atlasCache);
}

void GlRenderer::PrepareAtlas(const std::string& fontFolder, const std::string& atlasCache,
                              const std::string& prebuiltFile) {
    Impl& g = *_impl;
    // An earlier build still running writes to the same atlas, so it is waited for first.
    if (g.AtlasJob.valid()) g.AtlasJob.wait();
    // The strings are copied, since the caller's may be gone before the thread is done. The Impl
    // is captured by reference and stays at one address. Until Init collects the job, its atlas,
    // levels, error text and timing belong to the thread.
    g.AtlasJob = std::async(std::launch::async, [&g, fontFolder, atlasCache, prebuiltFile] {
        const auto from = std::chrono::steady_clock::now();
        const bool built = g.Atlas.Build(fontFolder, &g.AtlasError, atlasCache, prebuiltFile);
        // Made here so that Init, on the GL thread, has nothing left to do but upload.
        g.AtlasMips = MakeMipChain(g.Atlas.GetPixels(), UiAtlas::Width, UiAtlas::Height);
        const std::chrono::duration<double, std::milli> took = std::chrono::steady_clock::now() - from;
        g.AtlasMs = took.count();
        return built;
    });
}

int GlRenderer::WarmUpPassCount() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    return static_cast<int>(std::size(WarmUpPasses));
#endif
}

int GlRenderer::AtlasMipsWarmUpPass() {
#ifdef __EMSCRIPTEN__
    return -1;
#else
    // Searched for, so the list can be reordered. Two passes use the atlas with its smaller
    // levels; the test for Overlay picks the screen interface's, which is index 3 as the list
    // stands.
    for (int pass = 0; pass < WarmUpPassCount(); ++pass)
        if (WarmUpPasses[pass].Texture == WarmTexture::AtlasMips && WarmUpPasses[pass].State == PassState::Overlay)
            return pass;
    return -1;
#endif
}

// Takes effect in the next Draw and has no effect once the filter has been switched.
void GlRenderer::HoldAtlasMips(bool hold) { _impl->AtlasMipsHeld = hold; }

int GlRenderer::FirstFrameWarmUpPasses() {
#ifdef __EMSCRIPTEN__
    return 0;
#else
    return FirstFramePasses;
#endif
}

std::string GlRenderer::WarmUpKey(int samples) {
#ifdef __EMSCRIPTEN__
    (void)samples;
    return {};
#else
    // FNV-1a over every shader's text and the pass list: a changed shader or pass warms again.
    std::uint64_t hash = 1469598103934665603ull;
    // Each byte is mixed in with an exclusive or and then a multiplication. The hash is unsigned,
    // so running over 64 bits simply wraps.
    const auto mix = [&hash](const void* data, size_t bytes) {
        for (size_t i = 0; i < bytes; ++i) {
            hash ^= static_cast<const unsigned char*>(data)[i];
            hash *= 1099511628211ull;
        }
    };
    for (const char* source : {ShaderHeader, MeshVertex, MeshFragment, LineVertexSrc, TexturedFragment, SpriteVertex,
                               UiVertexSrc, UiFragment, ScreenVertex, ResolveFragment})
        mix(source, std::strlen(source));
    // Any change of a program, state, texture kind, target or their order changes the hash.
    mix(WarmUpPasses, sizeof WarmUpPasses);
    const auto text = [](GLenum name) {
        const GLubyte* s = glGetString(name);
        // glGetString gives null when it fails, for instance without a current context, and a
        // std::string must not be built from that.
        return s ? std::string(reinterpret_cast<const char*>(s)) : std::string("?");
    };
    char tail[64];
    // Uses the count the driver really grants: where 8 is the limit, wishes for 8 and for 16 give
    // the same key. The text fits in 64 bytes even with the longest int.
    std::snprintf(tail, sizeof tail, "samples %d\nshaders %016llx\n", SamplesOffered(samples),
                  static_cast<unsigned long long>(hash));
    return "shader warm-up\n" + text(GL_VENDOR) + "\n" + text(GL_RENDERER) + "\n" + text(GL_VERSION) + "\n" + tail;
#endif
}

// Draws a tiny picture with one pass's program, state, texture kind and target, so that the driver
// prepares that combination. It makes all its own objects and frees them again, so it needs a
// current context but no Init. False means a pass out of range, a failed link or a GL error.
bool GlRenderer::WarmUp(int pass, int samples) {
#ifdef __EMSCRIPTEN__
    (void)pass;
    (void)samples;
    return false;
#else
    if (pass < 0 || pass >= WarmUpPassCount()) return false;
    const WarmUpPass& p = WarmUpPasses[pass];
    samples = SamplesOffered(samples);
    // Not a power of two, like the frame's target: the driver compiles its sampling of the two apart.
    const int size = 3;
    GLuint program = 0;
    switch (p.Program) {
        case WarmProgram::Mesh: program = Link(MeshVertex, MeshFragment, nullptr); break;
        case WarmProgram::Line: program = Link(LineVertexSrc, TexturedFragment, nullptr); break;
        case WarmProgram::Sprite: program = Link(SpriteVertex, TexturedFragment, nullptr); break;
        case WarmProgram::Ui: program = Link(UiVertexSrc, UiFragment, nullptr); break;
        case WarmProgram::Resolve: program = Link(ScreenVertex, ResolveFragment, nullptr); break;
    }
    if (!program) return false;

    // The draw's target, and for the resolve the samples it reads.
    GLuint fbo = 0, color = 0, depth = 0, sourceFbo = 0, sourceColor = 0, sourceDepth = 0;
    // A pass aimed at the window matches neither test and leaves fbo at 0. A resolve pass also
    // needs samples to read, which the third line makes.
    if (p.Target == WarmTarget::Samples) MakeSampleTarget(size, size, samples, fbo, color, depth);
    if (p.Target == WarmTarget::Copy) MakeCopyTarget(size, size, fbo, color);
    if (p.Texture == WarmTexture::Samples) MakeSampleTarget(size, size, samples, sourceFbo, sourceColor, sourceDepth);
    // Bound only now, because the helpers above leave their own framebuffer bound.
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glViewport(0, 0, size, size);

    GLuint texture = 0;
    glActiveTexture(GL_TEXTURE0);
    switch (p.Texture) {
        case WarmTexture::None: break;
        // The atlas's stand-in is smaller: its sampling is the same for any size of a power of two.
        case WarmTexture::Atlas:
            texture = MakeEmptyTexture(UiAtlas::Width / 64, UiAtlas::Height / 64, false, false);
            break;
        case WarmTexture::AtlasMips:
            texture = MakeEmptyTexture(UiAtlas::Width / 64, UiAtlas::Height / 64, false, true);
            break;
        case WarmTexture::White: texture = MakeTexture(1, 1, std::vector<std::uint8_t>(4, 255), true, false); break;
        case WarmTexture::LinePattern:
            texture = MakeEmptyTexture(LinePatternWidth, LinePatternHeight, true, true);
            break;
        case WarmTexture::Sprite: texture = MakeEmptyTexture(SpritePatternSize, SpritePatternSize, false, true); break;
        case WarmTexture::Samples: glBindTexture(GL_TEXTURE_2D_MULTISAMPLE, sourceColor); break;
    }

    // One triangle through the program's own vertex layout, from a buffer of zeros.
    GLuint vao = 0, buffer = 0;
    glGenVertexArrays(1, &vao);
    glBindVertexArray(vao);
    glGenBuffers(1, &buffer);
    glBindBuffer(GL_ARRAY_BUFFER, buffer);
    // One buffer serves as vertices, instances and indices alike. Six instance records are more
    // than any of these layouts reads, so the draws stay inside it.
    const std::vector<std::uint8_t> zeros(6 * sizeof(MeshInstance), 0);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(zeros.size()), zeros.data(), GL_STATIC_DRAW);
    switch (p.Program) {
        case WarmProgram::Mesh: SetMeshLayout(buffer, buffer); break;
        case WarmProgram::Line: SetLineLayout(buffer); break;
        case WarmProgram::Sprite: SetSpriteLayout(buffer, buffer); break;
        case WarmProgram::Ui: SetUiLayout(buffer); break;
        case WarmProgram::Resolve: break;
    }
    glUseProgram(program);
    // The samplers need no such call: after linking they point at texture unit 0, the unit used
    // above.
    if (p.Program == WarmProgram::Resolve) glUniform1i(glGetUniformLocation(program, "uSamples"), samples);
    SetPassState(p.State);
    if (p.Program == WarmProgram::Mesh) {
        // The zeros now act as indices, so all three corners are vertex 0.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, buffer);
        glDrawElementsInstanced(GL_TRIANGLES, 3, GL_UNSIGNED_INT, nullptr, 1);
    } else if (p.Program == WarmProgram::Sprite) {
        glDrawArraysInstanced(GL_TRIANGLES, 0, 6, 1);
    } else {
        glDrawArrays(GL_TRIANGLES, 0, 3);
    }
    // Waits until the driver has carried out the draw, so a pass reported as done really is.
    glFinish();
    const bool ok = glGetError() == GL_NO_ERROR;

    glBindVertexArray(0);
    glDeleteVertexArrays(1, &vao);
    glDeleteBuffers(1, &buffer);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    const GLuint framebuffers[] = {fbo, sourceFbo};
    // GL skips the name 0 when deleting, so the objects this pass did not make need no test.
    glDeleteFramebuffers(2, framebuffers);
    const GLuint textures[] = {color, sourceColor, texture};
    glDeleteTextures(3, textures);
    const GLuint renderbuffers[] = {depth, sourceDepth};
    glDeleteRenderbuffers(2, renderbuffers);
    glDeleteProgram(program);
    return ok;
#endif
}

std::string GlRenderer::GetAtlasTimes() const {
    // To be called after Init, when the atlas's thread is done. If the build takes 40 ms and the
    // GL set-up reaches the atlas after 30, this reports 40 and a wait of about 10.
    const Impl& g = *_impl;
    // The first case that holds is named; glyphs from the cache is what remains when the others
    // are ruled out.
    const char* glyphs = !g.Atlas.HasFont(false)    ? "no fonts"
                         : g.Atlas.RenderedGlyphs() ? "glyphs rendered"
                         : g.Atlas.PrebuiltGlyphs() ? "glyphs made at build time"
                                                    : "glyphs from the cache";
    char line[128];
    std::snprintf(line, sizeof line, "atlas %.1f ms, %s; waited %.1f ms", g.AtlasMs, glyphs, g.AtlasWaitMs);
    return line;
}

void GlRenderer::Shutdown() { _impl->Shutdown(); }
bool GlRenderer::IsReady() const { return _impl->Ready; }
FrameStats GlRenderer::GetStats() const { return _impl->Stats; }
int GlRenderer::GetSamples() const { return _impl->Samples; }

// Does ahead of time what the first Draw would otherwise do. The size must match that Draw's, or
// EnsureTarget makes the targets again.
void GlRenderer::PrepareTarget(int width, int height) {
    Impl& g = *_impl;
    if (!g.Ready || width <= 0 || height <= 0) return;
    g.EnsureTarget(width, height);
    glClearColor(0.f, 0.f, 0.f, 1.f);
    // Without this the clear would skip the depth buffer if an earlier pass had turned depth
    // writing off.
    glDepthMask(GL_TRUE);
    glBindFramebuffer(GL_FRAMEBUFFER, g.MsFbo);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glClear(GL_COLOR_BUFFER_BIT);
    // Sends the commands off to the driver without waiting for them to finish.
    glFlush();
}

void GlRenderer::Draw(const DrawList& list, int width, int height) {
    // From the second call on, and once the warm-up no longer holds it back, the atlas gets its
    // mipmapped filter. This runs a single time, as the filter is stored in the texture.
    if (_impl->AtlasMipsPending && _impl->Frames > 0 && !_impl->AtlasMipsHeld) {
        _impl->AtlasMipsPending = false;
        glBindTexture(GL_TEXTURE_2D, _impl->AtlasTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR_MIPMAP_LINEAR);
    }
    ++_impl->Frames;
    Impl& g = *_impl;
    if (!g.Ready || width <= 0 || height <= 0) return;
    // The counts start over here and the passes add to them, so GetStats describes the latest
    // frame.
    g.Stats = FrameStats{};
    g.EnsureTarget(width, height);
    glBindFramebuffer(GL_FRAMEBUFFER, g.MsFbo);
    glViewport(0, 0, width, height);
    glClearColor(list.Background.r, list.Background.g, list.Background.b, 1.f);
    // The previous frame may have ended with depth writing off, and glClear would then keep its
    // old depths.
    glDepthMask(GL_TRUE);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    const Matrix4 viewProjection = list.Projection * list.View;

    // Opaque meshes go first and fill the depth buffer. Everything blended afterwards is tested
    // against it, so it is hidden behind solid things but does not hide other blended things.
    SetPassState(PassState::Opaque);
    g.DrawMeshes(list, viewProjection, false);
    SetPassState(PassState::Transparent);
    g.DrawMeshes(list, viewProjection, true);
    SetPassState(PassState::Blended);
    g.DrawLines(list, viewProjection);
    g.DrawSprites(list);
    // The world-space interface uses the scene's camera and depth, so a mesh can stand in front of
    // it.
    g.BuildUi(list.WorldUi);
    g.DrawUi(viewProjection);
    SetPassState(PassState::Overlay);
    // Overwrites the vertices of the world layer, which has been drawn by now.
    g.BuildUi(list.ScreenUi);
    // One unit is one pixel, with (0, 0) at the bottom-left corner and (width, height) at the
    // top-right.
    g.DrawUi(glm::ortho(0.f, static_cast<float>(width), 0.f, static_cast<float>(height), -1.f, 1.f));
    glBindVertexArray(0);

#ifdef __EMSCRIPTEN__
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.MsFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, g.ResolveFbo);
    // The first blit averages the samples into the copy, the second shows the copy in the window.
    // ReadPixels later reads that same copy.
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.ResolveFbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, width, height, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
#else
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    // Writes straight into the window. The samples stay in MsColor until the next frame, so a
    // screenshot can resolve them again.
    g.Resolve();
#endif
    glBindFramebuffer(GL_FRAMEBUFFER, 0);

    // Forget GPU copies of meshes nobody holds any more.
    for (auto it = g.Meshes.begin(); it != g.Meshes.end();) {
        // Done after the draw, so a mesh released during this frame is freed at its end. erase
        // returns the next entry, which keeps the loop valid.
        if (it->second.Source.expired()) {
            glDeleteVertexArrays(1, &it->second.Vao);
            glDeleteBuffers(1, &it->second.Vertices);
            glDeleteBuffers(1, &it->second.Indices);
            it = g.Meshes.erase(it);
        } else {
            ++it;
        }
    }
}

bool GlRenderer::ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const {
    const Impl& g = *_impl;
    // No target has been made yet, or the renderer is shut down; the output arguments are left as
    // they were.
    if (!g.Ready || !g.ResolveFbo) return false;
    width = g.TargetW;
    height = g.TargetH;
    std::vector<std::uint8_t> raw(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
#ifndef __EMSCRIPTEN__
    // The window was given the frame straight from the samples; the same pass makes the copy.
    glBindFramebuffer(GL_FRAMEBUFFER, g.ResolveFbo);
    g.Resolve();
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
#endif
    glBindFramebuffer(GL_READ_FRAMEBUFFER, g.ResolveFbo);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, raw.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    // GL rows start at the bottom; images start at the top.
    rgba.resize(raw.size());
    const size_t row = static_cast<size_t>(width) * 4;
    // With a height of 3, image row 0 is taken from GL row 2, row 1 from row 1 and row 2 from row
    // 0.
    for (int y = 0; y < height; ++y)
        std::memcpy(&rgba[static_cast<size_t>(y) * row], &raw[static_cast<size_t>(height - 1 - y) * row], row);
    // Makes the picture opaque whatever alpha the drawing left behind, so a PNG viewer does not
    // let its background show through.
    for (size_t i = 3; i < rgba.size(); i += 4) rgba[i] = 255;
    return true;
}

bool GlRenderer::SavePng(const std::string& path, std::string* error) const {
    std::vector<std::uint8_t> rgba;
    int w = 0, h = 0;
    if (!ReadPixels(rgba, w, h) || w <= 0 || h <= 0) {
        if (error) *error = "no frame has been drawn";
        return false;
    }
    // The last argument is the length of a row in bytes; rows are packed without gaps. The call
    // returns 0 when the file cannot be written.
    if (!stbi_write_png(path.c_str(), w, h, 4, rgba.data(), w * 4)) {
        if (error) *error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace engine::sdl
