#pragma once

#include <string>

#include "qxapi/generated/api/MktDataMessage.h"
#include "qxapi/generated/api/SubmitOrderMessage.h"

namespace Bench {

/// Five levels on either side of 1.0875, a million each, under six time stamps.
QXAPI::MktDataMessage tenLineView();

QXAPI::SubmitOrderMessage limitOrder();

std::string bodyOf(const QXAPI::QXMessage& message);

}  // namespace Bench
