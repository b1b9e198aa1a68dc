#include "qxapi/Backend/Sorvik/TextCodec.h"

namespace Sorvik {

template class TextCodec<Quarrix::FastOStream>;

}  // namespace Sorvik
