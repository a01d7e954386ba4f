// An allocator that fails on request, for the out-of-memory tests. In a
// plain build it stands in for malloc and its relatives, so that operator
// new and FFmpeg fail alike; in a sanitizer build, whose runtime owns malloc,
// it stands in for FFmpeg's allocation functions instead.
#pragma once

#include <cstdint>

namespace tamo::test {

enum class FailureMode {
    Off,        // count only
    OnlyNth,    // the Nth allocation fails, the others succeed
    NthAndOn,   // the Nth and every later one fail
    // Only operator new on threads other than the one that armed is counted,
    // and the Nth of those throws std::bad_alloc (N 0: none). The plain
    // allocator's builds only (FailsTheSystemAllocator).
    OnlyNthNewOnOtherThreads,
};

// Counts allocations from now on and fails them as the mode says (N from 1).
void ArmAllocationFailure(FailureMode mode, uint64_t n);
void DisarmAllocationFailure();

// Allocations seen since the last ArmAllocationFailure.
uint64_t AllocationsSeen();

// Whether the plain allocator (malloc, operator new) is the one that fails.
bool FailsTheSystemAllocator();

}  // namespace tamo::test
