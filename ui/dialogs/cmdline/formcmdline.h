// The "FFmpeg command-line parameters" window: the exact ffmpeg line the
// conversion would run for the selected row, for the user to read or copy.
// The text comes from the core (CmdLineDisplayText) through a provider the
// main window gives, so the window stays a view; the main window calls
// Refresh whenever the selection or an encoder control changes.
//
// Also here: the file dialog of "Save script file...", which on Linux offers a
// POSIX shell script first and the Windows batch form second.
#pragma once

#include "ui/dialogs/common/varnellodialog.h"

#include <functional>

class QPlainTextEdit;

namespace varnello {

class TFormCmdLine : public TVarnelloDialog {
    Q_OBJECT
public:
    // provider gives the line for the current selection and settings.
    TFormCmdLine(TAppContext& context, std::function<QString()> provider, QWidget* parent = nullptr);

    void SetLang() override;
    void SetStyleColors() override;

    // The user's command: toggles the window; when it is now shown, fills it.
    void actShowCmdLineExecute();
    // The selection or a setting changed: refills the window when it is shown.
    void Refresh();

    QString Text() const;

private:
    void Fill();

    std::function<QString()> provider_;
    QPlainTextEdit* me_;
};

// The background of the command-line text (light yellow, 0xE1FFFD as a
// Windows colour value), with dark text in every style.
inline constexpr unsigned kCmdLineBackground = 14810109;

// Asks for the name of the script to export; empty when cancelled. The
// ".sh" form is offered first, then ".bat" (filter text from the string
// table); a name typed without an extension gets the chosen filter's.
QString AskScriptFileName(QWidget* parent, const TAppStrings& strings, const QString& directory);
// The extension a script name is given for a chosen filter index (0 ".sh",
// otherwise ".bat") when it has none of its own.
QString ScriptFileNameWithExtension(const QString& fileName, int filterIndex);

} // namespace varnello
