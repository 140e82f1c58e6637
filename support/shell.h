// Desktop shell operations: opening files and addresses with their associated
// program, showing a file in the file manager, the user's special folders, the
// desktop launcher, the warning box and powering the computer off after a
// batch.
//
// Everything that reaches outside the process sits behind a small interface,
// so the windows can bring the desktop's own implementation, an unattended run
// can use a console one, and tests use recording fakes. The core library
// brings defaults that need no Qt Gui:
//  - TXdgDesktopShell opens with `xdg-open` (started detached, the target as
//    one argument, never through a shell) and selects files in the file
//    manager over D-Bus (org.freedesktop.FileManager1.ShowItems). The windows
//    replace the opener with QDesktopServices.
//  - TConsoleWarningBox writes warnings to standard error.
//  - TLogindPowerOff asks logind over the system D-Bus. Nothing constructs it
//    but the program entry; ShutdownComputer has no default service.
#pragma once

#include <QString>

namespace varnello {

// "Open" in the desktop's sense, and "show this file in its folder".
class IDesktopShell {
public:
    virtual ~IDesktopShell() = default;
    // A file, folder or address, opened with its associated program. The
    // result says whether the request could be handed over, nothing more.
    virtual bool OpenUrl(const QString& fileOrAddress) = 0;
    // Opens the file manager with the file selected; false when that is not possible.
    virtual bool ShowFileInFolder(const QString& fileName) = 0;
};

class TXdgDesktopShell : public IDesktopShell {
public:
    bool OpenUrl(const QString& fileOrAddress) override;
    bool ShowFileInFolder(const QString& fileName) override;
};

// The modal warning box (warning icon, one OK button).
class IWarningBox {
public:
    virtual ~IWarningBox() = default;
    virtual void ShowWarningBox(const QString& text, const QString& caption) = 0;
};

// Without a display: "caption: text" on standard error.
class TConsoleWarningBox : public IWarningBox {
public:
    void ShowWarningBox(const QString& text, const QString& caption) override;
};

// Turning the computer off. CanPowerOff stands for acquiring the right to do so.
class IPowerOffService {
public:
    virtual ~IPowerOffService() = default;
    virtual bool CanPowerOff() = 0;
    virtual bool PowerOff() = 0;
};

// logind (org.freedesktop.login1.Manager): CanPowerOff must answer "yes";
// PowerOff is requested without interaction.
class TLogindPowerOff : public IPowerOffService {
public:
    bool CanPowerOff() override;
    bool PowerOff() override;
};

// Opens a file, folder or address with the desktop; the result is not checked.
void OpenWithShell(const QString& fileOrAddress, IDesktopShell& shell);

// The "Explore directory" command: warns when dir is missing, shows file
// selected when it exists, otherwise opens dir.
void ExploreFileOrDir(const QString& dir, const QString& fileName, IDesktopShell& shell, IWarningBox& warnings);
// What the user is told when no program could open the folder dir.
QString NoFolderProgramText(const QString& dir);

// Special folders by their Windows CSIDL number: 16 desktop, 13 music,
// 5 documents, 14 videos (the XDG user directories). A known folder that does
// not exist gives the home directory; an unknown number gives fallback.
QString ShellFolderPath(int csidl, const QString& fallback);
QString DesktopDir();
QString MusicDir();
// Where a file dialog opens: the remembered folder while it exists, else the
// user's videos folder, else the home directory.
QString DialogStartDir(const QString& remembered);

// Desktop launchers. folderName names a shell folder as the Windows registry
// does ("Desktop", "My Music", "Personal"); linkName is the launcher's file
// name, for example "Varnello.desktop".
bool ShortcutExists(const QString& folderName, const QString& linkName);
// Writes a desktop entry that starts target (executable bit set); the folder
// is created one level deep when missing. Failures are swallowed; the result
// only says whether the launcher was written.
bool CreateShortcut(const QString& target, const QString& folderName, const QString& linkName,
                    const QString& description, const QString& icon = QString());
// The Icon= value for a launcher of program: the icon a build folder keeps
// beside it (icons/varnello-256.png) by its path, else themeName, the name
// the installed icon goes by in the desktop's icon theme.
QString DesktopEntryIcon(const QString& program, const QString& themeName);
// The Exec= value of a desktop entry that runs program with no arguments,
// quoted so that no character of the path can add arguments or keys.
QString DesktopEntryExec(const QString& program);
// The Exec= value of a launcher for program: its bare name when program is
// what searchPath (PATH's folders) finds under that name, as for an installed
// program, so the launcher keeps working when the package moves it; else
// DesktopEntryExec of the absolute path (a build or unpacked folder).
QString LauncherExec(const QString& program, const QStringList& searchPath);
// The file CreateShortcut writes (empty when the shell folder is unknown).
QString ShortcutPath(const QString& folderName, const QString& linkName);

// Powers the computer off when the right to do so can be had; false otherwise.
bool ShutdownComputer(IPowerOffService& service);

struct TPoint {
    int X = 0;
    int Y = 0;
};
struct TRect {
    int Left = 0;
    int Top = 0;
    int Right = 0;
    int Bottom = 0;
};
// Edges included.
bool PointInRect(const TPoint& p, const TRect& r);

} // namespace varnello
