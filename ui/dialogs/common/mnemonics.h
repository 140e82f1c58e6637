// Menu letters (the "&" in a caption that Alt and the underlined letter
// use). The language files give the commands their letters; captions that
// also show outside menus, or are built at run time, get theirs here.
#pragma once

#include <QChar>
#include <QString>

class QMenu;

namespace varnello {

// The caption as plain text: the letter marks gone, "&&" read as "&", and
// a trailing "..." dropped (for tool tips, window titles, button captions).
QString WithoutMnemonic(const QString& caption);

// Text from outside the program (a folder name) shown in a caption as it
// is: every "&" doubled, so none of them becomes a letter mark.
QString EscapeMnemonic(const QString& text);

// The caption's letter, lower case; a null QChar when it has none.
QChar MnemonicOf(const QString& caption);

// Every item of the menu (submenus' titles included) that has no letter
// gets the first letter or digit of its caption that no other item of this
// menu uses. Captions that have one keep it.
void AddMissingMnemonics(QMenu* menu);

} // namespace varnello
