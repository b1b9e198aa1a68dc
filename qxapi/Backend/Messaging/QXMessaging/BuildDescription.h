#pragma once

#include <cstdint>

#include "qxapi/Backend/Common/Assert.h"
#include "qxapi/Backend/Version/QXVersion.h"
#include "qxapi/generated/QXProtocol/QXProtocol.h"

namespace Quarrix {

/// Stops the process if the library has not been initialised.
inline const Sorvik::MsgProtocol& startedProtocol() {
    QX_ASSERT(__protocol != nullptr);
    return *__protocol;
}

/// Fills in what every version message says of this build, in the API's VersionMessage or in the backend's.
template <class AnyVersionMessage>
void describeBuild(AnyVersionMessage& version, const char* program) {
    version.program = program;
    version.version_major = static_cast<int8_t>(Version::VERSION_MAJOR);
    version.version_minor = static_cast<int8_t>(Version::VERSION_MINOR);
    version.version_micro = static_cast<int8_t>(Version::VERSION_MICRO);
    version.revision = Version::REVISION;
    version.commitdate = Version::COMMITDATE;
    version.build = Version::BUILD;
    version.arch = Version::ARCH;
    version.host = Version::HOST;
    version.date = Version::DATE;
    version.compiler = Version::COMPILER;
    version.defines = Version::DEFINES;
    version.builduser = Version::USER;
    version.distribution = Version::DISTRIBUTION;
    version.platform = Version::VERBOSE_PLATFORM;
    version.protosig = startedProtocol().getSignatureAPI();
    version.extra1 = startedProtocol().getSignature();
    version.extra3 = "cpp";
}

}  // namespace Quarrix
