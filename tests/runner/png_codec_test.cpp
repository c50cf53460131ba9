/*
 * Tests the PNG encoder and decoder through files built in memory, some assembled chunk by chunk
 * with valid checksums and some produced by the encoder and then altered or cut off. The decoder
 * pulls its input through a callback, so a test can feed it a string or make the read throw.
 * Refusals of huge headers run in forked children, because an address space limit applies to a
 * whole process. The other tests run in the test's own process and check for leftover exceptions,
 * CPU time and exception types.
 */
#include "runner/png_codec.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>
#include <zlib.h>

#include <atomic>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>
#include <new>

#include "tests/support/failing_allocation.h"
#include "tests/support/frames.h"

namespace Tests {
namespace {

using namespace std::chrono_literals;

// Bitwise CRC-32 as PNG and zlib define it: the register starts as all ones, takes each byte at
// its low end and is inverted on return.
std::uint32_t crcOf(std::string_view bytes) {
  std::uint32_t crc = 0xffffffff;
  for (const char byte : bytes) {
    crc ^= static_cast<std::uint8_t>(byte);
    for (int bit = 0; bit < 8; ++bit) crc = (crc >> 1) ^ (crc & 1 ? 0xedb88320 : 0);
  }
  return ~crc;
}

std::string bigEndian(std::uint32_t value) {
  return {static_cast<char>(value >> 24), static_cast<char>(value >> 16),
          static_cast<char>(value >> 8), static_cast<char>(value)};
}

// The length counts the data alone, while the CRC covers the type and the data. IHDR with its 13
// bytes of data therefore takes 4 + 4 + 13 + 4 = 25 bytes.
std::string chunk(const std::string& type, const std::string& data) {
  return bigEndian(data.size()) + type + data + bigEndian(crcOf(type + data));
}

constexpr int kPalette = 3;

// A PNG file that ends a few bytes into its pixels.
std::string pngDeclaring(std::uint32_t width, std::uint32_t height, int depth, int colourType) {
  const std::string header = bigEndian(width) + bigEndian(height) + static_cast<char>(depth) +
                             static_cast<char>(colourType) + std::string(3, '\0');
  // A palette image must have its PLTE before the first IDAT, so one three-byte entry is added for
  // that type only.
  return std::string("\x89PNG\r\n\x1a\n", 8) + chunk("IHDR", header) +
         (colourType == kPalette ? chunk("PLTE", std::string(3, '\x80')) : "") +
         chunk("IDAT", std::string("\x78\x9c\x63\x60\x18\x05", 6)) + chunk("IEND", "");
}

// Holds `bytes` by reference, so the string must outlive the source. The position lives in the
// lambda, so each call of sourceOf starts again at the first byte. At the end a read gives fewer
// bytes than asked for, then 0.
Runner::ByteSource sourceOf(const std::string& bytes) {
  return [&bytes, at = std::size_t{0}](std::uint8_t* data, std::size_t size) mutable {
    const std::size_t given = std::min(size, bytes.size() - at);
    std::copy_n(bytes.data() + at, given, data);
    at += given;
    return given;
  };
}

#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
constexpr bool kMemoryCanBeLimited = false;  // the sanitizers reserve terabytes
#else
constexpr bool kMemoryCanBeLimited = true;
#endif

// What decoding `file` says, in a child process with `limit` more bytes of address space than it
// has, if memory can be limited.
std::string refusalUnderLimit(const std::string& file, std::size_t limit) {
  int pipeEnds[2];
  if (pipe(pipeEnds) != 0) return "no pipe";
  const pid_t child = fork();
  if (child == 0) {
    close(pipeEnds[0]);
    std::string said = "decoded";
    std::ifstream status("/proc/self/status");
    std::size_t kilobytes = 0;
    for (std::string line; std::getline(status, line);) {
      if (line.starts_with("VmSize:")) kilobytes = std::stoull(line.substr(7));
    }
    // RLIMIT_AS counts what is already mapped, so the limit is added to the current size: at
    // 20,000 kB, 16 MB more gives 20,480,000 + 16,777,216 = 37,257,216 bytes.
    const rlimit most{kilobytes * 1024 + limit, RLIM_INFINITY};
    if (kMemoryCanBeLimited && (kilobytes == 0 || setrlimit(RLIMIT_AS, &most) != 0)) _exit(2);
    try {
      Runner::decodePng(sourceOf(file));
    } catch (const std::exception& error) {
      // A std::bad_alloc lands here too, so running into the limit shows up as a different text
      // from the expected refusal.
      said = error.what();
    }
    [[maybe_unused]] const ssize_t written = write(pipeEnds[1], said.data(), said.size());
    // _exit skips the exit handlers and the stdio buffers that the child inherited from the test
    // program.
    _exit(0);
  }
  // While the parent holds a write end, read would never report the end of the pipe. Reading comes
  // before waitpid so that a child with much to say cannot block on a full pipe.
  close(pipeEnds[1]);
  std::string said;
  char bytes[256];
  for (ssize_t got; (got = read(pipeEnds[0], bytes, sizeof bytes)) > 0;) said.append(bytes, got);
  close(pipeEnds[0]);
  int status = 0;
  waitpid(child, &status, 0);
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? said : "the child failed";
}

// The widest and tallest headers at every depth and colour type, each under a limit of 16 MB.
TEST(PngCodec, RefusesFromTheHeaderWhatItCannotTake) {
  const std::string tooLarge = "the picture is too large: ";
  const std::string engine = "2147483647 is the engine's limit";
  const std::string libpng = "1000000 is libpng's limit";
  // The products sit just past 2147483647: 1,000,000 x 2148 is 2,148,000,000, and 46,341 squared
  // is 2,147,488,281 where 46,340 squared still fits. The 64 x 64 case passes the size checks and
  // fails only for want of pixels, which shows that the other refusals come from the size.
  const struct {
    std::uint32_t width, height;
    std::string said;
  } sizes[] = {
      {0x7fff'ffff, 1, tooLarge + "2147483647 pixels wide, and " + libpng},
      {1, 0x7fff'ffff, tooLarge + "2147483647 pixels high, and " + libpng},
      {1'000'001, 1, tooLarge + "1000001 pixels wide, and " + libpng},
      {1, 1'000'001, tooLarge + "1000001 pixels high, and " + libpng},
      {1'000'000, 2148, tooLarge + "1000000 x 2148 pixels, and " + engine},
      {46'341, 46'341, tooLarge + "46341 x 46341 pixels, and " + engine},
      {65'536, 65'537, tooLarge + "65536 x 65537 pixels, and " + engine},  // 65,536 in 32 bits
      {64, 64, "the PNG file is truncated or damaged"},
  };
  // The depths that PNG allows for each colour type: 15 pairs, which with 8 sizes make 120 child
  // processes.
  const struct {
    int colourType;
    std::vector<int> depths;
  } kinds[] = {{0, {1, 2, 4, 8, 16}}, {2, {8, 16}}, {3, {1, 2, 4, 8}}, {4, {8, 16}}, {6, {8, 16}}};
  for (const auto& kind : kinds) {
    for (const int depth : kind.depths) {
      for (const auto& size : sizes) {
        SCOPED_TRACE(testing::Message() << size.width << " x " << size.height << ", type "
                                        << kind.colourType << " at " << depth << " bits");
        // Elapsed time rather than threadTime, since the decoding happens in the child. It
        // includes the fork and the wait.
        const auto start = std::chrono::steady_clock::now();
        EXPECT_EQ(refusalUnderLimit(pngDeclaring(size.width, size.height, depth, kind.colourType),
                                    16 << 20),
                  size.said);
        EXPECT_LT(std::chrono::steady_clock::now() - start, 500ms);
      }
    }
  }
}

// Each allocation fails in turn: the failure is std::bad_alloc, and neither libpng's structures
// nor a handled exception are left behind.
TEST(PngCodec, LeavesNothingBehindWhenAnAllocationFails) {
  const Runner::Picture picture{
      patchyFrame(40, 30, 3), patchyFrame(40, 30, 1).planes[0], {{"gAMA", {0, 0, 0xd9, 4}}}};
  const std::vector<std::uint8_t> encoded = Runner::encodePng(picture);
  const std::string file(encoded.begin(), encoded.end());
  const std::function<void()> steps[] = {[&] { Runner::encodePng(picture); },
                                         [&] { Runner::decodePng(sourceOf(file)); }};
  for (const auto& step : steps) {
    long failures = 0;
    // The round that succeeds is counted as well, so `failures` ends one above the number of
    // rounds that threw. The cap of 10,000 ends the loop if a step never gets through.
    for (bool failed = true; failed; ++failures) {
      ASSERT_LT(failures, 10'000);
      failingAllocation = failures;
      try {
        step();
        failed = false;
      } catch (const std::bad_alloc&) {
      }
      failingAllocation = -1;
      // Once the handler above has ended, no exception should be current. One that still is means
      // a catch block was left without being finished, as a longjmp out of it would do.
      ASSERT_EQ(std::current_exception(), nullptr) << "after failing allocation " << failures;
    }
    EXPECT_GT(failures, 5);
  }
}

// The CPU time that this thread has taken.
std::chrono::duration<double> threadTime() {
  timespec now{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &now);
  return std::chrono::seconds(now.tv_sec) + std::chrono::nanoseconds(now.tv_nsec);
}

// Text is passed over unread: 300 chunks that would each inflate to 7.9 MB of zeros cost nothing.
TEST(PngCodec, PassesOverTextUnread) {
  const Runner::Picture picture{patchyFrame(40, 30, 3), {}, {{"gAMA", {0, 0, 0xd9, 4}}}};
  const std::vector<std::uint8_t> encoded = Runner::encodePng(picture);
  const std::string plain(encoded.begin(), encoded.end());
  const std::string zeros(7'900'000, '\0');
  std::string deflated(compressBound(zeros.size()), '\0');
  uLongf size = deflated.size();
  ASSERT_EQ(compress2(reinterpret_cast<Bytef*>(deflated.data()), &size,
                      reinterpret_cast<const Bytef*>(zeros.data()), zeros.size(), 9),
            Z_OK);
  deflated.resize(size);
  // The explicit lengths keep the zero bytes inside the literals. Here they are the keyword's
  // terminator and compression method 0; in iTXt they are the terminator, the compressed flag 1,
  // method 0, and an empty language and translated keyword.
  const std::string zText = chunk("zTXt", std::string("Comment\0\0", 9) + deflated);
  const std::string iText = chunk("iTXt", std::string("Comment\0\1\0\0\0", 12) + deflated);
  std::string texts;
  for (int i = 0; i < 150; ++i) texts += zText + iText;
  constexpr std::size_t kAfterHeader = 8 + 25;  // the signature, and IHDR with its length and CRC
  const std::string file = plain.substr(0, kAfterHeader) + texts + plain.substr(kAfterHeader);
  ASSERT_GT(file.size(), 2'000'000U);

  const auto start = threadTime();
  const Runner::Picture decoded = Runner::decodePng(sourceOf(file));
  EXPECT_LT(threadTime() - start, 0.5s);
  EXPECT_EQ(decoded.frame, picture.frame);
  EXPECT_EQ(decoded.colour, picture.colour);
}

TEST(PngCodec, PassesOnWhatItsSourceThrows) {
  const std::vector<std::uint8_t> encoded = Runner::encodePng({patchyFrame(40, 30, 3)});
  // Failing at 0 stops the first read. Failing at 40 falls in the length and type of the chunk
  // after IHDR, which begins at byte 33. `encoded` must hold at least 200 bytes, as memcpy may
  // copy up to `goesAt` of them.
  for (const std::size_t goesAt : {0UL, 40UL, 200UL}) {
    std::size_t at = 0;
    const Runner::ByteSource failing = [&](std::uint8_t* data, std::size_t size) {
      if (at + size > goesAt) throw std::ios_base::failure("the disk went away");
      std::memcpy(data, encoded.data() + at, size);
      at += size;
      return size;
    };
    EXPECT_THROW(Runner::decodePng(failing), std::ios_base::failure) << goesAt;
    EXPECT_EQ(std::current_exception(), nullptr);
  }
}

}  // namespace
}  // namespace Tests
