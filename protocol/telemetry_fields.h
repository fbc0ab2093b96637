/*
 * Lets each export walk the telemetry record by name. VisitTelemetryFields hands the visitor each
 * top-level field, passing each regulator whole as a RegulatorState, and VisitRegulatorFields
 * walks one regulator's fields, so a visitor that receives a RegulatorState can descend with it. A
 * visitor must accept every type passed: RegulatorModel, float, bool, std::int32_t and
 * RegulatorState. This order puts Model first and keeps each regulator's validity flags inside the
 * regulator, unlike the support telemetry text, which moves them to the end.
 */
#pragma once

#include "protocol/telemetry_record.h"

namespace korva {

// Walks the record's fields in declaration order under their own names, so every export
// (command-line JSON, support text, ...) lists the same fields the same way.
template <typename Visitor>
void VisitRegulatorFields(const RegulatorState& r, Visitor&& visit) {
  visit("Model", r.Model);
  visit("Voltage", r.Voltage);
  visit("TachComp", r.TachComp);
  visit("Connected", r.Connected);
  visit("KTRMode", r.KTRMode);
  visit("WarningFault", r.WarningFault);
  visit("Ignition", r.Ignition);
  visit("CriticalFault", r.CriticalFault);
  visit("SettingsFault", r.SettingsFault);
  visit("SlaveMode", r.SlaveMode);
  visit("SettingsBusy", r.SettingsBusy);
  visit("AuxStatus", r.AuxStatus);
  visit("RPMFault", r.RPMFault);
  visit("MeasuredField", r.MeasuredField);
  visit("ChargingStage", r.ChargingStage);
  visit("EngineRPM", r.EngineRPM);
  visit("Side", r.Side);
  visit("SOC", r.SOC);
  visit("Temperature", r.Temperature);
  visit("AlternatorCurrent", r.AlternatorCurrent);
  visit("AlternatorTemperature", r.AlternatorTemperature);
  visit("AlternatorTemperatureValid", r.AlternatorTemperatureValid);
  visit("AlternatorCurrentValid", r.AlternatorCurrentValid);
}

template <typename Visitor>
void VisitTelemetryFields(const TelemetryRecord& t, Visitor&& visit) {
  // The regulators come before the system values, matching the record's declaration.
  visit("Regulator1", t.Regulator1);
  visit("Regulator2", t.Regulator2);
  visit("FRSActive", t.FRSActive);
  visit("FRSValue", t.FRSValue);
  visit("SlaveField", t.SlaveField);
  visit("BatteryVoltage", t.BatteryVoltage);
  visit("BatteryTemperature", t.BatteryTemperature);
  visit("BatteryCurrent", t.BatteryCurrent);
  visit("BMSSOC", t.BMSSOC);
  visit("BMSStatus", t.BMSStatus);
  visit("BatteryTemperatureValid", t.BatteryTemperatureValid);
  visit("BatteryVoltageValid", t.BatteryVoltageValid);
  visit("BatteryCurrentValid", t.BatteryCurrentValid);
  visit("BMSValid", t.BMSValid);
}

}  // namespace korva
