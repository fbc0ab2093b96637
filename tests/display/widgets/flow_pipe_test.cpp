/*
 * Tests the animated flow pipe: a strip 19 pixels thick tiled along its length with a 45-pixel
 * artwork tile, whose tiles start at Offset. InitPipe builds the tile, resets to a still pipe and
 * leaves one timer running at 100 ms. Each PipeStep moves Offset by Rate while Running, limited to
 * a third of a tile either way, and ReleasePipe stops the timer and drops the tile. The fixture
 * compares the grabbed picture with the tile at each offset, looks for gaps, and counts paint
 * events to see that an unchanged picture is not repainted.
 */
#include "display/widgets/flow_pipe.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QSet>
#include <algorithm>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "display/widgets/button_face.h"
#include "tests/display/widgets/widget_test_support.h"

namespace korva {
namespace {

using test::Opaque;
using test::PartOf;
using test::SamePixels;

constexpr int kTileLength = 45;

// Grabs what the widget paints, through Opaque, for pixel comparison.
QImage Shown(FlowPipe& pipe) { return Opaque(pipe.grab().toImage()); }

// A stretch of the pipe starting at position and running length pixels along its axis, across its
// full 19-pixel thickness.
QRect AlongPipe(FlowPipe::Orientation orientation, int position, int length) {
  return orientation == FlowPipe::Horizontal ? QRect(position, 0, length, 19)
                                             : QRect(0, position, 19, length);
}

class PipeFixture {
 protected:
  explicit PipeFixture(FlowPipe::Orientation orientation) : orientation_(orientation), pipe_(orientation) {
    pipe_.resize(orientation == FlowPipe::Horizontal ? QSize(200, 19) : QSize(19, 100));
  }

  int Length() const { return orientation_ == FlowPipe::Horizontal ? pipe_.width() : pipe_.height(); }

  // Whole tiles from one tile before the offset to past the pipe's end, cut off at both ends, so the
  // pipe shows nothing but tiles whatever the offset and whatever it showed before.
  void ExpectTiledFromOffset() {
    const QImage shown = Shown(pipe_);
    // At offset 5 on a 200-pixel pipe, tiles start at −40, 5, 50, 95, 140 and 185. The first shows
    // only its last 5 pixels and the last shows only its first 15.
    for (int start = pipe_.Offset - kTileLength; start < Length(); start += kTileLength) {
      const QRect tile = AlongPipe(orientation_, start, kTileLength);
      const QRect visible = tile & pipe_.rect();
      if (visible.isEmpty()) continue;
      // The visible part is moved into the tile's own coordinates to pick the matching part of
      // Tile.
      EXPECT_TRUE(SamePixels(PartOf(shown, visible), PartOf(pipe_.Tile, visible.translated(-tile.topLeft()))))
          << "tile from " << start << " at offset " << pipe_.Offset;
    }
  }

  // No device pixel along the pipe's middle is the bare window face a gap between tiles would show.
  void ExpectNoGap() {
    const QImage shown = Shown(pipe_);
    const bool horizontal = orientation_ == FlowPipe::Horizontal;
    const int length = horizontal ? shown.width() : shown.height();
    for (int along = 0; along < length; ++along) {
      // The grabbed image is in device pixels, so its own size gives the middle row.
      const QPoint middle = horizontal ? QPoint(along, shown.height() / 2) : QPoint(shown.width() / 2, along);
      ASSERT_NE(shown.pixel(middle), ButtonFace().rgb())
          << "gap at device pixel " << along << " with offset " << pipe_.Offset;
    }
  }

  // What showed at each place along the pipe now shows `step` pixels further on.
  testing::AssertionResult MovedBy(const QImage& before, const QImage& after, int step) const {
    // Step 10 on a 200-pixel pipe compares after[10..200) with before[0..190). Step −10 compares
    // after[0..190) with before[10..200).
    const int kept = Length() - std::abs(step);
    return SamePixels(PartOf(after, AlongPipe(orientation_, std::max(0, step), kept)),
                      PartOf(before, AlongPipe(orientation_, std::max(0, -step), kept)));
  }

  FlowPipe::Orientation orientation_;
  FlowPipe pipe_;
};

class FlowPipeTest : public testing::Test, public PipeFixture {
 protected:
  FlowPipeTest() : PipeFixture(FlowPipe::Horizontal) {}
};

// Running, rate and offset are set first to show that InitPipe clears them. 4 is 200 divided by 45
// with the remainder dropped.
TEST_F(FlowPipeTest, InitPipeBuildsAStillPipeFromTheArtwork) {
  pipe_.Running = true;
  pipe_.Rate = 7;
  pipe_.Offset = 30;
  pipe_.InitPipe();
  EXPECT_EQ(pipe_.TileCount, 4);
  EXPECT_EQ(pipe_.Offset, 0);
  EXPECT_EQ(pipe_.Rate, 0);
  EXPECT_FALSE(pipe_.Running);
  EXPECT_EQ(pipe_.Tile.deviceIndependentSize(), QSizeF(45, 19));
  EXPECT_EQ(pipe_.Tile.devicePixelRatio(), pipe_.devicePixelRatioF());
  ExpectTiledFromOffset();
  ExpectNoGap();

  // A tile of one flat colour would hide movement, so the middle row must hold more than five
  // colours.
  QSet<QRgb> colours;
  for (int x = 0; x < pipe_.Tile.width(); ++x) colours.insert(pipe_.Tile.pixel(x, pipe_.Tile.height() / 2));
  EXPECT_GT(colours.size(), 5) << "the artwork's glow runs along the tile";
}

TEST_F(FlowPipeTest, VerticalPipeCountsTilesDownItsHeight) {
  FlowPipe vertical(FlowPipe::Vertical);
  vertical.resize(19, 100);
  vertical.InitPipe();
  // 100 divided by 45 with the remainder dropped.
  EXPECT_EQ(vertical.TileCount, 2);
  EXPECT_EQ(vertical.Tile.deviceIndependentSize(), QSizeF(19, 45));
}

// Fifty rebuilds still leave one QTimer child at 100 ms, ten steps a second.
TEST_F(FlowPipeTest, ReLayingOutKeepsExactlyOneTimerAtTheSameSpeed) {
  for (int i = 0; i < 50; ++i) pipe_.InitPipe();
  EXPECT_EQ(pipe_.findChildren<QTimer*>().size(), 1);
  EXPECT_TRUE(pipe_.Timer.isActive());
  EXPECT_EQ(pipe_.Timer.interval(), 100);
}

TEST_F(FlowPipeTest, ReleaseStopsTheAnimationAndFreesTheTile) {
  pipe_.InitPipe();
  pipe_.ReleasePipe();
  EXPECT_FALSE(pipe_.Timer.isActive());
  EXPECT_TRUE(pipe_.Tile.isNull());
}

// The pipe flows for one step before stopping, so the blank strip is checked after it has shown
// tiles.
TEST_F(FlowPipeTest, StoppedPipeIsAnEmptyStrip) {
  pipe_.InitPipe();
  pipe_.Running = true;
  pipe_.Rate = 10;
  pipe_.PipeStep();
  pipe_.Running = false;
  pipe_.PipeStep();
  QImage blank(Shown(pipe_).size(), QImage::Format_RGB32);
  blank.fill(ButtonFace());
  EXPECT_TRUE(SamePixels(Shown(pipe_), blank));
}

// Counts the paints a widget gets.
class PaintCounter : public QObject {
 public:
  int Paints = 0;

 protected:
  bool eventFilter(QObject*, QEvent* event) override {
    if (event->type() == QEvent::Paint) ++Paints;
    // False lets the paint still reach the widget.
    return false;
  }
};

// Ten steps a second on three pipes: one that shows what it showed before is not painted again.
TEST_F(FlowPipeTest, RepaintsOnlyWhenThePictureChanges) {
  pipe_.InitPipe();
  pipe_.show();
  QCoreApplication::processEvents();
  PaintCounter counter;
  pipe_.installEventFilter(&counter);
  const auto paintsAfterSteps = [&](bool running, int rate) {
    pipe_.Running = running;
    pipe_.Rate = rate;
    counter.Paints = 0;
    for (int i = 0; i < 3; ++i) {
      pipe_.PipeStep();
      QCoreApplication::processEvents();
    }
    return counter.Paints;
  };
  EXPECT_EQ(paintsAfterSteps(true, 0), 0) << "still";
  EXPECT_EQ(paintsAfterSteps(true, 10), 3) << "flowing";
  // One paint to clear the strip, then none while it stays blank.
  EXPECT_EQ(paintsAfterSteps(false, 10), 1) << "stopped";
  // One paint to bring the tiles back, then none at rate 0.
  EXPECT_EQ(paintsAfterSteps(true, 0), 1) << "set running again, still";
}

struct RateCase {
  const char* Name;
  int Rate;
  // Pixels the pattern moves on each step: the rate, limited to a third of a tile.
  int Step;
  std::vector<int> Offsets;
};

// Failure messages name the case rather than dump its bytes.
void PrintTo(const RateCase& c, std::ostream* out) { *out << c.Name; }

std::string OrientationName(FlowPipe::Orientation orientation) {
  return orientation == FlowPipe::Horizontal ? "Horizontal" : "Vertical";
}

class PipeStepTest : public testing::TestWithParam<std::tuple<FlowPipe::Orientation, RateCase>>,
                     public PipeFixture {
 protected:
  PipeStepTest() : PipeFixture(std::get<0>(GetParam())) {}
};

TEST_P(PipeStepTest, MovesThePatternByTheRateInItsDirection) {
  const RateCase& c = std::get<1>(GetParam());
  pipe_.InitPipe();
  pipe_.Running = true;
  pipe_.Rate = c.Rate;
  for (const int offset : c.Offsets) {
    const QImage before = Shown(pipe_);
    pipe_.PipeStep();
    EXPECT_EQ(pipe_.Rate, c.Rate) << "the rate is the display's, kept as given";
    EXPECT_EQ(pipe_.Offset, offset);
    ExpectTiledFromOffset();
    const QImage after = Shown(pipe_);
    EXPECT_TRUE(MovedBy(before, after, c.Step));
    // A step of zero leaves the picture unchanged, and any other step must change it.
    EXPECT_EQ(static_cast<bool>(SamePixels(after, before)), c.Step == 0)
        << "a flowing pipe visibly moves on every step";
  }
}

// Two values taking turns, or a step of a whole tile, would show a still or flickering pipe: every
// step of a flowing pipe moves the offset on by the same amount round the tile.
TEST_P(PipeStepTest, EveryStepMovesTheOffsetEvenlyRoundTheTile) {
  const RateCase& c = std::get<1>(GetParam());
  pipe_.InitPipe();
  pipe_.Running = true;
  pipe_.Rate = c.Rate;
  for (int i = 0; i < 2 * kTileLength; ++i) {
    const int before = pipe_.Offset;
    pipe_.PipeStep();
    ASSERT_GE(pipe_.Offset, 0);
    ASSERT_LT(pipe_.Offset, kTileLength);
    // Both differences are taken round the tile. Backward 10 from offset 5 reaches 40: (40 − 5)
    // mod 45 is 35, and so is −10 mod 45.
    ASSERT_EQ(((pipe_.Offset - before) % kTileLength + kTileLength) % kTileLength,
              (c.Step % kTileLength + kTileLength) % kTileLength)
        << "step " << i << " from " << before;
  }
}

// Forward 10 from 0 runs 10, 20, 30, 40, then 50 − 45 = 5. Backward 10 runs 35, 25, 15, 5, then −5
// + 45 = 40. Rate 22 steps 15 and wraps 45 to 0.
INSTANTIATE_TEST_SUITE_P(
    Rates, PipeStepTest,
    testing::Combine(testing::Values(FlowPipe::Horizontal, FlowPipe::Vertical),
                     testing::Values(RateCase{"Still", 0, 0, {0, 0, 0}},
                                     RateCase{"Creeping", 1, 1, {1, 2, 3}},
                                     RateCase{"Forward", 10, 10, {10, 20, 30, 40, 5, 15}},
                                     RateCase{"Backward", -10, -10, {35, 25, 15, 5, 40, 30}},
                                     RateCase{"BackwardCreeping", -1, -1, {44, 43, 42}},
                                     RateCase{"Forward22", 22, 15, {15, 30, 0, 15}},
                                     RateCase{"Forward23", 23, 15, {15, 30, 0, 15}},
                                     RateCase{"Forward300Amps", 30, 15, {15, 30, 0, 15}},
                                     RateCase{"Forward44", 44, 15, {15, 30, 0, 15}},
                                     RateCase{"ForwardOneTile", 45, 15, {15, 30, 0, 15}},
                                     RateCase{"ForwardFasterThanATile", 100, 15, {15, 30, 0, 15}},
                                     RateCase{"BackwardOneTile", -45, -15, {30, 15, 0, 30}},
                                     RateCase{"Backward3000Amps", -300, -15, {30, 15, 0, 30}})),
    [](const testing::TestParamInfo<PipeStepTest::ParamType>& param) {
      // Names such as HorizontalForward22, joining orientation and case.
      return OrientationName(std::get<0>(param.param)) + std::get<1>(param.param).Name;
    });

class PipeRestartTest : public testing::TestWithParam<FlowPipe::Orientation>, public PipeFixture {
 protected:
  PipeRestartTest() : PipeFixture(GetParam()) {}
};

// A pipe stopped and set running again, or rebuilt while it ran, shows tiles from end to end at once.
TEST_P(PipeRestartTest, LeavesNoGapAtAnyOffset) {
  pipe_.InitPipe();
  pipe_.Running = true;
  pipe_.Rate = 7;
  pipe_.PipeStep();
  pipe_.Running = false;
  pipe_.PipeStep();
  pipe_.Running = true;
  for (int i = 0; i < 10; ++i) {
    pipe_.PipeStep();
    ExpectNoGap();
    ExpectTiledFromOffset();
  }
  pipe_.InitPipe();
  pipe_.Running = true;
  pipe_.Rate = -7;
  for (int i = 0; i < 10; ++i) {
    pipe_.PipeStep();
    ExpectNoGap();
    ExpectTiledFromOffset();
  }
}

INSTANTIATE_TEST_SUITE_P(Orientations, PipeRestartTest,
                         testing::Values(FlowPipe::Horizontal, FlowPipe::Vertical),
                         [](const testing::TestParamInfo<FlowPipe::Orientation>& param) {
                           return OrientationName(param.param);
                         });

}  // namespace
}  // namespace korva
