/*
 * Maps each gauge, pipe and picture id to its control's name. Each name table is kept in enum
 * order, and the id's value is used as an index into it.
 */
#include "display/gauge_ids.h"

namespace korva {

namespace {

// The names must stay in GaugeId's order, and the enum cannot be reordered without the table. An
// entry too few still compiles, and the last id then gets a null name; an entry too many does not
// compile.
constexpr PerGauge<const char*> kGaugeImageNames{
    "PortRegulatorVoltageImage",  "PortRegulatorTempImage",    "PortRegulatorFrsImage",
    "PortAlternatorCurrentImage", "PortAlternatorTempImage",   "PortAlternatorFieldImage",
    "PortTachometerImage",        "BatteryCurrentImage",       "BatteryVoltageImage",
    "BatteryTempImage",           "BatteryStateOfChargeImage", "LoadCurrentImage",
    "StarRegulatorVoltageImage",  "StarRegulatorTempImage",    "StarRegulatorFrsImage",
    "StarAlternatorCurrentImage", "StarAlternatorTempImage",   "StarAlternatorFieldImage",
    "StarTachometerImage"};

constexpr PerPipe<const char*> kPipeImageNames{"PortAlternatorToBatteryPipeImage",
                                               "StarAlternatorToBatteryPipeImage", "BatteryToLoadPipeImage"};

constexpr PerPicture<const char*> kPictureImageNames{"PortRegulatorImage", "LoadImage",
                                                     "StarRegulatorImage", "PortAlternatorImage",
                                                     "BatteryImage",       "StarAlternatorImage"};

}  // namespace

// The id's value is the index, with no range check.
const char* GaugeImageName(GaugeId id) { return kGaugeImageNames[Index(id)]; }

const char* PipeImageName(PipeId id) { return kPipeImageNames[Index(id)]; }

const char* PictureImageName(PictureId id) { return kPictureImageNames[Index(id)]; }

}  // namespace korva
