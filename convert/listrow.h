// One row of the file list as the conversion sees it.
//
// The command builder, the output naming, the tagging, the script export and
// the preview need a handful of facts about the row they work on. They take
// them as this small value record instead of reaching into the list model, so
// they can be used (and tested) without a list: the batch driver, the
// command-line display and the preview fill it from the model's cells, one
// row at a time: RowIndex, RowCount (TFileListModel::RowCount),
// GetNgFullFileName, GetNgDirectory, GetNgShortFileName, IsChapterRow and the
// colChapterNo / colChapterTitle / colChapterStart / colChapterEnd cells.
#pragma once

#include <QString>

namespace varnello {

struct TListRowInfo {
    // Index of the row in the list (0-based); -1 when the record stands for no row.
    int RowIndex = -1;
    // Number of rows in the whole list, checked or not (auto numbering of tags).
    int RowCount = 0;

    // colFullFileName: the input's full path (a chapter row gives its file's path).
    QString FullFileName;
    // colDirectory and colFileName as stored. The name cell of a chapter row may
    // carry an indent. Only used when FullFileName is empty.
    QString Directory;
    QString FileName;

    // Chapter rows: colChapterNo, colChapterTitle, colChapterStart, colChapterEnd
    // (milliseconds).
    bool IsChapterRow = false;
    int ChapterNo = 0;
    QString ChapterTitle;
    qint64 ChapterStartMs = 0;
    qint64 ChapterEndMs = 0;

    // One output per audio stream: the stream this output takes (0-based
    // among the file's audio streams), -1 for the usual single output; and
    // what names it besides its number (the language code or the stream's
    // title, may be empty).
    int AudioTrack = -1;
    QString AudioTrackLabel;

    bool IsValid() const { return RowIndex >= 0; }
};

// The input path of a row: FullFileName when the row has one; otherwise the
// directory cell, "/" and the trimmed name cell, with a doubled "/" made single
// (a directory cell that already ends in "/", such as the root) and no "/"
// added when the directory cell is empty.
QString RowInputPath(const TListRowInfo& row);

} // namespace varnello
