// Everything a host adapter needs to drive liboru_pellum: the entry point, the records that cross
// it, and the services that the host lends in return.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

namespace Oru {

enum class EntrySelector : std::uint32_t {
  QueryFlag = 0,   // clears EntryResult::flag
  StatusText = 1,  // sets EntryResult::text
  Analyse = 4,     // measures `in` into `params`
  Margin = 5,      // sets EntryResult::value
  Render = 6,      // filters `in` into `out`
};

// The outcome of an entry call, and of each OuterHost service.
enum class ErrorCode : std::uint32_t {
  None = 0,
  OutOfMemory = 1,
  Interrupted = 2,
  TextMessage = 3,      // with a message
  EngineException = 4,  // with a message
  StdException = 5,     // with a message
  OtherFailure = 6,
};

// A planar frame. A plane is width x height samples, row after row with no gap: bytes, or floats
// on the scale 0..1.
struct HostImage {
  std::uint8_t header[16];  // the host's own; never touched
  void* plane0;             // red
  void* plane1;             // green
  void* plane2;             // blue
  void* grayPlane;          // when set, the frame's only plane
  std::uint32_t width;
  std::uint32_t height;
  std::uint8_t floatSamples;  // read on the input only
};

// The selective median blur. Unless strength > 0 and both radii are at least 1 there is no blur.
struct BlurParams {
  float strength;             // exponent of the deviation weight; more smooths more
  std::int32_t radius;        // of the window in which the deviation is measured
  std::int32_t smoothRadius;  // of the median that flat areas take
};

// Zero it before the first call. Both strings come from malloc.
struct EntryResult {
  char* text;  // replaced by the next StatusText call
  std::uint32_t value;
  std::uint8_t flag;
  char* errorMessage;  // freed by the next call
  ErrorCode errorCode;
};

// The length of the parameter array, in floats.
inline constexpr int kParamCount = 32;
// An 8-bit analysis writes its values from position 0, and an 8-bit render reads them from
// kRenderValuesOffset: the host moves them. Float frames use the same positions for both.
inline constexpr int kAnalysisValueCount = 16;
inline constexpr int kRenderValuesOffset = 8;

// An interruption on its way out of a band, through OuterHost::parallelFor.
class Interrupted {};

// The host's services. The order of the virtual functions is part of the binary interface.
//
// Every service but releaseHandle reports through the status pair: it sets statusCode (None on
// success) and may leave a malloc'd statusMessage, which the engine frees.
class OuterHost {
 public:
  using Handle = void*;
  using BandCallback = int (*)(void* ignored, std::uint64_t band, std::uint64_t bandCount,
                               void* alsoIgnored, void* context);

  virtual ~OuterHost() = default;

  // The memory services are called from the threads that run bands as well.
  virtual Handle allocateHandle(std::size_t bytes) = 0;
  virtual void* handlePointer(Handle handle) = 0;
  virtual void reservedSlot4() {}
  virtual void reservedSlot5() {}
  virtual void releaseHandle(Handle handle) = 0;

  // Runs the callback for bands 0 to count - 1 and returns when all have ended. An exception that
  // leaves a band must leave this call.
  virtual void parallelFor(BandCallback callback, void* context, std::uint64_t count) = 0;
  virtual int workerCount() = 0;
  virtual void reservedNotify(void* /*value*/) {}
  virtual void reservedSlot10() {}

  // Either one stops the call by setting statusCode to Interrupted.
  virtual void abortCheck(Handle handle) = 0;
  virtual void reportProgress(Handle handle, int step, int total) = 0;

  char* statusMessage = nullptr;
  ErrorCode statusCode = ErrorCode::None;
};

// A plane starts this many bytes into its block, which begins with the block's own handle.
inline constexpr std::size_t kBlockHeaderSize = 16;

// The handle through which the host releases an output plane.
inline OuterHost::Handle handleOfPlane(const void* plane) {
  OuterHost::Handle handle = nullptr;
  std::memcpy(&handle, static_cast<const char*>(plane) - kBlockHeaderSize, sizeof handle);
  return handle;
}

}  // namespace Oru

// The library's one function. It never throws: the outcome is in `result`.
extern "C" [[gnu::visibility("default")]] void Oru_Pellum_Entry(
    Oru::EntrySelector selector, float* params, const Oru::HostImage* in, Oru::HostImage* out,
    const Oru::BlurParams* blur, Oru::EntryResult* result, Oru::OuterHost* host);
