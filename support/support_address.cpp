/*
 * Returns the support address: KORVA_TAV_SUPPORT_URL when non-empty, otherwise the built-in
 * KORVA_SUPPORT_URL.
 */
#include "support/support_address.h"

namespace korva {

QString SupportUrl(const QProcessEnvironment& environment) {
  const QString chosen = environment.value(QStringLiteral("KORVA_TAV_SUPPORT_URL"));
  return chosen.isEmpty() ? QStringLiteral(KORVA_SUPPORT_URL) : chosen;
}

}  // namespace korva
