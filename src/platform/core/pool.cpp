#include "platform/core/pool.h"

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <new>
#include <vector>

#include "platform/core/log.h"

#if defined(GW_SANITIZE)
#include <sanitizer/asan_interface.h>
#include <sanitizer/common_interface_defs.h>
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
constexpr std::size_t kNone = ~std::size_t{0};

struct Block {
    std::uint64_t used[kWords];  // a set bit is a slot handed out, or held back in quarantine
    // A set bit is a freed slot held back from reuse (only sanitizer builds hold any back).
    std::uint64_t held[kQuarantineSlots > 0 ? kWords : 1];
    std::uint32_t slotBytes;
    std::uint32_t slots;
    std::uint32_t taken;  // slots whose used bit is set
    std::uint32_t live;   // slots handed out and not freed
    std::uint32_t index;  // in its size's list
};
// Slots start on a cache line, so objects of 64 bytes take one line each.
constexpr std::size_t kHeader = (sizeof(Block) + 63) / 64 * 64;
static_assert(kGrain % kPoolAlignment == 0 && kHeader % kPoolAlignment == 0 && kBlockBytes % kPoolAlignment == 0);

char* SlotsOf(Block* b) {
    return reinterpret_cast<char*>(b) + kHeader;
}

bool Bit(const std::uint64_t* words, std::size_t slot) {
    return (words[slot / 64] >> (slot % 64)) & 1;
}
void SetBit(std::uint64_t* words, std::size_t slot, bool on) {
    const std::uint64_t mask = std::uint64_t{1} << (slot % 64);
    words[slot / 64] = on ? words[slot / 64] | mask : words[slot / 64] & ~mask;
}

// In sanitizer builds the pool's own records keep blocks and slots out of LeakSanitizer's sight, so a block
// whose objects were never freed shows as a leak at exit instead of being reachable through the pool.
std::uintptr_t Hide(const void* p) {
    const auto v = reinterpret_cast<std::uintptr_t>(p);
    return kQuarantineSlots > 0 ? ~v : v;
}
template <class T>
T* Unhide(std::uintptr_t v) {
    return reinterpret_cast<T*>(kQuarantineSlots > 0 ? ~v : v);
}

const char* NameOf(Pool pool) {
    switch (pool) {
    case Pool::Behaviours:
        return "Behaviours";
    case Pool::Routines:
        return "Routines";
    case Pool::Objects:
        return "Objects";
    case Pool::Tokens:
        return "Tokens";
    }
    return "?";
}

struct SizeClass {
    std::vector<std::uintptr_t> blocks;  // hidden Block pointers
    std::size_t firstFree = 0;           // no block before this one has a free slot
    Block* at(std::size_t i) const { return Unhide<Block>(blocks[i]); }
};

struct Arena {
    Pool pool{};
    SizeClass classes[kClasses];
    std::size_t live = 0;
    std::size_t blocks = 0;
    std::deque<std::uintptr_t> quarantine;  // hidden slot addresses, oldest first

    void* Allocate(std::size_t size) {
        const std::size_t c = (size + kGrain - 1) / kGrain - 1;
        SizeClass& sc = classes[c];
        std::size_t i = sc.firstFree;
        std::size_t slot = kNone;
        for (; i < sc.blocks.size(); ++i) {
            Block* b = sc.at(i);
            if (b->taken < b->slots && (slot = FindFree(b)) != kNone) break;
        }
        if (i == sc.blocks.size()) {
            sc.blocks.push_back(Hide(NewBlock((c + 1) * kGrain, i)));
            slot = FindFree(sc.at(i));
        }
        sc.firstFree = i;
        Block* b = sc.at(i);
        SetBit(b->used, slot, true);
        ++b->taken;
        ++b->live;
        ++live;
        char* p = SlotsOf(b) + slot * b->slotBytes;
        GW_UNPOISON(p, size);
        return p;
    }

    // The lowest free slot, searching no further than the block's words. A block whose count says it has
    // room but whose bits say otherwise is counted full from now on rather than searched past its end.
    std::size_t FindFree(Block* b) {
        for (std::size_t w = 0; w < kWords; ++w)
            if (b->used[w] != ~std::uint64_t{0})
                return w * 64 + static_cast<std::size_t>(std::countr_one(b->used[w]));
        log::Error("Pool {}: a block of {}-byte slots counted {} of {} slots taken but has none free",
                   NameOf(pool), b->slotBytes, b->taken, b->slots);
        b->taken = b->slots;
        return kNone;
    }

    void Free(void* p, std::size_t size) {
        auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
        const std::size_t c = (size + kGrain - 1) / kGrain - 1;
        SizeClass& sc = classes[c];
        const auto offset = static_cast<std::size_t>(static_cast<char*>(p) - SlotsOf(b));
        const std::size_t slot = offset / ((c + 1) * kGrain);
        if (b->index >= sc.blocks.size() || sc.at(b->index) != b || b->slotBytes != (c + 1) * kGrain ||
            offset % b->slotBytes != 0 || slot >= b->slots) {
            Fault(p, size, "was never handed out by it (or with another size)");
            return;
        }
        if (!Bit(b->used, slot) || (kQuarantineSlots > 0 && Bit(b->held, slot))) {
            Fault(p, size, "is freed twice; the second free is ignored");
            return;
        }
        --b->live;
        --live;
        GW_POISON(p, b->slotBytes);
        if constexpr (kQuarantineSlots > 0) {
            // Held back poisoned, so a write through a dangling pointer is a sanitizer report instead of a
            // change to whichever object would have been given the slot next.
            SetBit(b->held, slot, true);
            quarantine.push_back(Hide(p));
            if (quarantine.size() > kQuarantineSlots) {
                Release(Unhide<char>(quarantine.front()));
                quarantine.pop_front();
            }
        } else {
            Release(static_cast<char*>(p));
        }
    }

    void Release(char* p) {
        auto* b = reinterpret_cast<Block*>(reinterpret_cast<std::uintptr_t>(p) & ~(kBlockBytes - 1));
        const std::size_t slot = static_cast<std::size_t>(p - SlotsOf(b)) / b->slotBytes;
        SetBit(b->used, slot, false);
        if constexpr (kQuarantineSlots > 0) SetBit(b->held, slot, false);
        --b->taken;
        SizeClass& sc = classes[b->slotBytes / kGrain - 1];
        sc.firstFree = std::min<std::size_t>(sc.firstFree, b->index);
    }

    void Fault(void* p, std::size_t size, const char* what) {
        log::Error("Pool {}: the {}-byte object at {} {}", NameOf(pool), size, p, what);
#if defined(GW_SANITIZE)
        // As the sanitizer does for the heap: say where, and stop.
        std::fprintf(stderr, "Pool %s: the %zu-byte object at %p %s\n", NameOf(pool), size, p, what);
        __sanitizer_print_stack_trace();
        std::abort();
#endif
    }

    Block* NewBlock(std::size_t slotBytes, std::size_t index) {
        // Blocks are kept for the life of the process: scenes come and go and reuse them.
        auto* b = static_cast<Block*>(::operator new (kBlockBytes, std::align_val_t{kBlockBytes}));
        std::fill(std::begin(b->used), std::end(b->used), 0);
        std::fill(std::begin(b->held), std::end(b->held), 0);
        b->slotBytes = static_cast<std::uint32_t>(slotBytes);
        b->slots = static_cast<std::uint32_t>((kBlockBytes - kHeader) / slotBytes);
        b->taken = 0;
        b->live = 0;
        b->index = static_cast<std::uint32_t>(index);
        // Bits past the last slot read as taken, so the search never hands them out.
        for (std::size_t s = b->slots; s < kWords * 64; ++s) SetBit(b->used, s, true);
        GW_POISON(SlotsOf(b), kBlockBytes - kHeader);
        ++blocks;
        return b;
    }

    // At exit (sanitizer builds): what is still live is named, the blocks without live objects go back to
    // the heap, and those with some stay out of sight, so LeakSanitizer reports them with the stack that
    // made the block.
    void ReportAtExit() {
        while (!quarantine.empty()) {
            Release(Unhide<char>(quarantine.front()));
            quarantine.pop_front();
        }
        if (live > 0)
            std::fprintf(stderr, "Pool %s: %zu objects still live at exit:\n", NameOf(pool), live);
        int named = 0;
        for (SizeClass& sc : classes) {
            std::vector<std::uintptr_t> kept;
            for (std::size_t i = 0; i < sc.blocks.size(); ++i) {
                Block* b = sc.at(i);
                if (b->live == 0) {
                    ::operator delete (b, std::align_val_t{kBlockBytes});
                    continue;
                }
                for (std::size_t s = 0; s < b->slots && named < 20; ++s)
                    if (Bit(b->used, s)) {
                        std::fprintf(stderr, "  %u-byte slot at %p\n", b->slotBytes,
                                     static_cast<void*>(SlotsOf(b) + s * b->slotBytes));
                        ++named;
                    }
                kept.push_back(sc.blocks[i]);
            }
            sc.blocks = std::move(kept);
            for (std::size_t i = 0; i < sc.blocks.size(); ++i) sc.at(i)->index = static_cast<std::uint32_t>(i);
            sc.firstFree = 0;
        }
    }
};

Arena* Arenas() {
    // Never destroyed: objects freed by static destructors still find their blocks.
    static Arena* arenas = [] {
        auto* a = new Arena[4];
        for (int i = 0; i < 4; ++i) a[i].pool = static_cast<Pool>(i);
        return a;
    }();
    return arenas;
}

Arena& ArenaOf(Pool pool) {
    return Arenas()[static_cast<int>(pool)];
}

#if defined(GW_SANITIZE)
// Registered before any other static object of ours exists, so it runs after all of their destructors:
// whatever is live then has been leaked.
struct ExitReport {
    ExitReport() {
        std::atexit([] {
            for (int i = 0; i < 4; ++i) Arenas()[i].ReportAtExit();
        });
    }
};
__attribute__((init_priority(101))) ExitReport exitReport;
#endif

}  // namespace

void* PoolAllocate(Pool pool, std::size_t size) {
    // The heap's own alignment may be smaller than the pool's (8 bytes on wasm32).
    if (size == 0 || size > kPooledBytes) return ::operator new(size, std::align_val_t{kPoolAlignment});
    return ArenaOf(pool).Allocate(size);
}

void PoolFree(Pool pool, void* p, std::size_t size) noexcept {
    if (!p) return;
    if (size == 0 || size > kPooledBytes) {
        ::operator delete(p, std::align_val_t{kPoolAlignment});
        return;
    }
    ArenaOf(pool).Free(p, size);
}

PoolStats StatsOf(Pool pool) {
    const Arena& a = ArenaOf(pool);
    return {a.live, a.blocks};
}

}  // namespace gw::detail
