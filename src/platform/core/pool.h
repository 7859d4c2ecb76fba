#pragma once
// Behaviours, routines, game objects and their life tokens come from blocks of their own, one object size
// per block, each block handing out its lowest free slot first. The objects of a scene then lie close
// together in the order they were made, and the frame loops walk memory almost in sequence instead of all
// over the heap; a scene going frees them without the heap's merging of neighbours. Main thread only, like
// every scene call.
#include <cstddef>

namespace gw::detail {

enum class Pool { Behaviours, Routines, Objects, Tokens };

// Every slot starts at a multiple of this (the operator news of pooled types rely on it).
inline constexpr std::size_t kPoolAlignment = 16;
// Objects bigger than kPooledBytes come from the global heap (aligned to kPoolAlignment as well).
inline constexpr std::size_t kPooledBytes = 1024;
// Sanitizer builds hold this many freed slots of each pool back from reuse, poisoned, so a write through a
// dangling pointer is reported instead of landing in a newer object, and they name the pooled objects
// still live at exit (LeakSanitizer reports their blocks). Every build ignores and logs a second free of a
// slot (sanitizer builds stop there, as for the heap).
#if defined(GW_SANITIZE)
inline constexpr std::size_t kQuarantineSlots = 4096;
#else
inline constexpr std::size_t kQuarantineSlots = 0;
#endif
void* PoolAllocate(Pool pool, std::size_t size);
void PoolFree(Pool pool, void* p, std::size_t size) noexcept;

struct PoolStats {
    std::size_t live = 0;    // objects handed out and not yet freed
    std::size_t blocks = 0;  // blocks held (kept for reuse once emptied)
};
PoolStats StatsOf(Pool pool);

}  // namespace gw::detail
