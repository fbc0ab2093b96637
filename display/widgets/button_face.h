#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace korva {

// The background of gauges and stopped pipes, so they sit on the window like its buttons do.
inline QColor ButtonFace() { return QGuiApplication::palette().color(QPalette::Button); }

}  // namespace korva
