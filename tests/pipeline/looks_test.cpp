// Every look on the two test cards, pinned to frames and values that were computed independently,
// pixel by pixel from the definitions.
#include "examples/looks.h"

#include "examples/effect_job.h"
#include "runner/png_file.h"
#include "tests/support/planes.h"

namespace Tests {
namespace {

// The expected digests for one look. A digest tells only that something changed, not where, so a
// look that is changed on purpose needs new numbers here, worked out independently of the code
// under test rather than copied from its output.
struct Pin {
  // The key by which findLook fetches the settings to run.
  const char* look;
  // One and four workers have separate entries because some looks depend on how the rows are
  // split: "stipple" differs on both cards, "pow-blend" only on the color card and "flat-area"
  // only on the grey one.
  std::uint32_t frames[4];  // colour on 1 and 4 workers, then grey on 1 and 4
  // There is one digest per card and none per worker count, so the analysis must give the same
  // values however the rows are split, even for looks whose frames differ.
  std::uint32_t values[2];  // colour, grey
};

// clang-format off
constexpr Pin kPins[] = {
    {"selective-median",           {0x3062e24a, 0x3062e24a, 0x429d0fc4, 0x429d0fc4}, {0x0f9e1e3d, 0xa7eea3ca}},
    {"sigma-ref-square",           {0xab7ecc19, 0xab7ecc19, 0x23cbab65, 0x23cbab65}, {0x3ad73145, 0x3ad73145}},
    {"sigma-ref-separable",        {0x4772bcbd, 0x4772bcbd, 0xb7348d9e, 0xb7348d9e}, {0x3ad73145, 0x3ad73145}},
    {"sigma-self-square",          {0xfd2c1210, 0xfd2c1210, 0xbd8c9efd, 0xbd8c9efd}, {0x3ad73145, 0x3ad73145}},
    {"sigma-self-separable",       {0xa229b059, 0xa229b059, 0xbf441772, 0xbf441772}, {0x3ad73145, 0x3ad73145}},
    {"lighten-mix",                {0x87d0e473, 0x87d0e473, 0xc34eec0d, 0xc34eec0d}, {0xf64848b1, 0xef97a3b7}},
    {"sigma-median",               {0x9d00b88c, 0x9d00b88c, 0x28f05fad, 0x28f05fad}, {0x3ad73145, 0x3ad73145}},
    {"sigma-median-separable",     {0x01dd9679, 0x01dd9679, 0x6e7f34ee, 0x6e7f34ee}, {0x3ad73145, 0x3ad73145}},
    {"morph-smooth",               {0xc0572270, 0xc0572270, 0x01415880, 0x01415880}, {0x3ad73145, 0x3ad73145}},
    {"rank-smooth",                {0xb790c8ad, 0xb790c8ad, 0xb150ec9d, 0xb150ec9d}, {0x3ad73145, 0x3ad73145}},
    {"rank-smooth-supersampled",   {0x23e5a9c0, 0x23e5a9c0, 0xfd7f5c4a, 0xfd7f5c4a}, {0x3ad73145, 0x3ad73145}},
    {"tolerance-mode",             {0x3902ecb8, 0x3902ecb8, 0xd53dc4c5, 0xd53dc4c5}, {0x3ad73145, 0x3ad73145}},
    {"mode-smooth",                {0x174455a1, 0x174455a1, 0x748dc4b3, 0x748dc4b3}, {0x3ad73145, 0x3ad73145}},
    {"median-smooth",              {0x7cc70c18, 0x7cc70c18, 0xbae8c41b, 0xbae8c41b}, {0x3ad73145, 0x3ad73145}},
    {"median-smooth-supersampled", {0xcb45bc9e, 0xcb45bc9e, 0x6834f315, 0x6834f315}, {0x3ad73145, 0x3ad73145}},
    {"lighten-white-point",        {0xbe69ad13, 0xbe69ad13, 0x671af6a1, 0x671af6a1}, {0xf64848b1, 0xef97a3b7}},
    {"color-classes",              {0xd8abe9f0, 0xd8abe9f0, 0x634d873e, 0x634d873e}, {0x6b868bd7, 0x6122853e}},
    {"color-classes-three",        {0xe8b9c067, 0xe8b9c067, 0x4ec86003, 0x4ec86003}, {0x77d369f3, 0x127ccc11}},
    {"posterize",                  {0xcb5e06ff, 0xcb5e06ff, 0xbfebbe7d, 0xbfebbe7d}, {0x3ad73145, 0x3ad73145}},
    {"posterize-lightened",        {0x42ea83c8, 0x42ea83c8, 0x80e785e3, 0x80e785e3}, {0x0d233012, 0x75d74cb7}},
    {"tint",                       {0x97e622d3, 0x97e622d3, 0xf39a5741, 0xf39a5741}, {0x3ad73145, 0x3ad73145}},
    {"halftone",                   {0xeef207ca, 0xeef207ca, 0x23c932e4, 0x23c932e4}, {0x3ad73145, 0x3ad73145}},
    {"halftone-supersampled",      {0x4a8ac873, 0x4a8ac873, 0x7aa1df53, 0x7aa1df53}, {0x3ad73145, 0x3ad73145}},
    {"pow-blend",                  {0xe51fd2d6, 0xefe30903, 0x7f806070, 0x7f806070}, {0x0f9e1e3d, 0xa7eea3ca}},
    {"pow-blend-diagonal",         {0x8b0358f3, 0x8b0358f3, 0x0543997c, 0x0543997c}, {0x3ad73145, 0x3ad73145}},
    {"shade",                      {0x5eafc846, 0x5eafc846, 0xb0a5151b, 0xb0a5151b}, {0xa8b1b511, 0x4b30112c}},
    {"flat-area",                  {0x41880a33, 0x41880a33, 0xaf54d343, 0x11d7ce3f}, {0x3ad73145, 0x3ad73145}},
    {"flat-area-color",            {0x96dab425, 0x96dab425, 0x9dc4c2b1, 0x9dc4c2b1}, {0x3ad73145, 0x3ad73145}},
    {"two-tone-lines",             {0xed397218, 0xed397218, 0xdab72028, 0xdab72028}, {0x3ad73145, 0x3ad73145}},
    {"threshold",                  {0xfec5058b, 0xfec5058b, 0x6d07fb9c, 0x6d07fb9c}, {0xa6634bfc, 0x818237c1}},
    {"shade-threshold",            {0x1b8c0366, 0x1b8c0366, 0x4144ccca, 0x4144ccca}, {0x249ba134, 0xf85193a8}},
    {"line-art",                   {0xdad79758, 0xdad79758, 0xf6936490, 0xf6936490}, {0x13fe4ab2, 0xc747da27}},
    {"line-art-binomial",          {0x4a89e765, 0x4a89e765, 0x1bc9ddd0, 0x1bc9ddd0}, {0xe8fb5fc9, 0xe8fb5fc9}},
    {"stipple",                    {0xb8c224ad, 0xc0fe7bde, 0xfd50f96b, 0x9d8cb863}, {0x20144ef4, 0xbaae81f7}},
    {"stipple-dots",               {0x59af0a2a, 0xa6e465b1, 0x0bf9722a, 0x3f96e3e0}, {0x20144ef4, 0xbaae81f7}},
};
// clang-format on

TEST(Looks, MatchTheirPins) {
  // A look added without a pin, or a pin left behind by a removed look, stops the test before
  // anything is rendered.
  ASSERT_EQ(std::size(kPins), Examples::looks().size());
  // The order matters: color comes first and grey second, as in the columns of Pin, since run / 2
  // indexes both. ORU_TEST_DATA has to be a string literal to be joined to the file name.
  const Runner::Frame cards[] = {Runner::readPng(ORU_TEST_DATA "/card-rgb.png").frame,
                                 Runner::readPng(ORU_TEST_DATA "/card-grey.png").frame};
  // The pins do not depend on the vector target, so each target's kernels must agree to the last
  // bit of the frame; a result that is merely close fails here.
  onEveryTarget([&] {
    for (const Pin& pin : kPins) {
      // The run number holds two choices: run / 2 picks the card and run % 2 the number of
      // workers. Run 2, for example, is the grey card on one worker.
      for (int run = 0; run < 4; ++run) {
        SCOPED_TRACE(std::string(pin.look) + ", run " + std::to_string(run));
        // Each run gets a fresh host, so nothing carries over from the run before. It is declared
        // ahead of the job, which refers to it, and is therefore destroyed after it.
        TestHost host(run % 2 == 0 ? 1 : 4);
        Examples::EffectJob job(Examples::findLook(pin.look).settings, cards[run / 2], host);
        // This has to come before the check of the values, because rendering is preceded by the
        // analysis that fills them in.
        EXPECT_EQ(digestOf(job.analyseAndRender()), pin.frames[run]);
        // The digest covers the raw bytes of the whole object. Adding, moving or resizing a field
        // therefore changes it even when the numbers stay the same, and padding with undefined
        // content would make it vary from run to run.
        EXPECT_EQ(digestOf(std::as_bytes(std::span(&job.values, 1))), pin.values[run / 2]);
      }
    }
  });
}

}  // namespace
}  // namespace Tests
