// The application icon is built into every program that shows windows: one
// bitmap per size (no SVG image plugin is needed to show it) and the drawing.
#include <QFile>
#include <QIcon>
#include <QImage>

#include <gtest/gtest.h>

namespace {

TEST(AppIconTest, EverySizeIsInTheResources)
{
    QIcon icon;
    for (int size : {16, 24, 32, 48, 64, 128, 256}) {
        const QString name = QStringLiteral(":/icons/varnello-%1.png").arg(size);
        const QImage image(name);
        ASSERT_FALSE(image.isNull()) << qPrintable(name);
        EXPECT_EQ(image.size(), QSize(size, size)) << qPrintable(name);
        EXPECT_TRUE(image.hasAlphaChannel()) << qPrintable(name);
        icon.addFile(name, QSize(size, size));
    }
    EXPECT_EQ(icon.actualSize(QSize(48, 48)), QSize(48, 48));
    EXPECT_FALSE(icon.pixmap(16).isNull());

    QFile svg(QStringLiteral(":/icons/varnello.svg"));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_TRUE(svg.readAll().contains("<svg"));
}

} // namespace
