// Registration of memory that holds secrets with a process-wide page table.
// The page size here is 0: registration records nothing and no page is locked
// with the operating system, so the wiping of tools::scrubbed is what protects.
#pragma once

#include <cstddef>
#include <cstring>

#include "hoxa/memwipe.h"

namespace hoxa
{
class mlocker
{
public:
  mlocker(void *ptr, std::size_t len);
  ~mlocker();
  mlocker(const mlocker &) = delete;
  mlocker &operator=(const mlocker &) = delete;

  static std::size_t get_page_size();
  static std::size_t get_num_locked_pages();
  static std::size_t get_num_locked_objects();

  static void lock(void *ptr, std::size_t len);
  static void unlock(void *ptr, std::size_t len);

private:
  void *ptr_;
  std::size_t len_;
};

// Has exactly the layout of T; registers its bytes while it lives. Used around
// tools::scrubbed, so destruction unregisters first and then wipes.
template <class T>
struct mlocked : public T
{
  using type = T;

  mlocked() : T()
  {
    std::memset(static_cast<void *>(static_cast<T *>(this)), 0, sizeof(T));
    register_self();
  }

  mlocked(const T &t) : T(t) { register_self(); }
  mlocked(const mlocked &other) : T(other) { register_self(); }
  mlocked &operator=(const mlocked &) = default;
  mlocked &operator=(const T &t)
  {
    T::operator=(t);
    return *this;
  }

  ~mlocked()
  {
    try
    {
      mlocker::unlock(this, sizeof(T));
    }
    catch (...)
    {
    }
  }

private:
  void register_self()
  {
    try
    {
      mlocker::lock(this, sizeof(T));
    }
    catch (...)
    {
      memwipe(static_cast<T *>(this), sizeof(T));
      throw;
    }
  }
};
}  // namespace hoxa
