/*
 * Reports failures through EntryResult. The message is a strdup copy that the next clearError
 * frees, so errorMessage must be null or a malloc block at the first call.
 */
#include "plugin/errors.h"

#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "host/exceptions.h"

namespace Oru {
namespace {

void report(EntryResult& result, ErrorCode code, const char* text = nullptr) {
  result.errorMessage = text != nullptr ? strdup(text) : nullptr;
  // Without memory for the copy the caller gets OutOfMemory instead of the original code.
  const bool copyFailed = text != nullptr && result.errorMessage == nullptr;
  result.errorCode = copyFailed ? ErrorCode::OutOfMemory : code;
}

}  // namespace

void clearError(EntryResult& result) noexcept {
  std::free(result.errorMessage);
  report(result, ErrorCode::None);
}

void reportCurrentException(EntryResult& result) noexcept {
  try {
    // Rethrows to sort by type, so this works only inside a handler; bad_alloc comes before its
    // base std::exception.
    throw;
  } catch (const std::bad_alloc&) {
    report(result, ErrorCode::OutOfMemory);
  } catch (const std::string& text) {
    report(result, ErrorCode::TextMessage, text.c_str());
  } catch (const Exception& failure) {
    report(result, ErrorCode::EngineException, failure.what());
  } catch (const std::exception& failure) {
    report(result, ErrorCode::StdException, failure.what());
  } catch (const Interrupted&) {
    report(result, ErrorCode::Interrupted);
  } catch (const Plugin::Interrupted&) {
    report(result, ErrorCode::Interrupted);
  } catch (...) {
    report(result, ErrorCode::OtherFailure);
  }
}

}  // namespace Oru
