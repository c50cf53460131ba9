#pragma once

#include "oru_pellum/oru_pellum.h"

namespace Oru {

// Frees the last call's message and clears its code.
void clearError(EntryResult& result) noexcept;

// Turns the exception being handled into a code and, where it has one, a message.
void reportCurrentException(EntryResult& result) noexcept;

}  // namespace Oru
