#include "protocol/telemetry_record.h"

namespace korva {

const char* RegulatorModelName(RegulatorModel model) {
  switch (model) {
    case RegulatorModel::KTR:
      return "KTR";
    case RegulatorModel::VSX:
      return "VSX";
    case RegulatorModel::ZENA:
      return "ZENA";
  }
  return "KTR";
}

}  // namespace korva
