#include "runner/png_file.h"

#include <png.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <string>

namespace Runner {
namespace {

namespace fs = std::filesystem;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

[[noreturn]] void fail(const char* verb, const fs::path& path, const std::string& reason) {
  throw std::runtime_error(std::string("cannot ") + verb + " " + path.string() + ": " + reason);
}

// Where each channel of an interleaved pixel goes.
template <class AnyPicture>
auto channelsOf(AnyPicture& picture) {
  std::vector<decltype(picture.alpha.data())> channels;
  for (auto& plane : picture.frame.planes) channels.push_back(plane.data());
  if (!picture.alpha.empty()) channels.push_back(picture.alpha.data());
  return channels;
}

// libpng's simplified reader would convert gamma, so this is the classic one. That leaves by
// longjmp on an error, which is why everything with a destructor is a member.
class Decoder {
 public:
  Decoder()
      : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning)),
        info(png_create_info_struct(png)) {}
  ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  bool decode(std::FILE* file, int signatureBytesRead) {
    if (info == nullptr) throw std::bad_alloc();
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_init_io(png, file);
    png_set_sig_bytes(png, signatureBytesRead);
    png_read_png(png, info, PNG_TRANSFORM_EXPAND | PNG_TRANSFORM_SCALE_16, nullptr);
    return true;
  }

  Picture picture() const {
    const std::uint32_t width = png_get_image_width(png, info);
    const std::uint32_t height = png_get_image_height(png, info);
    const int channelCount = png_get_channels(png, info);
    const std::vector<std::uint8_t> blank(std::size_t{width} * height);
    Picture picture{{width, height, {channelCount < 3 ? 1U : 3U, blank}}};
    if (channelCount % 2 == 0) picture.alpha = blank;

    auto channels = channelsOf(picture);
    for (std::uint32_t y = 0; y < height; ++y) {
      const png_byte* sample = png_get_rows(png, info)[y];
      for (std::uint32_t x = 0; x < width; ++x) {
        for (auto& channel : channels) *channel++ = *sample++;
      }
    }
    return picture;
  }

 private:
  static void onError(png_structp reader, png_const_charp /*text*/) { png_longjmp(reader, 1); }
  static void onWarning(png_structp /*reader*/, png_const_charp /*text*/) {}

  png_structp png;
  png_infop info;
};

// Sets errno when it fails.
bool writeAll(const std::vector<png_byte>& bytes, const fs::path& path, const char* mode) {
  File file(std::fopen(path.c_str(), mode), std::fclose);
  return file && std::fwrite(bytes.data(), 1, bytes.size(), file.get()) == bytes.size() &&
         std::fclose(file.release()) == 0;
}

// Sets errno when it fails.
bool replaceFile(const std::vector<png_byte>& bytes, const fs::path& path, fs::file_status old) {
  const fs::path target = fs::exists(old) ? fs::canonical(path) : path;
  if (fs::exists(old) && access(target.c_str(), W_OK) != 0) return false;

  const fs::path draft = target.parent_path() / (".pellum-" + std::to_string(getpid()) + ".tmp");
  std::error_code ignored;
  if (writeAll(bytes, draft, "wbx")) {
    if (fs::exists(old)) fs::permissions(draft, old.permissions(), ignored);
    if (std::rename(draft.c_str(), target.c_str()) == 0) return true;
  }
  const int reason = errno;
  fs::remove(draft, ignored);
  errno = reason;
  return false;
}

}  // namespace

Picture readPng(const fs::path& path) {
  const File file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) fail("read", path, std::strerror(errno));
  png_byte signature[8];
  if (std::fread(signature, sizeof signature, 1, file.get()) != 1 ||
      png_sig_cmp(signature, 0, sizeof signature) != 0) {
    fail("read", path, "not a PNG file");
  }
  Decoder decoder;
  if (!decoder.decode(file.get(), sizeof signature)) {
    fail("read", path, "the PNG file is truncated or damaged");
  }
  return decoder.picture();
}

std::vector<png_byte> encodePng(const Picture& picture) {
  const auto channels = channelsOf(picture);
  std::vector<png_byte> pixels;
  for (std::size_t i = 0; i < picture.frame.planes[0].size(); ++i) {
    for (const std::uint8_t* channel : channels) pixels.push_back(channel[i]);
  }
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = picture.frame.width;
  image.height = picture.frame.height;
  image.format = (picture.frame.planes.size() == 3 ? PNG_FORMAT_FLAG_COLOR : 0) |
                 (picture.alpha.empty() ? 0 : PNG_FORMAT_FLAG_ALPHA);
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::vector<png_byte> bytes(size);
  if (png_image_write_to_memory(&image, bytes.data(), &size, 0, pixels.data(), 0, nullptr) == 0) {
    throw std::runtime_error(std::string("cannot encode the picture: ") + image.message);
  }
  bytes.resize(size);
  return bytes;
}

void writeFile(const std::vector<png_byte>& bytes, const fs::path& path) {
  std::error_code ignored;
  const fs::file_status old = fs::status(path, ignored);
  // A device or a pipe must not be replaced.
  const bool written = fs::exists(old) && !fs::is_regular_file(old) ? writeAll(bytes, path, "wb")
                                                                    : replaceFile(bytes, path, old);
  if (!written) fail("write", path, std::strerror(errno));
}

}  // namespace Runner
