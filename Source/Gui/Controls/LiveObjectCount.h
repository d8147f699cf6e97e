#pragma once

// Counts the living objects of a class, in every build, so the tests can
// prove that building and destroying controls and dialogs (with the alerts,
// rows and buttons they make for themselves) leaves nothing behind.

#include <atomic>

template <typename Counted>
class LiveObjectCount
{
public:
    LiveObjectCount() noexcept { ++counter(); }
    LiveObjectCount (const LiveObjectCount&) noexcept { ++counter(); }
    ~LiveObjectCount() { --counter(); }

    static int getLiveCount() noexcept { return counter().load(); }

private:
    static std::atomic<int>& counter() noexcept
    {
        static std::atomic<int> count { 0 };
        return count;
    }
};
