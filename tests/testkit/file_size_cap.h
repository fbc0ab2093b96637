#pragma once

#include <sys/resource.h>

#include <csignal>

namespace korva::testkit {

// Caps the size of files this process writes, so that a write fails part-way through a run the way it
// does on a full disk. The signal that would otherwise end the process is ignored meanwhile.
class FileSizeCap {
 public:
  explicit FileSizeCap(rlim_t bytes) : previousHandler_(std::signal(SIGXFSZ, SIG_IGN)) {
    getrlimit(RLIMIT_FSIZE, &previousLimit_);
    rlimit capped = previousLimit_;
    capped.rlim_cur = bytes;
    setrlimit(RLIMIT_FSIZE, &capped);
  }
  ~FileSizeCap() {
    setrlimit(RLIMIT_FSIZE, &previousLimit_);
    std::signal(SIGXFSZ, previousHandler_);
  }
  FileSizeCap(const FileSizeCap&) = delete;
  FileSizeCap& operator=(const FileSizeCap&) = delete;

 private:
  rlimit previousLimit_{};
  void (*previousHandler_)(int);
};

}  // namespace korva::testkit
