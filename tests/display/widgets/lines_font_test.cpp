#include "display/widgets/lines_font.h"

#include <gtest/gtest.h>

#include <QFontMetrics>
#include <QPlainTextEdit>
#include <QStringList>
#include <QTextCursor>

namespace korva {
namespace {

constexpr int kLines = 11;

QFont BoldArial() {
  QFont font(QStringLiteral("Arial"));
  font.setBold(true);
  return font;
}

// Whether eleven lines in the font show in full in a text box as tall as the height, as the status
// boxes are set up: no frame, no margin.
bool ElevenLinesShow(const QFont& font, int height) {
  QPlainTextEdit box;
  box.setFrameShape(QFrame::NoFrame);
  box.document()->setDocumentMargin(0);
  box.setFont(font);
  box.resize(600, height);
  QStringList lines;
  for (int i = 1; i <= kLines; ++i) lines << QStringLiteral("Line %1").arg(i);
  box.setPlainText(lines.join(u'\n'));
  QTextCursor last(box.document());
  last.movePosition(QTextCursor::End);
  return box.cursorRect(last).bottom() < height && QFontMetrics(font).lineSpacing() * kLines <= height;
}

class FontForLinesTest : public testing::TestWithParam<int> {};

// Qt's pixel size sets the em; the lines stand further apart than that.
TEST_P(FontForLinesTest, TakesTheLargestSizeWhoseElevenLinesShow) {
  const int height = GetParam();
  const QFont font = FontForLines(BoldArial(), kLines, height);
  EXPECT_EQ(font.family(), BoldArial().family());
  EXPECT_TRUE(font.bold());
  EXPECT_TRUE(ElevenLinesShow(font, height)) << "pixel size " << font.pixelSize();
  QFont larger = font;
  larger.setPixelSize(font.pixelSize() + 1);
  EXPECT_FALSE(ElevenLinesShow(larger, height)) << "pixel size " << larger.pixelSize();
}

INSTANTIATE_TEST_SUITE_P(BoxHeights, FontForLinesTest, testing::Values(60, 91, 142, 166, 187, 200, 214, 330));

TEST(FontForLinesTinyTest, KeepsOnePixelWhenNothingFits) {
  EXPECT_EQ(FontForLines(BoldArial(), kLines, 3).pixelSize(), 1);
}

}  // namespace
}  // namespace korva
