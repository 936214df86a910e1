/*
 * Uses the kernel's abstract socket names as the registry of mutexes: binding an address claims
 * its name. CreateMutex records each socket in Held, under HeldLock, and never closes a recorded
 * one, so the claim lasts as long as the process. MutexExists asks the kernel, while
 * MutexHeldByProcess looks only at the record.
 */
#include "platform/win/Mutex.h"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstring>
#include <map>
#include <mutex>

namespace {
struct THeldMutex {
    int Socket = -1;
    bool Bound = false;  // false: opened while another process holds the name
};

std::mutex HeldLock;
std::map<std::string, THeldMutex>& Held() {
    // Never destroyed: the handles last until the process ends.
    static auto* held = new std::map<std::string, THeldMutex>;
    return *held;
}

// The abstract-namespace address named after the mutex; false when too long.
bool AddressOf(const std::string& Name, sockaddr_un& Address, socklen_t& Length) {
    // One byte goes to the leading zero that marks an abstract name: a sun_path of 108 bytes takes
    // names up to 107.
    if (Name.empty() || Name.size() > sizeof(Address.sun_path) - 1) return false;
    std::memset(&Address, 0, sizeof(Address));
    Address.sun_family = AF_UNIX;
    std::memcpy(Address.sun_path + 1, Name.data(), Name.size());
    // Abstract names have no terminator, so the length must be exact: "abc" counts 1 + 3 bytes of
    // sun_path.
    Length = socklen_t(offsetof(sockaddr_un, sun_path) + 1 + Name.size());
    return true;
}

bool Bind(int Socket, const sockaddr_un& Address, socklen_t Length) {
    if (bind(Socket, reinterpret_cast<const sockaddr*>(&Address), Length) != 0) return false;
    listen(Socket, 1);
    return true;
}
}  // namespace

THandle CreateMutex(const std::string& Name) {
    sockaddr_un address;
    socklen_t length;
    if (!AddressOf(Name, address, length)) return 0;
    std::lock_guard lock(HeldLock);
    auto it = Held().find(Name);
    if (it != Held().end()) {
        // Taken over when the process that held the name has ended since.
        if (!it->second.Bound) it->second.Bound = Bind(it->second.Socket, address, length);
        return it->second.Socket;
    }
    int s = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (s < 0) return 0;
    bool bound = Bind(s, address, length);
    // An address in use means another process has the mutex; the unbound socket is then kept as
    // the handle.
    if (!bound && errno != EADDRINUSE) {
        close(s);
        return 0;
    }
    Held()[Name] = THeldMutex{s, bound};
    return s;
}

bool MutexExists(const std::string& Name) {
    sockaddr_un address;
    socklen_t length;
    if (!AddressOf(Name, address, length)) return false;
    int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0) return false;
    // Only EADDRINUSE proves the name is taken; other failures answer false.
    bool taken = bind(probe, reinterpret_cast<const sockaddr*>(&address), length) != 0 && errno == EADDRINUSE;
    close(probe);
    return taken;
}

bool MutexHeldByProcess(const std::string& Name) {
    std::lock_guard lock(HeldLock);
    return Held().count(Name) != 0;
}
