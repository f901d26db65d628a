#pragma once
// Draws a RenderWorld's draw list with OpenGL 3.3 core: instanced lit meshes (a directional light
// and ambient light), line ribbons, particle sprites, then the interface (world-space canvases,
// then screen-space ones), into a multisampled target that is resolved and shown. Keeps the last
// frame so it can be read back as pixels or a PNG.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/RenderWorld.h"

namespace engine::sdl {

struct FrameStats {
    int DrawCalls = 0;
    long long Triangles = 0;
};

class GlRenderer {
public:
    GlRenderer();
    ~GlRenderer();
    GlRenderer(const GlRenderer&) = delete;
    GlRenderer& operator=(const GlRenderer&) = delete;

    // Needs a current GL 3.3 core context. `samples` is the anti-aliasing sample count wished
    // for (clamped to what the driver offers). Fails only when GL itself fails; missing fonts
    // leave a warning in `warning` and text undrawn.
    // `atlasCache`: where the interface atlas keeps its glyphs between starts (empty: none).
    // After PrepareAtlas, Init takes the atlas made there and ignores `fontFolder` and `atlasCache`.
    bool Init(const std::string& fontFolder, int samples, std::string* error, std::string* warning,
              const std::string& atlasCache = {});
    // Starts building the interface atlas (no GL needed) on a thread of its own, so that it is
    // made while the window and the GL context open; Init waits for it. `prebuiltFile` holds
    // glyphs made at build time (empty: none).
    void PrepareAtlas(const std::string& fontFolder, const std::string& atlasCache, const std::string& prebuiltFile);
    // How the last Init's atlas was made, for the start-up times: "atlas 29.8 ms, glyphs from the
    // cache; waited 0.0 ms".
    std::string GetAtlasTimes() const;
    // Frees the GL objects; the context must still be current.
    void Shutdown();
    bool IsReady() const;

    // Makes the frame's target for `width` x `height` pixels and clears it and the window's
    // framebuffer, without waiting: a software GL's threads take their memory meanwhile, which
    // the first frame would otherwise wait for.
    void PrepareTarget(int width, int height);
    // Draws the frame at `width` x `height` pixels and resolves it into the window's framebuffer.
    void Draw(const DrawList& list, int width, int height);
    FrameStats GetStats() const;
    int GetSamples() const;

    // The warm-up: a software GL compiles each pass's shaders for its exact state when a frame
    // first draws it, a sixteenth of a second and more each, and keeps them in its shader cache.
    // Threads with GL contexts of their own draw the passes once beforehand, side by side, so that
    // the frame takes them from that cache. WarmUp draws pass `pass` (0 up to WarmUpPassCount())
    // in the calling thread's current GL 3.3 core context, into targets of its own; the window's
    // own pass draws into the context's window, which must be made like the frame's. The first
    // FirstFrameWarmUpPasses() are the ones the first frame draws. None on the web.
    static int WarmUpPassCount();
    static int FirstFrameWarmUpPasses();
    static bool WarmUp(int pass, int samples);
    // What a warm-up warms, in the current context: the GL driver's names and version, the sample
    // count and a hash of the shaders and passes, as lines of text. Empty on the web.
    static std::string WarmUpKey(int samples);
    // The pass of the screen-space interface with the atlas's smaller levels, which frames sample
    // from the second on (-1: none). While held, frames go on sampling the atlas without them: a
    // frame would otherwise compile that sampling itself while the warm-up is still at it.
    static int AtlasMipsWarmUpPass();
    void HoldAtlasMips(bool hold);

    // The last frame's pixels, RGBA, top row first.
    bool ReadPixels(std::vector<std::uint8_t>& rgba, int& width, int& height) const;
    bool SavePng(const std::string& path, std::string* error) const;

private:
    struct Impl;
    std::unique_ptr<Impl> _impl;
};

}  // namespace engine::sdl
