#include "qxapi/Backend/Sorvik/Record.h"

#include <ostream>

namespace Sorvik {

using Quarrix::FastOStream;
using Quarrix::StaticOStream;

void visitors::Print::label(const char* name) {
    writer.newfield();
    writer.out().write_data(name);
    writer.out().write_data("=");
}

void FramedText::writePretty(std::ostream& os) const {
    StaticOStream<MAX_DUMP_SIZE> text;
    write(text, true);
    os.write(text.begin(), static_cast<std::streamsize>(text.size()));
}

std::ostream& FramedText::writePlain(std::ostream& os) const {
    StaticOStream<65536> members;
    TextCodec<FastOStream> codec(members);
    FastTextWriter writer(codec, false, 0);
    _print(writer, _record);

    // One insertion, so that a field width set on the stream pads the opening as a whole.
    StaticOStream<128> opening;
    opening << '<' << _name << ' ';
    return os << opening.ends() << members.ends() << ">";
}

FastOStream& FramedText::write(FastOStream& os, bool pretty) const {
    return writeFramed<FastTextWriter>(os, _name, pretty,
                                       [this](FastTextWriter& writer) { _print(writer, _record); });
}

}  // namespace Sorvik
