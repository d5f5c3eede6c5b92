#include "platform/physics/bullet_blocks.h"

#include <LinearMath/btAlignedAllocator.h>

#include <array>
#include <cstdint>
#include <mutex>
#include <new>

namespace engine {
namespace {

// A block is its header, then what Bullet asked for; the header keeps the
// block's size class and, while the block is free, the next free block.
struct alignas(16) Header {
    Header* next_free = nullptr;
    std::uint32_t size_class = 0;
};
constexpr std::uint32_t kLargest = 24;  // classes up to 16 MiB; larger blocks go back at once
constexpr std::uint32_t kUnpooled = UINT32_MAX;

struct Pool {
    std::mutex mutex;  // Bullet may run in more than one world's thread
    std::array<Header*, kLargest + 1> free_lists{};
};

Pool& pool() {
    // Never destroyed: Bullet objects with static lifetime may free after main.
    static Pool* const instance = new Pool;
    return *instance;
}

std::uint32_t size_class(std::size_t bytes) {
    std::uint32_t c = 5;  // 32 bytes, the smallest block
    while ((std::size_t{1} << c) < bytes && c <= kLargest) ++c;
    return c;
}

void* allocate(std::size_t size) {
    const std::size_t wanted = size + sizeof(Header);
    const std::uint32_t c = size_class(wanted);
    Pool& p = pool();
    Header* block = nullptr;
    if (c <= kLargest) {
        std::lock_guard lock(p.mutex);
        block = p.free_lists[c];
        if (block) p.free_lists[c] = block->next_free;
    }
    if (!block) {
        const std::size_t bytes = c <= kLargest ? std::size_t{1} << c : wanted;
        block = static_cast<Header*>(::operator new(bytes));
        block->size_class = c <= kLargest ? c : kUnpooled;
    }
    block->next_free = nullptr;
    return block + 1;
}

void release(void* memory) {
    if (!memory) return;
    Header* block = static_cast<Header*>(memory) - 1;
    if (block->size_class == kUnpooled) {
        ::operator delete(block);
        return;
    }
    Pool& p = pool();
    std::lock_guard lock(p.mutex);
    block->next_free = p.free_lists[block->size_class];
    p.free_lists[block->size_class] = block;
}

const bool installed = [] {
    btAlignedAllocSetCustom(allocate, release);
    return true;
}();

}  // namespace

bool bullet_blocks_installed() { return installed; }

}  // namespace engine
