#pragma once

#include <chrono>
#include <optional>

#include "protocol/telemetry_record.h"

namespace korva {

// One record of a recording, and how long after it the next one was recorded.
struct RecordedRecord {
  TelemetryRecord Record;
  std::chrono::milliseconds SpacingToNext{0};
};

// Telemetry recorded earlier, played back record by record in place of a live link.
class RecordedTelemetry {
 public:
  virtual ~RecordedTelemetry() = default;
  // The next record; nothing once the recording is over.
  virtual std::optional<RecordedRecord> Next() = 0;
};

}  // namespace korva
