/*
 * Helpers for the "&" marks in captions that pick a menu's underlined letter. WithoutMnemonic and
 * MnemonicOf both read "&&" as a literal "&", and EscapeMnemonic writes every "&" that way.
 * AddMissingMnemonics uses MnemonicOf to collect the letters a menu already uses, then gives each
 * unmarked item the first free letter or digit of its caption.
 */
#include "ui/dialogs/common/mnemonics.h"

#include <QAction>
#include <QMenu>
#include <QSet>

namespace varnello {

QString WithoutMnemonic(const QString& caption)
{
    QString s;
    s.reserve(caption.size());
    // "Save &As..." becomes "Save As", and "A && B" becomes "A & B". A lone "&" at the very end is
    // kept, because no character follows it.
    for (qsizetype i = 0; i < caption.size(); ++i) {
        if (caption.at(i) == QLatin1Char('&') && i + 1 < caption.size())
            ++i; // the next character is the letter itself, or the second "&" of "&&"
        s += caption.at(i);
    }
    // Only the three-dot form is removed; a single ellipsis character is kept.
    if (s.endsWith(QLatin1String("...")))
        s.chop(3);
    return s.trimmed();
}

QString EscapeMnemonic(const QString& text)
{
    return QString(text).replace(QLatin1Char('&'), QLatin1String("&&"));
}

QChar MnemonicOf(const QString& caption)
{
    // The bound i + 1 < size means a final "&" is never read as a mark. In "&&Copy &x" the "&&" is
    // skipped and the result is 'x'.
    for (qsizetype i = 0; i + 1 < caption.size(); ++i) {
        if (caption.at(i) != QLatin1Char('&'))
            continue;
        if (caption.at(i + 1) != QLatin1Char('&'))
            return caption.at(i + 1).toLower();
        ++i; // "&&" is a plain "&"
    }
    return QChar();
}

void AddMissingMnemonics(QMenu* menu)
{
    const QList<QAction*> items = menu->actions();
    QSet<QChar> used;
    // The first pass collects every existing letter before any is added, so a new letter can never
    // take one that a later item already has.
    for (const QAction* a : items)
        if (const QChar c = MnemonicOf(a->text()); !c.isNull())
            used.insert(c);
    for (QAction* a : items) {
        const QString text = a->text();
        // Separators, empty captions and captions that already have a letter keep their text.
        if (a->isSeparator() || text.isEmpty() || !MnemonicOf(text).isNull())
            continue;
        for (qsizetype i = 0; i < text.size(); ++i) {
            const QChar c = text.at(i).toLower();
            // A "&" here can only be the first half of "&&", because a caption with a real mark
            // was skipped above. Both characters are stepped over.
            if (text.at(i) == QLatin1Char('&')) {
                ++i; // a plain "&" written "&&"
                continue;
            }
            // For example, "Copy" in a menu that already uses 'c' gets 'o' and becomes "C&opy". A
            // caption with no free letter or digit stays unmarked.
            if (!c.isLetterOrNumber() || used.contains(c))
                continue;
            // The letter is recorded at once, so a later item of the same menu cannot take it too.
            used.insert(c);
            a->setText(text.left(i) + QLatin1Char('&') + text.mid(i));
            break;
        }
    }
}

} // namespace varnello
