// The named mutex: created once, visible from outside, as long-lived as its process.
#include "platform/win/Mutex.h"

#include <gtest/gtest.h>

#include <sys/wait.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

namespace {
// Names of their own, so that test processes running side by side never meet.
std::string UniqueName(const char* Role) { return std::string("TolvaneTest-") + Role + "-" + std::to_string(getpid()); }

TEST(Mutex, CreatedOnceOpenedAfterwards) {
    std::string name = UniqueName("twice");
    EXPECT_FALSE(MutexExists(name));
    EXPECT_FALSE(MutexHeldByProcess(name));
    THandle first = CreateMutex(name);
    EXPECT_NE(first, 0);
    EXPECT_EQ(CreateMutex(name), first);
    EXPECT_TRUE(MutexExists(name));
    EXPECT_TRUE(MutexHeldByProcess(name));
}

TEST(Mutex, VisibleFromOutsideByItsName) {
    std::string name = UniqueName("outside");
    CreateMutex(name);
    std::ifstream sockets("/proc/net/unix");
    std::stringstream text;
    text << sockets.rdbuf();
    EXPECT_NE(text.str().find("@" + name + "\n"), std::string::npos);
}

TEST(Mutex, LivesExactlyAsLongAsItsProcess) {
    std::string name = UniqueName("child");
    int ready[2], finish[2];
    ASSERT_EQ(pipe(ready), 0);
    ASSERT_EQ(pipe(finish), 0);
    pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        CreateMutex(name);
        char c = 1;
        (void)!write(ready[1], &c, 1);
        (void)!read(finish[0], &c, 1);
        _exit(0);
    }
    char c;
    ASSERT_EQ(read(ready[0], &c, 1), 1);
    EXPECT_TRUE(MutexExists(name));
    // Opened here while the child holds it; not owned by this process's life.
    EXPECT_NE(CreateMutex(name), 0);
    EXPECT_TRUE(MutexHeldByProcess(name));
    (void)!write(finish[1], &c, 1);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_FALSE(MutexExists(name));
    // Created for real once the other holder has gone.
    CreateMutex(name);
    EXPECT_TRUE(MutexExists(name));
    for (int fd : {ready[0], ready[1], finish[0], finish[1]}) close(fd);
}

TEST(Mutex, NamesTheAddressCannotHoldAreRefused) {
    EXPECT_EQ(CreateMutex(""), 0);
    EXPECT_EQ(CreateMutex(std::string(200, 'x')), 0);
    EXPECT_FALSE(MutexExists(""));
}
}  // namespace
