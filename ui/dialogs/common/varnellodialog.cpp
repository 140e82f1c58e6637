/*
 * Base for the program's secondary windows, plus shared helpers for language, fonts, file dialogs
 * and screen placement. A derived constructor builds its controls and then calls InitWindow,
 * because virtual SetLang and SetStyleColors cannot reach the override from the base constructor.
 * After that, changeEvent reruns SetLang and FitTexts on LanguageChange, and SetStyleColors on
 * palette or style changes. ReapplyLanguageToAllWindows sends that LanguageChange to every
 * top-level window. ShowCentered, KeepOnScreen and AvailableScreenArea keep windows on the screen
 * their frame's centre lies on.
 */
#include "ui/dialogs/common/varnellodialog.h"

#include "appcore/appcontext.h"
#include "settings/settingsfile.h"

#include <QApplication>
#include <QEvent>
#include <QFileDialog>
#include <QFontDatabase>
#include <QMessageBox>
#include <QLayout>
#include <QLibraryInfo>
#include <QLocale>
#include <QPointer>
#include <QRegularExpression>
#include <QScreen>
#include <QTranslator>

namespace varnello {

TVarnelloDialog::TVarnelloDialog(TAppContext& context, QWidget* parent) : QDialog(parent), ctx_(context)
{
    // Every secondary window stays above the main window and the others.
    setWindowFlag(Qt::WindowStaysOnTopHint, true);
    setWindowFlag(Qt::WindowContextHelpButtonHint, false);
    // This is the default for reporting a failed save: a modal warning titled like the window.
    // Derived code may replace it.
    SaveFailed = [this](const QString& message) {
        QMessageBox box(QMessageBox::Warning, windowTitle(), message, QMessageBox::Ok, this);
        // Plain text keeps file names or messages containing "<" from being read as markup.
        box.setTextFormat(Qt::PlainText);
        box.exec();
    };
}

const TAppStrings& TVarnelloDialog::Strings() const
{
    return ctx_.Strings;
}

void TVarnelloDialog::InitWindow()
{
    SetLang();
    SetStyleColors();
}

void TVarnelloDialog::ShowCentered()
{
    // Only the first show is centred on the owner; later shows keep wherever the user moved the
    // window.
    if (!placed_) {
        placed_ = true;
        // The owner is the parent's top-level window, so a parent that is a child widget still
        // centres on the whole main window.
        if (QWidget* owner = parentWidget() ? parentWidget()->window() : nullptr) {
            QRect r = frameGeometry();
            r.moveCenter(owner->frameGeometry().center());
            // Centred on an owner near a screen's edge, it still lies wholly on that screen.
            move(FitToScreen(r, AvailableScreenArea(r)).topLeft());
        }
    }
    show();
    // This runs on every show, so a window placed earlier is pulled back inside the available area
    // of its screen.
    KeepOnScreen(this);
    raise();
    activateWindow();
}

void TVarnelloDialog::FitTexts()
{
    // Texts of another language may be longer: the window grows until every
    // control has what it needs (it never shrinks on its own).
    if (QLayout* box = layout()) {
        // The layout is rebuilt first so that minimumSizeHint reflects the new texts.
        box->invalidate();
        box->activate();
    }
    const QSize hint = minimumSizeHint();
    // The minimum is raised only for windows that already set one, like the command-line window's
    // 500×150; a null minimum means both are 0.
    if (hint.isValid() && !minimumSize().isNull())
        setMinimumSize(minimumSize().expandedTo(hint));
    // Each side only grows: size 400×200 with hint 450×180 gives 450×200.
    const QSize needed = size().expandedTo(hint);
    if (needed != size())
        resize(needed);
}

void TVarnelloDialog::changeEvent(QEvent* event)
{
    switch (event->type()) {
    case QEvent::LanguageChange:
        SetLang();
        FitTexts();
        break;
    case QEvent::PaletteChange:
    case QEvent::StyleChange:
        // Setting colours on children can bring further events; one pass is enough.
        if (!recolouring_) {
            recolouring_ = true;
            SetStyleColors();
            recolouring_ = false;
        }
        break;
    default:
        break;
    }
    // The base class still receives every event, including the handled ones.
    QDialog::changeEvent(event);
}

void ReapplyLanguageToAllWindows()
{
    const auto windows = QApplication::topLevelWidgets();
    for (QWidget* w : windows) {
        // sendEvent delivers at once, so every window has its new texts when the loop ends.
        QEvent e(QEvent::LanguageChange);
        QCoreApplication::sendEvent(w, &e);
    }
}

bool LoadQtTranslations(const QString& languageInEnglish)
{
    // One translator for the whole program, replaced on every switch.
    static QPointer<QTranslator> installed;
    if (installed) {
        QCoreApplication::removeTranslator(installed);
        delete installed;
    }
    QLocale::Language language = QLocale::AnyLanguage;
    // The name is matched against Qt's English language names, ignoring case and surrounding
    // spaces: " german" matches German.
    for (int l = QLocale::AnyLanguage + 1; l <= QLocale::LastLanguage; ++l)
        if (QLocale::languageToString(QLocale::Language(l)).compare(languageInEnglish.trimmed(), Qt::CaseInsensitive) ==
            0) {
            language = QLocale::Language(l);
            break;
        }
    // English or an unknown name returns false after the previous translator is already removed,
    // so Qt's built-in texts return to their defaults.
    if (language == QLocale::AnyLanguage || language == QLocale::English)
        return false;
    // The translator is parented to the application object.
    auto* translator = new QTranslator(QCoreApplication::instance());
    // Qt's own qtbase catalogue for that locale is looked up in Qt's translations folder; if
    // nothing loads, the translator is discarded and nothing is installed.
    if (!translator->load(QLocale(language), QStringLiteral("qtbase"), QStringLiteral("_"),
                          QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
        delete translator;
        return false;
    }
    QCoreApplication::installTranslator(translator);
    installed = translator;
    return true;
}

QFont MonospaceQFont(const TFontParams& params)
{
    // The system's fixed-width font is the base. The saved family is used only if it is installed,
    // and the saved size only if it is positive.
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    if (!params.Name.isEmpty() && QFontDatabase::hasFamily(params.Name))
        font.setFamily(params.Name);
    if (params.Size > 0)
        font.setPointSize(params.Size);
    font.setStyleHint(QFont::Monospace);
    return font;
}

QString QtFileFilter(const QString& text, const QString& pattern)
{
    // A trailing "(…)" already in the translated text is removed, so "Shell scripts (*.sh)" with
    // "*.sh" gives "Shell scripts (*.sh)" and not a doubled pattern.
    static const QRegularExpression trailingPattern(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    QString name = text;
    name.remove(trailingPattern);
    return name.trimmed() + QStringLiteral(" (") + pattern + QLatin1Char(')');
}

QRect AvailableScreenArea(const QRect& rect)
{
    // The screen under the rectangle's centre is used, else the primary screen; with no screen at
    // all the result is an empty rectangle.
    const QScreen* screen = QGuiApplication::screenAt(rect.center());
    if (!screen)
        screen = QGuiApplication::primaryScreen();
    return screen ? screen->availableGeometry() : QRect();
}

void KeepOnScreen(QWidget* window)
{
    // Maximized and full-screen windows are left as the window system placed them.
    if (window->isMaximized() || window->isFullScreen())
        return;
    const QRect frame = window->frameGeometry();
    if (const QRect fitted = FitToScreen(frame, AvailableScreenArea(frame)); fitted != frame) {
        // resize takes the client size, so it is reduced by exactly the amount the frame had to
        // shrink.
        window->resize(window->size() - (frame.size() - fitted.size()));
        window->move(fitted.topLeft());
    }
}

QString AskSaveFileName(QWidget* parent, const QString& title, const QString& directory, const QString& filter,
                        const QString& suffix)
{
    QFileDialog dlg(parent, title, directory, filter);
    dlg.setObjectName(QStringLiteral("dlgSave"));
    dlg.setAcceptMode(QFileDialog::AcceptSave);
    // A name typed without an extension gets the given suffix.
    dlg.setDefaultSuffix(suffix);
    if (dlg.exec() != QDialog::Accepted || dlg.selectedFiles().isEmpty())
        return QString();
    return dlg.selectedFiles().constFirst();
}

} // namespace varnello
