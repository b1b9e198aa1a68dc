/*
 * Turns a queued entry into a text line, a syslog line and up to two binary records. svcImpl()
 * runs each kind of output as a separate attempt(), so that a failure in one leaves the others to
 * go ahead. writeTexts() builds prefix and body side by side in _line, and syslog reuses that body
 * behind a prefix of its own. _line, _record and _threadNames are reused from entry to entry
 * without a lock, so one thread at a time may render.
 */
#include <syslog.h>

#include <algorithm>
#include <cstring>
#include <exception>
#include <iterator>
#include <new>

#include "qxapi/Backend/Common/FastOStream.h"
#include "qxapi/Backend/Logging/AsyncProcessor.h"
#include "qxapi/Backend/Logging/LogMacros.h"
#include "qxapi/Backend/Logging/LogManagerImpl.h"
#include "qxapi/Backend/Sorvik/MsgControl.h"
#include "qxapi/generated/QXProtocol/LogMessage.h"

QX_LOG_DECLARE_LOGGER("Log");

namespace Quarrix {
namespace {

/// The priority of the levels that go neither to syslog nor to the debug page.
constexpr int NO_PRIORITY = -1;

struct LevelTraits {
    const char* tag;
    int syslogPriority;
};

// Indexed by the numeric level, so the rows must keep the order of its values.
constexpr LevelTraits LEVELS[] = {{"MESSG", NO_PRIORITY}, {"CRIT ", LOG_CRIT}, {"ERROR", LOG_ERR},
                                  {"WARN ", LOG_WARNING}, {"INFO ", LOG_INFO}, {"TRACE", NO_PRIORITY},
                                  {"DEBUG", NO_PRIORITY}};

/// A level without a name counts as the first.
const LevelTraits& traitsOf(LogLevel::Type level) {
    // The cast turns a negative level into a huge index, so one comparison covers both ends: with
    // seven rows, 6 gives DEBUG, while 7 and -1 give MESSG.
    return LEVELS[static_cast<size_t>(level) < std::size(LEVELS) ? level : 0];
}

std::string_view descriptionOf(const LogEntry& entry) {
    return {entry.description, ::strnlen(entry.description, sizeof entry.description)};
}

/// Writes the entry's text and message as one line, with its newline, into at most `room` bytes at `begin`.
std::string_view renderBody(const LogEntry& entry, char* begin, size_t room) {
    FastOStream body(begin, begin + room - 1);
    body << descriptionOf(entry);
    if (entry.shpMsg) {
        body << (body.size() != 0 ? " --- " : "");
        entry.shpMsg->dump(body, false);
    }
    // Breaks inside the text or the dumped message would split the entry, so lines a and b come
    // out as a;b. The newline below has its byte held back from the stream.
    std::replace(begin, body.current(), '\n', ';');
    *body.current() = '\n';
    return {begin, body.size() + 1};
}

/// Runs one step of an entry's output. Its failure is logged and costs nothing else, unless memory ran out.
template <typename Step>
void attempt(const char* task, Step step) {
    try {
        step();
    } catch (const std::bad_alloc&) {
        // Passed on to svc(), which reports it and ends the writer's loop.
        throw;
    } catch (const std::exception& error) {
        QX_LOG_ERROR("Failed to " << task << ": " << error.what());
    } catch (...) {
        QX_LOG_ERROR("Failed to " << task << '.');
    }
}

}  // namespace

const char* LogManagerImpl::level2string(LogLevel::Type level) {
    return traitsOf(level).tag;
}

void LogManagerImpl::svcImpl(LogEntry* entry) {
    _nbMessages.fetch_add(1, std::memory_order_relaxed);
    // Such an entry goes to the processor, if one is found, and to none of the logs. serve() still
    // owns it and disposes of it afterwards.
    if (entry->lineno == LogEntry::ASYNC_COMMAND) {
        if (AsyncProcessor* processor = AsyncProcessor::find(LogEntry::ASYNC_COMMAND)) {
            attempt("process an asynchronous entry", [&] { processor->process(entry); });
        }
        return;
    }
    attempt("render a log line", [&] { writeTexts(*entry); });
    // An entry with both a text and a message gives two records with the same timestamp, the line
    // first.
    if (_binlog.isEnabled() && entry->description[0] != '\0') {
        attempt("write a line to the binary log",
                [&] { writeRecord(toLogMessage(*entry), entry->timestamp); });
    }
    if (_binlog.isEnabled() && entry->shpMsg) {
        attempt("write a message to the binary log", [&] { writeRecord(entry->shpMsg, entry->timestamp); });
    }
}

void LogManagerImpl::writeTexts(const LogEntry& entry) {
    const bool forSyslog = traitsOf(entry.level).syslogPriority != NO_PRIORITY;
    FastOStream prefix(_line.data(), _line.data() + MAXBUF_PREFIX);
    if (_asciilog.isEnabled()) {
        writePrefix(entry, prefix);
    } else if (!forSyslog) {
        return;
    }
    // The body starts right behind the prefix, so that one write covers both. The buffer is the
    // sum of the two limits: after a prefix of 60 bytes the body may use 1048576 more, which ends
    // at 1048636 of 1048832.
    const std::string_view body = renderBody(entry, prefix.current(), MAXBUF_ASCII);
    _asciilog.write(_line.data(), static_cast<int>(prefix.size() + body.size()));
    if (forSyslog) {
        writeSyslogLine(entry, body);
    }
}

void LogManagerImpl::writePrefix(const LogEntry& entry, FastOStream& os) {
    writeTime(os, entry.timestamp, true);
    os << " |" << level2string(entry.level) << '|';
    os.write_pad(_threadNames.get(entry.threadid).c_str(), 10, ' ') << '|';
    os.write_pad(entry.logger, 6, ' ') << "| ";
    if (entry.filename != nullptr) {
        os << '{' << Util::basename(entry.filename) << ':' << entry.lineno << ':' << entry.function << "} ";
    }
}

void LogManagerImpl::writeSyslogLine(const LogEntry& entry, std::string_view body) {
    const LevelTraits& level = traitsOf(entry.level);
    StaticOStream<MAXBUF_SYSLOG> os;
    writeTime(os, entry.timestamp, false);
    os << " [" << level.tag << "] ";
    if (!_profile.empty()) {
        os << '(' << _profile << ") ";
    }
    // This buffer has 4096 bytes while a body may reach a megabyte, so a long line is cut here but
    // not in the text log.
    const char* line = (os << body).ends();
    if (_syslogEnabled) {
        ::syslog(LOG_LOCAL6 | level.syslogPriority, "%s", line);
    }
    _lastErrors.add(line);
}

ShpMessage LogManagerImpl::toLogMessage(const LogEntry& entry) {
    ShpMessage msg = Message::CREATE_MESSAGE(LogMessage);
    auto& line = *static_cast<LogMessage*>(msg->getPayload());
    line.timestamp = entry.timestamp;
    line.thread = _threadNames.get(entry.threadid);
    line.level = entry.level;
    line.logger = entry.logger;
    line.filename = entry.filename;
    line.lineno = entry.lineno;
    line.function = entry.function;

    const std::string_view description = descriptionOf(entry);
    // The description goes in last, when the other strings have taken their share of the message.
    // With 100 bytes left, 99 characters still fit; a longer text is replaced whole by the marker,
    // and the level becomes critical.
    if (description.size() < msg->getControl()->getRemainingBytes()) {
        line.description.assign(description.data(), description.size());
    } else {
        line.description = "<OVERFLOW>";
        line.level = LogLevel::LOGCRITICAL;
    }
    return msg;
}

void LogManagerImpl::writeRecord(const ShpMessage& msg, Timestamp_t time) {
    _binlog.write(_record.data(), BinaryLog::frame(msg, time, _record));
}

void LogManagerImpl::writeTime(FastOStream& os, Timestamp_t time, bool withDate) {
    char text[32];
    TimeUtil::formatString(time, text, sizeof text, withDate, true, ':', '.', ',', true);
    os << text;
}

}  // namespace Quarrix
