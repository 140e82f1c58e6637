/*
 * Tests the desktop-shell helpers against recording fakes and a temporary home. The fakes for the
 * shell, the warning box and the power-off service record every call and return results each case
 * sets, so a table case can check both which calls were made and which warnings appeared. A
 * fixture points HOME and XDG_CONFIG_HOME at a temporary home holding a user-dirs.dirs file, and
 * the folder, dialog-start and shortcut tests read their paths from it. The remaining tests check
 * launcher Exec lines, desktop-entry escaping and rectangle edges.
 */
#include "support/shell.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

// Keeps every target and file it is given, in call order, and answers with the configured flag, so
// a case can make the file manager or the folder opener fail.
class RecordingShell : public IDesktopShell {
public:
    bool OpenUrl(const QString& target) override
    {
        opened << target;
        return openWorks;
    }
    bool ShowFileInFolder(const QString& file) override
    {
        shown << file;
        return showWorks;
    }
    bool showWorks = true;
    bool openWorks = true;
    QStringList opened, shown;
};

// Caption and text are joined with "|" so that a single list comparison checks both strings and
// the number of boxes shown.
class RecordingWarnings : public IWarningBox {
public:
    void ShowWarningBox(const QString& text, const QString& caption) override { boxes << caption + "|" + text; }
    QStringList boxes;
};

// Counts PowerOff calls so a test can tell whether ShutdownComputer tried to power off at all, not
// just what it returned.
class FakePowerOff : public IPowerOffService {
public:
    bool CanPowerOff() override { return allowed; }
    bool PowerOff() override
    {
        ++powerOffCalls;
        return succeeds;
    }
    bool allowed = true;
    bool succeeds = true;
    int powerOffCalls = 0;
};

using testenv::EnvGuard;

TEST(ShellTest, ExploreFileOrDir)
{
    testenv::TempDir tmp;
    const QString dir = tmp.path();
    const QString file = tmp.write("song.mp3", "x");
    const QString missingDir = tmp.file("gone");
    // openWorks comes last and has a default, so only the final case has to spell it out.
    const struct {
        QString dir, file;
        bool showWorks;
        QStringList warnings, shown, opened;
        bool openWorks = true;
    } cases[] = {
        {missingDir,
         missingDir + "/a.mp3",
         true,
         {"Warning|Directory \"" + missingDir + "\" does not exists!"},
         {},
         {}},
        {dir, file, true, {}, {file}, {}},
        {dir, file, false, {}, {file}, {dir}}, // no file manager service: open the folder
        {dir, tmp.file("missing.mp3"), true, {}, {}, {dir}},
        {dir, tmp.path(), true, {}, {}, {dir}}, // a directory is not a file to select
        // Neither a file manager service nor a program to open folders: the user hears of it.
        {dir,
         file,
         false,
         {"Warning|Cannot open directory \"" + dir + "\": no program to open folders was found (xdg-open)."},
         {file},
         {dir},
         false},
    };
    // Fresh fakes for each case keep recordings and flags from carrying over into the next case.
    for (const auto& c : cases) {
        RecordingShell shell;
        shell.showWorks = c.showWorks;
        shell.openWorks = c.openWorks;
        RecordingWarnings warnings;
        ExploreFileOrDir(c.dir, c.file, shell, warnings);
        EXPECT_EQ(warnings.boxes, c.warnings) << c.file.toStdString();
        EXPECT_EQ(shell.shown, c.shown) << c.file.toStdString();
        EXPECT_EQ(shell.opened, c.opened) << c.file.toStdString();
    }

    RecordingShell shell;
    // The URL is expected to reach OpenUrl exactly as given, with no change and no call to
    // ShowFileInFolder.
    OpenWithShell("https://example.org/", shell);
    EXPECT_EQ(shell.opened, QStringList{"https://example.org/"});
}

TEST(ShellTest, ShutdownComputerOnlyWithTheRight)
{
    // When CanPowerOff says no, PowerOff must not be called and the result is false; when it is
    // allowed, the result follows PowerOff's own return.
    const struct {
        bool allowed, succeeds, result;
        int powerOffCalls;
    } cases[] = {
        {false, true, false, 0},
        {true, true, true, 1},
        {true, false, false, 1},
    };
    for (const auto& c : cases) {
        FakePowerOff service;
        service.allowed = c.allowed;
        service.succeeds = c.succeeds;
        EXPECT_EQ(ShutdownComputer(service), c.result);
        EXPECT_EQ(service.powerOffCalls, c.powerOffCalls);
    }
}

// A home of its own with XDG user directories: desktop and music exist,
// documents is configured but missing.
class ShellFolderTest : public ::testing::Test {
protected:
    // Members are initialised in declaration order, tmp before home and home before the guards,
    // which this list relies on because home uses tmp and both guards use home.
    ShellFolderTest()
        : home(tmp.mkdir("home")), homeGuard("HOME", QFile::encodeName(home)),
          configGuard("XDG_CONFIG_HOME", QFile::encodeName(home + "/.config"))
    {
        // Only Musik is created here; each test decides on Schreibtisch, while Dokumente and
        // Videos stay missing so the fallbacks can be seen.
        tmp.write("home/.config/user-dirs.dirs", "XDG_DESKTOP_DIR=\"$HOME/Schreibtisch\"\n"
                                                 "XDG_MUSIC_DIR=\"$HOME/Musik\"\n"
                                                 "XDG_DOCUMENTS_DIR=\"$HOME/Dokumente\"\n"
                                                 "XDG_VIDEOS_DIR=\"$HOME/Videos\"\n");
        tmp.mkdir("home/Musik");
    }
    testenv::TempDir tmp;
    QString home;
    EnvGuard homeGuard, configGuard;
};

TEST_F(ShellFolderTest, FoldersByCsidl)
{
    tmp.mkdir("home/Schreibtisch");
    const struct {
        int csidl;
        QString expected;
    } cases[] = {
        {16, home + "/Schreibtisch"},
        {13, home + "/Musik"},
        {5, home}, // configured but missing: the home directory
        {14, home}, // videos, missing too
        {99, "fallback"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ShellFolderPath(c.csidl, "fallback"), c.expected) << c.csidl;
    EXPECT_EQ(DesktopDir(), home + "/Schreibtisch");
    EXPECT_EQ(MusicDir(), home + "/Musik");
}

// The file dialogs open where the user was last, else in the videos folder,
// else at home; never in the program's own folder.
TEST_F(ShellFolderTest, DialogsStartInTheVideosFolder)
{
    const QString last = tmp.mkdir("home/last");
    // With Videos still missing and nothing remembered, the start folder falls back to home.
    EXPECT_EQ(DialogStartDir(""), home); // no videos folder yet
    const QString videos = tmp.mkdir("home/Videos");
    // A remembered path wins only if it is an existing directory; a missing path or a plain file
    // falls back to Videos.
    const struct {
        QString remembered;
        QString expected;
    } cases[] = {
        {"", videos},
        {last, last},
        {tmp.file("home/gone"), videos},
        {tmp.write("home/file", "x"), videos},
    };
    for (const auto& c : cases)
        EXPECT_EQ(DialogStartDir(c.remembered), c.expected) << qPrintable(c.remembered);
}

TEST_F(ShellFolderTest, ShortcutIsCreatedOnceAsExecutableLauncher)
{
    const QString link = "Varnello.desktop";
    // Schreibtisch has not been created yet, so no shortcut can exist and CreateShortcut must make
    // the folder itself.
    EXPECT_FALSE(ShortcutExists("Desktop", link));
    const QString target = tmp.write("prog dir/varnello", "#!/bin/sh\n");
    // The desktop folder is missing: it is created, one level.
    ASSERT_TRUE(CreateShortcut(target, "Desktop", link, "Varnello 1.3",
                               DesktopEntryIcon(target, "org.varnello.Varnello")));
    EXPECT_TRUE(ShortcutExists("Desktop", link));

    const QString path = home + "/Schreibtisch/" + link;
    // The launcher has to be executable by its owner, or desktops may refuse to run it.
    EXPECT_TRUE(QFileInfo(path).permissions() & QFile::ExeOwner);
    QFile f(path);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QString text = QString::fromUtf8(f.readAll());
    EXPECT_TRUE(text.startsWith("[Desktop Entry]\n"));
    EXPECT_TRUE(text.contains("\nType=Application\n"));
    EXPECT_TRUE(text.contains("\nName=Varnello\n"));
    EXPECT_TRUE(text.contains("\nComment=Varnello 1.3\n"));
    EXPECT_TRUE(text.contains("\nExec=\"" + target + "\"\n"));
    // No icon file beside the program: the installed icon by its theme name.
    EXPECT_TRUE(text.contains("\nIcon=org.varnello.Varnello\n")) << text.toStdString();
    // A build folder's rendered icon is taken by its path.
    const QString rendered = tmp.write("prog dir/icons/varnello-256.png", "png");
    // Once an icons/varnello-256.png sits beside the program, its path replaces the theme name.
    EXPECT_EQ(DesktopEntryIcon(target, "org.varnello.Varnello"), rendered);

    // An unknown folder name gives no path, so creation fails and nothing is reported as existing.
    EXPECT_FALSE(CreateShortcut(target, "NoSuchFolder", link, ""));
    EXPECT_FALSE(ShortcutExists("NoSuchFolder", link));
    EXPECT_EQ(ShortcutPath("Desktop", link), path);
    EXPECT_EQ(ShortcutPath("NoSuchFolder", link), "");
}

// A launcher names an installed program (the one PATH finds under its name)
// by that name, and any other copy by its absolute path.
TEST(ShellTest, LauncherExecNamesAnInstalledProgramByItsName)
{
    testenv::TempDir tmp;
    const auto program = [&](const QString& name) {
        const QString f = tmp.write(name, "#!/bin/sh\n");
        QFile::setPermissions(f, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
        return f;
    };
    const QString installed = program("usr/bin/varnello");
    const QString build = program("work/build/varnello");
    const QString spaced = program("usr/local/bin/my varnello");
    const QString real = program("opt/varnello/varnello");
    tmp.mkdir("links");
    ASSERT_TRUE(QFile::link(real, tmp.file("links/varnello")));
    const QString bin = tmp.file("usr/bin");
    // The bare name is written only when the first PATH entry holding that name resolves, links
    // followed, to the program itself; an empty PATH, a shadowing copy or a missing file gives the
    // quoted absolute path.
    const struct {
        QString program;
        QStringList path;
        QString exec;
    } cases[] = {
        {installed, {bin}, "varnello"},
        {installed, {tmp.file("links"), bin}, "\"" + installed + "\""}, // PATH finds another one first
        {build, {bin}, "\"" + build + "\""},
        {build, {}, "\"" + build + "\""},
        {real, {tmp.file("links")}, "varnello"}, // PATH reaches it through a link
        {spaced, {tmp.file("usr/local/bin")}, "\"my varnello\""},
        {tmp.file("usr/bin/missing"), {bin}, "\"" + tmp.file("usr/bin/missing") + "\""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LauncherExec(c.program, c.path), c.exec) << qPrintable(c.program) << " " << qPrintable(c.path.join(':'));
}

TEST(ShellTest, DesktopEntryExecKeepsEveryCharacter)
{
    // Each special character is escaped twice: a quote becomes a backslash and quote inside the
    // quoted argument, and that backslash is doubled again for the entry's string syntax, so
    // /opt/a"b is written as "/opt/a\\"b". A percent sign is doubled so it is not read as a field
    // code.
    const struct {
        QString program;
        QString exec;
    } cases[] = {
        {"/opt/v/varnello", "\"/opt/v/varnello\""},
        {"/opt/my prog/varnello", "\"/opt/my prog/varnello\""},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""}, // quote: backslash inside the quotes, escaped again
        {"/opt/$HOME/`x`", "\"/opt/\\\\$HOME/\\\\`x\\\\`\""},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
        {"/opt/100%/v", "\"/opt/100%%/v\""},       // no field code
        {"/opt/a\nExec=x", "\"/opt/a\\nExec=x\""}, // no second key
    };
    for (const auto& c : cases)
        EXPECT_EQ(DesktopEntryExec(c.program), c.exec) << c.program.toStdString();
}

TEST(ShellTest, PointInRectIncludesEdges)
{
    // The cases show the rectangle as left 10, top 20, right 30, bottom 40, with all four edges
    // counted as inside.
    const TRect r{10, 20, 30, 40};
    const struct {
        TPoint p;
        bool inside;
    } cases[] = {
        {{10, 20}, true},  {{30, 40}, true},  {{20, 30}, true},  {{9, 30}, false},
        {{31, 30}, false}, {{20, 19}, false}, {{20, 41}, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PointInRect(c.p, r), c.inside) << c.p.X << "," << c.p.Y;
}

} // namespace
