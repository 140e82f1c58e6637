// The output directory list: its file form, what survives a round trip,
// duplicate removal and the editor's row operations.
#include "settings/listfile.h"
#include "testenv.h"

#include <QFile>
#include <QFileInfo>

#include <gtest/gtest.h>

using namespace varnello;

namespace {

// Returns an empty array when the file cannot be opened, so to a caller a missing file and an
// empty file read the same.
QByteArray ReadAll(const QString& path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Parses the bytes into a fresh list. Every test that goes through this helper passes true as the
// last argument, so results never depend on what was in the list before.
TListFileRecs Read(const QByteArray& bytes)
{
    TListFileRecs list;
    ReadListFileBytes(bytes, list, true);
    return list;
}

// Encodes each record as its flag sign followed by its path, so one string comparison checks both
// the flag and the value. For example, {false, "/a"} becomes "-/a".
QStringList Values(const TListFileRecs& list)
{
    QStringList v;
    for (const TListFileRec& r : list)
        v << (r.Active ? "+" : "-") + r.ItemValue;
    return v;
}

} // namespace

// The expected bytes fix the whole file form. It starts with the UTF-8 byte order mark and the
// encoding line. The comment block, when given, sits between lone ";" lines. Each entry is a
// numbered section with its flag and its bracketed value, and a blank line follows every entry.
// Lines end with CRLF. The trailing "/" and "/." are dropped from the written values.
TEST(SettingsListFile, WrittenForm)
{
    const TListFileRecs list{{true, "/music/out/"}, {false, "/a b/."}};
    EXPECT_EQ(ListFileBytes(list, true, kDirectoryListComment),
              QByteArray("\xEF\xBB\xBF;Encoding: UTF-8\r\n;\r\n;List of directories\r\n;\r\n"
                         "[Item_01]\r\nActive=1\r\nValue=[/music/out]\r\n\r\n"
                         "[Item_02]\r\nActive=0\r\nValue=[/a b]\r\n\r\n"));
    // An empty comment drops the whole comment block, including its ";" spacer lines, but the
    // encoding line stays.
    EXPECT_EQ(ListFileBytes(list, true, QString()),
              QByteArray("\xEF\xBB\xBF;Encoding: UTF-8\r\n[Item_01]\r\nActive=1\r\nValue=[/music/out]\r\n\r\n"
                         "[Item_02]\r\nActive=0\r\nValue=[/a b]\r\n\r\n"));
    // With both of these flags false, the value is written as given, so the trailing "/."
    // survives.
    EXPECT_TRUE(ListFileBytes(list, false, QString(), false).contains("Value=[/a b/.]\r\n"));

    TListFileRecs many;
    // One hundred entries show how section numbers grow. They are padded to two digits up to 99
    // (Item_09, Item_99) and widen to three at Item_100. Reading the bytes back still yields all
    // 100.
    for (int i = 1; i <= 100; ++i)
        many.append({true, "/d" + QString::number(i)});
    const QByteArray bytes = ListFileBytes(many, true, QString());
    EXPECT_TRUE(bytes.contains("[Item_09]\r\nActive=1\r\nValue=[/d9]"));
    EXPECT_TRUE(bytes.contains("[Item_10]\r\nActive=1\r\nValue=[/d10]"));
    EXPECT_TRUE(bytes.contains("[Item_99]\r\nActive=1\r\nValue=[/d99]"));
    EXPECT_TRUE(bytes.contains("[Item_100]\r\nActive=1\r\nValue=[/d100]"));
    EXPECT_EQ(Read(bytes).size(), 100);
}

TEST(SettingsListFile, ReadingRules)
{
    // Each case holds raw file bytes and the flag-and-path strings that reading must produce. The
    // case name is printed when an expectation fails.
    struct Case {
        const char* what;
        QByteArray bytes;
        QStringList expected;
    } cases[] = {
        {"brackets and trailing delimiter", "[Item_01]\r\nValue=[/out/]\r\n", {"+/out"}},
        {"no brackets", "[x]\r\nValue=/out\r\n", {"+/out"}},
        {"blanks kept inside brackets", "[x]\r\nValue=[ /out ]\r\n", {"+ /out "}},
        {"inactive kept", "[a]\r\nActive=0\r\nValue=[/a]\r\n[b]\r\nActive=2\r\nValue=[/b]\r\n", {"-/a", "+/b"}},
        {"malformed flag is true", "[a]\r\nActive=no\r\nValue=[/a]\r\n", {"+/a"}},
        {"empty values skipped",
         "[a]\r\nValue=[]\r\n[b]\r\nActive=1\r\n[c]\r\nValue=[/.]\r\n[d]\r\nValue=[/d]\r\n",
         {"+/d"}},
        {"any section names, file order", "[zz]\r\nValue=[/z]\r\n[Item_01]\r\nValue=[/1]\r\n", {"+/z", "+/1"}},
        {"repeated section and key: first counts",
         "[A]\r\nValue=[/first]\r\nValue=[/second]\r\n[a]\r\nActive=0\r\nValue=[/third]\r\n",
         {"-/first"}},
        {"comments and keys outside sections", ";x\r\nValue=[/none]\r\n[s]\r\n; Value=[/c]\r\nvalue=[/s]\r\n", {"+/s"}},
        {"lone CR line breaks", "[a]\rValue=[/a]\r[b]\rValue=[/b]\r", {"+/a", "+/b"}},
        {"bom", "\xEF\xBB\xBF[a]\r\nValue=[/\xC3\xA4]\r\n", {QString("+/ä")}},
        {"empty", "", {}},
        {"binary", QByteArray("\x00\xFF[\x01]\x00=\xFE", 9), {}},
    };
    // Taken together, the cases show the reading rules. Only a key spelled exactly "Value" inside
    // a section counts, and "value" counts too, so keys are matched without regard to case. A
    // missing Active flag, or one that does not read as 0, counts as active. Values that are empty
    // or reduce to nothing after the trailing "/." is removed are skipped. For sections whose
    // names differ only in case, the first one wins.
    for (const Case& c : cases)
        EXPECT_EQ(Values(Read(c.bytes)), c.expected) << c.what;

    // Also read is a UTF-16 text introduced by the FF FE mark. The code units of the QString are
    // copied straight after the mark, two bytes per character.
    const QString text = "[a]\r\nValue=[/ünï]\r\n";
    QByteArray utf16("\xFF\xFE");
    utf16.append(reinterpret_cast<const char*>(text.utf16()), text.size() * 2);
    EXPECT_EQ(Values(Read(utf16)), QStringList{"+/ünï"});
}

// Paths with leading and trailing blanks, brackets, "=", ";", non-ASCII letters and shell
// characters must all come back from the file exactly as written, flags included.
TEST(SettingsListFile, RoundTripOfAwkwardPaths)
{
    testenv::TempDir dir;
    const TListFileRecs list{{true, " /lead and trail "}, {false, "/[x]"},  {true, "/a=b;c"},
                             {true, "/ünïcödé/日本"},     {true, "/semi;"}, {true, "/$HOME `x`"}};
    const QString file = dir.file("l.dirlist");
    ASSERT_TRUE(WriteListFile(file, list, true, QString()));
    TListFileRecs back;
    ASSERT_TRUE(ReadListFile(file, back));
    EXPECT_EQ(Values(back), Values(list));

    // A path with a line break cannot be one line: it is left out rather
    // than split into entries of its own.
    const TListFileRecs broken{{true, "/a\n[Item_99]\nValue=[/evil]"}, {true, "/ok"}};
    // The path holding line breaks is dropped when written, so its embedded section text never
    // turns into an entry of its own. Only "/ok" is read back.
    EXPECT_EQ(Values(Read(ListFileBytes(broken, true, QString()))), QStringList{"+/ok"});

    TListFileRecs none;
    // A missing file makes reading report false. A write into a folder that does not exist reports
    // false as well.
    EXPECT_FALSE(ReadListFile(dir.file("missing.ini"), none));
    EXPECT_FALSE(WriteListFile(dir.file("no/such/dir/l.ini"), list, true, QString()));
}

// The expected lists show which entry survives among duplicates: the later one, with its own flag
// and spelling. Entries are compared after dropping the trailing delimiter and surrounding blanks,
// and, when ignoreCase is set, without letter case, non-ASCII letters included. The survivors keep
// their relative order.
TEST(SettingsListFile, RemoveDuplicateDirs)
{
    struct Case {
        const char* what;
        TListFileRecs list;
        bool ignoreCase;
        QStringList expected;
    } cases[] = {
        {"later survives with its flag", {{true, "/Out"}, {false, "/out/"}}, true, {"-/out/"}},
        {"order kept",
         {{true, "/a"}, {true, "/b"}, {true, "/A"}, {true, "/c"}, {true, "/b/"}},
         true,
         {"+/A", "+/c", "+/b/"}},
        {"blanks around", {{true, " /x"}, {true, "/x "}}, true, {"+/x "}},
        {"case kept apart", {{true, "/Out"}, {true, "/out"}}, false, {"+/Out", "+/out"}},
        {"non-ASCII case", {{true, "/Ärger"}, {true, "/ärger"}}, true, {"+/ärger"}},
        {"empty", {}, true, {}},
    };
    for (Case& c : cases) {
        RemoveDuplicateDirs(c.list, c.ignoreCase);
        EXPECT_EQ(Values(c.list), c.expected) << c.what;
    }
    // With 1001 identical entries the list is left untouched. After one is removed, the 1000 that
    // remain collapse to a single entry. So removal is skipped only above a count that lies
    // between those two sizes.
    TListFileRecs big;
    for (int i = 0; i < 1001; ++i)
        big.append({true, "/same"});
    RemoveDuplicateDirs(big, true);
    EXPECT_EQ(big.size(), 1001);
    big.removeLast();
    RemoveDuplicateDirs(big, true);
    EXPECT_EQ(big.size(), 1);
}

// Saving also removes duplicates in place before writing. "/Out" is dropped because the later
// "/out/" matches it without regard to case, which leaves "+/x", "-/out/" in the caller's list.
// Saving also creates the missing data folder. Loading replaces whatever the list held, here
// "/stale", and reading strips the trailing "/".
TEST(SettingsListFile, LoadAndSaveTheProgramList)
{
    testenv::TempDir dir;
    TAppParams ap;
    ap.DataDir = dir.file("data/sub");
    ap.ListFile_Directories = ap.DataDir + "/directories.ini";
    ap.ArrListOutputDirectories = {{true, "/Out"}, {true, "/x"}, {false, "/out/"}};
    ASSERT_TRUE(SaveListFiles(ap)); // creates the missing data folder
    EXPECT_EQ(Values(ap.ArrListOutputDirectories), (QStringList{"+/x", "-/out/"}));
    const QByteArray bytes = ReadAll(ap.ListFile_Directories);
    EXPECT_TRUE(bytes.startsWith("\xEF\xBB\xBF;Encoding: UTF-8\r\n;\r\n;List of directories\r\n;\r\n[Item_01]"));

    TAppParams loaded;
    loaded.ListFile_Directories = ap.ListFile_Directories;
    loaded.ArrListOutputDirectories = {{true, "/stale"}};
    LoadListFiles(loaded);
    EXPECT_EQ(Values(loaded.ArrListOutputDirectories), (QStringList{"+/x", "-/out"}));

    // Duplicates in a hand-edited file go on loading.
    dir.write("dup.ini", "[a]\r\nValue=[/Out]\r\n[b]\r\nValue=[/out/]\r\n");
    loaded.ListFile_Directories = dir.file("dup.ini");
    LoadListFiles(loaded);
    EXPECT_EQ(Values(loaded.ArrListOutputDirectories), QStringList{"+/out"});

    // Loading from a missing file leaves the list empty rather than keeping the previous entries.
    loaded.ListFile_Directories = dir.file("missing.ini");
    LoadListFiles(loaded);
    EXPECT_TRUE(loaded.ArrListOutputDirectories.isEmpty());

    // A data folder that cannot be made: nothing written, no crash.
    dir.write("file", "x");
    // The data folder would have to be made beneath a regular file, which cannot be done, so
    // saving reports false.
    ap.DataDir = dir.file("file/data");
    ap.ListFile_Directories = ap.DataDir + "/directories.ini";
    EXPECT_FALSE(SaveListFiles(ap));
}

// A list file too big to load sets ListFileUnreadable. From then on, saving is refused so the file
// on disk stays byte for byte as it was, even after entries are added in memory.
TEST(SettingsListFile, ListThatCouldNotBeReadIsNeverSavedOver)
{
    testenv::TempDir dir;
    TAppParams ap;
    ap.DataDir = dir.path();
    ap.ListFile_Directories = dir.file("directories.ini");
    // Builds distinct entries until they reach at least 3 MiB. Six copies of these bytes, about 18
    // MiB, exceed the size that loading accepts.
    QByteArray entries;
    for (int i = 0; entries.size() < 3 * 1024 * 1024; ++i)
        entries += "[Item_" + QByteArray::number(i) + "]\r\nActive=1\r\nValue=[/music/" + QByteArray::number(i) +
                   "/]\r\n";
    struct Case {
        const char* name;
        QByteArray bytes; // what the list file holds at start-up
        bool loads;
    } cases[] = {
        {"a few megabytes", entries, true},
        {"far beyond any real list", entries.repeated(6), false},
    };
    for (const Case& c : cases) {
        dir.write("directories.ini", c.bytes);
        LoadListFiles(ap);
        EXPECT_EQ(!ap.ArrListOutputDirectories.isEmpty(), c.loads) << c.name;
        EXPECT_EQ(ap.ListFileUnreadable, !c.loads) << c.name;
        // An entry is added before every save. Without the guard, the refused case would then
        // overwrite the file with that one entry.
        ap.ArrListOutputDirectories.append({true, "/added/"});
        EXPECT_EQ(SaveListFiles(ap), c.loads) << c.name;
        TListFileRecs reread;
        if (c.loads) {
            ASSERT_TRUE(ReadListFile(ap.ListFile_Directories, reread));
            // All loaded entries differ from each other and from "/added/", so after deduplication
            // the reread count matches the list in memory.
            EXPECT_EQ(reread.size(), ap.ArrListOutputDirectories.size()) << c.name;
        } else {
            EXPECT_EQ(QFileInfo(ap.ListFile_Directories).size(), c.bytes.size()) << c.name;
        }
    }
    // A path that cannot be read as a file counts as unreadable too.
    QFile::remove(ap.ListFile_Directories);
    // Placing a file inside the path makes "directories.ini" a folder, which cannot be read as a
    // list file and so is treated like an unreadable one.
    dir.write("directories.ini/x", "");
    LoadListFiles(ap);
    EXPECT_TRUE(ap.ListFileUnreadable);
    EXPECT_FALSE(SaveListFiles(ap));
}

// Only active entries become combo items, and they replace the old items. The typed text is kept
// as it was, including empty text.
TEST(SettingsListFile, ComboList)
{
    const TListFileRecs list{{true, "/a"}, {false, "/off"}, {true, "/b"}};
    struct Case {
        const char* text;
        const char* expectedText;
    } cases[] = {{"/typed", "/typed"}, {"", ""}};
    for (const Case& c : cases) {
        TEditComboBoxState box{{"/old"}, c.text};
        LoadComboList(box, list);
        EXPECT_EQ(box.Items, (QStringList{"/a", "/b"}));
        EXPECT_EQ(box.Text, c.expectedText);
    }
}

// LoadGridData discards any rows already present, such as the preset row numbered 9. The current
// folder is appended as an active row with a trailing "/" unless a listed path already matches it.
// Matching ignores the trailing delimiter but not letter case, so "/out" is added next to "/Out".
// Row numbers start at 1, so the last row's number equals the row count.
TEST(SettingsListFile, EditorRows)
{
    const TListFileRecs list{{true, "/a"}, {false, "/Out"}};
    struct Case {
        const char* current;
        QStringList expected;
    } cases[] = {
        {"", {"+/a", "-/Out"}},
        {"/a", {"+/a", "-/Out"}},
        {"/a/", {"+/a", "-/Out"}},
        {"/out", {"+/a", "-/Out", "+/out/"}}, // case-sensitive
        {"/new", {"+/a", "-/Out", "+/new/"}},
    };
    for (const Case& c : cases) {
        TListFileEditModel m;
        m.Rows.push_back({9, true, "/replaced", true});
        m.LoadGridData(list, c.current);
        TListFileRecs saved;
        m.SaveGridData(saved);
        EXPECT_EQ(Values(saved), c.expected) << c.current;
        EXPECT_EQ(m.Rows.back().No, int(m.Rows.size())) << c.current;
    }

    TListFileEditModel other;
    other.LoadGridData(list, QString());
    // AddDirectoryToList also tells folders apart by letter case.
    EXPECT_TRUE(other.AddDirectoryToList("/out")); // another folder than "/Out"

    TListFileEditModel m;
    m.LoadGridData(list, QString());
    // "/a/" and "/Out/." match existing rows once the trailing "/" or "/." is ignored, so both are
    // refused. "/new/" is stored without its trailing "/".
    EXPECT_FALSE(m.AddDirectoryToList("/a/"));
    EXPECT_FALSE(m.AddDirectoryToList("/Out/."));
    EXPECT_TRUE(m.AddDirectoryToList("/new/"));
    EXPECT_EQ(m.Rows.back().ItemValue, "/new");
    EXPECT_EQ(m.Rows.back().No, 3);
    // A fresh row starts with number 0 and the active flag set. SaveGridData skips it while its
    // value is empty, so three records are saved, not four.
    m.AddNewRow();
    EXPECT_EQ(m.Rows.back().No, 0);
    EXPECT_TRUE(m.Rows.back().Active);
    TListFileRecs saved;
    m.SaveGridData(saved);
    EXPECT_EQ(saved.size(), 3); // the new row has no value yet

    // With nothing selected, removing and unselecting are unavailable and selecting all is
    // available.
    EXPECT_FALSE(m.CanRemoveSelected());
    EXPECT_TRUE(m.CanSelectAll());
    EXPECT_FALSE(m.CanUnselectAll());
    m.Rows[0].Selected = true;
    m.Rows[2].Selected = true;
    EXPECT_TRUE(m.CanRemoveSelected());
    EXPECT_TRUE(m.CanUnselectAll());
    // Rows 0 and 2, "/a" and "/new", are removed. "-/Out" is left, along with the empty new row,
    // which is not saved.
    m.RemoveSelected();
    m.SaveGridData(saved);
    EXPECT_EQ(Values(saved), QStringList{"-/Out"});
    // Once every row is selected, selecting all is no longer offered. After all rows are removed,
    // neither selecting nor unselecting is offered, because no rows are left.
    m.SelectAll(true);
    EXPECT_FALSE(m.CanSelectAll());
    m.RemoveSelected();
    EXPECT_FALSE(m.CanUnselectAll());
    EXPECT_FALSE(m.CanSelectAll());
}
