#include "platform/sdl/pixel_memory.hpp"

#include <SDL.h>
#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <system_error>
#include <thread>
#include <unordered_map>
#include <vector>

namespace sdlfront {

namespace {
constexpr size_t kPixelBlock = 1u << 20;
// Faulting pages in scales with threads up to about this many on the machines tried.
constexpr unsigned kMostFaulters = 4;

struct Blocks {
    std::mutex lock;
    std::unordered_map<void*, size_t> sizes;  // mapping start -> bytes mapped
    std::atomic<size_t> held{0};
    std::atomic<size_t> count{0};
};
Blocks& blocks() {
    static Blocks* b = new Blocks;  // SDL may free after static destructors have run
    return *b;
}

size_t pageSize() {
    static const size_t page = [] {
        long p = sysconf(_SC_PAGESIZE);
        return p > 0 ? static_cast<size_t>(p) : size_t{4096};
    }();
    return page;
}

// Writes a zero into every page of [p, p + n): the kernel gives each its own zeroed page.
void touch(char* p, size_t n) {
    const size_t page = pageSize();
    for (size_t at = 0; at < n; at += page) static_cast<volatile char*>(p)[at] = 0;
}

void faultIn(char* p, size_t n) {
    const unsigned cores = std::max(1u, std::thread::hardware_concurrency());
    const unsigned parts = std::min(cores, kMostFaulters);
    std::vector<std::thread> helpers;
    const size_t page = pageSize();
    const size_t pages = (n + page - 1) / page;
    auto range = [&](unsigned i) {
        const size_t from = pages * i / parts * page,
                     to = std::min(n, pages * (i + 1) / parts * page);
        return std::pair{from, to};
    };
    for (unsigned i = 1; i < parts; ++i) {
        try {
            auto [from, to] = range(i);
            helpers.emplace_back(touch, p + from, to - from);
        } catch (const std::system_error&) {
            // The pages not touched here fault on first use instead.
            break;
        }
    }
    auto [from, to] = range(0);
    touch(p + from, to - from);
    for (auto& t : helpers) t.join();
}

void* mapPixels(size_t bytes) {
    void* p = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (p == MAP_FAILED) return nullptr;
    faultIn(static_cast<char*>(p), bytes);
    Blocks& b = blocks();
    try {
        std::lock_guard guard(b.lock);
        b.sizes.emplace(p, bytes);
    } catch (...) {
        munmap(p, bytes);
        return nullptr;
    }
    b.held += bytes;
    ++b.count;
    return p;
}

// The bytes mapped for p if it is a pixel block, else 0.
size_t mappedSize(void* p) {
    Blocks& b = blocks();
    if (b.count.load(std::memory_order_relaxed) == 0) return 0;
    std::lock_guard guard(b.lock);
    auto it = b.sizes.find(p);
    return it == b.sizes.end() ? 0 : it->second;
}

void unmapPixels(void* p, size_t bytes) {
    Blocks& b = blocks();
    {
        std::lock_guard guard(b.lock);
        b.sizes.erase(p);
    }
    b.held -= bytes;
    --b.count;
    munmap(p, bytes);
}

void* sdlMalloc(size_t size) {
    if (size >= kPixelBlock) {
        if (void* p = mapPixels(size)) return p;
    }
    return std::malloc(size);
}

void* sdlCalloc(size_t n, size_t size) {
    // Fresh mapped pages are zero already.
    if (size != 0 && n >= kPixelBlock / size && n <= SIZE_MAX / size) {
        if (void* p = mapPixels(n * size)) return p;
    }
    return std::calloc(n, size);
}

void sdlFree(void* p) {
    if (!p) return;
    if (size_t bytes = mappedSize(p)) {
        unmapPixels(p, bytes);
    } else {
        std::free(p);
    }
}

void* sdlRealloc(void* p, size_t size) {
    const size_t old = p ? mappedSize(p) : 0;
    // A malloc block stays one, however it grows.
    if (old == 0 && (p || size < kPixelBlock)) return std::realloc(p, size);
    void* grown = sdlMalloc(size);
    if (!grown) return nullptr;  // p stays as it was, as realloc promises
    if (p) {
        std::memcpy(grown, p, std::min(old, size));
        unmapPixels(p, old);
    }
    return grown;
}
}  // namespace

void usePixelMemoryForSdl() {
    SDL_SetMemoryFunctions(sdlMalloc, sdlCalloc, sdlRealloc, sdlFree);
}

size_t pixelMemoryHeld() {
    return blocks().held.load();
}

}  // namespace sdlfront
