#include "display/widgets/flow_pipe.h"

#include <gtest/gtest.h>

#include <QSet>
#include <vector>

#include "display/widgets/button_face.h"
#include "tests/display/widgets/widget_test_support.h"

namespace korva {
namespace {

using test::Opaque;
using test::PartOf;
using test::SamePixels;

constexpr int kTileLength = 45;

QImage Shown(FlowPipe& pipe) { return Opaque(pipe.grab().toImage()); }

QRect AlongPipe(FlowPipe::Orientation orientation, int position, int length) {
  return orientation == FlowPipe::Horizontal ? QRect(position, 0, length, 19)
                                             : QRect(0, position, 19, length);
}

class PipeFixture {
 protected:
  explicit PipeFixture(FlowPipe::Orientation orientation) : orientation_(orientation), pipe_(orientation) {
    pipe_.resize(orientation == FlowPipe::Horizontal ? QSize(200, 19) : QSize(19, 100));
  }

  // Whole tiles from the offset on, the last cut off at the pipe's end.
  void ExpectTilesFromOffset() {
    const QImage shown = Shown(pipe_);
    for (int i = 0; i <= pipe_.TileCount; ++i) {
      const QRect tile = AlongPipe(orientation_, pipe_.Offset + i * kTileLength, kTileLength);
      const QRect visible = tile & pipe_.rect();
      if (visible.isEmpty()) continue;
      EXPECT_TRUE(SamePixels(PartOf(shown, visible), PartOf(pipe_.Tile, visible.translated(-tile.topLeft()))))
          << "tile " << i;
    }
  }

  FlowPipe::Orientation orientation_;
  FlowPipe pipe_;
};

class FlowPipeTest : public testing::Test, public PipeFixture {
 protected:
  FlowPipeTest() : PipeFixture(FlowPipe::Horizontal) {}
};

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
  ExpectTilesFromOffset();

  QSet<QRgb> colours;
  for (int x = 0; x < pipe_.Tile.width(); ++x) colours.insert(pipe_.Tile.pixel(x, pipe_.Tile.height() / 2));
  EXPECT_GT(colours.size(), 5) << "the artwork's glow runs along the tile";
}

TEST_F(FlowPipeTest, VerticalPipeCountsTilesDownItsHeight) {
  FlowPipe vertical(FlowPipe::Vertical);
  vertical.resize(19, 100);
  vertical.InitPipe();
  EXPECT_EQ(vertical.TileCount, 2);
  EXPECT_EQ(vertical.Tile.deviceIndependentSize(), QSizeF(19, 45));
}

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

struct RateCase {
  const char* Name;
  int Rate;
  int RateKept;
  std::vector<int> Offsets;
};

class PipeStepTest : public testing::TestWithParam<std::tuple<FlowPipe::Orientation, RateCase>>,
                     public PipeFixture {
 protected:
  PipeStepTest() : PipeFixture(std::get<0>(GetParam())) {}
};

TEST_P(PipeStepTest, MovesThePatternByTheRateWithinOneTile) {
  const RateCase& c = std::get<1>(GetParam());
  pipe_.InitPipe();
  pipe_.Running = true;
  pipe_.Rate = c.Rate;
  for (const int offset : c.Offsets) {
    const QImage before = Shown(pipe_);
    pipe_.PipeStep();
    EXPECT_EQ(pipe_.Rate, c.RateKept);
    EXPECT_EQ(pipe_.Offset, offset);
    ExpectTilesFromOffset();
    const QRect kept = AlongPipe(orientation_, 0, offset);
    EXPECT_TRUE(SamePixels(PartOf(Shown(pipe_), kept), PartOf(before, kept)))
        << "the strip before the offset keeps what it held";
  }
}

INSTANTIATE_TEST_SUITE_P(
    Rates, PipeStepTest,
    testing::Combine(testing::Values(FlowPipe::Horizontal, FlowPipe::Vertical),
                     testing::Values(RateCase{"Still", 0, 0, {0, 0, 0}},
                                     RateCase{"Forward", 10, 10, {10, 20, 30, 40, 0, 10}},
                                     RateCase{"Backward", -10, -10, {45, 35, 25, 15, 5, 45}},
                                     RateCase{"ForwardFasterThanATile", 100, 45, {45, 0, 45}},
                                     RateCase{"BackwardFasterThanATile", -100, -45, {45, 0, 45}})),
    [](const testing::TestParamInfo<PipeStepTest::ParamType>& param) {
      return std::string(std::get<0>(param.param) == FlowPipe::Horizontal ? "Horizontal" : "Vertical") +
             std::get<1>(param.param).Name;
    });

}  // namespace
}  // namespace korva
