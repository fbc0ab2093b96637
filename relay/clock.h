#pragma once

#include <cstdint>
#include <functional>

namespace korva::relay {

// Milliseconds since the Unix epoch. The relay reads the time only through a Clock, so tests can move
// it on at will.
using Millis = std::int64_t;
using Clock = std::function<Millis()>;

Millis SystemMillis();

}  // namespace korva::relay
