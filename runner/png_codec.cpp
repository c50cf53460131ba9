#include "runner/png_codec.h"

#include <png.h>

#include <array>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <exception>
#include <limits>
#include <memory>
#include <optional>

// libpng leaves a failure by longjmp, which must cross no frame that has something to destroy or
// a handler to end. So each step that calls libpng holds nothing with a destructor and makes no
// C++ call that can throw, and the callbacks that libpng calls keep what they catch and only then
// call png_error.

namespace Runner {
namespace {

constexpr int kSignatureBytes = 8;

// Each name ends in a NUL, as libpng wants. libpng reads and writes these as unknown chunks, so
// that they pass through unchanged and none is made up.
constexpr char kColourChunkNames[] = "gAMA\0cHRM\0sRGB\0iCCP\0cICP";
constexpr int kColourChunkCount = sizeof kColourChunkNames / 5;

// To png_set_keep_unknown_chunks, the chunks that libpng knows, but for those that the pixels
// need (IHDR, PLTE, tRNS, IDAT, IEND), as well as the unknown ones.
constexpr int kEveryAncillaryChunk = -1;

void keepColourChunks(png_structp png) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS,
                              reinterpret_cast<png_const_bytep>(kColourChunkNames),
                              kColourChunkCount);
}

void onWarning(png_structp /*png*/, png_const_charp /*text*/) {}

// libpng's structures for one picture, made first and destroyed last.
template <bool kWriting>
class Structs {
 public:
  explicit Structs(void* errorContext, png_error_ptr onError)
      : png(kWriting
                ? png_create_write_struct(PNG_LIBPNG_VER_STRING, errorContext, onError, onWarning)
                : png_create_read_struct(PNG_LIBPNG_VER_STRING, errorContext, onError, onWarning)),
        info(png == nullptr ? nullptr : png_create_info_struct(png)) {
    if (info == nullptr) {
      destroy();
      throw std::bad_alloc();
    }
  }
  ~Structs() { destroy(); }
  Structs(const Structs&) = delete;
  Structs& operator=(const Structs&) = delete;

  png_structp png;
  png_infop info;

 private:
  void destroy() {
    if constexpr (kWriting) {
      png_destroy_write_struct(&png, &info);
    } else {
      png_destroy_read_struct(&png, &info, nullptr);
    }
  }
};

// Where each channel of an interleaved pixel goes.
template <class AnyPicture>
auto channelsOf(AnyPicture& picture) {
  std::vector<decltype(picture.alpha.data())> channels;
  for (auto& plane : picture.frame.planes) channels.push_back(plane.data());
  if (!picture.alpha.empty()) channels.push_back(picture.alpha.data());
  return channels;
}

// libpng's simplified reader would convert gamma, so this is the classic one.
class Decoder {
 public:
  explicit Decoder(const ByteSource& input) : source(input), structs(this, onError) {}

  // Each step returns false when libpng failed; rethrowFailure then says why.

  // Reads up to the pixels. libpng's own limits on the size are lifted, for sizeFault to apply
  // them with a clear message; its limits on the memory of chunks stay. Chunks that are neither
  // colour chunks nor needed for the pixels, as text, are passed over unread, so that no time goes
  // to inflating them.
  bool readHeader() {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, this, readBytes);
    png_set_sig_bytes(png, kSignatureBytes);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_NEVER, nullptr, kEveryAncillaryChunk);
    keepColourChunks(png);
    png_read_info(png, info);
    return true;
  }

  // Why a picture of this size is refused, or nothing. It needs only the header.
  std::optional<std::string> sizeFault() const {
    const auto tooLarge = [](const std::string& size, std::uint64_t most, const char* whose) {
      return "the picture is too large: " + size + ", and " + std::to_string(most) + " is " +
             whose + " limit";
    };
    const std::uint64_t width = png_get_image_width(png, info);
    const std::uint64_t height = png_get_image_height(png, info);
    if (width > widthLimit) {
      return tooLarge(std::to_string(width) + " pixels wide", widthLimit, "libpng's");
    }
    if (height > heightLimit) {
      return tooLarge(std::to_string(height) + " pixels high", heightLimit, "libpng's");
    }
    if (width * height > kMostFramePixels) {
      return tooLarge(std::to_string(width) + " x " + std::to_string(height) + " pixels",
                      kMostFramePixels, "the engine's");
    }
    return std::nullopt;
  }

  // Here libpng allocates its rows.
  bool startRows() {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
  }

  bool readRows(png_bytepp rows) {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows);
    png_read_end(png, nullptr);
    return true;
  }

  [[noreturn]] void rethrowFailure() const {
    if (thrown) std::rethrow_exception(thrown);
    throw PngError("the PNG file is truncated or damaged");
  }

  std::size_t height() const { return png_get_image_height(png, info); }
  std::size_t rowBytes() const { return png_get_rowbytes(png, info); }

  Picture picture(const std::vector<png_bytep>& rows) const {
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    const int channelCount = png_get_channels(png, info);
    const std::vector<std::uint8_t> blank(std::size_t{width} * height);
    Picture picture{{width, height, {channelCount < 3 ? 1U : 3U, blank}}};
    if (channelCount % 2 == 0) picture.alpha = blank;

    auto channels = channelsOf(picture);
    for (std::uint32_t y = 0; y < height; ++y) {
      const png_byte* sample = rows[y];
      for (std::uint32_t x = 0; x < width; ++x) {
        for (auto& channel : channels) *channel++ = *sample++;
      }
    }
    png_unknown_chunkp chunks = nullptr;
    const int chunkCount = png_get_unknown_chunks(png, info, &chunks);
    for (int i = 0; i < chunkCount; ++i) {
      picture.colour.push_back({reinterpret_cast<const char*>(chunks[i].name),
                                {chunks[i].data, chunks[i].data + chunks[i].size}});
    }
    return picture;
  }

 private:
  static void readBytes(png_structp reader, png_bytep data, std::size_t size) {
    auto& self = *static_cast<Decoder*>(png_get_io_ptr(reader));
    std::size_t given = 0;
    try {
      given = self.source(data, size);
    } catch (...) {
      self.thrown = std::current_exception();
    }
    if (given != size) png_error(reader, "cannot read");
  }
  static void onError(png_structp reader, png_const_charp /*text*/) { png_longjmp(reader, 1); }

  const ByteSource& source;
  std::exception_ptr thrown;
  Structs<false> structs;
  png_structp png = structs.png;
  png_infop info = structs.info;
  const std::uint64_t widthLimit = png_get_user_width_max(png);
  const std::uint64_t heightLimit = png_get_user_height_max(png);
};

// The classic writer too, since the simplified one tags every picture as sRGB.
class Encoder {
 public:
  explicit Encoder(const Picture& input)
      : structs(this, onError),
        picture(input),
        channels(channelsOf(input)),
        row(std::size_t{input.frame.width} * channels.size()) {
    for (const ColourChunk& chunk : picture.colour) {
      png_unknown_chunk& entry = chunks.emplace_back();
      std::memcpy(entry.name, chunk.name.c_str(), sizeof entry.name);
      entry.data = const_cast<png_byte*>(chunk.data.data());  // libpng copies it
      entry.size = chunk.data.size();
      entry.location = PNG_HAVE_IHDR;  // before the pixels, where they belong
    }
  }

  // Returns false when libpng failed; rethrowFailure then says why.
  bool encode() {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_write_fn(png, this, writeBytes, flush);
    const int colour = picture.frame.planes.size() == 3 ? PNG_COLOR_MASK_COLOR : 0;
    png_set_IHDR(png, info, picture.frame.width, picture.frame.height, 8,
                 colour | (picture.alpha.empty() ? 0 : PNG_COLOR_MASK_ALPHA), PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    keepColourChunks(png);
    png_set_unknown_chunks(png, info, chunks.data(), static_cast<int>(chunks.size()));
    png_write_info(png, info);
    const std::size_t width = picture.frame.width;
    for (std::size_t y = 0; y < picture.frame.height; ++y) {
      for (std::size_t c = 0; c < channels.size(); ++c) {
        for (std::size_t x = 0; x < width; ++x) {
          row[x * channels.size() + c] = channels[c][y * width + x];
        }
      }
      png_write_row(png, row.data());
    }
    png_write_end(png, nullptr);
    return true;
  }

  [[noreturn]] void rethrowFailure() const {
    if (thrown) std::rethrow_exception(thrown);
    throw std::runtime_error(std::string("cannot encode the picture: ") + failure.data());
  }

  std::vector<png_byte> bytes;

 private:
  static void writeBytes(png_structp writer, png_bytep data, std::size_t size) {
    auto& self = *static_cast<Encoder*>(png_get_io_ptr(writer));
    try {
      self.bytes.insert(self.bytes.end(), data, data + size);
    } catch (...) {
      self.thrown = std::current_exception();
    }
    if (self.thrown) png_error(writer, "cannot keep the bytes");
  }
  static void flush(png_structp /*writer*/) {}
  static void onError(png_structp writer, png_const_charp text) {
    auto& self = *static_cast<Encoder*>(png_get_error_ptr(writer));
    std::snprintf(self.failure.data(), self.failure.size(), "%s", text);
    png_longjmp(writer, 1);
  }

  Structs<true> structs;
  png_structp png = structs.png;
  png_infop info = structs.info;
  const Picture& picture;
  const std::vector<const std::uint8_t*> channels;
  std::vector<png_byte> row;
  std::vector<png_unknown_chunk> chunks;
  std::exception_ptr thrown;
  std::array<char, 200> failure{};
};

}  // namespace

Picture decodePng(const ByteSource& source) {
  std::array<png_byte, kSignatureBytes> signature{};
  if (source(signature.data(), signature.size()) != signature.size() ||
      png_sig_cmp(signature.data(), 0, signature.size()) != 0) {
    throw PngError("not a PNG file");
  }
  Decoder decoder(source);
  if (!decoder.readHeader()) decoder.rethrowFailure();
  if (const auto fault = decoder.sizeFault()) throw PngError(*fault);
  if (!decoder.startRows()) decoder.rethrowFailure();

  const std::size_t rowBytes = decoder.rowBytes();
  std::vector<png_bytep> rows(decoder.height());
  if (rowBytes > std::numeric_limits<std::size_t>::max() / rows.size()) throw std::bad_alloc();
  // Uninitialised, so that the pages of a file that ends early are never touched.
  const auto pixels = std::make_unique_for_overwrite<png_byte[]>(rowBytes * rows.size());
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &pixels[y * rowBytes];
  if (!decoder.readRows(rows.data())) decoder.rethrowFailure();
  return decoder.picture(rows);
}

std::vector<png_byte> encodePng(const Picture& picture) {
  Encoder encoder(picture);
  if (!encoder.encode()) encoder.rethrowFailure();
  return std::move(encoder.bytes);
}

}  // namespace Runner
