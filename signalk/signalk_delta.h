#pragma once

#include <QJsonObject>
#include <optional>

#include "protocol/telemetry_sample.h"

namespace korva {

// The Signal K delta that says what the sample measured, in the standard's units, on the standard's
// paths; nothing for a sample of no link or one without a single valid value.
std::optional<QJsonObject> SignalKDelta(const TelemetrySample& sample);

}  // namespace korva
