#pragma once

#include <QProcessEnvironment>
#include <QString>

namespace korva {

// Where the support server's exchange lives: the address built into the program, or the one in
// KORVA_TAV_SUPPORT_URL. The message is appended to it as it stands.
QString SupportUrl(const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment());

}  // namespace korva
