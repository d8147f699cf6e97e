#pragma once

// Counts heap allocations made by the calling thread while a scope is open:
// every malloc, calloc, realloc, aligned allocation and operator new (which
// allocates through malloc). Other threads are not counted.
//
//   AllocationCounter::Scope scope;
//   module.process (...);
//   EXPECT_EQ (scope.count(), 0);
//
// The count comes from replacing the C allocation functions of the test
// program (glibc). Under a sanitizer, which owns malloc itself, only
// operator new is counted; isCountingMalloc() tells which.

#include <cstddef>

namespace AllocationCounter
{
    // Allocations on this thread since the program started counting it.
    std::size_t countOnThisThread() noexcept;

    // Whether malloc itself is counted (false: operator new only).
    bool isCountingMalloc() noexcept;

    class Scope
    {
    public:
        Scope() noexcept : start (countOnThisThread()) { }
        std::size_t count() const noexcept { return countOnThisThread() - start; }

    private:
        std::size_t start;
    };
}
