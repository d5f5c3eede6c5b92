/*
 * Checks the block pool behind Bullet's aligned allocator. A freed block must return for the next
 * request of its size and, under AddressSanitizer, be poisoned in between.
 */
#include "platform/physics/bullet_blocks.h"

#include <LinearMath/btAlignedAllocator.h>
#include <gtest/gtest.h>

#include <cstring>

#if defined(__SANITIZE_ADDRESS__)
// GCC defines the macro above, while Clang answers through __has_feature, nested because other
// preprocessors could not parse the call.
#define TEST_ADDRESS_SANITIZER 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define TEST_ADDRESS_SANITIZER 1
#endif
#endif
#ifdef TEST_ADDRESS_SANITIZER
#include <sanitizer/asan_interface.h>
#endif

namespace {

TEST(BulletBlocks, AFreedBlockIsHandedOutAgainForTheSameSize) {
    ASSERT_TRUE(engine::bullet_blocks_installed());
    void* first = btAlignedAlloc(100, 16);
    std::memset(first, 0xab, 100);
    btAlignedFree(first);
    void* second = btAlignedAlloc(100, 16);
    EXPECT_EQ(first, second);
    btAlignedFree(second);
}

#ifdef TEST_ADDRESS_SANITIZER
// The pool must not blind the sanitizer: a block is poisoned while it is free
// and usable again once handed out.
TEST(BulletBlocks, FreeBlocksArePoisoned) {
    auto* block = static_cast<unsigned char*>(btAlignedAlloc(40, 16));
    EXPECT_EQ(__asan_region_is_poisoned(block, 40), nullptr);
    btAlignedFree(block);
    EXPECT_TRUE(__asan_address_is_poisoned(block));
    auto* again = static_cast<unsigned char*>(btAlignedAlloc(40, 16));
    // Stops here on a different block, since the next check would then say nothing about
    // unpoisoning.
    ASSERT_EQ(again, block);
    EXPECT_EQ(__asan_region_is_poisoned(again, 40), nullptr);
    btAlignedFree(again);
}
#endif

}  // namespace
