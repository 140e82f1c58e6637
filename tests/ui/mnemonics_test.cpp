// Menu letters: reading them, taking them off for plain captions, keeping an
// outside "&" plain, and the letters given to captions without one.
#include "ui/dialogs/common/mnemonics.h"

#include <QAction>
#include <QMenu>

#include <gtest/gtest.h>

namespace {

using namespace varnello;

TEST(Mnemonics, ReadAndTakenOff)
{
    const struct {
        const char* Caption;
        char Letter; // 0: none
        const char* Plain;
    } cases[] = {
        {"&File", 'f', "File"},
        {"Save &script file...", 's', "Save script file"},
        {"Tom && Jerry", 0, "Tom & Jerry"},
        {"Tom && &Jerry", 'j', "Tom & Jerry"},
        {"Ü&ber...", 'b', "Über"},
        {"Trailing &", 0, "Trailing &"},
        {"", 0, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.Caption);
        EXPECT_EQ(MnemonicOf(QString::fromUtf8(c.Caption)), c.Letter ? QChar(c.Letter) : QChar());
        EXPECT_EQ(WithoutMnemonic(QString::fromUtf8(c.Caption)), QString::fromUtf8(c.Plain));
    }
    // A folder name with "&" shows as it is.
    const QString folder = "/home/me/Tom & Jerry";
    EXPECT_EQ(EscapeMnemonic(folder), "/home/me/Tom && Jerry");
    EXPECT_EQ(WithoutMnemonic(EscapeMnemonic(folder)), folder);
    EXPECT_TRUE(MnemonicOf(EscapeMnemonic(folder)).isNull());
}

TEST(Mnemonics, MissingLettersAreTheFirstFreeOnes)
{
    QMenu menu;
    const char* captions[] = {"Start from 10%", "&Play", "Start from 20%", "Pause", "Tom && Jerry", "Sat", "Stop now"};
    for (const char* c : captions)
        menu.addAction(QString::fromLatin1(c));
    menu.addSeparator();
    QMenu* sub = menu.addMenu(QStringLiteral("Columns"));
    AddMissingMnemonics(&menu);
    QStringList got;
    for (const QAction* a : menu.actions())
        got << a->text();
    // A letter of an item that has its own ("&Play") is never given again;
    // "Sat" finds all its letters taken and goes without; "&&" is no letter.
    EXPECT_EQ(got, QStringList({"&Start from 10%", "&Play", "S&tart from 20%", "P&ause", "T&om && Jerry", "Sat",
                                "Stop &now", "", "&Columns"}));
    EXPECT_EQ(sub->title(), "&Columns");
    AddMissingMnemonics(&menu); // again: nothing changes
    QStringList again;
    for (const QAction* a : menu.actions())
        again << a->text();
    EXPECT_EQ(again, got);
}

} // namespace
