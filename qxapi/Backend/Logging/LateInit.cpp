/*
 * Points registered logger pointers at loggers of the bound manager, or at null while there is
 * none. add() fills a fixed table that initialize() and finalize() walk again, so it does not
 * matter whether a pointer or the manager comes first.
 */
#include "qxapi/Backend/Logging/LateInit.h"

#include <algorithm>
#include <mutex>

#include "qxapi/Backend/Common/Immortal.h"
#include "qxapi/Backend/Logging/LogManager.h"

namespace Quarrix {
namespace {

Immortal<std::mutex> tableMutex;  // guards the three variables below; taken before the manager's lock
LateInit::Holder comps[LateInit::MAX_COMPS];
size_t nbComps = 0;
LogManager* boundManager = nullptr;

void bind(const LateInit::Holder& holder) {
    Logger* logger = boundManager != nullptr ? boundManager->getLog(holder.name, holder.level) : nullptr;
    // Release order lets a thread that loads the pointer with acquire see the logger fully built.
    __atomic_store_n(holder.loggerRef, logger, __ATOMIC_RELEASE);
}

void bindAll(LogManager* manager) {
    const std::lock_guard lock(*tableMutex);
    boundManager = manager;
    std::for_each_n(comps, nbComps, bind);
}

}  // namespace

void LateInit::add(const Holder& holder) {
    const std::lock_guard lock(*tableMutex);
    if (nbComps < MAX_COMPS) {
        // Keeps the pointer to the name, not its text, for later binding.
        comps[nbComps++] = holder;
        bind(holder);
    }
}

void LateInit::initialize(LogManager& manager) {
    bindAll(&manager);
}

void LateInit::finalize() {
    bindAll(nullptr);
}

}  // namespace Quarrix
