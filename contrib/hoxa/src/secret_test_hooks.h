// Hooks that let the tests watch secret memory at release. They exist only in
// the objects built with VORN_TEST_SEAMS, which only test programs link.
#pragma once

#include <cstddef>

namespace hoxa
{
namespace test_hooks
{
// Called with a block of a wipeable string right before it is freed.
using release_hook = void (*)(const void *block, std::size_t capacity);
void set_wipeable_release_hook(release_hook hook) noexcept;

// The page size the registry works with (0 by default: nothing is recorded).
void set_mlocker_page_size(std::size_t page_size);
}  // namespace test_hooks
}  // namespace hoxa
