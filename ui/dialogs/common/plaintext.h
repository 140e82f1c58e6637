// Text from outside the program (file names, tags, media facts, tool output,
// server answers) is shown as text, never interpreted as markup: a label
// left to guess would render "<img src=...>" or "<h1>" from a file's tag.
#pragma once

#include <QLabel>
#include <QString>

namespace varnello {

// The label shows its text exactly as set.
inline QLabel* PlainLabel(QLabel* label)
{
    label->setTextFormat(Qt::PlainText);
    return label;
}

// A tool tip that shows text exactly: tool tips guess the format, so the
// text is escaped and marked up as preformatted.
inline QString PlainToolTip(const QString& text)
{
    if (text.isEmpty())
        return text;
    return QStringLiteral("<p style='white-space:pre'>") + text.toHtmlEscaped() + QStringLiteral("</p>");
}

} // namespace varnello
