// The only door to Blitz++: it routes all array storage through the current host.
#pragma once

#include <cstdint>

#include "host/current_host.h"

#define BZ_THREADSAFE
#include <blitz/memblock.h>

// The specialisations must stand before <blitz/array.h> instantiates the blocks.
#define ORU_USE_HOST_STORAGE(Sample)                                                              \
  template <>                                                                                     \
  inline void blitz::MemoryBlock<Sample>::allocate(sizeType length) {                             \
    data_ = dataBlockAddress_ = static_cast<T_type*>(Oru::hostAllocate(length * sizeof(T_type))); \
    allocatedByUs_ = true;                                                                        \
  }                                                                                               \
  template <>                                                                                     \
  inline void blitz::MemoryBlock<Sample>::deallocate() {                                          \
    Oru::hostDeallocate(dataBlockAddress_);                                                       \
  }

ORU_USE_HOST_STORAGE(std::uint8_t)
ORU_USE_HOST_STORAGE(float)
#undef ORU_USE_HOST_STORAGE

#include <blitz/array.h>
