#include "platform/core/pool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <new>
#include <vector>

#if defined(__SANITIZE_ADDRESS__)
#include <sanitizer/asan_interface.h>
#define GW_POISON(p, n) ASAN_POISON_MEMORY_REGION(p, n)
#define GW_UNPOISON(p, n) ASAN_UNPOISON_MEMORY_REGION(p, n)
#else
#define GW_POISON(p, n) ((void)(p), (void)(n))
#define GW_UNPOISON(p, n) ((void)(p), (void)(n))
#endif

namespace gw::detail {

namespace {

constexpr std::size_t kBlockBytes = 64 * 1024;  // aligned to its size, so a slot finds its block by masking
constexpr std::size_t kGrain = 16;
constexpr std::size_t kClasses = kPooledBytes / kGrain;
constexpr std::size_t kWords = kBlockBytes / kGrain / 64;

struct Block {
    std::uint64_t used[kWords];  // a set bit is a slot handed out
    std::uint32_t slotBytes;
    std::uint32_t slots;
    std::uint32_t live;
    std::uint32_t index;  // in its size's list
};
// Slots start on a cache line, so objects of 64 bytes take one line each.
constexpr std::size_t kHeader = (sizeof(Block) + 63) / 64 * 64;
static_assert(kGrain % kPoolAlignment == 0 && kHeader % kPoolAlignment == 0 && kBlockBytes % kPoolAlignment == 0);

char* SlotsOf(Block* b) {
    return reinterpret_cast<char*>(b) + kHeader;
}

struct SizeClass {
    std::vector<Block*> blocks;
    std::size_t firstFree = 0;  // no block before this one has a free slot
};

struct Arena {
    SizeClass classes[kClasses];
    std::size_t live = 0;
    std::size_t blocks = 0;

    void* Allocate(std::size_t size) {
        const std::size_t c = (size + kGrain - 1) / kGrain - 1;
        SizeClass& sc = classes[c];
        std::size_t i = sc.firstFree;
        while (i < sc.blocks.size() && sc.blocks[i]->live == sc.blocks[i]->slots) ++i;
        if (i == sc.blocks.size()) sc.blocks.push_back(NewBlock((c + 1) * kGrain, i));
        sc.firstFree = i;
        Block* b = sc.blocks[i];
        std::size_t w = 0;
        while (b->used[w] == ~std::uint64_t{0}) ++w;
        const std::size_t bit = static_cast<std::size_t>(std::countr_one(b->used[w]));
        b->used[w] |= std::uint64_t{1} << bit;
        ++b->live;
        ++live;
        char* p = SlotsOf(b) + (w * 64 + bit) * b->slotBytes;
        GW_UNPOISON(p, size);
        return p;
    }

    void Free(void* p, std::size_t size) {
        auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
        const std::size_t slot = static_cast<std::size_t>(static_cast<char*>(p) - SlotsOf(b)) / b->slotBytes;
        b->used[slot / 64] &= ~(std::uint64_t{1} << (slot % 64));
        --b->live;
        --live;
        GW_POISON(p, b->slotBytes);
        SizeClass& sc = classes[(size + kGrain - 1) / kGrain - 1];
        sc.firstFree = std::min<std::size_t>(sc.firstFree, b->index);
    }

    Block* NewBlock(std::size_t slotBytes, std::size_t index) {
        // Blocks are kept for the life of the process: scenes come and go and reuse them.
        auto* b = static_cast<Block*>(::operator new (kBlockBytes, std::align_val_t{kBlockBytes}));
        std::fill(std::begin(b->used), std::end(b->used), 0);
        b->slotBytes = static_cast<std::uint32_t>(slotBytes);
        b->slots = static_cast<std::uint32_t>((kBlockBytes - kHeader) / slotBytes);
        b->live = 0;
        b->index = static_cast<std::uint32_t>(index);
        // Bits past the last slot read as taken, so the search never hands them out.
        for (std::size_t s = b->slots; s < kWords * 64; ++s) b->used[s / 64] |= std::uint64_t{1} << (s % 64);
        GW_POISON(SlotsOf(b), kBlockBytes - kHeader);
        ++blocks;
        return b;
    }
};

Arena& ArenaOf(Pool pool) {
    // Never destroyed: objects freed by static destructors still find their blocks.
    static Arena* arenas = new Arena[4];
    return arenas[static_cast<int>(pool)];
}

}  // namespace

void* PoolAllocate(Pool pool, std::size_t size) {
    if (size == 0 || size > kPooledBytes) return ::operator new(size);
    return ArenaOf(pool).Allocate(size);
}

void PoolFree(Pool pool, void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0 || size > kPooledBytes) {
        ::operator delete(p);
        return;
    }
    ArenaOf(pool).Free(p, size);
}

PoolStats StatsOf(Pool pool) {
    const Arena& a = ArenaOf(pool);
    return {a.live, a.blocks};
}

}  // namespace gw::detail
