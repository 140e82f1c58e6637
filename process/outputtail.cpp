/*
 * Keeps a tool's output log to a bounded tail in place. Appended and LastChanged keep a running
 * count of the characters outside the note, and they call Trim once that count passes the budget.
 * Trim drops the oldest lines and then writes or refreshes the note at the front. When the log's
 * length is not what the last call left, Resync counts it again, and it keeps the counts of lines
 * left out only if a note still leads the log.
 */
#include "process/outputtail.h"

#include <algorithm>

namespace varnello {

QString LeftOutNote(qint64 lines, qint64 chars)
{
    return QStringLiteral("[Varnello: %1 earlier lines of this output (%2 characters) were left out]")
        .arg(lines)
        .arg(chars);
}

void TOutputTail::Resync(const QStringList& log)
{
    // Someone else changed the log (cleared it, removed lines): count again.
    total_ = 0;
    for (const QString& line : log)
        total_ += line.size();
    knownSize_ = log.size();
    noteAtFront_ = noteAtFront_ && !log.isEmpty() && log.first().startsWith(QLatin1String("[Varnello: "));
    if (noteAtFront_) {
        total_ -= log.first().size();
    } else {
        linesLeftOut_ = 0;
        charsLeftOut_ = 0;
    }
}

void TOutputTail::Appended(QStringList& log)
{
    if (knownSize_ + 1 != log.size()) {
        Resync(log);
    } else {
        total_ += log.last().size();
        knownSize_ = log.size();
    }
    if (total_ > max_)
        Trim(log);
}

void TOutputTail::LastChanged(QStringList& log, qsizetype oldSize)
{
    if (knownSize_ != log.size()) {
        Resync(log);
    } else {
        total_ += log.last().size() - oldSize;
    }
    if (total_ > max_)
        Trim(log);
}

void TOutputTail::Trim(QStringList& log)
{
    // The last entry is the one being written: it always stays.
    const qsizetype first = noteAtFront_ ? 1 : 0;
    // The cut goes down to three quarters of the budget. With max_ 100 and lines of 40, 40 and 30
    // (110 in all), only the first line goes, which leaves 70.
    const qsizetype target = max_ - max_ / 4;
    qsizetype end = first;
    qsizetype kept = total_;
    while (end < log.size() - 1 && kept > target) {
        kept -= log.at(end).size();
        charsLeftOut_ += log.at(end).size();
        ++linesLeftOut_;
        ++end;
    }
    if (end == first)
        return;
    log.erase(log.begin() + first, log.begin() + end);
    const QString note = LeftOutNote(linesLeftOut_, charsLeftOut_);
    if (noteAtFront_) {
        log.first() = note;
    } else {
        log.prepend(note);
        noteAtFront_ = true;
    }
    total_ = kept;
    knownSize_ = log.size();
}

} // namespace varnello
