#include "ui/style/stylepalette.h"

#include <QApplication>
#include <QStyle>
#include <QWidget>

#include <utility>

namespace varnello {

namespace {

const std::pair<const char*, QPalette::ColorRole> kRoles[] = {
    {"Window", QPalette::Window},
    {"WindowText", QPalette::WindowText},
    {"Base", QPalette::Base},
    {"AlternateBase", QPalette::AlternateBase},
    {"Text", QPalette::Text},
    {"Button", QPalette::Button},
    {"ButtonText", QPalette::ButtonText},
    {"Highlight", QPalette::Highlight},
    {"HighlightedText", QPalette::HighlightedText},
    {"ToolTipBase", QPalette::ToolTipBase},
    {"ToolTipText", QPalette::ToolTipText},
    {"PlaceholderText", QPalette::PlaceholderText},
    {"Link", QPalette::Link},
    {"LinkVisited", QPalette::LinkVisited},
    {"BrightText", QPalette::BrightText},
    {"Light", QPalette::Light},
    {"Midlight", QPalette::Midlight},
    {"Mid", QPalette::Mid},
    {"Dark", QPalette::Dark},
    {"Shadow", QPalette::Shadow},
};

// Qt tells only the windows about a new application palette; their
// children follow through the parent chain. A widget that Qt left marked as
// styled by the old style sheet (it depends on the order Qt walks the
// widgets) misses that and kept the sheet's palette: the file list stayed
// dark after a switch back to a light look. Every widget resolves its
// palette again.
void RefreshWidgetPalettes()
{
    QEvent change(QEvent::ApplicationPaletteChange);
    for (QWidget* w : QApplication::allWidgets())
        QCoreApplication::sendEvent(w, &change);
}

QColor Blend(const QColor& a, const QColor& b)
{
    return QColor((a.red() + b.red()) / 2, (a.green() + b.green()) / 2, (a.blue() + b.blue()) / 2);
}

} // namespace

QColor ToQColor(TColor color)
{
    const TRgb rgb = ColorToRgb(ResolveColor(color));
    return QColor(rgb.Red, rgb.Green, rgb.Blue);
}

QColor PaletteColorOf(TColor color, const QPalette& palette)
{
    switch (color) {
    case clSysWindow: return palette.color(QPalette::Base);
    case clSysWindowText: return palette.color(QPalette::WindowText);
    case clSysBtnFace: return palette.color(QPalette::Button);
    case clSysBtnText: return palette.color(QPalette::ButtonText);
    case clSysHighlight: return palette.color(QPalette::Highlight);
    case clSysHighlightText: return palette.color(QPalette::HighlightedText);
    default: return ToQColor(color);
    }
}

QPalette StylePalette(const TStyleDefinition& def)
{
    const QColor button = ToQColor(def.Color(QStringLiteral("Button")).value_or(0));
    const QColor window = ToQColor(def.Color(QStringLiteral("Window")).value_or(0));
    QPalette p(button, window); // derives the bevel shades from the button colour
    for (const auto& [name, role] : kRoles) {
        if (const std::optional<TColor> c = def.Color(QString::fromLatin1(name)))
            p.setColor(QPalette::All, role, ToQColor(*c));
    }
    p.setColor(QPalette::Disabled, QPalette::WindowText, Blend(p.color(QPalette::WindowText), window));
    p.setColor(QPalette::Disabled, QPalette::Text, Blend(p.color(QPalette::Text), p.color(QPalette::Base)));
    p.setColor(QPalette::Disabled, QPalette::ButtonText, Blend(p.color(QPalette::ButtonText), button));
    return p;
}

TQtStyleEngine::TQtStyleEngine(QApplication& app) : app_(app), nativeStyle_(app.style()->name())
{
    // Under a style sheet the application's style is a wrapper without a name.
    if (nativeStyle_.isEmpty())
        nativeStyle_ = QStringLiteral("Fusion");
}

void TQtStyleEngine::ApplyStyle(const TStyleDefinition* def)
{
    // The sheet goes first: while one is set, the style is wrapped in it.
    app_.setStyleSheet(QString());
    if (!def) {
        QApplication::setStyle(nativeStyle_);
        QApplication::setPalette(QApplication::style()->standardPalette());
        RefreshWidgetPalettes();
        return;
    }
    QApplication::setStyle(QStringLiteral("Fusion"));
    QApplication::setPalette(StylePalette(*def));
    app_.setStyleSheet(def->StyleSheet);
    RefreshWidgetPalettes();
}

} // namespace varnello
