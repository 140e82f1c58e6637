// What every secondary window of Varnello has in common.
//
// Each window takes its texts from the program's string table and a few of
// its colours from the active visual style. Both can change while the window
// exists: the options dialog switches the language or the style, and then
// every open window must follow. A window therefore never sets its texts in
// its constructor alone; it implements SetLang (and, where it has colours of
// its own, SetStyleColors) and this base calls them at creation and again
// whenever Qt delivers a language or palette change to it. Switching the
// language is then one call: ReapplyLanguageToAllWindows().
#pragma once

#include <QDialog>
#include <QRect>

#include <functional>

namespace varnello {

struct TAppContext;
struct TAppStrings;
struct TFontParams;

class TVarnelloDialog : public QDialog {
    Q_OBJECT
public:
    TVarnelloDialog(TAppContext& context, QWidget* parent);

    // Applies the string table to every control.
    virtual void SetLang() = 0;
    // Applies the colours a window sets itself (beyond the application's
    // palette, which every widget follows on its own).
    virtual void SetStyleColors() {}

    // Shows the window centred on its owner (the first time) and raises it.
    void ShowCentered();

    // Tells the user that a save failed and why (a warning box; tests
    // replace it).
    std::function<void(const QString& message)> SaveFailed;

protected:
    // Called at the end of a window's constructor.
    void InitWindow();
    // Grows the window to what its controls need after their texts changed.
    void FitTexts();
    void changeEvent(QEvent* event) override;

    TAppContext& ctx_;
    const TAppStrings& Strings() const;

private:
    bool placed_ = false;
    bool recolouring_ = false;
};

// Sends a language change to every top-level window that exists, shown or
// hidden; each re-applies its texts (Qt passes the event on to children).
void ReapplyLanguageToAllWindows();

// Qt's own texts (the buttons and fields of file dialogs and message boxes)
// in the language that the language files name in English ("German");
// another language replaces them, English or an unknown name removes them.
// False when no translation of Qt for that language is installed.
bool LoadQtTranslations(const QString& languageInEnglish);

// The program's monospace font: the configured family and size, falling back
// to the system's fixed-pitch font.
QFont MonospaceQFont(const TFontParams& params);

// "Batch files (*.BAT)" with the pattern "*.bat" becomes the Qt filter
// "Batch files (*.bat)": a pattern already written into the text is replaced.
QString QtFileFilter(const QString& text, const QString& pattern);

// The available area (without panels and docks) of the screen that holds
// the centre of rect, or of the primary screen when none does; empty when
// there is no screen at all.
QRect AvailableScreenArea(const QRect& rect);

// A shown window, frame included, moved and cut until all of it lies on
// the available area of its screen (its minimum size still holds). Once
// shown, the frame the desktop adds is known.
void KeepOnScreen(QWidget* window);

// A save dialog that adds suffix ("lst", no dot) to a name typed without it
// before it asks whether to replace an existing file, so the question is
// about the file really written. Empty when cancelled.
QString AskSaveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
                        const QString& suffix);

} // namespace varnello
