#pragma once

#include <QColor>
#include <QGuiApplication>
#include <QPalette>

namespace korva {

// The window's face colour: the background of stopped pipes, so they vanish into the window.
inline QColor ButtonFace() { return QGuiApplication::palette().color(QPalette::Window); }

}  // namespace korva
