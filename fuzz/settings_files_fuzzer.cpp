// The content of a settings file as `korva-tav-cli settings write` and `diff` read it: a rejected file
// gives no image and says why, and an accepted one is written back as a file that reads as the same
// image and is written again word for word.
#include <QByteArray>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "cli/settings_document.h"
#include "fuzz/fuzz_check.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const QByteArray content =
      QByteArray::fromRawData(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
  std::string problem;
  const std::optional<korva::SettingsImage> image = korva::ReadSettingsDocument(content, problem);
  if (!image) {
    FUZZ_CHECK(!problem.empty());
    return 0;
  }
  FUZZ_CHECK(problem.empty());
  const QByteArray written = korva::SettingsDocument(1, *image);
  const std::optional<korva::SettingsImage> back = korva::ReadSettingsDocument(written, problem);
  FUZZ_CHECK(back && *back == *image && problem.empty());
  FUZZ_CHECK(korva::SettingsDocument(1, *back) == written);
  return 0;
}
