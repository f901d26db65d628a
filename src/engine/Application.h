#pragma once
// Application services: target frame rate, quit request, opening web addresses, platform
// identity and screen size.

#include <atomic>
#include <string>

namespace engine {

// The name the engine's one-line messages on stderr start with ("name: ..."). The game sets it at
// start, to a string that lives as long as the program; any thread may read it.
void SetProgramName(const char* name);
const char* ProgramName();

class Application {
public:
    // Frames per second the frame loop aims for; 0 or less means no cap.
    void SetTargetFrameRate(int framesPerSecond) { _targetFrameRate = framesPerSecond; }
    int GetTargetFrameRate() const { return _targetFrameRate; }

    // Asks the frame loop to end after this frame; the loop runs the quit hooks and flushes the
    // stores. Safe to call from a signal handler.
    void Quit() { _quitRequested.store(true); }
    bool IsQuitRequested() const { return _quitRequested.load(); }

    // Set by the window back end to hand an address to the desktop; returns whether it was opened.
    using UrlOpener = bool (*)(void* context, const std::string& url);
    void SetUrlOpener(UrlOpener opener, void* context);
    // Only http:// and https:// addresses with a host, and without spaces or control characters,
    // are opened; anything else is refused with one line on stderr and returns false.
    bool OpenURL(const std::string& url);
    // The last address accepted by OpenURL (headless runs have no opener; tests read this).
    const std::string& GetLastOpenedURL() const { return _lastOpenedUrl; }

    bool IsAndroid() const { return _pretendAndroid; }
    // For runs that exercise the Android-only rules on the desktop.
    void SetPretendAndroid(bool pretend) { _pretendAndroid = pretend; }

    int GetScreenWidth() const { return _screenWidth; }
    int GetScreenHeight() const { return _screenHeight; }
    void SetScreenSize(int width, int height);

private:
    int _targetFrameRate = 60;
    std::atomic<bool> _quitRequested{false};
    UrlOpener _urlOpener = nullptr;
    void* _urlOpenerContext = nullptr;
    std::string _lastOpenedUrl;
    bool _pretendAndroid = false;
    int _screenWidth = 720;
    int _screenHeight = 1280;
};

}  // namespace engine
