// The VM address space and its allocator.
//
// One region of VM_RESERVED bytes is reserved PROT_NONE at start-up; pages are
// committed (read/write) in COMMIT_STEP chunks as the heap's bump pointer
// grows, and `vm_top` (one past the last committed byte) only grows. The heap
// never hands out memory below VM_FIRST_ADDRESS or above VM_HEAP_LIMIT, so a
// 32-bit address plus an access of up to 1 MiB always stays in the region.
//
// Block layout: an 8-byte header {chunk size, tag} directly before each
// 16-byte aligned user block. Chunk sizes are size-class sizes: multiples of
// 16 up to 1 KiB, then four classes per power of two. A freed block goes to
// the singly linked list of its class (the link is the first word of the
// block, a VM address); a freed block that ends at the bump pointer gives its
// space back to the bump pointer instead.
//
// Program code can write anywhere in committed VM memory, including headers
// and links. Everything read from VM memory is therefore checked before use
// (tags, sizes, links inside the heap): damage is logged and the damaged list
// dropped, and the heap still never hands out memory outside the region.
//
// One spinlock guards the heap: the main thread allocates constantly, the
// background loaders rarely, so the lock is almost never contended.
#include "core/vm_mem.h"

#include <SDL.h>
#include <sched.h>
#include <sys/mman.h>

#include <atomic>
#include <cstring>
#include <mutex>

uint8_t *vm_base = nullptr;
uint32_t vm_top = VM_FIRST_ADDRESS;

namespace {

constexpr uint32_t HEADER = 8;
constexpr uint32_t ALIGN = 16;
constexpr uint32_t SMALL_MAX = 1024;                 // largest 16-byte-step class
constexpr uint32_t CLASS_COUNT = 64 + 22 * 4;        // 16..1024, then 4 per power of two
constexpr uint64_t VM_HEAP_LIMIT = (1ull << 32) - (1ull << 20);
constexpr uint32_t COMMIT_STEP = 1u << 20;
constexpr uint32_t MAX_CHUNK = 0xE0000000u;          // largest class size that fits
constexpr size_t MAX_REQUEST = MAX_CHUNK - HEADER;
constexpr uint32_t RELEASE_PAGES_FROM = 256u << 10;  // freed chunks this large drop their pages
constexpr uint32_t TAG_USED = 0xB10CA11Cu;
constexpr uint32_t TAG_FREE = 0xB10CF4EEu;

struct Header {
    uint32_t size;  // chunk size, header included
    uint32_t tag;
};

// Test-and-test-and-set lock; yields the CPU when the holder is slow (a large
// block being released or committed).
class SpinLock {
public:
    void lock() {
        while (held_.exchange(true, std::memory_order_acquire)) {
            for (int spins = 0; held_.load(std::memory_order_relaxed); ++spins) {
                if (spins < 64)
                    relax();
                else
                    sched_yield();
            }
        }
    }
    void unlock() { held_.store(false, std::memory_order_release); }

private:
    static void relax() {
#if defined(__x86_64__) || defined(__i386__)
        __builtin_ia32_pause();
#elif defined(__aarch64__) || defined(__arm__)
        asm volatile("yield");
#endif
    }
    std::atomic<bool> held_{false};
};

struct Heap {
    SpinLock lock;
    uint32_t bump = VM_FIRST_ADDRESS + HEADER;  // header address of the next new chunk
    uint32_t fresh = VM_FIRST_ADDRESS + HEADER; // memory from here up was never handed out
    uint32_t heads[CLASS_COUNT] = {};           // user address of the first free block
    size_t allocated = 0;                       // usable bytes of live blocks
};

Heap heap;

enum class Damage { none, bad_pointer, bad_list };

inline Header *header_of(uint32_t user) { return (Header *)(vm_base + user - HEADER); }
inline uint32_t &link_of(uint32_t user) { return *(uint32_t *)(vm_base + user); }

// Rounds a chunk size up to its class size; answers the class index.
inline uint32_t size_class(uint32_t *chunk) {
    uint32_t c = *chunk;
    if (c <= SMALL_MAX) return c / ALIGN - 1;
    uint32_t x = c - 1;
    int b = 31 - __builtin_clz(x);  // 2^b < c <= 2^(b+1), b >= 10
    uint32_t step = 1u << (b - 2);
    uint32_t rounded = (x | (step - 1)) + 1;
    *chunk = rounded;
    return 64 + (uint32_t)(b - 10) * 4 + (rounded >> (b - 2)) - 5;
}

inline bool is_class_size(uint32_t size) {
    if (size < ALIGN || size % ALIGN || size > MAX_CHUNK) return false;
    uint32_t rounded = size;
    size_class(&rounded);
    return rounded == size;
}

inline uint32_t chunk_for(size_t n) {
    return (uint32_t)((n + HEADER + ALIGN - 1) & ~(size_t)(ALIGN - 1));
}

// Commits pages so that [.., end) is read/write. Lock held.
bool commit_to(uint64_t end) {
    if (end <= vm_top) return true;
    if (end > VM_HEAP_LIMIT) return false;
    uint64_t top = (end + COMMIT_STEP - 1) & ~(uint64_t)(COMMIT_STEP - 1);
    if (top > VM_HEAP_LIMIT) top = VM_HEAP_LIMIT;
    if (mprotect(vm_base + vm_top, top - vm_top, PROT_READ | PROT_WRITE) != 0) return false;
    __atomic_store_n(&vm_top, (uint32_t)top, __ATOMIC_RELEASE);
    return true;
}

// A free-list link is 0 or the user address of a block inside the heap.
inline bool link_ok(uint32_t user) {
    return user == 0 || (user >= VM_FIRST_ADDRESS + 2 * HEADER && user % ALIGN == 0 &&
                         user < heap.bump);
}

// User address of a new block of `chunk` bytes of class `cls`, or 0. Lock held.
// `*fresh` tells whether the memory was never handed out before (zero-filled).
uint32_t take(uint32_t chunk, uint32_t cls, bool *fresh, Damage *damage) {
    uint32_t user = heap.heads[cls];
    if (user) {
        Header *h = header_of(user);
        uint32_t next = link_of(user);
        if (h->tag == TAG_FREE && h->size == chunk && link_ok(next) &&
            (uint64_t)user - HEADER + chunk <= heap.bump) {
            heap.heads[cls] = next;
            h->tag = TAG_USED;
            heap.allocated += chunk - HEADER;
            *fresh = false;
            return user;
        }
        heap.heads[cls] = 0;
        *damage = Damage::bad_list;
    }
    uint64_t end = (uint64_t)heap.bump + chunk;
    if (!commit_to(end)) return 0;
    user = heap.bump + HEADER;
    *fresh = heap.bump >= heap.fresh;
    heap.bump = (uint32_t)end;
    if (heap.bump > heap.fresh) heap.fresh = heap.bump;
    Header *h = header_of(user);
    h->size = chunk;
    h->tag = TAG_USED;
    heap.allocated += chunk - HEADER;
    return user;
}

// The user address of a live block, or 0 when `p` is not one. Lock held.
uint32_t live_block(const void *p) {
    if (!vm_base || !vm_contains(p)) return 0;
    uint64_t user = (const uint8_t *)p - vm_base;
    if (user % ALIGN || user < VM_FIRST_ADDRESS + 2 * HEADER || user >= heap.bump) return 0;
    const Header *h = header_of((uint32_t)user);
    if (h->tag != TAG_USED || !is_class_size(h->size)) return 0;
    if (user - HEADER + h->size > heap.bump) return 0;
    return (uint32_t)user;
}

// Gives the pages strictly inside a large chunk back to the system.
void release_pages(uint32_t user, uint32_t chunk) {
    uintptr_t page = 4096;
    uintptr_t from = ((uintptr_t)(vm_base + user) + page) & ~(page - 1);  // keeps the link word
    uintptr_t to = (uintptr_t)(vm_base + user - HEADER + chunk) & ~(page - 1);
    if (to > from) madvise((void *)from, to - from, MADV_DONTNEED);
}

// Returns a live block to the heap. Lock held.
void give_back(uint32_t user) {
    Header *h = header_of(user);
    uint32_t chunk = h->size;
    heap.allocated -= chunk - HEADER;
    if (chunk >= RELEASE_PAGES_FROM) release_pages(user, chunk);
    if (user - HEADER + chunk == heap.bump) {
        h->tag = 0;
        heap.bump = user - HEADER;
        return;
    }
    uint32_t cls = size_class(&chunk);
    h->tag = TAG_FREE;
    link_of(user) = heap.heads[cls];
    heap.heads[cls] = user;
}

void report(Damage d, const char *where) {
    if (d == Damage::bad_pointer)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: not a live block, ignored\n", where);
    else if (d == Damage::bad_list)
        SDL_LogError(SDL_LOG_CATEGORY_APPLICATION, "%s: damaged free list dropped\n", where);
}

void *allocate(size_t n, bool *fresh) {
    if (__builtin_expect(vm_base == nullptr, 0)) {
        vm_init();
        if (!vm_base) return nullptr;
    }
    if (n > MAX_REQUEST) return nullptr;
    uint32_t chunk = chunk_for(n);
    uint32_t cls = size_class(&chunk);
    Damage damage = Damage::none;
    heap.lock.lock();
    uint32_t user = take(chunk, cls, fresh, &damage);
    heap.lock.unlock();
    if (__builtin_expect(damage != Damage::none, 0)) report(damage, "vm_malloc");
    return user ? vm_base + user : nullptr;
}

struct AutoInit {
    AutoInit() { vm_init(); }
} auto_init;

} // namespace

void vm_init() {
    static std::once_flag once;
    std::call_once(once, [] {
        void *p = mmap(nullptr, VM_RESERVED, PROT_NONE,
                       MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE, -1, 0);
        if (p == MAP_FAILED) {
            SDL_LogError(SDL_LOG_CATEGORY_APPLICATION,
                         "vm_init: could not reserve the VM address space\n");
            return;
        }
        __atomic_store_n(&vm_base, (uint8_t *)p, __ATOMIC_RELEASE);
    });
}

void *vm_malloc(size_t size) {
    bool fresh;
    return allocate(size, &fresh);
}

void *vm_calloc(size_t count, size_t size) {
    size_t total;
    if (__builtin_mul_overflow(count, size, &total)) return nullptr;
    bool fresh;
    void *p = allocate(total, &fresh);
    if (p && !fresh) memset(p, 0, total);
    return p;
}

void vm_free(void *p) {
    if (!p) return;
    heap.lock.lock();
    uint32_t user = live_block(p);
    if (user) give_back(user);
    heap.lock.unlock();
    if (!user) report(Damage::bad_pointer, "vm_free");
}

void *vm_realloc(void *p, size_t size) {
    if (!p) return vm_malloc(size);
    if (size == 0) {
        vm_free(p);
        return nullptr;
    }
    if (size > MAX_REQUEST) return nullptr;
    uint32_t need = chunk_for(size);
    size_class(&need);

    heap.lock.lock();
    uint32_t user = live_block(p);
    if (!user) {
        heap.lock.unlock();
        report(Damage::bad_pointer, "vm_realloc");
        return nullptr;
    }
    Header *h = header_of(user);
    uint32_t old = h->size;
    bool keep = need <= old && (old <= 4096 || need >= old / 2);
    if (!keep && need > old && user - HEADER + old == heap.bump &&
        commit_to((uint64_t)user - HEADER + need)) {
        heap.bump = user - HEADER + need;  // the last block grows in place
        if (heap.bump > heap.fresh) heap.fresh = heap.bump;
        heap.allocated += need - old;
        h->size = need;
        keep = true;
    }
    heap.lock.unlock();
    if (keep) return p;

    void *q = vm_malloc(size);
    if (!q) return nullptr;  // the old block stays valid
    size_t old_usable = old - HEADER;
    memcpy(q, p, old_usable < size ? old_usable : size);
    vm_free(p);
    return q;
}

size_t vm_usable_size(const void *p) {
    if (!p) return 0;
    heap.lock.lock();
    uint32_t user = live_block(p);
    size_t n = user ? header_of(user)->size - HEADER : 0;
    heap.lock.unlock();
    return n;
}

size_t vm_committed_bytes() {
    return __atomic_load_n(&vm_top, __ATOMIC_ACQUIRE) - VM_FIRST_ADDRESS;
}

size_t vm_allocated_bytes() {
    heap.lock.lock();
    size_t n = heap.allocated;
    heap.lock.unlock();
    return n;
}
