/*
 * Checks how InitAppParams fills a TAppParams from a program folder or a TAppLayout, and how the
 * tool locators find ffmpeg, ffplay, ffprobe and the MediaInfo library. The locators try the
 * configured path, then the default tools folder, then .ver descriptors in the parent tree, then
 * PATH, and they write each result back into the params. The descriptor tests also cover the
 * ownership and write-permission checks that make a descriptor count as trusted. The remaining
 * tests cover system library folders, how DecideAppLayout and ProbeAppLayout choose the shared and
 * config folders, and the copying of shipped profiles, which needs PrepareProfilesDir to run
 * before CopyShippedProfiles.
 */
#include "core/appparams.h"

#include "testenv.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace varnello;

namespace {

// Every matching descriptor in these tests carries this version, and the descriptor search
// compares against it without regard to letter case, as the first DescriptorSearch case shows.
const char* kVer = "N-90709-ga56580b117";

using testenv::EnvGuard;

// F1 opens the manual shipped in the shared folder: the build folder holds a
// copy, an installed tree has it below share/varnello, and a folder without
// one gives nothing to open.
TEST(AppParamsTest, ManualIsShippedInTheSharedFolder)
{
    TAppParams built;
    // VARNELLO_BINARY_DIR is the build folder, which holds a copy of the manual under doc.
    InitAppParams(built, QStringLiteral(VARNELLO_BINARY_DIR));
    const QString manual = ManualFile(built);
    ASSERT_EQ(manual, QStringLiteral(VARNELLO_BINARY_DIR "/doc/manual.html"));
    QFile f(manual);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    const QByteArray html = f.readAll();
    EXPECT_TRUE(html.startsWith("<!DOCTYPE html>"));
    EXPECT_TRUE(html.contains("Accept all media files"));

    testenv::TempDir tmp;
    TAppParams bare;
    InitAppParams(bare, tmp.mkdir("prog"));
    // ManualFile checks whether the file exists each time it is called, not at InitAppParams time,
    // so the result goes from empty to the path once the file is written.
    EXPECT_EQ(ManualFile(bare), "");
    tmp.write("prog/doc/manual.html", "<!DOCTYPE html>");
    EXPECT_EQ(ManualFile(bare), tmp.file("prog/doc/manual.html"));
}

TEST(AppParamsTest, InitAppParamsDefaults)
{
    // Non-default values are set first so that the checks below prove InitAppParams resets every
    // one of them instead of leaving earlier state behind.
    TAppParams p;
    p.LanguageIni = "German.ini";
    p.RunParams.bAutoConvert = true;
    p.ArrListOutputDirectories.append({true, "/music"});
    p.MonospaceFont = {"Fira Mono", 9};

    // The trailing slash is dropped, so the joins below use "/opt/varnello" without a doubled
    // separator.
    InitAppParams(p, "/opt/varnello/");
    const QString d = "/opt/varnello";
    EXPECT_EQ(p.ProgramDirectory, d);
    EXPECT_EQ(p.ToolsDir, d + "/tools");
    EXPECT_EQ(p.ffmpeg, d + "/tools/FFmpeg64/ffmpeg");
    EXPECT_EQ(p.ffplay, d + "/tools/FFmpeg64/ffplay");
    EXPECT_EQ(p.ffprobe, d + "/tools/FFmpeg64/ffprobe");
    EXPECT_EQ(p.MediaInfoDll, d + "/tools/MediaInfo64/libmediainfo.so.0");
    EXPECT_EQ(p.LangDir, d + "/lang");
    EXPECT_EQ(p.DataDir, d + "/data");
    EXPECT_EQ(p.StylesDir, d + "/styles");
    EXPECT_EQ(p.DirListFile, d + "/directories.txt");
    EXPECT_EQ(p.LastDir, d);
    EXPECT_EQ(p.IniName, d + "/Varnello.ini");
    EXPECT_EQ(p.AudioBitratesFile, d + "/data/audio_bitrates.txt");
    EXPECT_EQ(p.ProfilesDir, d + "/profiles");
    EXPECT_EQ(p.LastProfileFile, d + "/profiles/__Last.ini");
    EXPECT_EQ(p.ListFile_Directories, d + "/data/directories.ini");
    // Each colour packs three 8-bit parts with the first in the low byte, for example 45 + 63*256
    // + 104*65536 = 6831917.
    EXPECT_EQ(p.ColorProgressDark, 45u | 63u << 8 | 104u << 16);
    EXPECT_EQ(p.ColorProgressLight, 255u << 16);
    EXPECT_EQ(p.ColorOK, 31u | 108u << 8 | 224u << 16);
    EXPECT_EQ(p.ColorError, 226u | 53u << 8 | 29u << 16);
    EXPECT_EQ(p.StyleName, "System"); // the desktop's own look
    EXPECT_EQ(p.FileAnalysis, faFull);
    EXPECT_EQ(p.MP3TagsToWrite, mttwBoth);
    EXPECT_EQ(p.AACTagsToWrite, attwAPE);
    EXPECT_TRUE(p.DragAcceptDirectories);
    EXPECT_TRUE(p.OpenFileAfterIconClick);
    EXPECT_TRUE(p.SplitChapters);
    // Reset to empty / false / zero.
    EXPECT_FALSE(p.DeleteIncomplete);
    EXPECT_FALSE(p.AcceptAllMediaFiles);
    EXPECT_TRUE(p.LanguageIni.isEmpty());
    EXPECT_TRUE(p.LnkShortName.isEmpty());
    EXPECT_TRUE(p.LogDir.isEmpty());
    EXPECT_TRUE(p.BatPreview.isEmpty());
    EXPECT_TRUE(p.ArrListOutputDirectories.isEmpty());
    EXPECT_TRUE(p.MonospaceFont.Name.isEmpty());
    EXPECT_EQ(p.MonospaceFont.Size, 0);
    const TRunParams& r = p.RunParams;
    EXPECT_FALSE(r.bAutoConvert);
    EXPECT_FALSE(r.bAutoClose);
    // Renaming on collision is the reset default, and bSaveHtml below is the only run flag that
    // resets to true.
    EXPECT_EQ(r.Overwrite, opRename);
    EXPECT_FALSE(r.bOverwriteParams);
    EXPECT_TRUE(r.OutFile.isEmpty());
    EXPECT_TRUE(r.OutDir.isEmpty());
    EXPECT_EQ(r.Silent, 0);
    EXPECT_TRUE(r.bSaveHtml);

    // A program in the root directory: joins still give absolute paths.
    InitAppParams(p, "/");
    // Joining onto "/" gives "/tools" and not "//tools".
    EXPECT_EQ(p.ToolsDir, "/tools");
    EXPECT_EQ(p.IniName, "/Varnello.ini");
}

// parent/prog is the program directory; parent is the shared tools tree.
// PATH points at an empty folder, so the last step finds nothing.
class LocatorTest : public ::testing::Test {
protected:
    // The members are constructed in declaration order, so tmp exists before the initializers for
    // parent, prog and pathGuard call into it. PATH is pointed at an empty folder so that the PATH
    // step finds nothing unless a test sets it itself.
    LocatorTest()
        : parent(tmp.mkdir("parent")), prog(tmp.mkdir("parent/prog")),
          pathGuard("PATH", QFile::encodeName(tmp.mkdir("emptybin")))
    {
        // Every test starts with the default tool places already filled in, as a freshly started
        // program would have them.
        InitAppParams(params, prog);
    }
    // Returns the full path of the file it writes, so tests can compare a locator's result against
    // it.
    QString Tool(const QString& rel) const { return tmp.write("parent/" + rel, "tool"); }
    void Ver(const QString& rel, const QString& tool, const QString& bits, const QString& ver) const
    {
        // A descriptor is a small INI file whose [MAIN] section names the tool, its bitness and
        // its version.
        tmp.write("parent/" + rel, ("[MAIN]\ntool=" + tool + "\nbits=" + bits + "\nver=" + ver + "\n").toUtf8());
    }
    QString Rel(const QString& path) const
    {
        // Shortens a path to its part below parent, for example "/t/parent/prog/x" becomes
        // "prog/x". Paths outside parent, including an empty one, are returned unchanged, so a
        // failed check still shows the full path.
        return path.startsWith(parent + "/") ? path.mid(parent.size() + 1) : path;
    }

    testenv::TempDir tmp;
    QString parent, prog;
    EnvGuard pathGuard;
    TAppParams params;
};

// The default tools folder and a matching descriptor both exist here, and the default place wins.
TEST_F(LocatorTest, DefaultPlacesWinOverDescriptors)
{
    for (const char* rel : {"prog/tools/FFmpeg64/ffmpeg", "prog/tools/FFmpeg64/ffplay", "prog/tools/FFmpeg64/ffprobe",
                            "prog/tools/MediaInfo64/libmediainfo.so.0", "_common/ffmpeg/ffmpeg"})
        Tool(rel);
    Ver("_common/ffmpeg/ffmpeg.ver", "ffmpeg", "64", kVer);
    params.ffmpeg.clear(); // nothing configured: the default place is next

    EXPECT_EQ(Rel(GetFFmpegExe(params)), "prog/tools/FFmpeg64/ffmpeg");
    EXPECT_EQ(Rel(GetFFplayExe(params)), "prog/tools/FFmpeg64/ffplay");
    EXPECT_EQ(Rel(GetFFprobeExe(params)), "prog/tools/FFmpeg64/ffprobe");
    EXPECT_EQ(Rel(GetMediaInfoDll(params)), "prog/tools/MediaInfo64/libmediainfo.so.0");
    // The locators store what they find back into the fields, so later callers get the resolved
    // path.
    EXPECT_EQ(Rel(params.ffmpeg), "prog/tools/FFmpeg64/ffmpeg");
    EXPECT_EQ(Rel(params.MediaInfoDll), "prog/tools/MediaInfo64/libmediainfo.so.0");
}

TEST_F(LocatorTest, ConfiguredPathFirstRelativeToCurrentDirectory)
{
    Tool("prog/tools/FFmpeg64/ffmpeg");
    const QString own = Tool("own/ffmpeg");
    params.ffmpeg = own;
    // A configured absolute path is returned as it is, even though the default place also holds a
    // tool.
    EXPECT_EQ(GetFFmpegExe(params), own);

    const QString cwd = QDir::currentPath();
    // A relative configured path is resolved against the current directory and returned as an
    // absolute path. The working directory is restored before the assertion so that a failure
    // cannot leave it changed for later tests.
    ASSERT_TRUE(QDir::setCurrent(parent));
    params.ffmpeg = "own/ffmpeg";
    const QString got = GetFFmpegExe(params);
    QDir::setCurrent(cwd);
    EXPECT_EQ(got, own);
}

TEST_F(LocatorTest, DescriptorSearch)
{
    struct Desc {
        const char* dir;
        const char* tool;
        const char* ver;
        bool withTool;
    };
    // These cases show that a descriptor under _common that matches but has no tool beside it ends
    // the _common search. The parent tree is searched after that, and its search reaches three
    // folder levels below parent. _common is also searched three levels deep, which is four levels
    // below parent.
    const struct {
        const char* name;
        std::vector<Desc> layout;
        QString expected;
    } cases[] = {
        {"_common, other letter case",
         {{"_common/ffmpeg", "FFmpeg", "n-90709-GA56580B117", true}},
         "_common/ffmpeg/ffmpeg"},
        {"wrong version ignored", {{"_common/ffmpeg", "ffmpeg", "N-1-g0", true}}, ""},
        {"wrong tool ignored", {{"_common/ffmpeg", "ffprobe", kVer, true}}, ""},
        {"matching descriptor without tool hides later ones",
         {{"_common/a", "ffmpeg", kVer, false}, {"_common/B", "ffmpeg", kVer, true}},
         ""},
        {"then the parent tree is searched",
         {{"_common/a", "ffmpeg", kVer, false}, {"_common/B", "ffmpeg", kVer, true}, {"", "ffmpeg", kVer, true}},
         "ffmpeg"},
        {"parent tree reaches the program's tools",
         {{"prog/tools/moved", "ffmpeg", kVer, true}},
         "prog/tools/moved/ffmpeg"},
        {"three levels below the parent", {{"l1/l2/l3", "ffmpeg", kVer, true}}, "l1/l2/l3/ffmpeg"},
        {"four levels below the parent", {{"l1/l2/l3/l4", "ffmpeg", kVer, true}}, ""},
        {"three levels below _common", {{"_common/l1/l2/l3", "ffmpeg", kVer, true}}, "_common/l1/l2/l3/ffmpeg"},
    };
    for (const auto& c : cases) {
        testenv::TempDir t;
        const QString par = t.mkdir("parent");
        const QString prg = t.mkdir("parent/prog");
        for (const Desc& d : c.layout) {
            // An empty dir stands for the parent folder itself.
            const QString dir = par + (QString(d.dir).isEmpty() ? "" : "/" + QString(d.dir));
            // TempDir::write takes a path relative to the temporary folder, so the folder's own
            // prefix and its slash are cut off.
            t.write(dir.mid(t.path().size() + 1) + "/ffmpeg.ver",
                    QByteArray("[MAIN]\ntool=") + d.tool + "\nbits=64\nver=" + d.ver + "\n");
            if (d.withTool)
                t.write(dir.mid(t.path().size() + 1) + "/ffmpeg", "tool");
        }
        TAppParams p;
        InitAppParams(p, prg);
        const QString got = GetFFmpegExe(p);
        // The result is compared relative to parent, and an empty result stays empty.
        EXPECT_EQ(got.isEmpty() ? QString() : got.mid(par.size() + 1), c.expected) << c.name;
        EXPECT_EQ(p.ffmpeg, got) << c.name;
    }
}

// A descriptor is taken only where no other user could have planted it: the
// descriptor, its tool and each folder up to the search root belong to the
// user or root and nobody else may write to them. One that is not trusted is
// passed over, named with the reason, and the search goes on.
TEST_F(LocatorTest, UntrustedDescriptorsArePassedOver)
{
    struct Case {
        const char* name;
        const char* chmodPath; // below parent
        int mode;              // -1: chown to another user instead
        const char* why;
    };
    // In each case a planted tool in _common/a is made untrusted, while a good tool stays in
    // tools/b, which is searched later.
    const Case cases[] = {
        {"folder writable by all", "_common/a", 0777, "the folder %1/_common/a may be written by other users"},
        {"folder writable by the group", "_common/a", 0775, "the folder %1/_common/a may be written by other users"},
        {"a folder above it", "_common", 0757, "the folder %1/_common may be written by other users"},
        {"the search root", "", 0777, "the folder %1 may be written by other users"},
        {"the descriptor", "_common/a/ffmpeg.ver", 0666, "%1/_common/a/ffmpeg.ver may be written by other users"},
        {"the tool", "_common/a/ffmpeg", 0757, "%1/_common/a/ffmpeg may be written by other users"},
        {"another user's folder", "_common/a", -1, "the folder %1/_common/a belongs to another user (uid 65534)"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        testenv::TempDir t;
        const QString par = t.mkdir("parent");
        const QString prg = t.mkdir("parent/prog");
        const QByteArray ver = QByteArray("[MAIN]\ntool=ffmpeg\nbits=64\nver=") + kVer + "\n";
        t.write("parent/_common/a/ffmpeg.ver", ver);
        t.write("parent/_common/a/ffmpeg", "planted");
        t.write("parent/tools/b/ffmpeg.ver", ver);
        const QString good = t.write("parent/tools/b/ffmpeg", "tool");
        // An empty chmodPath targets parent, which is the search root.
        const QString target = par + (*c.chmodPath ? "/" + QString(c.chmodPath) : QString());
        const QByteArray native = QFile::encodeName(target);
        if (c.mode < 0) {
            if (::chown(native.constData(), 65534, 65534) != 0)
                continue; // only root may give a folder away
        } else {
            // The mode replaces the normal one only for this case.
            ASSERT_EQ(::chmod(native.constData(), mode_t(c.mode)), 0);
        }
        TAppParams p;
        InitAppParams(p, prg);
        const QString got = GetFFmpegExe(p);
        const bool goodTrusted = UntrustedPathReason(good, par).isEmpty();
        ::chmod(native.constData(), 0755);
        // %1 becomes the parent path, as in the locator's message.
        const QString why = QString(c.why).arg(par);
        if (QString(c.chmodPath).isEmpty()) {
            // A search root that other users may write makes every descriptor below it untrusted,
            // so nothing is found.
            EXPECT_EQ(got, "") << qPrintable(got); // the whole tree is out
        } else {
            EXPECT_EQ(got, good);
        }
        ASSERT_FALSE(p.ToolsPassedOver.value("ffmpeg").isEmpty());
        // Entries are keyed by tool name and hold the descriptor path with the reason in
        // parentheses. _common/a is listed first, which shows it is visited before tools/b.
        EXPECT_EQ(p.ToolsPassedOver.value("ffmpeg").first(), par + "/_common/a/ffmpeg.ver (" + why + ")");
        EXPECT_EQ(goodTrusted, !QString(c.chmodPath).isEmpty());
    }
}

// Unlike a matching descriptor without a tool, a malformed or non-matching descriptor does not end
// the search: folders a through d are skipped and e is taken.
TEST_F(LocatorTest, MalformedDescriptorsAreSkipped)
{
    tmp.write("parent/_common/a/ffmpeg.ver", "tool=ffmpeg\nbits=64\nver=N-90709-ga56580b117\n"); // no MAIN
    Tool("_common/a/ffmpeg");
    tmp.write("parent/_common/b/ffmpeg.ver", "[MAIN]\ntool=ffmpeg\nver=N-90709-ga56580b117\n"); // no bits
    Tool("_common/b/ffmpeg");
    // Twelve bytes that include a NUL and bytes that are not valid text.
    tmp.write("parent/_common/c/ffmpeg.ver", QByteArray("\x00\xff\xfe garbage", 12));
    // Bitness 32 does not match the 64 that the search asks for.
    Ver("_common/d/ffmpeg.ver", "ffmpeg", "32", kVer);
    Tool("_common/d/ffmpeg");
    Ver("_common/e/ffmpeg.ver", "ffmpeg", "64", kVer);
    Tool("_common/e/ffmpeg");
    EXPECT_EQ(Rel(GetFFmpegExe(params)), "_common/e/ffmpeg");
}

TEST_F(LocatorTest, MediaInfoDescriptor)
{
    // The descriptor is named after the tool ("MediaInfo.ver"), while its tool key is written in
    // lower case.
    Ver("_common/MediaInfo/MediaInfo.ver", "mediainfo", "64", "18.05.0.0");
    Tool("_common/MediaInfo/libmediainfo.so.0");
    EXPECT_EQ(Rel(GetMediaInfoDll(params)), "_common/MediaInfo/libmediainfo.so.0");
    // FindToolByDescriptor, given the program folder, a descriptor name, the bitness and the
    // version, gives the same path the locator found. A name with no descriptor gives an empty
    // string.
    EXPECT_EQ(FindToolByDescriptor(prog, "MediaInfo", "64", "18.05.0.0"), params.MediaInfoDll);
    EXPECT_EQ(FindToolByDescriptor(prog, "ffmpeg2", "64", kVer), "");
}

TEST_F(LocatorTest, DeletedToolEmptiesTheField)
{
    const QString tool = Tool("prog/tools/FFmpeg64/ffprobe");
    EXPECT_EQ(GetFFprobeExe(params), tool);
    // The locator checks again on every call that the file exists. Once it is gone, the call
    // returns empty and clears the field instead of keeping a stale path.
    ASSERT_TRUE(QFile::remove(tool));
    EXPECT_EQ(GetFFprobeExe(params), "");
    EXPECT_EQ(params.ffprobe, "");
}

TEST_F(LocatorTest, ToolOnPathIsTheLastStep)
{
    const QString bin = tmp.mkdir("bin");
    const QString fake = testenv::WriteScript(tmp, "bin/ffplay", "exit 0\n");
    // This overrides the fixture's empty PATH for this test only. Only ffplay is placed there, so
    // ffmpeg is still not found.
    EnvGuard path("PATH", QFile::encodeName(bin));
    EXPECT_EQ(GetFFplayExe(params), fake);
    EXPECT_EQ(GetFFmpegExe(params), "");
}

// This test depends on the machine running it having the tools on PATH and the MediaInfo library
// in a system library folder.
TEST(AppParamsTest, SystemToolsFoundWithoutToolsFolder)
{
    testenv::TempDir tmp;
    TAppParams p;
    InitAppParams(p, tmp.mkdir("prog"));
    for (const QString& path : {GetFFmpegExe(p), GetFFplayExe(p), GetFFprobeExe(p), GetMediaInfoDll(p)}) {
        EXPECT_FALSE(path.isEmpty());
        EXPECT_TRUE(QFileInfo(path).isFile()) << path.toStdString();
    }
    EXPECT_TRUE(p.MediaInfoDll.endsWith("/libmediainfo.so.0"));
}

TEST(AppParamsTest, SystemLibraryDirs)
{
    testenv::TempDir tmp;
    const QString lib = tmp.write("lib/libmediainfo.so.0", "elf");
    {
        // Relative and empty entries in LD_LIBRARY_PATH are dropped, the absolute entry comes
        // first, and the system folders such as /usr/lib are still included.
        EnvGuard ld("LD_LIBRARY_PATH", QFile::encodeName("relative::" + tmp.file("lib") + ":"));
        const QStringList dirs = SystemLibraryDirs();
        EXPECT_EQ(dirs.first(), tmp.file("lib"));
        EXPECT_FALSE(dirs.contains("relative"));
        EXPECT_FALSE(dirs.contains(""));
        EXPECT_TRUE(dirs.contains("/usr/lib"));
        EXPECT_EQ(FindLibraryIn("libmediainfo.so.0", dirs), lib);
    }
    // A folder given with a trailing slash still works, and a folder that does not exist is passed
    // over.
    EXPECT_EQ(FindLibraryIn("libmediainfo.so.0", {tmp.file("none"), tmp.file("lib/")}), lib);
    EXPECT_EQ(FindLibraryIn("libnothing.so.9", {tmp.file("lib")}), "");
}

// Where the shipped files are read from and where the program writes, from
// the facts ProbeAppLayout gathers.
TEST(AppLayoutTest, DecideAppLayout)
{
    // A writable folder that is not installed is portable, and shared, config and program folder
    // are all the same. Otherwise shared files come from ../share/varnello when installed, and
    // config goes to an absolute XDG_CONFIG_HOME or to home/.config, with Varnello appended.
    const struct {
        const char* name;
        bool installed, writable;
        QString xdg;
        QString shared, config;
        bool portable;
    } cases[] = {
        {"build folder, writable: portable", false, true, "/x", "/p/bin", "/p/bin", true},
        {"unpacked copy the user may not write", false, false, "", "/p/bin", "/home/u/.config/Varnello", false},
        {"installed and writable (root, a prefix of one's own)", true, true, "", "/p/share/varnello",
         "/home/u/.config/Varnello", false},
        {"installed, XDG_CONFIG_HOME honoured", true, false, "/cfg/", "/p/share/varnello", "/cfg/Varnello", false},
        {"a relative XDG_CONFIG_HOME is ignored", true, false, "cfg", "/p/share/varnello", "/home/u/.config/Varnello",
         false},
    };
    for (const auto& c : cases) {
        // The trailing slash on the program folder is dropped in ProgramDir.
        const TAppLayout l = DecideAppLayout("/p/bin/", c.installed, c.writable, c.xdg, "/home/u");
        EXPECT_EQ(l.ProgramDir, "/p/bin") << c.name;
        EXPECT_EQ(l.SharedDir, c.shared) << c.name;
        EXPECT_EQ(l.ConfigDir, c.config) << c.name;
        EXPECT_EQ(l.Portable, c.portable) << c.name;
        EXPECT_EQ(l.Installed, c.installed) << c.name;
    }
    // Installed in /bin: the shared folder is /share/varnello.
    EXPECT_EQ(DecideAppLayout("/bin", true, false, "", "/root").SharedDir, "/share/varnello");
}

TEST(AppLayoutTest, ProbedLayoutBuildsThePaths)
{
    testenv::TempDir tmp;
    EnvGuard xdg("XDG_CONFIG_HOME", QFile::encodeName(tmp.file("cfg")));
    const QString bin = tmp.mkdir("usr/bin");
    const QString share = tmp.mkdir("usr/share/varnello");

    TAppParams p;
    // ProbeAppLayout treats the program as installed because ../share/varnello exists, and it
    // takes XDG_CONFIG_HOME from the environment. The tools folder stays beside the binary,
    // read-only shipped files come from the shared folder, and settings, profiles and data go to
    // the config folder.
    InitAppParams(p, ProbeAppLayout(bin));
    const QString cfg = tmp.file("cfg/Varnello");
    EXPECT_TRUE(p.Installed);
    EXPECT_EQ(p.ProgramDirectory, bin);
    EXPECT_EQ(p.SharedDirectory, share);
    EXPECT_EQ(p.ConfigDirectory, cfg);
    EXPECT_EQ(p.ToolsDir, bin + "/tools");
    EXPECT_EQ(p.LangDir, share + "/lang");
    EXPECT_EQ(p.StylesDir, share + "/styles");
    EXPECT_EQ(p.AudioBitratesFile, share + "/data/audio_bitrates.txt");
    EXPECT_EQ(p.IniName, cfg + "/Varnello.ini");
    EXPECT_EQ(p.ProfilesDir, cfg + "/profiles");
    EXPECT_EQ(p.LastProfileFile, cfg + "/profiles/__Last.ini");
    EXPECT_EQ(p.DataDir, cfg + "/data");
    EXPECT_EQ(p.ListFile_Directories, cfg + "/data/directories.ini");

    // A folder without ../share/varnello that we may write: everything beside it.
    const QString prog = tmp.mkdir("prog");
    // This folder has no ../share/varnello beside it and the test may write to it, so the layout
    // is portable.
    InitAppParams(p, ProbeAppLayout(prog));
    EXPECT_FALSE(p.Installed);
    EXPECT_EQ(p.SharedDirectory, prog);
    EXPECT_EQ(p.ConfigDirectory, prog);
    EXPECT_EQ(p.IniName, prog + "/Varnello.ini");
    EXPECT_EQ(p.LangDir, prog + "/lang");
}

// An installed program does not walk the tree around /usr for descriptors;
// its tools come from the tools folder, the settings or PATH.
TEST(AppLayoutTest, InstalledSkipsTheDescriptorSearch)
{
    testenv::TempDir tmp;
    EnvGuard path("PATH", QFile::encodeName(tmp.mkdir("emptybin")));
    const QString bin = tmp.mkdir("usr/bin");
    tmp.mkdir("usr/share/varnello");
    tmp.write("usr/_common/ffmpeg/ffmpeg.ver", QByteArray("[MAIN]\ntool=ffmpeg\nbits=64\nver=") + kVer + "\n");
    const QString tool = tmp.write("usr/_common/ffmpeg/ffmpeg", "tool");
    TAppParams p;
    // As an installed program it ends up with nothing, because the descriptor under usr/_common is
    // never searched and PATH is empty.
    InitAppParams(p, ProbeAppLayout(bin));
    EXPECT_EQ(GetFFmpegExe(p), "");
    InitAppParams(p, bin); // the same folder as a portable copy
    // Given as a plain folder, bin is portable, its parent usr is searched, and the descriptor
    // there is found.
    EXPECT_EQ(GetFFmpegExe(p), tool);
}

// The user's profiles folder gets each shipped profile once, whether the
// folder is new or was there before (an earlier version's last session in
// it); what the user then deletes stays deleted, a file of their own under a
// shipped name stays theirs, and a profile shipped later comes too.
TEST(AppLayoutTest, ShippedProfilesAreCopiedOnce)
{
    testenv::TempDir tmp;
    tmp.write("share/profiles/MP3 128.ini", "[MAIN]\r\nAppName=Varnello\r\n");
    tmp.write("share/profiles/Opus.ini", "[MAIN]\r\nAppName=Varnello\r\n");
    tmp.write("share/profiles/__Last.ini", "[MAIN]\r\n");
    tmp.write("share/profiles/readme.txt", "not a profile");
    TAppLayout layout;
    layout.ProgramDir = tmp.mkdir("bin");
    layout.SharedDir = tmp.file("share");
    layout.ConfigDir = tmp.file("cfg/Varnello");
    TAppParams p;
    InitAppParams(p, layout);
    // Lists the profile files, sorted by name, each time it is called, so it always shows the
    // current state.
    const auto files = [&p] { return QDir(p.ProfilesDir).entryList(QDir::Files, QDir::Name); };

    // The loop runs twice: once with no config folder, and once with a folder that already holds a
    // __Last.ini.
    for (const bool folderExisted : {false, true}) {
        SCOPED_TRACE(folderExisted);
        QDir(tmp.file("cfg")).removeRecursively();
        if (folderExisted)
            tmp.write("cfg/Varnello/profiles/__Last.ini", "[MAIN]\r\nAppName=Varnello\r\n");
        // PrepareProfilesDir makes the profiles folder. CopyShippedProfiles then takes the names
        // already given and returns the updated list. __Last.ini and readme.txt are not among the
        // names it gives.
        ASSERT_TRUE(PrepareProfilesDir(p));
        const QStringList given = CopyShippedProfiles(p, {});
        EXPECT_EQ(given, (QStringList{"MP3 128.ini", "Opus.ini"}));
        EXPECT_TRUE(files().contains("MP3 128.ini"));
        EXPECT_TRUE(files().contains("Opus.ini"));
        EXPECT_FALSE(files().contains("readme.txt"));
        EXPECT_TRUE(QFileInfo(p.ProfilesDir + "/Opus.ini").isWritable());

        ASSERT_TRUE(QFile::remove(p.ProfilesDir + "/MP3 128.ini"));
        // Names already in the given list are not copied again, even after the user deleted the
        // file, and the returned list is unchanged.
        EXPECT_EQ(CopyShippedProfiles(p, given), given);
        EXPECT_FALSE(files().contains("MP3 128.ini"));
    }

    // A profile shipped later is given too; the user's own file under a
    // shipped name is left as it is (and counts as given).
    tmp.write("share/profiles/FLAC.ini", "[MAIN]\r\nAppName=Varnello\r\n");
    tmp.write("share/profiles/AAC.ini", "[MAIN]\r\nAppName=Varnello\r\n");
    tmp.write("cfg/Varnello/profiles/AAC.ini", "mine");
    // New shipped names are appended after the earlier list in name order. AAC.ini counts as given
    // although the user's own file is left in place.
    const QStringList later = CopyShippedProfiles(p, {"MP3 128.ini", "Opus.ini"});
    EXPECT_EQ(later, (QStringList{"MP3 128.ini", "Opus.ini", "AAC.ini", "FLAC.ini"}));
    EXPECT_TRUE(files().contains("FLAC.ini"));
    EXPECT_FALSE(files().contains("MP3 128.ini"));
    QFile mine(p.ProfilesDir + "/AAC.ini");
    ASSERT_TRUE(mine.open(QIODevice::ReadOnly));
    EXPECT_EQ(mine.readAll(), "mine");

    // Portable: the shipped profiles are the profiles folder itself.
    InitAppParams(p, tmp.file("share"));
    EXPECT_TRUE(PrepareProfilesDir(p));
    EXPECT_EQ(CopyShippedProfiles(p, {}), QStringList{});
    EXPECT_EQ(QDir(p.ProfilesDir).entryList(QDir::Files).size(), 6);

    // A folder that cannot be made.
    layout.ConfigDir = tmp.write("file", "x") + "/Varnello";
    InitAppParams(p, layout);
    EXPECT_FALSE(PrepareProfilesDir(p));
    EXPECT_EQ(CopyShippedProfiles(p, {"Opus.ini"}), QStringList{"Opus.ini"});
}

} // namespace
