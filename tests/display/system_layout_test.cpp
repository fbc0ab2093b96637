/*
 * Tests LayOutSystem, which places the six pictures, the gauges, the pipes and the two regulator
 * status boxes in a window of a given size, for a pair of regulator-present flags. Most
 * expectations are exact rectangles for a 1200 by 800 window, whose numbers describe three columns
 * 400 wide and two rows 400 high. Others cover a single regulator, fractional offsets and edges
 * left of the window. The last cases compare each status box with the regulator screen as
 * ScreenOnWindow finds it from the fitted artwork.
 */
#include "display/system_layout.h"

#include <gtest/gtest.h>

#include <QRectF>
#include <string>
#include <utility>

namespace korva {
namespace {

constexpr QSize kClient{1200, 800};

// Gauges are square, so one corner and a side fix each one.
QRect Square(int left, int top, int size) { return {left, top, size, size}; }

// Runs the same expectations with both regulators present and with neither, which must lay out
// alike.
class SystemLayoutBothOrNeitherTest : public testing::TestWithParam<RegulatorPresence> {};

TEST_P(SystemLayoutBothOrNeitherTest, ThreeEvenColumns) {
  const SystemLayout layout = LayOutSystem(kClient, GetParam());
  // Each picture is 340 square, inset 30 in its 400 by 400 cell; the columns start at 0, 400 and
  // 800, and the rows at 0 and 400.
  const PerPicture<QRect> pictures{QRect(30, 30, 340, 340),   QRect(430, 30, 340, 340),
                                   QRect(830, 30, 340, 340),  QRect(30, 430, 340, 340),
                                   QRect(430, 430, 340, 340), QRect(830, 430, 340, 340)};
  EXPECT_EQ(layout.Pictures, pictures);
}

TEST_P(SystemLayoutBothOrNeitherTest, RegulatorGaugesAndStatusBoxes) {
  const SystemLayout layout = LayOutSystem(kClient, GetParam());
  // Three 124-wide gauges make 372, centred in the 400 column with 14 to spare each side: 14, 138
  // and 262 on the Port side, and the same plus 800 on the Star side.
  EXPECT_EQ(At(layout.Gauges, GaugeId::PortRegulatorVoltage), Square(14, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::PortRegulatorTemp), Square(138, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::PortRegulatorFrs), Square(262, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::StarRegulatorVoltage), Square(814, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::StarRegulatorTemp), Square(938, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::StarRegulatorFrs), Square(1062, 45, 124));
  // The regulator artwork is 340 x 283.3 in its cell, 28.3 below the top; its screen, padded, runs
  // from (60, 186) to (540, 438) in the artwork.
  EXPECT_EQ(layout.PortMessages, QRect(64, 164, 272, 142));
  EXPECT_EQ(layout.StarMessages, QRect(864, 164, 272, 142));
}

TEST_P(SystemLayoutBothOrNeitherTest, GaugeBlocksMeetAtTheirCellsCentres) {
  const SystemLayout layout = LayOutSystem(kClient, GetParam());
  // The load current gauge stands alone, centred on the middle column at 600 (532 + 68).
  EXPECT_EQ(At(layout.Gauges, GaugeId::LoadCurrent), Square(532, 64, 136));
  // Each alternator and the battery get a two-by-two block of 136 squares whose inner corners meet
  // at the cell's centre, e.g. 64 + 136 = 200 and 464 + 136 = 600 for the Port alternator.
  const struct {
    GaugeId Id;
    QRect Expected;
  } blocks[] = {
      {GaugeId::PortAlternatorTemp, Square(64, 464, 136)},
      {GaugeId::PortAlternatorField, Square(200, 464, 136)},
      {GaugeId::PortAlternatorCurrent, Square(64, 600, 136)},
      {GaugeId::PortTachometer, Square(200, 600, 136)},
      {GaugeId::BatteryTemp, Square(464, 464, 136)},
      {GaugeId::BatteryCurrent, Square(600, 464, 136)},
      {GaugeId::BatteryVoltage, Square(464, 600, 136)},
      {GaugeId::BatteryStateOfCharge, Square(600, 600, 136)},
      {GaugeId::StarAlternatorTemp, Square(864, 464, 136)},
      {GaugeId::StarAlternatorField, Square(1000, 464, 136)},
      {GaugeId::StarAlternatorCurrent, Square(864, 600, 136)},
      {GaugeId::StarTachometer, Square(1000, 600, 136)},
  };
  for (const auto& [id, expected] : blocks) EXPECT_EQ(At(layout.Gauges, id), expected) << GaugeImageName(id);
}

TEST_P(SystemLayoutBothOrNeitherTest, PipesBridgeTheGaps) {
  const SystemLayout layout = LayOutSystem(kClient, GetParam());
  // The two horizontal pipes fill the 60 gaps between pictures, 370 to 430 and 770 to 830, 19 high
  // from 590, so they sit on the bottom row's centre at 600. The third crosses the gap between the
  // rows, 370 to 430.
  const PerPipe<QRect> pipes{QRect(370, 590, 60, 19), QRect(770, 590, 60, 19), QRect(590, 370, 19, 60)};
  EXPECT_EQ(layout.Pipes, pipes);
}

INSTANTIATE_TEST_SUITE_P(Presence, SystemLayoutBothOrNeitherTest,
                         testing::Values(RegulatorPresence{true, true}, RegulatorPresence{false, false}),
                         [](const auto& param) {
                           // Naming from first alone is enough, because the two values already
                           // differ there.
                           return std::string(param.param.first ? "Both" : "Neither");
                         });

TEST(SystemLayoutTest, OnlyRegulator1CentresPortAndMiddleColumns) {
  // With only the first regulator the columns sit 600 apart and the Port picture is centred at
  // 300. The Star column starts at 1230, past the 1200 edge, and its pipe runs from 1070 to 1230.
  const SystemLayout layout = LayOutSystem(kClient, {true, false});
  const PerPicture<QRect> pictures{QRect(130, 30, 340, 340),  QRect(730, 30, 340, 340),
                                   QRect(1230, 30, 340, 340), QRect(130, 430, 340, 340),
                                   QRect(730, 430, 340, 340), QRect(1230, 430, 340, 340)};
  EXPECT_EQ(layout.Pictures, pictures);
  EXPECT_EQ(At(layout.Gauges, GaugeId::PortRegulatorVoltage), Square(114, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::PortTachometer), Square(300, 600, 136));
  EXPECT_EQ(At(layout.Gauges, GaugeId::LoadCurrent), Square(832, 64, 136));
  EXPECT_EQ(layout.PortMessages, QRect(164, 164, 272, 142));
  const PerPipe<QRect> pipes{QRect(470, 590, 260, 19), QRect(1070, 590, 160, 19), QRect(890, 370, 19, 60)};
  EXPECT_EQ(layout.Pipes, pipes);
}

TEST(SystemLayoutTest, OnlyRegulator2PushesThePortColumnOffToTheLeft) {
  // With only the second regulator, the middle and Star columns take the places the Port and
  // middle ones had above. The Port column is pushed to -570, left of the window, with its pipe
  // starting at -230.
  const SystemLayout layout = LayOutSystem(kClient, {false, true});
  const PerPicture<QRect> pictures{QRect(-570, 30, 340, 340), QRect(130, 30, 340, 340),
                                   QRect(730, 30, 340, 340),  QRect(-570, 430, 340, 340),
                                   QRect(130, 430, 340, 340), QRect(730, 430, 340, 340)};
  EXPECT_EQ(layout.Pictures, pictures);
  EXPECT_EQ(At(layout.Gauges, GaugeId::PortRegulatorVoltage), Square(-586, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::StarRegulatorFrs), Square(962, 45, 124));
  EXPECT_EQ(At(layout.Gauges, GaugeId::StarAlternatorTemp), Square(764, 464, 136));
  EXPECT_EQ(layout.StarMessages, QRect(764, 164, 272, 142));
  const PerPipe<QRect> pipes{QRect(-230, 590, 360, 19), QRect(470, 590, 260, 19), QRect(290, 370, 19, 60)};
  EXPECT_EQ(layout.Pipes, pipes);
}

// 1003 / 2 + 1003 / 12 is 585.08: whole-number offsets would give 584.
TEST(SystemLayoutTest, OffsetsAreAddedAsRealNumbers) {
  // The Load picture and the pipe ending at its left edge, 392 + 218 = 610, both carry that
  // fraction.
  const SystemLayout layout = LayOutSystem({1003, 800}, {true, false});
  EXPECT_EQ(At(layout.Pictures, PictureId::PortRegulator), QRect(108, 30, 284, 340));
  EXPECT_EQ(At(layout.Pictures, PictureId::Load), QRect(610, 30, 284, 340));
  EXPECT_EQ(At(layout.Pipes, PipeId::PortAlternatorToBattery), QRect(392, 590, 218, 19));
}

// The Port column at -500.5 starts at -500, not -501: edges truncate toward zero.
TEST(SystemLayoutTest, OffScreenEdgesTruncateTowardZero) {
  // A negative edge (Port) and a positive one (Battery) are checked, with a pipe from -191 to the
  // Battery's left edge, -191 + 298 = 107.
  const SystemLayout layout = LayOutSystem({1001, 801}, {false, true});
  EXPECT_EQ(At(layout.Pictures, PictureId::PortRegulator), QRect(-476, 30, 285, 340));
  EXPECT_EQ(At(layout.Pictures, PictureId::Battery), QRect(107, 430, 285, 340));
  EXPECT_EQ(At(layout.Pipes, PipeId::PortAlternatorToBattery), QRect(-191, 590, 298, 19));
}

// The regulator artwork's inset screen where the picture shows it, fitted as the pictures are drawn.
QRectF ScreenOnWindow(const QRect& picture) {
  // The scale is the fitted width over the artwork's own width; the screen's offset and size are
  // scaled by it, then added to the picture's corner and to the artwork's offset inside the
  // picture.
  const QRectF artwork = FitArtwork(kPictureArtworkSize, picture.size());
  const qreal scale = artwork.width() / kPictureArtworkSize.width();
  return {QPointF(picture.topLeft()) + artwork.topLeft() + kRegulatorScreen.topLeft() * scale,
          kRegulatorScreen.size() * scale};
}

struct StatusBoxCase {
  QSize Client;
  RegulatorPresence Presence;
};

class StatusBoxTest : public testing::TestWithParam<StatusBoxCase> {};

// Clear of the screws, the frame and the coloured bar at every size, yet filling the screen.
TEST_P(StatusBoxTest, LiesOnTheRegulatorsInsetScreen) {
  const SystemLayout layout = LayOutSystem(GetParam().Client, GetParam().Presence);
  for (const auto& [picture, box] : {std::pair{PictureId::PortRegulator, layout.PortMessages},
                                     std::pair{PictureId::StarRegulator, layout.StarMessages}}) {
    const QRectF screen = ScreenOnWindow(At(layout.Pictures, picture));
    const QRectF placed(box);
    EXPECT_TRUE(screen.contains(placed))
        << PictureImageName(picture) << " box (" << placed.left() << ", " << placed.top() << ")-("
        << placed.right() << ", " << placed.bottom() << ") on screen (" << screen.left() << ", "
        << screen.top() << ")-(" << screen.right() << ", " << screen.bottom() << ")";
    EXPECT_GE(placed.width(), screen.width() * 0.9) << PictureImageName(picture);
    EXPECT_GE(placed.height(), screen.height() * 0.9) << PictureImageName(picture);
  }
}

// Wide, tall and odd sizes, plus the 1200 by 800 window and both fractional cases above, so
// rounding cannot push a box off its screen at any of them.
INSTANTIATE_TEST_SUITE_P(
    WindowSizes, StatusBoxTest,
    testing::Values(StatusBoxCase{{1920, 1053}, {true, true}}, StatusBoxCase{{1024, 741}, {true, true}},
                    StatusBoxCase{{1200, 800}, {true, true}}, StatusBoxCase{{800, 573}, {false, false}},
                    StatusBoxCase{{2560, 1413}, {true, true}}, StatusBoxCase{{1003, 800}, {true, false}},
                    StatusBoxCase{{1001, 801}, {false, true}}, StatusBoxCase{{700, 1000}, {true, true}},
                    StatusBoxCase{{1900, 500}, {true, true}}),
    [](const testing::TestParamInfo<StatusBoxCase>& param) {
      // Builds names such as 1003x800Port, 1920x1053PortStar or 800x573, kept to the letters and
      // digits gtest accepts in case names.
      const StatusBoxCase& c = param.param;
      return std::to_string(c.Client.width()) + "x" + std::to_string(c.Client.height()) +
             (c.Presence.first ? "Port" : "") + (c.Presence.second ? "Star" : "");
    });

}  // namespace
}  // namespace korva
