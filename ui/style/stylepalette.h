// Turns a visual style of the core (services/visualstyles.h) into what Qt
// draws with: the Fusion style, a palette and the style's own style sheet.
// "Windows" (no definition) is the desktop's native look. The core never
// links Qt Gui, so this small piece lives with the windows.
#pragma once

#include "services/visualstyles.h"

#include <QColor>
#include <QPalette>
#include <QString>

class QApplication;

namespace varnello {

// A colour value of the program (red in the low byte; system colours resolved).
QColor ToQColor(TColor color);
// The same, with the system colours the palette has (window, window text,
// button face and text, highlight) taken from palette.
QColor PaletteColorOf(TColor color, const QPalette& palette);

// The style's palette: every role the file names, in every colour group;
// Light, Mid, Dark and Shadow derived from Button when the file leaves them
// out; disabled texts halfway between their text and background colours.
QPalette StylePalette(const TStyleDefinition& definition);

// Applies styles to the whole application; remembers the native look it
// found so that "Windows" can bring it back.
class TQtStyleEngine : public IStyleEngine {
public:
    explicit TQtStyleEngine(QApplication& app);
    void ApplyStyle(const TStyleDefinition* definition) override;

private:
    QApplication& app_;
    QString nativeStyle_;
};

} // namespace varnello
