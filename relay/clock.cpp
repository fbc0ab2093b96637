/*
 * Reads the wall clock as whole milliseconds since the Unix epoch.
 */
#include "relay/clock.h"

#include <chrono>

namespace korva::relay {

Millis SystemMillis() {
  using namespace std::chrono;
  return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

}  // namespace korva::relay
