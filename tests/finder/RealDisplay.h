#pragma once
// A real X server of the test's own with a window manager on it: Xvfb on a
// display it picks itself, and openbox managing that display. A window there
// gets a frame, as on a user's desktop, which the offscreen platform never gives.
#include <sys/types.h>
#include <string>

class TRealDisplay {
public:
    // Starts both and waits until the window manager runs; on failure Running()
    // is false and Failure() says why.
    TRealDisplay();
    // Stops the window manager, then the server.
    ~TRealDisplay();
    TRealDisplay(const TRealDisplay&) = delete;
    TRealDisplay& operator=(const TRealDisplay&) = delete;

    bool Running() const { return FFailure.empty(); }
    const std::string& Failure() const { return FFailure; }
    // ":N", for DISPLAY.
    const std::string& Name() const { return FName; }

private:
    bool StartServer();
    bool StartWindowManager();

    std::string FName;
    std::string FFailure;
    std::string FDir;  // the window manager's ready mark and settings
    pid_t FServer = -1;
    pid_t FWindowManager = -1;
};
