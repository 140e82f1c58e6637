// A tool's output log kept to a bounded tail.
//
// A tool may print without end (a broken encoder, a flood of warnings, bytes
// without a line break), and everything the program does with its output —
// the progress scan, the error log, the error report — must stay small. The
// log keeps its last lines up to kOutputTailChars characters; once it grows
// past that, the oldest lines go (a quarter of the budget at a time, so each
// line costs the same on average) and a first entry, outside the budget, says
// how much was left out. A single line is never longer than kLineBufferSize bytes (the
// console runner cuts it there).
#pragma once

#include <QString>
#include <QStringList>

namespace varnello {

inline constexpr qsizetype kOutputTailChars = 1024 * 1024;

class TOutputTail {
public:
    explicit TOutputTail(qsizetype maxChars = kOutputTailChars) : max_(maxChars) {}

    // After an entry was appended to log.
    void Appended(QStringList& log);
    // After the last entry changed from oldSize characters to its new text.
    void LastChanged(QStringList& log, qsizetype oldSize);

    qint64 LinesLeftOut() const { return linesLeftOut_; }
    qint64 CharsLeftOut() const { return charsLeftOut_; }

private:
    void Resync(const QStringList& log);
    void Trim(QStringList& log);

    qsizetype max_;
    qsizetype total_ = 0;       // characters in the log, the note left aside
    qsizetype knownSize_ = 0;   // entries in the log when last seen
    bool noteAtFront_ = false;  // log[0] is the note on what was left out
    qint64 linesLeftOut_ = 0;
    qint64 charsLeftOut_ = 0;
};

// The first entry of a log that lost its start.
QString LeftOutNote(qint64 lines, qint64 chars);

} // namespace varnello
