/*
 * Holds a table of media files and their chapter rows in columns: one vector per text column and
 * one per number column, plus per-row check, pending and id vectors, all FRows long. AddToList
 * filters a file, checks the FIndex path counts for duplicates, then either analyses it at once or
 * lists it as pending and hands a job to a thread pool. A timer later merges finished jobs by row
 * id, filling the row and inserting chapter rows below it. Removing, sorting and moving rebuild
 * every vector together through KeepRows or ApplyPermutation, and BeginAddBatch/EndAddBatch defer
 * signals and reuse one set of tools.
 */
#include "filelist/filelistmodel.h"

#include "process/runstate.h"
#include "filelist/columns.h"
#include "filelist/fileicons.h"
#include "filelist/filelistops.h"
#include "media/tags.h"
#include "support/fileutil.h"
#include "support/textutil.h"

#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QThread>
#include <QThreadPool>
#include <QTimer>

#include <algorithm>
#include <atomic>
#include <climits>
#include <cmath>
#include <mutex>
#include <numeric>

#ifdef __linux__
#include <sys/resource.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <cerrno>
#endif

namespace varnello {

namespace {

// How much lower the analysis threads are scheduled than the window's.
constexpr int kAnalysisNiceness = 5;

// Called on an analysis thread: from now on the thread gives way to the
// window's. Linux weighs each thread by its own nice value, so a list
// command or a repaint no longer waits behind the analyses, while with the
// window idle they still have every core. A thread is lowered once (the
// pool's threads are the list's own and only ever analyse).
void YieldToTheWindowThread()
{
#ifdef __linux__
    // Per pool thread, so each thread lowers itself once; without the flag every job would add
    // another 5 to the thread's nice value.
    thread_local bool lowered = false;
    if (lowered)
        return;
    lowered = true;
    // SYS_gettid gives the kernel's id of this thread; with PRIO_PROCESS and a thread id, Linux
    // reads and sets the nice value of that one thread, not of the whole process.
    const auto tid = static_cast<id_t>(::syscall(SYS_gettid));
    // getpriority may rightly return -1, so only errno tells a failure apart; on failure the
    // thread is left as it is.
    errno = 0;
    const int nice = ::getpriority(PRIO_PROCESS, tid);
    // Capped at 19, the highest nice value: nice 0 becomes 5, nice 17 becomes 19.
    if (errno == 0)
        ::setpriority(PRIO_PROCESS, tid, std::min(19, nice + kAnalysisNiceness));
#endif
}

// Built once on first use; chapter rows prefix their file name with it, and FullNameOf strips it
// again.
const QString& ChapterIndent()
{
    static const QString indent(kChapterIndent, QLatin1Char(' '));
    return indent;
}

// A cell of a number column holds whole numbers; fractions are rounded to the
// nearest, halves to even.
double ToIntCell(double v)
{
    // With the default rounding mode 2.5 gives 2 and 3.5 gives 4; NaN and infinities give 0.
    return std::isfinite(v) ? std::nearbyint(v) : 0.0;
}

} // namespace

// Decides where a column's cells live: ckText in FText, ckInt and ckFloat in FNum, ckBool
// (colActive alone) in FActive. Every storage loop in this file switches on it, so moving a column
// to another kind moves where all of them read and write it; unlisted columns are text.
TCellKind CellKindOf(TFileListColumn column)
{
    switch (column) {
    case colActive:
        return ckBool;
    case colSize:
    case colDuration:
    case colAudioStreamSize:
        return ckFloat;
    case colNo:
    case colIcon:
    case colMenu:
    case colChapterCount:
    case colChapterNo:
    case colChapterStart:
    case colChapterEnd:
    case colAudioBitrate:
    case colAudioChannels:
    case colAudioSampling:
    case colStatusInt:
    case colFileType:
        return ckInt;
    default:
        return ckText;
    }
}

// One row being built before it joins the list.
struct TFileListModel::TPendingRow {
    // Indexed by column; InsertRows reads Text only for text columns and Num only for number
    // columns, the other slots are ignored. Num starts all zero, so number cells not set stay 0.
    std::array<QString, colCount> Text;
    std::array<double, colCount> Num{};
    // Active becomes the row's check mark; Pending marks a row listed before its background
    // analysis has been merged.
    bool Active = false;
    bool Pending = false;
};

// The analyses handed to worker threads. The workers see only the shared
// part (and what each job captured), never the model, so the model may go
// while a job still runs.
struct TFileListModel::TAnalysisQueue {
    // Matched back by Id (the row's FRowId), not by position, because the row may have been
    // sorted, moved or removed while the job ran.
    struct TDone {
        quint64 Id = 0;
        TRowAnalysis Analysis;
        bool Skipped = false; // given up (list cleared, window closing)
    };
    // Each job captures this by shared_ptr, so it outlives the queue and model while any job still
    // holds it.
    struct TShared {
        // Read before a job starts and handed to the cancellable analysis, which can stop a
        // running one.
        std::atomic<bool> Cancel{false};
        // A job compares the value it captured when queued with the current one; actClearFileList
        // raises it, so jobs queued before a clear skip their analysis.
        std::atomic<int> Generation{0}; // a cleared list drops the jobs queued before
        // Guards Done: workers push into it, ApplyFinishedAnalyses swaps it out.
        std::mutex Lock;
        std::vector<TDone> Done;
    };
    std::shared_ptr<TShared> Shared = std::make_shared<TShared>();
    QThreadPool Pool;
    QTimer Timer;         // takes the finished analyses in a few times a second
    // Raised per job started and lowered by the Done entries taken in, skipped ones included; the
    // timer stops once it reaches zero.
    int Outstanding = 0;  // queued or running, not taken in yet
};

// The default provider asks the application parameters and the process for the tools on each call
// and adds the stored MediaInfo readings; it captures this, and SetMediaToolsProvider replaces it.
TFileListModel::TFileListModel(TRunState& context, QObject* parent)
    : QAbstractTableModel(parent), FContext(context)
{
    FToolsProvider = [this] {
        TMediaTools tools = MediaToolsOf(FContext.AppParams, FContext.Process);
        tools.Readings = FContext.MediaInfoReadings;
        return tools;
    };
}

TFileListModel::~TFileListModel()
{
    // Cancels queued jobs and waits for running ones before the pool, timer and vectors are
    // destroyed.
    StopAnalysis();
}

// ---- cells --------------------------------------------------------------------------

int TFileListModel::RowCount() const
{
    return FRows;
}

bool TFileListModel::IsValidRowIndex(int row) const
{
    return row >= 0 && row < FRows;
}

// The typed value: bool, qint64 or double. Int cells are cut toward zero here, while Int() rounds;
// for the whole numbers SetCell stores both agree.
QVariant TFileListModel::Cell(int row, TFileListColumn column) const
{
    if (!IsValidRowIndex(row) || column < 0 || column >= colCount)
        return {};
    switch (CellKindOf(column)) {
    case ckText:
        return FText[column][row];
    case ckBool:
        return FActive[row] != 0;
    case ckInt:
        return static_cast<qint64>(FNum[column][row]);
    case ckFloat:
        return FNum[column][row];
    }
    return {};
}

// Floats carry 17 significant digits, enough for the text to read back as the same double.
QString TFileListModel::Text(int row, TFileListColumn column) const
{
    if (!IsValidRowIndex(row) || column < 0 || column >= colCount)
        return {};
    switch (CellKindOf(column)) {
    case ckText:
        return FText[column][row];
    case ckBool:
        return FActive[row] ? QStringLiteral("1") : QStringLiteral("0");
    case ckInt:
        return QString::number(static_cast<qint64>(FNum[column][row]));
    case ckFloat:
        return QString::number(FNum[column][row], 'g', 17);
    }
    return {};
}

// Text cells are trimmed and parsed; a text that is no whole number gives 0. Number cells are
// rounded half to even, so 2.5 gives 2 and 2.6 gives 3.
qint64 TFileListModel::Int(int row, TFileListColumn column) const
{
    if (!IsValidRowIndex(row) || column < 0 || column >= colCount)
        return 0;
    switch (CellKindOf(column)) {
    case ckText:
        return FText[column][row].trimmed().toLongLong();
    case ckBool:
        return FActive[row] ? 1 : 0;
    case ckInt:
    case ckFloat:
        return static_cast<qint64>(ToIntCell(FNum[column][row]));
    }
    return 0;
}

// Text cells parse as doubles, 0 when they do not parse; number cells come back unrounded.
double TFileListModel::Number(int row, TFileListColumn column) const
{
    if (!IsValidRowIndex(row) || column < 0 || column >= colCount)
        return 0;
    switch (CellKindOf(column)) {
    case ckText:
        return FText[column][row].trimmed().toDouble();
    case ckBool:
        return FActive[row] ? 1 : 0;
    case ckInt:
    case ckFloat:
        return FNum[column][row];
    }
    return 0;
}

// Check marks go through SetChecked so FCheckedCount stays exact. A value that is not a number, or
// not finite, is stored as 0, and int columns are rounded (3.7 becomes 4).
void TFileListModel::SetCell(int row, TFileListColumn column, const QVariant& value)
{
    if (!IsValidRowIndex(row) || column < 0 || column >= colCount)
        return;
    const TCellKind kind = CellKindOf(column);
    if (kind == ckBool) {
        SetChecked(row, value.toBool());
        return;
    }
    // The name cells make up the row's path, which the duplicate index holds.
    const bool pathCell = column == colFileName || column == colDirectory || column == colFileType;
    // The row leaves the index under its old path before the text changes and rejoins under the
    // new one; the other order would leave a count on a path no row has. colFileType counts
    // because FullNameOf strips the chapter indent only when it is 1.
    if (pathCell)
        IndexRemove(row);
    if (kind == ckText) {
        FText[column][row] = value.toString();
    } else {
        bool ok = false;
        double v = value.toDouble(&ok);
        if (!ok || !std::isfinite(v))
            v = 0;
        FNum[column][row] = kind == ckInt ? ToIntCell(v) : v;
    }
    if (pathCell)
        IndexAdd(row);
    const QModelIndex i = index(row, column);
    emit dataChanged(i, i);
}

// colFileType is 1 for chapter rows and 0 for file rows.
bool TFileListModel::IsChapterRow(int row) const
{
    return IsValidRowIndex(row) && FNum[colFileType][row] == 1;
}

bool TFileListModel::IsChecked(int row) const
{
    return IsValidRowIndex(row) && FActive[row] != 0;
}

void TFileListModel::SetChecked(int row, bool checked)
{
    // Nothing happens when the mark is already as asked, so FCheckedCount only moves on a real
    // change.
    if (!IsValidRowIndex(row) || (FActive[row] != 0) == checked)
        return;
    FActive[row] = checked ? 1 : 0;
    FCheckedCount += checked ? 1 : -1;
    // The whole row: its colours follow the check mark.
    emit dataChanged(index(row, 0), index(row, colCount - 1));
    EmitListChanged();
}

void TFileListModel::SetStatus(int row, const QString& status)
{
    SetCell(row, colStatus, status);
}

// No bounds check; callers validate the row. Directory "/" and "a.mkv" give "/a.mkv", "/music"
// gives "/music/a.mkv". For a chapter row the indent goes, so its full name equals its file's.
QString TFileListModel::FullNameOf(int row) const
{
    QString name = FText[colFileName][row];
    // Only a chapter row's own indent goes: a real name may begin or end with blanks.
    if (FNum[colFileType][row] == 1 && name.startsWith(ChapterIndent()))
        name.remove(0, kChapterIndent);
    const QString& dir = FText[colDirectory][row];
    if (dir.endsWith(QLatin1Char('/')))
        return dir + name;
    return dir + QLatin1Char('/') + name;
}

QString TFileListModel::GetNgFullFileName(int row) const
{
    return IsValidRowIndex(row) ? FullNameOf(row) : QString();
}

QString TFileListModel::GetNgDirectory(int row) const
{
    return IsValidRowIndex(row) ? FText[colDirectory][row] : QString();
}

QString TFileListModel::GetNgShortFileName(int row) const
{
    return IsValidRowIndex(row) ? FText[colFileName][row] : QString();
}

int TFileListModel::GetNgCheckedCount() const
{
    return FCheckedCount;
}

// An invalid row gives default facts. Analysed is false while the row waits for background
// analysis; number cells are cut to whole values.
TFileListRowFacts TFileListModel::RowFacts(int row) const
{
    TFileListRowFacts f;
    if (!IsValidRowIndex(row))
        return f;
    auto num = [this, row](TFileListColumn c) { return FNum[c][row]; };
    f.FullFileName = FullNameOf(row);
    f.Directory = FText[colDirectory][row];
    f.FileName = FText[colFileName][row];
    f.Checked = FActive[row] != 0;
    f.IsChapterRow = num(colFileType) == 1;
    f.Analysed = FPending[row] == 0;
    f.SizeBytes = static_cast<qint64>(num(colSize));
    f.DurationMs = num(colDuration);
    f.ChapterNo = static_cast<int>(num(colChapterNo));
    f.ChapterTitle = FText[colChapterTitle][row];
    f.ChapterStartMs = static_cast<qint64>(num(colChapterStart));
    f.ChapterEndMs = static_cast<qint64>(num(colChapterEnd));
    f.AudioCodec = FText[colAudioCodec][row];
    f.AudioBitrateKbps = static_cast<int>(num(colAudioBitrate));
    f.AudioChannels = static_cast<int>(num(colAudioChannels));
    f.AudioSamplingHz = static_cast<int>(num(colAudioSampling));
    f.AudioStreamSizeBytes = static_cast<qint64>(num(colAudioStreamSize));
    return f;
}

double TFileListModel::DurationMs(int row) const
{
    return IsValidRowIndex(row) ? FNum[colDuration][row] : 0;
}

// Inside a batch only a flag is set; the outermost EndAddBatch sends one ListChanged for all the
// changes.
void TFileListModel::EmitListChanged()
{
    if (FBatchDepth > 0)
        FListChangedDue = true;
    else
        emit ListChanged();
}

// ---- duplicate index -------------------------------------------------------------------

void TFileListModel::IndexAdd(int row)
{
    // A counter, not a set: a file row and each of its chapter rows share one full name, so a file
    // with 3 chapter rows counts 4, and removing the chapter rows still leaves the file listed.
    ++FIndex[FullNameOf(row)];
}

void TFileListModel::IndexRemove(int row)
{
    // A path not counted is ignored; the entry goes once its count falls to zero.
    const auto it = FIndex.find(FullNameOf(row));
    if (it == FIndex.end())
        return;
    if (--it.value() <= 0)
        FIndex.erase(it);
}

// Called after KeepRows: the kept rows' positions changed, so the counts are rebuilt from scratch
// rather than adjusted.
void TFileListModel::RebuildIndex()
{
    FIndex.clear();
    FIndex.reserve(FRows);
    for (int r = 0; r < FRows; ++r)
        IndexAdd(r);
}

// An exact match on the cleaned absolute name, so callers pass what ListedFileName returns.
bool TFileListModel::IsFileOnList(const QString& fileName) const
{
    if (fileName.isEmpty())
        return false;
    return FIndex.contains(fileName);
}

// ---- adding ---------------------------------------------------------------------------

void TFileListModel::SetMediaToolsProvider(TMediaToolsProvider provider)
{
    // The cached batch tools are dropped so the next CurrentTools call asks the new provider.
    FToolsProvider = std::move(provider);
    FBatchTools.reset();
}

void TFileListModel::BeginAddBatch()
{
    // Nested batches only count depth; only the outermost end acts.
    ++FBatchDepth;
}

void TFileListModel::EndAddBatch()
{
    // An EndAddBatch without a matching Begin at depth 0 does nothing. At the outermost end the
    // cached tools go, and the progress held back by Enqueue is told once if jobs are still
    // outstanding.
    if (FBatchDepth > 0 && --FBatchDepth == 0) {
        FBatchTools.reset();
        if (FQueue && FQueue->Outstanding > 0)
            emit AnalysisProgress(FAnalysisDone, FAnalysisTotal);
        if (FListChangedDue) {
            FListChangedDue = false;
            emit ListChanged();
        }
    }
}

// Outside a batch the provider is asked each time; inside one, the first call caches its answer
// for the rest of the batch, so adding a folder locates the tools once. Without a provider the
// tools are default-constructed.
TMediaTools TFileListModel::CurrentTools()
{
    if (FBatchDepth == 0)
        return FToolsProvider ? FToolsProvider() : TMediaTools{};
    if (!FBatchTools)
        FBatchTools = std::make_unique<TMediaTools>(FToolsProvider ? FToolsProvider() : TMediaTools{});
    return *FBatchTools;
}

void TFileListModel::SetFileIcons(TFileIcons* icons)
{
    FIcons = icons;
}

void TFileListModel::AppendRows(std::vector<TPendingRow>& rows)
{
    InsertRows(FRows, rows);
}

// The position is clamped to 0..FRows. Texts are moved out of rows, leaving the caller's vector
// with empty strings. Every inserted row gets a new id from FNextRowId; ids are not reused, which
// lets a background result find its row after sorting or removal. The index is filled only after
// all vectors have grown, since FullNameOf reads them.
void TFileListModel::InsertRows(int at, std::vector<TPendingRow>& rows)
{
    if (rows.empty())
        return;
    at = std::clamp(at, 0, FRows);
    const int n = static_cast<int>(rows.size());
    beginInsertRows(QModelIndex(), at, at + n - 1);
    for (int c = 0; c < colCount; ++c) {
        const TCellKind kind = CellKindOf(static_cast<TFileListColumn>(c));
        if (kind == ckText) {
            auto& v = FText[c];
            v.insert(v.begin() + at, n, QString());
            for (int i = 0; i < n; ++i)
                v[size_t(at + i)] = std::move(rows[size_t(i)].Text[c]);
        } else if (kind != ckBool) {
            auto& v = FNum[c];
            v.insert(v.begin() + at, n, 0.0);
            for (int i = 0; i < n; ++i)
                v[size_t(at + i)] = rows[size_t(i)].Num[c];
        }
    }
    std::vector<char> active(static_cast<size_t>(n)), pending(static_cast<size_t>(n));
    std::vector<quint64> ids(static_cast<size_t>(n));
    for (int i = 0; i < n; ++i) {
        const TPendingRow& r = rows[size_t(i)];
        active[size_t(i)] = r.Active ? 1 : 0;
        pending[size_t(i)] = r.Pending ? 1 : 0;
        ids[size_t(i)] = FNextRowId++;
        FCheckedCount += r.Active ? 1 : 0;
        FPendingCount += r.Pending ? 1 : 0;
    }
    FActive.insert(FActive.begin() + at, active.begin(), active.end());
    FPending.insert(FPending.begin() + at, pending.begin(), pending.end());
    FRowId.insert(FRowId.begin() + at, ids.begin(), ids.end());
    FRows += n;
    for (int r = at; r < at + n; ++r)
        IndexAdd(r);
    endInsertRows();
}

// AnyMedia accepts an AVI extension or anything IsMediaFile accepts; otherwise
// AcceptsAllMediaFiles chooses between IsMediaFile and AVI alone. A name with no dot, like
// "README", has dot -1 and is never taken as AVI.
bool PassesTypeFilter(const TAppParams& ap, const QString& fileName, TTypeFilter filter)
{
    const QString name = QFileInfo(fileName).fileName();
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    const bool avi = dot >= 0 && IsAviFileExt(name.mid(dot + 1));
    if (filter == TTypeFilter::AnyMedia)
        return avi || IsMediaFile(fileName);
    return AcceptsAllMediaFiles(ap) ? IsMediaFile(fileName) : avi;
}

// The form every listed row is keyed by: relative to a working folder "/data", "a/../b.mkv"
// becomes "/data/b.mkv".
QString ListedFileName(const QString& fileName)
{
    return QDir::cleanPath(QFileInfo(fileName).absoluteFilePath());
}

// Remembers, under their listed names, refused media files not already on the list; the same name
// refused twice is recorded twice.
void TFileListModel::NoteRefused(const QStringList& media)
{
    for (const QString& f : media)
        if (const QString name = ListedFileName(f); !IsFileOnList(name))
            FRefused.Media << name;
}

// Returns arNotAccepted (type filter), arNoFile (empty, NUL or not a regular file),
// arAlreadyListed, or arAdded once the row is in the list.
TAddResult TFileListModel::AddToList(const QString& fileName, bool checked, TTypeFilter filter)
{
    const TAppParams& ap = FContext.AppParams;
    // 1. Type filter.
    if (!PassesTypeFilter(ap, fileName, filter)) {
        // A refused name that is no media file, or holds a NUL, is only counted; a refused media
        // file is kept by name.
        if (!IsMediaFile(fileName) || fileName.contains(QChar(0)))
            ++FRefused.Other;
        else
            NoteRefused({fileName});
        return arNotAccepted;
    }
    // 2. Absolute path, duplicates, existence (a regular file or a link to one).
    // No file name holds a NUL character; such a text (a damaged list line)
    // names no file, and asking the file system about it only makes Qt warn.
    if (fileName.isEmpty() || fileName.contains(QChar(0)))
        return arNoFile;
    // Duplicates are looked up before the file system is asked, so an already listed file is never
    // stat'ed again.
    const QString fName = ListedFileName(fileName);
    if (IsFileOnList(fName))
        return arAlreadyListed;
    const QFileInfo fi(fName);
    // QFileInfo follows links, so a link to a regular file passes and a folder or broken link does
    // not.
    if (!fi.isFile())
        return arNoFile;
    QString dir = fi.path(); // "/" for a file in the root stays "/"
    const QString name = fi.fileName();

    // 3. The file row.
    std::vector<TPendingRow> rows(1);
    TPendingRow& fr = rows[0];
    // -1 for icon and chapter cells marks a file row with no icon yet and no chapter.
    fr.Num[colIcon] = -1;
    fr.Num[colFileType] = 0;
    fr.Num[colChapterStart] = -1;
    fr.Num[colChapterEnd] = -1;
    fr.Num[colChapterNo] = -1;
    // 1-based, the position the row takes at the end of the list.
    fr.Num[colNo] = FRows + 1;
    fr.Text[colFullFileName] = fName;
    fr.Text[colFileName] = name;
    // Files are mostly added folder by folder: a row shares the folder text
    // of the row added before it, one copy for the folder's files.
    if (FRows > 0 && FText[colDirectory][size_t(FRows - 1)] == dir)
        fr.Text[colDirectory] = FText[colDirectory][size_t(FRows - 1)];
    else
        fr.Text[colDirectory] = dir;
    fr.Active = checked;

    // 4.-8. Analysis, size, status, icon, chapter rows. Without analysis
    // nothing of the record is used (no duration, no streams, and
    // MenuExists stays false), so it is skipped.
    const TFileAnalysis mode = ap.FileAnalysis;
    // Only quick and full analysis read the file; any other mode lists the row with size, status
    // and icon alone.
    const bool analysed = mode == faQuick || mode == faFull;
    const qint64 size = GetFileSizeSafe(fName);
    fr.Num[colSize] = static_cast<double>(size);
    fr.Text[colStatus] = FContext.Strings.Main.Ready;
    if (FIcons)
        fr.Num[colIcon] = FIcons->GetFileIconIndex(fName);
    // The row is appended first so InsertRows assigns its id; the last id in FRowId is the new
    // row's, and the job carries it.
    if (analysed && FBackground) {
        // Listed now, filled in when the analysis ends.
        fr.Pending = true;
        fr.Text[colStatus] = FContext.Strings.Main.Analysing;
        AppendRows(rows);
        Enqueue(FRowId[size_t(FRows - 1)], fName);
    } else {
        if (analysed) {
            // A set row analyzer takes precedence over the built-in analysis. FillFromAnalysis may
            // append chapter rows to rows, and all are appended together: with 4 rows listed the
            // file gets number 5 and its chapters 6, 7, 8.
            const TRowAnalysis a = FAnalyzer ? FAnalyzer(fName)
                                             : AnalyzeListFile(fName, mode, ap.SplitChapters, CurrentTools());
            FillFromAnalysis(rows, a, size, FRows + 1);
        }
        AppendRows(rows);
    }
    // 9.
    EmitListChanged();
    return arAdded;
}

// Steps 6 and 8 of adding a file: rows[0] is the file row; its chapter rows
// are appended to rows, numbered from nextNo on.
void TFileListModel::FillFromAnalysis(std::vector<TPendingRow>& rows, const TRowAnalysis& a, qint64 size,
                                      int nextNo) const
{
    // Shared by the inline and background paths; it writes only the cells named here and leaves
    // the others as they came in. A non-finite duration becomes 0, and an empty codec text leaves
    // the codec cell as it was.
    TPendingRow& fr = rows[0];
    fr.Pending = false;
    fr.Text[colStatus] = FContext.Strings.Main.Ready;
    fr.Num[colDuration] = std::isfinite(a.DurationMs) ? a.DurationMs : 0;
    fr.Text[colTagTitle] = a.Tags.Title;
    fr.Text[colTagArtist] = a.Tags.Artist;
    fr.Text[colTagAlbum] = a.Tags.Album;
    fr.Text[colTagYear] = a.Tags.Year;
    fr.Text[colTagGenre] = a.Tags.Genre;
    fr.Text[colTagTrackNo] = TagTrackNoText(a.Tags);
    fr.Text[colVideo] = a.VideoSummary;
    if (a.HasAudio) {
        const TAudioStreamInfo& A = a.Audio;
        const QString c = AudioCodecText(A);
        fr.Text[colAudioCodecID] = A.CodecID;
        fr.Text[colAudioProfile] = A.Profile;
        if (!c.isEmpty())
            fr.Text[colAudioCodec] = c;
        fr.Text[colAudio] = AudioSummaryText(A, FContext.Strings);
        fr.Num[colAudioBitrate] = A.Bitrate;
        fr.Num[colAudioChannels] = A.Channels;
        fr.Num[colAudioSampling] = A.SamplingRate;
        fr.Num[colAudioStreamSize] = static_cast<double>(A.StreamSize);
    }

    // Chapter rows (the chapters were read by the analysis when the file has
    // a menu and splitting is on). One chapter is no reason to split.
    if (!a.MenuExists || a.Chapters.size() < 2)
        return;
    // A file with at least 2 chapters gets the menu flag and loses its check mark, while each of
    // its chapter rows is checked.
    fr.Num[colMenu] = 1;
    fr.Active = false;
    fr.Num[colChapterCount] = static_cast<double>(a.Chapters.size());
    const int chapterIcon = FIcons ? FIcons->IndexOf(kChapterIconKey) : -1;
    const QString fName = fr.Text[colFullFileName];
    const QString name = fr.Text[colFileName];
    const QString dir = fr.Text[colDirectory];
    for (size_t i = 0; i < a.Chapters.size(); ++i) {
        const TMediaChapter& ch = a.Chapters[i];
        TPendingRow cr;
        cr.Num[colFileType] = 1;
        cr.Num[colNo] = nextNo + static_cast<int>(i) + 1;
        cr.Active = true;
        // The indent marks a chapter row; FullNameOf strips it, so chapter rows share their file's
        // path in the index.
        cr.Text[colFileName] = ChapterIndent() + name;
        cr.Text[colFullFileName] = ChapterIndent() + fName;
        cr.Text[colDirectory] = dir;
        cr.Text[colChapterTitle] = ch.Title;
        cr.Num[colChapterNo] = static_cast<double>(i + 1);
        cr.Num[colDuration] = ch.DurationMs;
        cr.Num[colChapterStart] = ch.StartTimeMs;
        cr.Num[colChapterEnd] = ch.EndTimeMs;
        cr.Num[colIcon] = chapterIcon;
        cr.Text[colStatus] = FContext.Strings.Main.Ready;
        // The chapter's share of the file size, estimated from its duration against the file's.
        cr.Num[colSize] = ChapterSizeEstimate(a.DurationMs, ch.DurationMs, size);
        rows.push_back(std::move(cr));
    }
}

// ---- analysis in the background ---------------------------------------------------------

void TFileListModel::SetBackgroundAnalysis(bool on)
{
    // Only additions made after the change follow it; rows already queued keep their jobs.
    FBackground = on;
}

void TFileListModel::SetRowAnalyzer(TRowAnalyzer analyzer)
{
    FAnalyzer = std::move(analyzer);
}

// 0 means the ideal thread count, at least 1; negatives count as 0. An existing pool takes the new
// limit at once, a later one when Enqueue creates it.
void TFileListModel::SetAnalysisThreads(int count)
{
    FAnalysisThreads = std::max(0, count);
    if (FQueue)
        FQueue->Pool.setMaxThreadCount(FAnalysisThreads > 0 ? FAnalysisThreads
                                                            : std::max(1, QThread::idealThreadCount()));
}

int TFileListModel::PendingAnalysisCount() const
{
    return FPendingCount;
}

bool TFileListModel::IsAnalysisPending(int row) const
{
    return IsValidRowIndex(row) && FPending[size_t(row)] != 0;
}

// The queue, its pool and its 200 ms timer are created on the first background addition. The
// analyzer is chosen now and copied into the job, so a later SetRowAnalyzer or tool change does
// not touch jobs already queued.
void TFileListModel::Enqueue(quint64 id, const QString& fileName)
{
    if (!FQueue) {
        FQueue = std::make_unique<TAnalysisQueue>();
        FQueue->Pool.setMaxThreadCount(FAnalysisThreads > 0 ? FAnalysisThreads
                                                            : std::max(1, QThread::idealThreadCount()));
        FQueue->Timer.setInterval(200);
        connect(&FQueue->Timer, &QTimer::timeout, this, &TFileListModel::ApplyFinishedAnalyses);
    }
    const std::shared_ptr<TAnalysisQueue::TShared> shared = FQueue->Shared;
    TRowAnalyzer analyzer = FAnalyzer;
    if (!analyzer) {
        // The tools are located here, on the list's thread; each job runs
        // them on a runner of its own.
        TMediaTools tools = CurrentTools();
        // The located tools are copied into the job without the list's runner.
        tools.Run = {};
        const TFileAnalysis mode = FContext.AppParams.FileAnalysis;
        const bool split = FContext.AppParams.SplitChapters;
        analyzer = [shared, tools, mode, split](const QString& f) {
            return AnalyzeListFileCancellable(f, mode, split, tools, shared->Cancel);
        };
    }
    // A clear before the job starts makes it skip; a skipped job still posts a Done entry, so
    // Outstanding always comes back down.
    const int generation = shared->Generation.load();
    FQueue->Pool.start([shared, generation, id, fileName, analyzer] {
        YieldToTheWindowThread();
        TAnalysisQueue::TDone done;
        done.Id = id;
        done.Skipped = shared->Cancel.load() || shared->Generation.load() != generation;
        if (!done.Skipped)
            done.Analysis = analyzer(fileName);
        // The lock covers only the push, so workers never hold it while analysing.
        const std::lock_guard<std::mutex> lock(shared->Lock);
        shared->Done.push_back(std::move(done));
    });
    ++FQueue->Outstanding;
    ++FAnalysisTotal;
    // Restarted here because ApplyFinishedAnalyses stops it whenever nothing is outstanding.
    if (!FQueue->Timer.isActive())
        FQueue->Timer.start();
    // Inside a burst of additions the count is told once, at its end.
    if (FBatchDepth == 0)
        emit AnalysisProgress(FAnalysisDone, FAnalysisTotal);
}

// Runs on the timer and from EnsureAnalysed. The finished list is swapped out under the lock, so
// workers wait only for the swap; with nothing finished the timer stops once nothing is
// outstanding.
void TFileListModel::ApplyFinishedAnalyses()
{
    if (!FQueue)
        return;
    std::vector<TAnalysisQueue::TDone> done;
    {
        const std::lock_guard<std::mutex> lock(FQueue->Shared->Lock);
        done.swap(FQueue->Shared->Done);
    }
    if (done.empty()) {
        if (FQueue->Outstanding <= 0)
            FQueue->Timer.stop();
        return;
    }
    FQueue->Outstanding -= static_cast<int>(done.size());
    FAnalysisDone += static_cast<int>(done.size());

    // The rows waiting for these analyses, wherever sorting and moving put
    // them; rows removed meanwhile are gone and their analyses dropped.
    QHash<quint64, size_t> wanted;
    // Maps row id to its entry in done; skipped entries have no row to fill and are left out.
    wanted.reserve(qsizetype(done.size()));
    for (size_t i = 0; i < done.size(); ++i)
        if (!done[i].Skipped)
            wanted.insert(done[i].Id, i);
    std::vector<std::pair<int, size_t>> found; // row, index into done
    // Only pending rows are searched; a result whose row was removed matches nothing and is
    // dropped.
    if (!wanted.isEmpty())
        for (int r = 0; r < FRows; ++r)
            if (FPending[size_t(r)]) {
                const auto it = wanted.constFind(FRowId[size_t(r)]);
                if (it != wanted.constEnd())
                    found.emplace_back(r, it.value());
            }
    // From the bottom up, so that chapter rows inserted under one row move
    // only rows already done.
    std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first > y.first; });
    int first = INT_MAX, last = -1;
    for (const auto& [row, i] : found) {
        // The row's current cells are copied into a pending row so FillFromAnalysis can work as it
        // does for a new file, keeping cells it does not write.
        std::vector<TPendingRow> rows(1);
        for (int c = 0; c < colCount; ++c) {
            const TCellKind kind = CellKindOf(static_cast<TFileListColumn>(c));
            if (kind == ckText)
                rows[0].Text[c] = FText[c][size_t(row)];
            else if (kind != ckBool)
                rows[0].Num[c] = FNum[c][size_t(row)];
        }
        rows[0].Active = FActive[size_t(row)] != 0;
        // nextNo is FRows, so these chapter rows are numbered FRows+1 onward.
        FillFromAnalysis(rows, done[i].Analysis, static_cast<qint64>(rows[0].Num[colSize]), FRows);
        // Chapter rows were appended: the vector may have moved, so the file's
        // own row is looked up only now.
        TPendingRow& fr = rows[0];
        for (int c = 0; c < colCount; ++c) {
            const TCellKind kind = CellKindOf(static_cast<TFileListColumn>(c));
            if (kind == ckText)
                FText[c][size_t(row)] = std::move(fr.Text[c]);
            else if (kind != ckBool)
                FNum[c][size_t(row)] = fr.Num[c];
        }
        // FillFromAnalysis may clear the check mark of a file with chapters; FCheckedCount
        // follows.
        if ((FActive[size_t(row)] != 0) != fr.Active) {
            FActive[size_t(row)] = fr.Active ? 1 : 0;
            FCheckedCount += fr.Active ? 1 : -1;
        }
        FPending[size_t(row)] = 0;
        --FPendingCount;
        first = std::min(first, row);
        // The first row handled is the highest, so last is set once; inserted chapter rows push it
        // down by their count.
        last = last < 0 ? row : last;
        if (rows.size() > 1) {
            std::vector<TPendingRow> chapters(std::make_move_iterator(rows.begin() + 1),
                                              std::make_move_iterator(rows.end()));
            // InsertRows sends its own insert notice and gives the chapter rows new ids, not
            // pending.
            InsertRows(row + 1, chapters);
            last += static_cast<int>(chapters.size());
        }
    }
    // One change notice for the span: a view repaints once.
    if (last >= 0)
        emit dataChanged(index(first, 0), index(last, colCount - 1));
    // When all jobs are in, the timer stops, the final counts are told, then reset so the next
    // burst counts from 0.
    const bool over = FQueue->Outstanding <= 0;
    if (over)
        FQueue->Timer.stop();
    emit AnalysisProgress(FAnalysisDone, FAnalysisTotal);
    if (over)
        FAnalysisDone = FAnalysisTotal = 0;
    EmitListChanged();
}

bool TFileListModel::AnalysisPending() const
{
    return FQueue && FQueue->Outstanding > 0;
}

// Blocks the caller until every queued job has run, then merges the results at once instead of
// waiting for the timer.
void TFileListModel::EnsureAnalysed()
{
    if (!FQueue || FQueue->Outstanding <= 0)
        return;
    FQueue->Pool.waitForDone();
    ApplyFinishedAnalyses();
}

// Cancel is set first so running analyses stop and queued ones skip; clear drops jobs not started,
// and the wait lets running ones finish. Rows still marked pending keep that mark and their
// status.
void TFileListModel::StopAnalysis()
{
    if (!FQueue)
        return;
    FQueue->Shared->Cancel = true;
    FQueue->Pool.clear();
    FQueue->Pool.waitForDone();
    FQueue->Timer.stop();
    // Whatever was queued is given up; later additions start afresh.
    FQueue->Shared = std::make_shared<TAnalysisQueue::TShared>();
    FQueue->Outstanding = 0;
    FAnalysisDone = FAnalysisTotal = 0;
}

// ---- check marks ---------------------------------------------------------------------

void TFileListModel::SetCheckedRows(const std::vector<int>& rows, int mode)
{
    int first = -1, last = -1;
    for (int r : rows) {
        if (!IsValidRowIndex(r))
            continue;
        const bool was = FActive[r] != 0;
        const bool now = mode == 2 ? !was : mode == 1;
        if (was == now)
            continue;
        FActive[r] = now ? 1 : 0;
        FCheckedCount += now ? 1 : -1;
        first = first < 0 ? r : std::min(first, r);
        last = std::max(last, r);
    }
    // One change notice for the whole span of rows (their colours follow
    // the check marks): a view repaints once.
    if (first >= 0)
        emit dataChanged(index(first, 0), index(last, colCount - 1));
    EmitListChanged();
}

// 0 to n-1 in order, the identity permutation.
static std::vector<int> AllRows(int n)
{
    std::vector<int> v(n);
    std::iota(v.begin(), v.end(), 0);
    return v;
}

void TFileListModel::actCheckAll()
{
    SetCheckedRows(AllRows(FRows), 1);
}

void TFileListModel::actUncheckAll()
{
    SetCheckedRows(AllRows(FRows), 0);
}

void TFileListModel::actInvertSelection()
{
    SetCheckedRows(AllRows(FRows), 2);
}

// Sorted with duplicates dropped, so a row selected twice is handled once.
static std::vector<int> UniqueRows(const QList<int>& rows)
{
    std::vector<int> v(rows.begin(), rows.end());
    std::sort(v.begin(), v.end());
    v.erase(std::unique(v.begin(), v.end()), v.end());
    return v;
}

void TFileListModel::actCheckSelected(const QList<int>& selectedRows)
{
    SetCheckedRows(UniqueRows(selectedRows), 1);
}

void TFileListModel::actUncheckSelected(const QList<int>& selectedRows)
{
    SetCheckedRows(UniqueRows(selectedRows), 0);
}

// ---- removing --------------------------------------------------------------------------

void TFileListModel::KeepRows(const std::vector<char>& keep)
{
    // One pass per column; the order of the kept rows stays as it is.
    int kept = 0;
    for (int r = 0; r < FRows; ++r)
        kept += keep[r] ? 1 : 0;
    for (int c = 0; c < colCount; ++c) {
        const TCellKind kind = CellKindOf(static_cast<TFileListColumn>(c));
        if (kind == ckText) {
            std::vector<QString> v;
            v.reserve(kept);
            for (int r = 0; r < FRows; ++r)
                if (keep[r])
                    v.push_back(std::move(FText[c][r]));
            FText[c].swap(v);
        } else if (kind != ckBool) {
            std::vector<double> v;
            v.reserve(kept);
            for (int r = 0; r < FRows; ++r)
                if (keep[r])
                    v.push_back(FNum[c][r]);
            FNum[c].swap(v);
        }
    }
    std::vector<char> a, pending;
    std::vector<quint64> ids;
    a.reserve(kept);
    pending.reserve(kept);
    ids.reserve(kept);
    FCheckedCount = 0;
    FPendingCount = 0;
    for (int r = 0; r < FRows; ++r)
        if (keep[r]) {
            a.push_back(FActive[r]);
            pending.push_back(FPending[r]);
            ids.push_back(FRowId[r]);
            FCheckedCount += FActive[r] ? 1 : 0;
            FPendingCount += FPending[r] ? 1 : 0;
        }
    FActive.swap(a);
    FPending.swap(pending);
    FRowId.swap(ids);
    FRows = kept;
    RebuildIndex();
}

// All rows checked clears the list, which also drops queued jobs; with none checked only the
// numbers are refreshed. After removal the kept rows are renumbered 1..n.
void TFileListModel::actRemoveChecked()
{
    if (FRows == 0)
        return;
    if (FCheckedCount == FRows) {
        actClearFileList();
        return;
    }
    if (FCheckedCount > 0) {
        std::vector<char> keep(FRows);
        for (int r = 0; r < FRows; ++r)
            keep[r] = FActive[r] ? 0 : 1;
        beginResetModel();
        KeepRows(keep);
        endResetModel();
    }
    RenumNg();
    EmitListChanged();
}

// Swapping with empty vectors frees their memory, which clear() would keep.
void TFileListModel::actClearFileList()
{
    beginResetModel();
    for (auto& v : FText)
        std::vector<QString>().swap(v);
    for (auto& v : FNum)
        std::vector<double>().swap(v);
    std::vector<char>().swap(FActive);
    std::vector<char>().swap(FPending);
    std::vector<quint64>().swap(FRowId);
    FRows = 0;
    FCheckedCount = 0;
    FPendingCount = 0;
    FIndex.clear();
    // Analyses queued for the rows gone are dropped unread.
    if (FQueue)
        ++FQueue->Shared->Generation;
    endResetModel();
    EmitListChanged();
}

// Invalid and repeated rows are ignored, and with no valid row nothing happens; numbers stay as
// they were.
void TFileListModel::RemoveRowList(const QList<int>& rows)
{
    const std::vector<int> v = UniqueRows(rows);
    std::vector<char> keep(FRows, 1);
    bool any = false;
    for (int r : v)
        if (IsValidRowIndex(r)) {
            keep[r] = 0;
            any = true;
        }
    if (!any)
        return;
    beginResetModel();
    KeepRows(keep);
    endResetModel();
    EmitListChanged();
}

// The Qt entry point for one contiguous block, rejecting a child parent or a block past the end.
bool TFileListModel::removeRows(int row, int count, const QModelIndex& parent)
{
    if (parent.isValid() || row < 0 || count <= 0 || row + count > FRows)
        return false;
    std::vector<char> keep(FRows, 1);
    std::fill(keep.begin() + row, keep.begin() + row + count, 0);
    beginRemoveRows(QModelIndex(), row, row + count - 1);
    KeepRows(keep);
    endRemoveRows();
    EmitListChanged();
    return true;
}

// Makes colNo match positions again: the first row is 1.
void TFileListModel::RenumNg()
{
    for (int r = 0; r < FRows; ++r)
        FNum[colNo][r] = r + 1;
    if (FRows > 0)
        emit dataChanged(index(0, colNo), index(FRows - 1, colNo));
}

// ---- reordering --------------------------------------------------------------------------

void TFileListModel::ApplyPermutation(const std::vector<int>& order)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    for (int c = 0; c < colCount; ++c) {
        const TCellKind kind = CellKindOf(static_cast<TFileListColumn>(c));
        if (kind == ckText) {
            std::vector<QString> v(FRows);
            for (int r = 0; r < FRows; ++r)
                v[r] = std::move(FText[c][order[r]]);
            FText[c].swap(v);
        } else if (kind != ckBool) {
            std::vector<double> v(FRows);
            for (int r = 0; r < FRows; ++r)
                v[r] = FNum[c][order[r]];
            FNum[c].swap(v);
        }
    }
    std::vector<char> a(FRows), pending(FRows);
    std::vector<quint64> ids(FRows);
    for (int r = 0; r < FRows; ++r) {
        a[r] = FActive[order[r]];
        pending[r] = FPending[order[r]];
        ids[r] = FRowId[order[r]];
    }
    FActive.swap(a);
    FPending.swap(pending);
    FRowId.swap(ids);

    // Persistent indexes (a view's selection and current cell) follow their rows.
    std::vector<int> newOf(FRows);
    for (int r = 0; r < FRows; ++r)
        newOf[order[r]] = r;
    const QModelIndexList from = persistentIndexList();
    QModelIndexList to;
    to.reserve(from.size());
    for (const QModelIndex& i : from)
        to.append(index(newOf[i.row()], i.column()));
    changePersistentIndexList(from, to);
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}

// The icon column is not sorted, nor a list under 2 rows. Descending flips the comparison rather
// than reversing the result, so the stable sort keeps rows with equal keys in their previous order
// both ways; text compares with the alphabetical collator.
void TFileListModel::sort(int column, Qt::SortOrder order)
{
    if (column < 0 || column >= colCount || column == colIcon || FRows < 2)
        return;
    const auto col = static_cast<TFileListColumn>(column);
    const TCellKind kind = CellKindOf(col);
    std::vector<int> perm = AllRows(FRows);
    const bool desc = order == Qt::DescendingOrder;
    const QCollator collator = AlphabeticalCollator();
    auto less = [&](int a, int b) {
        int cmp = 0;
        if (kind == ckText)
            cmp = collator.compare(FText[col][a], FText[col][b]);
        else if (kind == ckBool)
            cmp = int(FActive[a] != 0) - int(FActive[b] != 0);
        else
            cmp = FNum[col][a] < FNum[col][b] ? -1 : (FNum[col][b] < FNum[col][a] ? 1 : 0);
        return desc ? cmp > 0 : cmp < 0;
    };
    std::stable_sort(perm.begin(), perm.end(), less);
    ApplyPermutation(perm);
    EmitListChanged();
}

// destRow counts in the current numbering; the moving rows, in ascending order, go before the
// first staying row at or after it. Rows 0..4, moving {1,3} to 0, give {1,3,0,2,4}; to 5,
// {0,2,4,1,3}. A permutation that changes nothing sends no signals.
void TFileListModel::MoveRowList(const QList<int>& rows, int destRow)
{
    const std::vector<int> moving = [&] {
        std::vector<int> v;
        for (int r : UniqueRows(rows))
            if (IsValidRowIndex(r))
                v.push_back(r);
        return v;
    }();
    if (moving.empty())
        return;
    destRow = std::clamp(destRow, 0, FRows);
    std::vector<char> isMoving(FRows, 0);
    for (int r : moving)
        isMoving[r] = 1;
    std::vector<int> perm;
    perm.reserve(FRows);
    for (int r = 0; r <= FRows; ++r) {
        if (r == destRow)
            perm.insert(perm.end(), moving.begin(), moving.end());
        if (r < FRows && !isMoving[r])
            perm.push_back(r);
    }
    bool same = true;
    for (int r = 0; r < FRows && same; ++r)
        same = perm[r] == r;
    if (same)
        return;
    ApplyPermutation(perm);
    EmitListChanged();
}

// A destination inside or next to the block is no move: with source 2 and count 2, destinations 2
// and 4 return true and 3 returns false, all without change. Other moves go through MoveRowList as
// one layout change.
bool TFileListModel::moveRows(const QModelIndex& sourceParent, int sourceRow, int count,
                              const QModelIndex& destinationParent, int destinationChild)
{
    if (sourceParent.isValid() || destinationParent.isValid() || count <= 0 || sourceRow < 0 ||
        sourceRow + count > FRows || destinationChild < 0 || destinationChild > FRows)
        return false;
    if (destinationChild >= sourceRow && destinationChild <= sourceRow + count)
        return destinationChild == sourceRow || destinationChild == sourceRow + count;
    QList<int> rows;
    for (int r = sourceRow; r < sourceRow + count; ++r)
        rows.append(r);
    MoveRowList(rows, destinationChild);
    return true;
}

// ---- counts ------------------------------------------------------------------------------

TGridInfo TFileListModel::GetGridInfo(const QList<int>& selectedRows) const
{
    TGridInfo gi;
    gi.RowCount = FRows;
    gi.CheckedCount = FCheckedCount;
    gi.UncheckedCount = FRows - FCheckedCount;
    for (int r : UniqueRows(selectedRows)) {
        if (!IsValidRowIndex(r))
            continue;
        ++gi.SelectedCount;
        if (FActive[r])
            ++gi.SelectedCheckedCount;
        else
            ++gi.SelectedUncheckedCount;
    }
    return gi;
}

// ---- Qt model ------------------------------------------------------------------------------

int TFileListModel::rowCount(const QModelIndex& parent) const
{
    // A flat table: no index has children.
    return parent.isValid() ? 0 : FRows;
}

int TFileListModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : colCount;
}

// Number cells display through NumberCellDrawText; the icon and check columns show no text, the
// check mark coming through CheckStateRole. EditRole gives the typed value of Cell.
QVariant TFileListModel::data(const QModelIndex& idx, int role) const
{
    if (!idx.isValid() || !IsValidRowIndex(idx.row()) || idx.column() < 0 || idx.column() >= colCount)
        return {};
    const int row = idx.row();
    const auto col = static_cast<TFileListColumn>(idx.column());
    const TCellKind kind = CellKindOf(col);
    switch (role) {
    case Qt::DisplayRole:
        if (kind == ckText)
            return FText[col][row];
        if (kind == ckBool || col == colIcon)
            return {};
        return NumberCellDrawText(col, FNum[col][row], FContext.Strings);
    case Qt::EditRole:
        return Cell(row, col);
    case Qt::CheckStateRole:
        if (kind == ckBool)
            return FActive[row] ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::TextAlignmentRole:
        return QVariant::fromValue(ColumnAlignment(col));
    default:
        return {};
    }
}

// A check state on colActive goes through SetChecked; any other column takes only EditRole.
bool TFileListModel::setData(const QModelIndex& idx, const QVariant& value, int role)
{
    if (!idx.isValid() || !IsValidRowIndex(idx.row()) || idx.column() < 0 || idx.column() >= colCount)
        return false;
    const auto col = static_cast<TFileListColumn>(idx.column());
    if (role == Qt::CheckStateRole && col == colActive) {
        SetChecked(idx.row(), value.value<Qt::CheckState>() == Qt::Checked);
        return true;
    }
    if (role == Qt::EditRole) {
        SetCell(idx.row(), col, value);
        return true;
    }
    return false;
}

QVariant TFileListModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || section < 0 || section >= colCount)
        return QAbstractTableModel::headerData(section, orientation, role);
    if (role == Qt::DisplayRole)
        return ColumnCaption(static_cast<TFileListColumn>(section), FContext.Strings);
    return {};
}

// The invalid index, the space between and below rows, accepts drops. No cell is flagged editable,
// so views open no editors, and only colActive is checkable.
Qt::ItemFlags TFileListModel::flags(const QModelIndex& idx) const
{
    if (!idx.isValid())
        return Qt::ItemIsDropEnabled;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsDragEnabled;
    if (idx.column() == colActive)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

// Views re-read every caption, which ColumnCaption takes from the current strings.
void TFileListModel::LanguageChanged()
{
    emit headerDataChanged(Qt::Horizontal, 0, colCount - 1);
}

} // namespace varnello
