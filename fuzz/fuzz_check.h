#pragma once

#include <cstdio>
#include <cstdlib>

// An invariant a harness holds after every input. A broken one aborts, so libFuzzer keeps the input
// as a finding exactly as it keeps a crash.
#define FUZZ_CHECK(condition)                                                                \
  do {                                                                                       \
    if (!(condition)) {                                                                      \
      std::fprintf(stderr, "%s:%d: invariant broken: %s\n", __FILE__, __LINE__, #condition); \
      std::abort();                                                                          \
    }                                                                                        \
  } while (false)
