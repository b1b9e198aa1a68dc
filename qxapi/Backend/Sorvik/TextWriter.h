#pragma once

#include "qxapi/Backend/Sorvik/TextCodec.h"

namespace Sorvik {

/// Lays out the text form of records: brackets, separators, line breaks and indentation.
///
/// The plain layout is one line: `(a=1 b=[2 3])`. The pretty layout has a blank inside each bracket and
/// puts the items of a bracket one under the other, unless the bracket is terminal: then they share a
/// line, two blanks apart. A writer serves one text, on one thread.
template <class Stream>
class TextWriter {
public:
    /// The layout of one open bracket.
    struct State {
        unsigned char col;  ///< where its first item starts; columns beyond 255 wrap
        bool isterminal;
        int nitem;
    };

    /// @param offset  how many characters the current line holds already.
    TextWriter(TextCodec<Stream>& codec, bool pretty, int offset)
        : _out(codec),
          _offset(offset),
          _pretty(pretty),
          _separator(pretty ? "  " : " "),
          _spacer(pretty ? " " : "") {
        reset();
        _line -= _offset;
    }

    TextWriter(const TextWriter&) = delete;
    TextWriter& operator=(const TextWriter&) = delete;

    /// Opens a bracket. Everything inside a terminal bracket is terminal too.
    /// @return the state of the enclosing bracket, for the matching pop().
    State push(const char* opener, bool isterminal) {
        _out.write_data(opener);
        _out.write_data(_spacer);
        const State enclosing = _state;
        _state = {static_cast<unsigned char>(pos() - _line), enclosing.isterminal || isterminal, 0};
        return enclosing;
    }

    void pop(const char* closer, const State& saved) {
        _state = saved;
        _out.write_data(_spacer);
        _out.write_data(closer);
    }

    /// Call it before each item of a bracket.
    void newfield() {
        if (_state.nitem++ == 0) {
            return;
        }
        if (!_pretty || _state.isterminal) {
            _out.write_data(_separator);
        } else {
            endline();
            _out.stream().write_pad("", _state.col, ' ');
        }
    }

    /// Where labels and values go.
    TextCodec<Stream>& out() { return _out; }

private:
    int pos() const { return static_cast<int>(_out.stream().size()); }

    void reset() {
        _line = pos();
        _state = {static_cast<unsigned char>(pos()), false, 0};
    }

    void endline() {
        _out.write_data("\n");
        _line = pos();
    }

    TextCodec<Stream>& _out;
    State _state{};
    int _offset;
    int _line = 0;  // the stream position at which the current line starts
    bool _pretty;
    const char* _separator;
    const char* _spacer;
};

}  // namespace Sorvik
