/*
 * Maps command numbers to processors in one table, without a lock of its own.
 */
#include "qxapi/Backend/Logging/AsyncProcessor.h"

#include <map>

#include "qxapi/Backend/Common/Immortal.h"

namespace Quarrix {
namespace {

// Created on first use, so that static initialisers elsewhere can register too.
std::map<int, AsyncProcessor*>& processors() {
    static Immortal<std::map<int, AsyncProcessor*>> g_procs;
    return *g_procs;
}

}  // namespace

void AsyncProcessor::registerProcessor(int cmd, AsyncProcessor* prc) {
    processors()[cmd] = prc;
}

AsyncProcessor* AsyncProcessor::find(int cmd) {
    const auto found = processors().find(cmd);
    return found != processors().end() ? found->second : nullptr;
}

}  // namespace Quarrix
