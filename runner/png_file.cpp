#include "runner/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#ifdef __linux__
#include <linux/magic.h>
#include <sys/vfs.h>
#endif

#include <algorithm>
#include <array>
#include <atomic>
#include <cerrno>
#include <climits>
#include <csetjmp>
#include <cstdio>
#include <cstring>
#include <limits>
#include <memory>
#include <optional>
#include <string>
#include <utility>

namespace Runner {
namespace {

namespace fs = std::filesystem;
using File = std::unique_ptr<std::FILE, int (*)(std::FILE*)>;

constexpr const char* kNothingWritten = "stopped; nothing was written";

[[noreturn]] void fail(const char* verb, const fs::path& path, const std::string& reason) {
  throw std::runtime_error(std::string("cannot ") + verb + " " + path.string() + ": " + reason);
}

// Each name ends in a NUL, as libpng wants. libpng reads and writes these as unknown chunks, so
// that they pass through unchanged and none is made up.
constexpr char kColourChunkNames[] = "gAMA\0cHRM\0sRGB\0iCCP\0cICP";
constexpr int kColourChunkCount = sizeof kColourChunkNames / 5;

void keepColourChunks(png_structp png) {
  png_set_keep_unknown_chunks(png, PNG_HANDLE_CHUNK_ALWAYS,
                              reinterpret_cast<png_const_bytep>(kColourChunkNames),
                              kColourChunkCount);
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
// longjmp on an error, which is why everything with a destructor is a member, and why the steps
// that can fail that way hold nothing else.
class Decoder {
 public:
  explicit Decoder(std::FILE* input)
      : png(png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, onError, onWarning)),
        info(png_create_info_struct(png)),
        file(input) {}
  ~Decoder() { png_destroy_read_struct(&png, &info, nullptr); }
  Decoder(const Decoder&) = delete;
  Decoder& operator=(const Decoder&) = delete;

  // Reads up to the pixels. libpng's own limits on the size are lifted, for sizeFault to apply
  // them with a clear message.
  bool readHeader(int signatureBytesRead) {
    if (info == nullptr) throw std::bad_alloc();
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_set_read_fn(png, this, readBytes);
    png_set_sig_bytes(png, signatureBytesRead);
    png_set_user_limits(png, PNG_UINT_31_MAX, PNG_UINT_31_MAX);
    keepColourChunks(png);
    png_read_info(png, info);
    png_set_expand(png);
    png_set_scale_16(png);
    png_set_interlace_handling(png);
    png_read_update_info(png, info);
    return true;
  }

  // Why a picture of this size is refused, or nothing.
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

  bool readPixels() {
    const std::size_t rowBytes = png_get_rowbytes(png, info);
    rows.resize(png_get_image_height(png, info));
    if (rowBytes > std::numeric_limits<std::size_t>::max() / rows.size()) throw std::bad_alloc();
    // Uninitialised, so that the pages of a file that ends early are never touched.
    pixels = std::make_unique_for_overwrite<png_byte[]>(rowBytes * rows.size());
    for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = &pixels[y * rowBytes];
    return readRows();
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

  // Whether the file failed because a signal cut a read short.
  bool interrupted = false;

 private:
  bool readRows() {
    if (setjmp(png_jmpbuf(png)) != 0) return false;
    png_read_image(png, rows.data());
    png_read_end(png, nullptr);
    return true;
  }

  static void readBytes(png_structp reader, png_bytep data, std::size_t size) {
    auto& self = *static_cast<Decoder*>(png_get_io_ptr(reader));
    if (std::fread(data, 1, size, self.file) == size) return;
    self.interrupted = std::ferror(self.file) != 0 && errno == EINTR;
    png_error(reader, "cannot read");
  }
  static void onError(png_structp reader, png_const_charp /*text*/) { png_longjmp(reader, 1); }
  static void onWarning(png_structp /*reader*/, png_const_charp /*text*/) {}

  png_structp png;
  png_infop info;
  std::FILE* file;
  const std::uint64_t widthLimit = png_get_user_width_max(png);
  const std::uint64_t heightLimit = png_get_user_height_max(png);
  std::unique_ptr<png_byte[]> pixels;
  std::vector<png_bytep> rows;
};

// The classic writer too, since the simplified one tags every picture as sRGB.
class Encoder {
 public:
  explicit Encoder(const Picture& input)
      : png(png_create_write_struct(PNG_LIBPNG_VER_STRING, this, onError, onWarning)),
        info(png_create_info_struct(png)),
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
  ~Encoder() { png_destroy_write_struct(&png, &info); }
  Encoder(const Encoder&) = delete;
  Encoder& operator=(const Encoder&) = delete;

  bool encode() {
    if (info == nullptr) throw std::bad_alloc();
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

  std::vector<png_byte> bytes;
  std::array<char, 200> failure{};

 private:
  static void writeBytes(png_structp writer, png_bytep data, std::size_t size) {
    auto& self = *static_cast<Encoder*>(png_get_io_ptr(writer));
    try {
      self.bytes.insert(self.bytes.end(), data, data + size);
    } catch (const std::bad_alloc&) {  // it must not unwind through libpng
      png_error(writer, "out of memory");
    }
  }
  static void flush(png_structp /*writer*/) {}
  static void onError(png_structp writer, png_const_charp text) {
    auto& self = *static_cast<Encoder*>(png_get_error_ptr(writer));
    std::snprintf(self.failure.data(), self.failure.size(), "%s", text);
    png_longjmp(writer, 1);
  }
  static void onWarning(png_structp /*writer*/, png_const_charp /*text*/) {}

  png_structp png;
  png_infop info;
  const Picture& picture;
  const std::vector<const std::uint8_t*> channels;
  std::vector<png_byte> row;
  std::vector<png_unknown_chunk> chunks;
};

// Where a picture goes: `name` is the path with its symbolic links followed, and is either
// replaced by a draft or written in place.
struct Destination {
  fs::path name;
  bool replace = true;
  std::optional<struct stat> existing;
};

// Whether a symbolic link is one of the kernel's links to an open descriptor, as in /dev/fd, whose
// target cannot be reached by its name.
bool isDescriptorLink([[maybe_unused]] const fs::path& link) {
#ifdef __linux__
  struct statfs system {};
  const fs::path folder = link.has_parent_path() ? link.parent_path() : ".";
  return statfs(folder.c_str(), &system) == 0 && system.f_type == PROC_SUPER_MAGIC;
#else
  return false;
#endif
}

// As many links in a row as Linux follows.
constexpr int kMostLinks = 40;

Destination destinationOf(const fs::path& path) {
  Destination to{.name = path, .existing = std::nullopt};
  for (int link = 0; link <= kMostLinks; ++link) {
    struct stat status {};
    if (lstat(to.name.c_str(), &status) != 0) {
      if (errno != ENOENT) fail("write", path, std::strerror(errno));
      return to;  // a new file, also at the end of a dangling link
    }
    if (!S_ISLNK(status.st_mode)) {
      to.replace = S_ISREG(status.st_mode);  // not a pipe or a device
      to.existing = status;
      return to;
    }
    if (isDescriptorLink(to.name)) {
      to.replace = false;
      return to;
    }
    std::error_code error;
    const fs::path target = fs::read_symlink(to.name, error);
    if (error) fail("write", path, error.message());
    to.name = to.name.parent_path() / target;  // an absolute target replaces the folder
  }
  fail("write", path, std::strerror(ELOOP));
}

// Throws what errno says about writing `path`, unless `ok`.
void check(bool ok, const fs::path& path) {
  if (!ok) fail("write", path, std::strerror(errno));
}

// An open file, closed when it goes.
class Descriptor {
 public:
  explicit Descriptor(int descriptor) : number(descriptor) {}
  ~Descriptor() {
    if (number >= 0) ::close(number);
  }
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;

  bool isOpen() const { return number >= 0; }

  // Sets errno when it fails. `written` counts the bytes that went out.
  bool writeAll(const std::vector<png_byte>& bytes, std::size_t& written) const {
    while (written < bytes.size()) {
      const ssize_t count = ::write(number, &bytes[written], bytes.size() - written);
      if (count < 0) return false;
      written += static_cast<std::size_t>(count);
    }
    return true;
  }

  // Sets errno when it fails.
  bool close() { return ::close(std::exchange(number, -1)) == 0; }

  int number;
};

// The draft's path, for removeDraft: a buffer that is always there, so that a signal handler can
// read it.
std::array<char, PATH_MAX> draftPath{};
std::atomic<bool> hasDraft = false;

// The name of a new file beside the one that it is to replace. The file is removed unless it has
// replaced that one.
class DraftName {
 public:
  DraftName(const fs::path& target, const fs::path& path) {
    const fs::path name = target.parent_path() / (".pellum-" + std::to_string(getpid()) + ".tmp");
    if (name.native().size() >= draftPath.size()) fail("write", path, std::strerror(ENAMETOOLONG));
    std::ranges::copy(name.native(), draftPath.begin());
    draftPath[name.native().size()] = '\0';
    hasDraft = true;
  }
  ~DraftName() { removeDraft(); }
  DraftName(const DraftName&) = delete;
  DraftName& operator=(const DraftName&) = delete;

  const char* c_str() const { return draftPath.data(); }

  // Sets errno when it fails.
  bool replace(const fs::path& target) const {
    if (std::rename(draftPath.data(), target.c_str()) != 0) return false;
    hasDraft = false;
    return true;
  }
};

// A crash leaves the file as it was.
void replaceFile(const std::vector<png_byte>& bytes, const Destination& to, const fs::path& path) {
  if (to.existing) check(access(to.name.c_str(), W_OK) == 0, path);
  const DraftName draft(to.name, path);
  Descriptor file(open(draft.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666));
  check(file.isOpen(), path);
  if (to.existing) {
    // As far as that is permitted: a user who may not give the file away may still keep its group.
    if (fchown(file.number, to.existing->st_uid, to.existing->st_gid) != 0) {
      [[maybe_unused]] const int groupKept = fchown(file.number, -1, to.existing->st_gid);
    }
    [[maybe_unused]] const int modeKept = fchmod(file.number, to.existing->st_mode & 07777);
  }
  std::size_t written = 0;
  check(file.writeAll(bytes, written) && file.close() && draft.replace(to.name), path);
}

// A FIFO, a device or a descriptor: what holds it reads what is written.
void writeThrough(const std::vector<png_byte>& bytes, const fs::path& name, const fs::path& path) {
  std::size_t written = 0;
  Descriptor file(open(name.c_str(), O_WRONLY | O_TRUNC | O_CLOEXEC));
  const bool done = file.isOpen() && file.writeAll(bytes, written) && file.close();
  if (!done && errno == EINTR) {
    throw Interrupted(written == 0 ? kNothingWritten
                                   : "stopped; " + path.string() + " was written in part");
  }
  check(done, path);
}

}  // namespace

Picture readPng(const fs::path& path) {
  const File file(std::fopen(path.c_str(), "rb"), std::fclose);  // a FIFO waits for a writer
  if (!file && errno == EINTR) throw Interrupted(kNothingWritten);
  if (!file) fail("read", path, std::strerror(errno));
  png_byte signature[8];
  const bool begun = std::fread(signature, sizeof signature, 1, file.get()) == 1;
  if (!begun && std::ferror(file.get()) != 0 && errno == EINTR) throw Interrupted(kNothingWritten);
  if (!begun || png_sig_cmp(signature, 0, sizeof signature) != 0) {
    fail("read", path, "not a PNG file");
  }

  Decoder decoder(file.get());
  bool read = decoder.readHeader(sizeof signature);
  if (read) {
    if (const auto fault = decoder.sizeFault()) fail("read", path, *fault);
    read = decoder.readPixels();
  }
  if (decoder.interrupted) throw Interrupted(kNothingWritten);
  if (!read) fail("read", path, "the PNG file is truncated or damaged");
  return decoder.picture();
}

std::vector<png_byte> encodePng(const Picture& picture) {
  Encoder encoder(picture);
  if (!encoder.encode()) {
    throw std::runtime_error(std::string("cannot encode the picture: ") + encoder.failure.data());
  }
  return std::move(encoder.bytes);
}

void writeFile(const std::vector<png_byte>& bytes, const fs::path& path) {
  const Destination to = destinationOf(path);
  if (to.replace) {
    replaceFile(bytes, to, path);
  } else {
    writeThrough(bytes, to.name, path);
  }
}

void removeDraft() noexcept {
  if (hasDraft.exchange(false)) unlink(draftPath.data());
}

}  // namespace Runner
