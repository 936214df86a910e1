#pragma once
// A real X server of the test's own with a window manager on it: Xvfb on a
// display it picks itself, and openbox managing that display. A window there
// gets a frame, as on a user's desktop, which the offscreen platform never gives.
#include <gtest/gtest.h>

#include <QApplication>

#include <sys/types.h>
#include <memory>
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

// On the X server the toolkit talks to the accessibility bus from a thread of
// its own, inside uninstrumented libraries whose hand-overs ThreadSanitizer
// cannot see; it reports them as races. What the tests on a real display check
// is no matter of threads: the other presets run them.
#if defined(__SANITIZE_THREAD__)
constexpr bool UnderThreadSanitizer = true;
#elif defined(__has_feature)
constexpr bool UnderThreadSanitizer = __has_feature(thread_sanitizer);
#else
constexpr bool UnderThreadSanitizer = false;
#endif

// The display and the application for the whole run, on the xcb platform: the
// application must go before its display does.
class TRealDisplayEnvironment : public ::testing::Environment {
public:
    void SetUp() override;
    void TearDown() override;

    // Why a test on the real display cannot run, or "" when it can.
    static std::string Unavailable();

    static inline std::unique_ptr<TRealDisplay> Display;

protected:
    // Runs on the running display before the application is made, for what the
    // toolkit reads only as it starts.
    virtual void BeforeApplication() {}

private:
    std::unique_ptr<QApplication> FApplication;
};
