/*
 * Checks images as containers of planes, then the color conversions, blends and per-pixel formulas
 * that work on them. Most tests feed one pixel or a short row and compare it with results worked
 * out by hand. The last one instead runs each formula on whole planes and again on single samples,
 * and expects the same answer.
 */
#include "host/exceptions.h"
#include "image/blends.h"
#include "image/compose.h"
#include "image/formulas.h"
#include "image/hsv.h"
#include "image/luma.h"
#include "image/ycbcr.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

using Images = WithHost;

TEST_F(Images, NeverShareSamplesWithTheirSources) {
  Plane plane = planeOf(1, {1});
  Image image("RGB", {plane, planeOf(1, {2}), planeOf(1, {3})});
  const Image copy = image;
  const std::vector<Image> pieces = image.split();
  // Both writes come after the copy and the split. The write to `plane` reaches nobody, and the
  // one to the second band shows only in `image` itself.
  plane(0, 0) = image.planes[1](0, 0) = 9;
  EXPECT_EQ(bytesOf(image), (Bytes{1, 9, 3}));
  EXPECT_EQ(bytesOf(copy), (Bytes{1, 2, 3}));
  EXPECT_EQ(pieces[1].mode, "L");
  EXPECT_EQ(bytesOf(pieces[1]), Bytes{2});
  EXPECT_EQ(Image("RGBA", 2, 3).bands, 4);
  EXPECT_THROW(Image("CMYK", 1, 1), Exception);
}

TEST_F(Images, CopyAndBlendKeepTheDestinationsMode) {
  Image color = pixelOf({1, 2, 3});
  Image grey = pixelOf({200});
  // A color source does not fit a grey destination, so neither this copy nor the blend after it
  // changes the 200. The other way round, grey is repeated in all three bands.
  copyPixels(pixelOf({7, 7, 7}), grey);
  blendImages(color, grey, 0.5f);
  EXPECT_EQ(bytesOf(grey), Bytes{200});
  copyPixels(grey, color);
  EXPECT_EQ(bytesOf(color), (Bytes{200, 200, 200}));
  // The factor weights the destination: the result is source + 1.5 * (destination - source). With
  // 200 in the destination, 0 gives 300, clamped to 255, 100 gives 250, and 255 gives 172.5,
  // rounded to 173.
  blendImages(pixelOf({0, 100, 255}), color, 1.5f);
  EXPECT_EQ(bytesOf(color), (Bytes{255, 250, 173}));
}

TEST_F(Images, ReplacedLumaPullsColorsIntoGamut) {
  struct Case {
    Bytes color;
    int before, after;
    Bytes expected;
  };
  // Each color is shifted by after - before and then drawn towards the new luma until it fits. The
  // first becomes {-50, 205, 78}; halving the distances from 50 brings -50 up to 0 and gives {0,
  // 128, 64}. The second peaks at 310, so its distances from 160 shrink by 95 / 150.
  for (const Case& c : {Case{{0, 255, 128}, 100, 50, {0, 128, 64}},
                        {{200, 250, 240}, 100, 160, {223, 255, 249}},
                        {{0, 255, 128}, 100, 100, {0, 255, 128}},
                        {{30, 30, 30}, 100, 0, {0, 0, 0}},
                        {{250, 250, 250}, 100, 200, {255, 255, 255}}}) {
    const Image image = pixelOf(c.color);
    const Plane before = planeOf(1, {c.before});
    const Plane after = planeOf(1, {c.after});
    EXPECT_EQ(bytesOf(replaceLuma(image, before, after)), c.expected);

    const auto& p = image.planes;
    // The planes hold red, green and blue in spite of the mode's name. The expected bytes are
    // rounded, hence the tolerance of half a level.
    const FloatImage floats =
        replaceLumaF({"HSV", {toF32Eval(p[0]), toF32Eval(p[1]), toF32Eval(p[2])}},
                     toF32Eval(before), toF32Eval(after));
    for (int b = 0; b < 3; ++b) EXPECT_NEAR(floats.planes[b](0, 0), c.expected[b], 0.5);
  }
}

TEST_F(Images, HsvRoundTripKeepsEveryColor) {
  constexpr Extent kSize{256, 256};
  onEveryTarget([&] {
    for (const int red : {0, 1, 77, 128, 254, 255}) {
      // Rows step through green and columns through blue, so each red meets all 65536 pairs of the
      // other two.
      const Image image("RGB",
                        {Plane::filled(256, 256, red), planeOf(kSize, [](int y, int) { return y; }),
                         planeOf(kSize, [](int, int x) { return x; })});
      EXPECT_TRUE(bytesOf(replaceValue(image, toF32Eval(maxChannelPlane(image)))) ==
                  bytesOf(image));
    }
  });
  // Hue is in degrees and exceeds a byte, which is why it must not be stored as one.
  EXPECT_EQ(rgbToHsv(pixelOf({255, 0, 255})).planes[0](0, 0), 300);
  // Raising the value from 200 to 400 doubles every channel to {400, 200, 0}, and only then is red
  // clamped.
  EXPECT_EQ(bytesOf(replaceValue(pixelOf({200, 100, 0}), FloatPlane::filled(1, 1, 400))),
            (Bytes{255, 200, 0}));
}

TEST_F(Images, YcbcrClampsOnTheWayBack) {
  const auto plane = [](float value) { return FloatImage("L", FloatPlane::filled(1, 1, value)); };
  // Chroma is a fraction of full scale, so 0.5 stands for 127.5 levels. Green loses 0.468 times
  // that, about 60, and lands on 195, while red would pass 255 and is clamped.
  EXPECT_EQ(bytesOf(ycbcr709ToRgb(plane(255), plane(0), plane(0.5f))), (Bytes{255, 195, 255}));
}

TEST_F(Images, BlendsAtTheEndsOfTheScale) {
  const Plane levels = planeOf(1, {0, 1, 64, 128, 192, 255});
  // For 64 on itself the sum is 2 * 64 * 64 / 255 = 32.1 plus 64 * 64 * 127 / 65025 = 8.0, which
  // gives 40.
  EXPECT_EQ(bytesOf(softLightPlanes8(levels, levels)), (Bytes{0, 0, 40, 128, 216, 255}));
  // Zero divided by zero is 0 and anything else divided by zero is 255. A half, 127.5, is cut to
  // 127.
  EXPECT_EQ(bytesOf(dividePlanes8(planeOf(1, {0, 1, 255, 100}), planeOf(1, {0, 0, 255, 200}))),
            (Bytes{0, 255, 255, 127}));
  // The mask is the share of the plane against the constant 10: (200 * 128 + 10 * 127) / 255 =
  // 105.4.
  EXPECT_EQ(bytesOf(maskMixToConst8(planeOf(1, {200, 200, 200}), planeOf(1, {255, 0, 128}), 10)),
            (Bytes{200, 10, 105}));
  Plane kept = planeOf(1, {9, 9, 9});
  keepDarkSelect8(kept, planeOf(1, {0, 2, 3}));
  EXPECT_EQ(bytesOf(kept), (Bytes{0, 2, 9}));
}

TEST_F(Images, FormulasStepEachOperandByItsOwnStrides) {
  using blitz::Range;
  using View = blitz::Array<std::uint8_t, 2>;
  const Plane counting = planeOf({4, 4}, [](int y, int x) { return 4 * y + x; });
  const View middle = counting(Range(1, 2), Range(1, 2));  // 5 6 / 9 10
  EXPECT_EQ(bytesOf(Plane(invertU8Eval(middle))), (Bytes{250, 249, 246, 245}));

  const Plane big = patchyPlane({9, 21});
  const Plane other = patchyPlane({8, 17}, 2);
  const FloatPlane weights = divConstF32Eval(toF32Eval(patchyPlane({10, 11}, 3)), kWhite);
  for (const Extent size : {Extent{1, 9}, Extent{2, 2}, Extent{5, 8}, Extent{7, 1}}) {
    SCOPED_TRACE(testing::Message() << size.rows << " x " << size.cols);
    const auto rows = [&](int first) { return Range(first, first + size.rows - 1); };
    // Range includes both ends, hence the - 1. At nine columns `window` is a block inside a wider
    // plane, `everyOther` ends on column 16 of 17 and `turned` on the last of its nine, so a wider
    // size needs larger planes first.
    const View window = big(rows(2), Range(3, 3 + size.cols - 1));
    const View everyOther = other(rows(1), Range(0, 2 * (size.cols - 1), 2));
    const View turned = big.transpose(1, 0)(Range(1, size.rows), Range(0, size.cols - 1));
    const blitz::Array<float, 2> weight = weights(rows(1), Range(2, 2 + size.cols - 1));
    const Plane solid = patchyPlane(size, 4);
    const auto ofEach = [&](auto rule) { return planeOf<decltype(rule(0, 0))>(size, rule); };
    onEveryTarget([&] {
      EXPECT_TRUE(
          same(Plane(selectU8Eval(window > everyOther, turned, solid)), ofEach([&](int y, int x) {
                 return selectU8Eval(window(y, x) > everyOther(y, x), turned(y, x), solid(y, x));
               })));
      EXPECT_TRUE(same(FloatPlane(weightMixF32Eval(toF32Eval(window), weight, toF32Eval(turned))),
                       ofEach([&](int y, int x) {
                         return weightMixF32Eval(toF32Eval(window(y, x)), weight(y, x),
                                                 toF32Eval(turned(y, x)));
                       })));
      // `solid` must stay untouched, since the expected samples are computed from it after `kept`
      // has been overwritten.
      Plane kept = solid.copy();  // the destination is an operand too
      kept.assign(maxSelectU8Eval(kept, everyOther));
      EXPECT_TRUE(same(kept, ofEach([&](int y, int x) {
                         return maxSelectU8Eval(solid(y, x), everyOther(y, x));
                       })));
    });
  }
}

}  // namespace
}  // namespace Tests
