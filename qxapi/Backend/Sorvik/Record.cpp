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
    StaticOStream<262144> text;
    write(text, true);
    os.write(text.begin(), static_cast<std::streamsize>(text.size()));
}

std::ostream& FramedText::writePlain(std::ostream& os) const {
    StaticOStream<65536> members;
    writeMembers(members, false);
    // One insertion, so that a field width set on the stream pads the opening as a whole.
    StaticOStream<128> opening;
    opening << '<' << _name << ' ';
    return os << opening.ends() << members.ends() << ">";
}

FastOStream& FramedText::write(FastOStream& os, bool pretty) const {
    os << '<' << _name << ' ';
    writeMembers(os, pretty);
    return os << '>';
}

void FramedText::writeMembers(FastOStream& os, bool pretty) const {
    TextCodec<FastOStream> codec(os);
    FastTextWriter writer(codec, pretty, static_cast<int>(os.size()));
    _print(writer, _record);
}

}  // namespace Sorvik
