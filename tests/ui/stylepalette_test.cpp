// A style's palette in Qt terms, and switching the whole application between
// a style and the native look.
#include "ui/style/stylepalette.h"

#include <QApplication>
#include <QStyle>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

const QString kShippedStyles = QStringLiteral(VARNELLO_SOURCE_DIR "/styles");

} // namespace

TEST(StylePalette, EveryShippedStyleBecomesItsPalette)
{
    TVisualStyles styles(kShippedStyles);
    ASSERT_GT(styles.StyleNames().size(), 1);
    for (const QString& name : styles.StyleNames().mid(1)) {
        SCOPED_TRACE(name.toStdString());
        const TStyleDefinition& d = *styles.Definition(name);
        const QPalette p = StylePalette(d);
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Window), ToQColor(*d.Color("Window")));
        EXPECT_EQ(p.color(QPalette::Inactive, QPalette::Text), ToQColor(*d.Color("Text")));
        EXPECT_EQ(p.color(QPalette::Active, QPalette::HighlightedText), ToQColor(*d.Color("HighlightedText")));
        EXPECT_EQ(p.color(QPalette::Active, QPalette::Link), ToQColor(*d.Color("Link")));
        // Disabled text is visibly different from enabled text, and the
        // derived bevel shades are not left black.
        EXPECT_NE(p.color(QPalette::Disabled, QPalette::Text), p.color(QPalette::Active, QPalette::Text));
        EXPECT_NE(p.color(QPalette::Active, QPalette::Light), QColor(Qt::black));
    }
    EXPECT_EQ(ToQColor(RgbToColor(1, 2, 3)), QColor(1, 2, 3));
}

TEST(StylePalette, EngineSwitchesTheApplication)
{
    auto* app = qobject_cast<QApplication*>(QCoreApplication::instance());
    ASSERT_NE(app, nullptr);
    const QString native = QApplication::style()->name();
    TQtStyleEngine engine(*app);
    TVisualStyles styles(kShippedStyles, &engine);

    ASSERT_TRUE(styles.SetStyle("Carbon"));
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ToQColor(*styles.Definition("Carbon")->Color("Window")));
    EXPECT_TRUE(app->styleSheet().contains("QToolTip"));
    ASSERT_TRUE(styles.SetStyle("Luna")); // from one style to the next
    EXPECT_EQ(QApplication::palette().color(QPalette::Base), ToQColor(*styles.Definition("Luna")->Color("Base")));
    app->setStyleSheet(QString()); // unwraps the style to look at it
    EXPECT_EQ(QApplication::style()->name(), "fusion");

    ASSERT_TRUE(styles.SetStyle("Windows"));
    EXPECT_EQ(QApplication::style()->name(), native);
    EXPECT_EQ(app->styleSheet(), "");
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), QApplication::style()->standardPalette().color(QPalette::Window));
}
