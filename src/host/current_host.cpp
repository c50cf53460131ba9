#include "host/current_host.h"

#include <utility>

namespace Plugin {
namespace {

thread_local Host* currentHostKey = nullptr;

}  // namespace

Host* currentHost() { return currentHostKey; }

void HostGuard::setCurrentHost(Host& host) { saved = std::exchange(currentHostKey, &host); }

void HostGuard::restoreCurrentHost() { currentHostKey = saved; }

}  // namespace Plugin
