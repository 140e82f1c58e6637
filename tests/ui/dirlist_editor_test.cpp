// The output directory list editor over a real list file.
#include "ui/dialogs/dirlist/formlistfileedit.h"
#include "uitestkit.h"

#include <QAction>
#include <QFile>
#include <QTableWidget>
#include <QTimer>
#include <QUrl>

namespace {

using namespace varnello;
using uikit::Child;

using DirListEditor = uikit::UiFixture;

// Each row becomes "+" or "-" for its Active flag followed by its value, so a whole list is
// compared in one step.
QStringList Values(TFormListFileEdit& form)
{
    QStringList v;
    for (const TListEditRow& row : form.Model().Rows)
        v << (row.Active ? "+" : "-") + row.ItemValue;
    return v;
}

TEST_F(DirListEditor, LoadSaveRoundTripAndCommands)
{
    // The file starts with a UTF-8 BOM and an encoding comment. "/music/Out/" is expected to load
    // as "/music/Out", and the [x] section with an empty Value is not expected as a row.
    const QString in = tmp.write("in.dirlist", "\xEF\xBB\xBF;Encoding: UTF-8\r\n"
                                               "[Item_01]\r\nActive=1\r\nValue=[/music/Out/]\r\n\r\n"
                                               "[Item_02]\r\nActive=0\r\nValue=[/tmp/ä b]\r\n\r\n"
                                               "[x]\r\nValue=\r\n");
    TFormListFileEdit form(ctx);
    ASSERT_TRUE(form.LoadListFile(in));
    EXPECT_EQ(Values(form), (QStringList{"+/music/Out", "-/tmp/ä b"}));
    // Rows loaded from a file are numbered from 1 in column 0.
    EXPECT_EQ(form.Grid()->item(1, 0)->text(), "2");

    // Edits in the grid count: a new row typed in, the first unchecked.
    form.actAddNewRowExecute();
    auto* grid = form.Grid();
    // Column 2 holds the value and column 1 the Active check box.
    grid->item(2, 2)->setText("/new/dir");
    grid->item(0, 1)->setCheckState(Qt::Unchecked);
    EXPECT_EQ(grid->item(2, 0)->text(), ""); // added by hand: no number
    const QString out = tmp.file("out.dirlist");
    ASSERT_TRUE(form.SaveListFile(out));

    TFormListFileEdit again(ctx);
    ASSERT_TRUE(again.LoadListFile(out));
    // The unchecking and the typed row both survive the save and reload.
    EXPECT_EQ(Values(again), (QStringList{"-/music/Out", "-/tmp/ä b", "+/new/dir"}));
    QFile f(out);
    ASSERT_TRUE(f.open(QIODevice::ReadOnly));
    EXPECT_FALSE(f.readAll().contains("List of directories")); // exports carry no comment

    // Selection drives the command states; removing takes the selected rows.
    auto* remove = form.findChild<QAction*>("actRemoveSelected");
    auto* selectAll = form.findChild<QAction*>("actSelectAll");
    auto* unselectAll = form.findChild<QAction*>("actUnselectAll");
    ASSERT_TRUE(remove && selectAll && unselectAll);
    grid->clearSelection();
    EXPECT_FALSE(remove->isEnabled());
    EXPECT_TRUE(selectAll->isEnabled());
    EXPECT_FALSE(unselectAll->isEnabled());
    grid->selectRow(1);
    EXPECT_TRUE(remove->isEnabled());
    EXPECT_TRUE(unselectAll->isEnabled());
    // Row 1 ("/tmp/ä b") is the one selected, so it is the row removed.
    remove->trigger();
    EXPECT_EQ(Values(form), (QStringList{"-/music/Out", "+/new/dir"}));
    selectAll->trigger();
    EXPECT_FALSE(selectAll->isEnabled());
    // A missing file makes the load fail.
    EXPECT_FALSE(form.LoadListFile(tmp.file("missing.dirlist")));
}

TEST_F(DirListEditor, DroppedFoldersAndTheEditingSequence)
{
    const QString a = tmp.mkdir("a");
    const QString b = tmp.mkdir("b");
    TFormListFileEdit form(ctx);
    // An empty list and an empty folder start the form with no rows.
    form.LoadGridData({}, QString());

    // Only the first dropped item counts, and only when it is a folder.
    auto drop = [&](const QStringList& paths) {
        QList<QUrl> urls;
        for (const QString& p : paths)
            urls << QUrl::fromLocalFile(p);
        return form.DropUrls(urls);
    };
    EXPECT_TRUE(drop({a, b, tmp.path()}));
    // The first path is a file, so nothing is added, even though "b" is a folder.
    EXPECT_FALSE(drop({tmp.write("file.txt", "x"), b}));
    EXPECT_FALSE(drop({a})); // already listed
    EXPECT_EQ(Values(form), QStringList{"+" + a});

    // The editing sequence: duplicates go, the box's folder joins, OK keeps.
    TListFileRecs list{{true, "/x/Out"}, {false, "/y"}, {false, "/x/Out/"}};
    // A zero timer runs once EditList's modal loop has started. "/x/Out" gives way to the later
    // "/x/Out/", which stays unchecked, and the box's "/z" joins checked, with a slash added.
    QTimer::singleShot(0, &form, [&] {
        EXPECT_EQ(Values(form), (QStringList{"-/y", "-/x/Out/", "+/z/"}));
        form.accept();
    });
    // Accepting returns true and writes the rows back in grid order.
    ASSERT_TRUE(form.EditList(list, "/z"));
    ASSERT_EQ(list.size(), 3);
    EXPECT_EQ(list[0].ItemValue, "/y");
    EXPECT_EQ(list[1].ItemValue, "/x/Out/");
    EXPECT_FALSE(list[1].Active);
    EXPECT_EQ(list[2].ItemValue, "/z/");

    // Cancel leaves the list alone.
    const TListFileRecs before = list;
    QTimer::singleShot(0, &form, [&] {
        // The first remove runs with nothing selected. The second runs after select-all.
        // Cancelling must then discard both.
        form.actRemoveSelectedExecute();
        form.Grid()->selectAll();
        form.actRemoveSelectedExecute();
        form.reject();
    });
    EXPECT_FALSE(form.EditList(list, QString()));
    ASSERT_EQ(list.size(), before.size());
}

} // namespace
