/*
 * Reads and writes the persisted directory lists: text files of sections, each with an Active flag
 * and a bracketed Value, written with a UTF-8 byte order mark and CRLF line ends. LoadListFiles
 * fills ArrListOutputDirectories from ListFile_Directories and drops repeated directories;
 * SaveListFiles writes the list back, but not after a failed read, so a file that exists yet could
 * not be read is never replaced by an empty list. Active entries feed the editable combo box.
 * TListFileEditModel holds the list as numbered, selectable rows for the editor: LoadGridData
 * fills them, and SaveGridData turns them back into records.
 */
#include "settings/listfile.h"

#include "settings/readini_p.h"
#include "support/fileutil.h"
#include "support/ini.h"
#include "support/textutil.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QSet>

namespace varnello {

namespace {
// Lists longer than this are left as they are by RemoveDuplicateDirs.
constexpr int kMaxDuplicateCheck = 1000;

// With ignoreCase, " c:/Music" and "C:/MUSIC/" both give "C:/MUSIC/", so they count as the same
// directory.
QString DirKey(const QString& path, bool ignoreCase)
{
    QString k = path.trimmed();
    if (ignoreCase)
        k = k.toUpper();
    if (!k.endsWith(u'/'))
        k += u'/';
    return k;
}

// Unlike DirKey, this neither trims nor folds case, so "D:/out" and "d:/out/" stay different.
QString WithDelimiter(const QString& path)
{
    return path.endsWith(u'/') ? path : path + u'/';
}
} // namespace

namespace {
// List files are read in one pass of their own: every section is a candidate
// entry, and a list of many thousand sections must not cost more than its
// reading. A repeated section adds to its first occurrence, and the first
// Active and Value of a section count, as in every INI file of the program.
struct TListSection {
    // An engaged optional marks the key as already seen, so later lines with the same key are
    // ignored even when the first value was empty.
    std::optional<QString> Active;
    std::optional<QString> Value;
};

std::vector<TListSection> ParseListSections(const QString& text)
{
    std::vector<TListSection> sections;
    // Section names are case-folded, so [Item_01] and [ITEM_01] merge into one entry.
    QHash<QString, int> indexByName;
    // Key lines before the first section header have no section and are skipped.
    int current = -1;
    for (const QString& raw : SplitTextLines(text)) {
        const QString line = TrimControl(raw);
        if (line.isEmpty() || line.front() == u';')
            continue;
        // Only a line that both opens and closes with a bracket is a header; a lone "[" is not.
        if (line.size() >= 2 && line.front() == u'[' && line.back() == u']') {
            const QString name = TrimControl(line.mid(1, line.size() - 2)).toCaseFolded();
            auto it = indexByName.constFind(name);
            if (it == indexByName.constEnd()) {
                it = indexByName.insert(name, int(sections.size()));
                sections.emplace_back();
            }
            current = it.value();
            continue;
        }
        // The value is everything after the first '=', so a path may itself contain '='.
        const qsizetype eq = line.indexOf(u'=');
        if (current < 0 || eq < 0)
            continue;
        const QString key = TrimControl(line.left(eq));
        TListSection& sec = sections[size_t(current)];
        if (!sec.Active && key.compare(QLatin1String("Active"), Qt::CaseInsensitive) == 0)
            sec.Active = TrimControl(line.mid(eq + 1));
        else if (!sec.Value && key.compare(QLatin1String("Value"), Qt::CaseInsensitive) == 0)
            sec.Value = TrimControl(line.mid(eq + 1));
    }
    return sections;
}
} // namespace

void ReadListFileBytes(const QByteArray& bytes, TListFileRecs& list, bool normalize)
{
    for (const TListSection& s : ParseListSections(DecodeTextWithBom(bytes))) {
        // A missing Value reads as empty, and the entry is skipped below.
        QString value = StripBoundaries(s.Value.value_or(QString()), "[", "]");
        if (normalize)
            value = NormalizeDirName(value);
        if (value.isEmpty())
            continue;
        // The Boolean rule of every persisted file: a non-zero integer is
        // true, and a missing or malformed value gives the default, true.
        bool active = true;
        if (s.Active)
            if (const auto v = ParseIniInteger(*s.Active))
                active = *v != 0;
        list.push_back(TListFileRec{active, value});
    }
}

bool ReadListFile(const QString& fileName, TListFileRecs& list, bool normalize)
{
    QFile f(fileName);
    // Fails for a missing file, a directory, an oversized file or one that cannot be opened; on
    // success the entries are appended to list, which is not cleared.
    if (!QFileInfo(fileName).isFile() || f.size() > kMaxIniFileSize || !f.open(QIODevice::ReadOnly))
        return false;
    ReadListFileBytes(f.readAll(), list, normalize);
    return true;
}

// For one active entry "D:/a" with the encoding line and no comment, this writes ";Encoding:
// UTF-8", "[Item_01]", "Active=1", "Value=[D:/a]" and an empty line. Numbers are padded to two
// digits, so the hundredth entry is Item_100.
QByteArray ListFileBytes(const TListFileRecs& list, bool encodingLine, const QString& comment, bool normalize)
{
    QStringList lines;
    if (encodingLine)
        lines << QStringLiteral(";Encoding: UTF-8");
    if (!comment.isEmpty())
        lines << QStringLiteral(";") << QStringLiteral(";") + comment << QStringLiteral(";");
    int number = 0;
    for (const TListFileRec& r : list) {
        const QString path = normalize ? NormalizeDirName(r.ItemValue) : r.ItemValue;
        // A line break cannot live in a one-line value: it would split the
        // entry and could smuggle in others.
        if (path.contains(u'\n') || path.contains(u'\r'))
            continue;
        // The counter advances only for written entries, so skipped ones leave no gap in the
        // section names.
        ++number;
        lines << QStringLiteral("[Item_") + PadLeft(QString::number(number), 2, u'0') + QStringLiteral("]")
              << (r.Active ? QStringLiteral("Active=1") : QStringLiteral("Active=0"))
              << QStringLiteral("Value=[") + path + QStringLiteral("]") << QString();
    }
    return QByteArray("\xEF\xBB\xBF") + (lines.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n")).toUtf8();
}

bool WriteListFile(const QString& fileName, const TListFileRecs& list, bool encodingLine, const QString& comment,
                   bool normalize)
{
    return WriteFileAtomic(fileName, ListFileBytes(list, encodingLine, comment, normalize));
}

void RemoveDuplicateDirs(TListFileRecs& list, bool ignoreCase)
{
    // The kept-flags vector and the seen set are sized by the list, which is why large lists are
    // not checked.
    if (list.empty() || list.size() > kMaxDuplicateCheck)
        return;
    // An entry goes when a later one names the same directory.
    std::vector<bool> keep(size_t(list.size()), true);
    QSet<QString> seen;
    // Scanning from the end keeps the last occurrence: [A, B, a] with ignoreCase becomes [B, a],
    // and the survivors keep their order.
    for (qsizetype i = list.size(); i-- > 0;) {
        const QString key = DirKey(list[i].ItemValue, ignoreCase);
        if (seen.contains(key))
            keep[size_t(i)] = false;
        else
            seen.insert(key);
    }
    TListFileRecs out;
    for (qsizetype i = 0; i < list.size(); ++i)
        if (keep[size_t(i)])
            out.push_back(list[i]);
    list.swap(out);
}

void LoadListFiles(TAppParams& ap)
{
    ap.ArrListOutputDirectories.clear();
    // A missing file gives an empty list and no error; only a file that exists but cannot be read
    // sets the flag that blocks SaveListFiles.
    ap.ListFileUnreadable = QFileInfo::exists(ap.ListFile_Directories) &&
                            !ReadListFile(ap.ListFile_Directories, ap.ArrListOutputDirectories, true);
    RemoveDuplicateDirs(ap.ArrListOutputDirectories, true);
}

bool SaveListFiles(TAppParams& ap)
{
    if (ap.DataDir.isEmpty() || ap.ListFileUnreadable)
        return false;
    if (!QFileInfo(ap.DataDir).isDir() && !QDir().mkpath(ap.DataDir))
        return false;
    // Entries the user added since loading may repeat earlier ones, so duplicates are removed
    // again before writing.
    RemoveDuplicateDirs(ap.ArrListOutputDirectories, true);
    return WriteListFile(ap.ListFile_Directories, ap.ArrListOutputDirectories, true, kDirectoryListComment, true);
}

QStringList ComboListItems(const TListFileRecs& list)
{
    QStringList items;
    // Inactive entries stay in the file but are not offered in the combo box.
    for (const TListFileRec& r : list)
        if (r.Active)
            items.append(r.ItemValue);
    return items;
}

void LoadComboList(TEditComboBoxState& box, const TListFileRecs& list)
{
    // The typed text survives the reload, even when the new items do not hold it.
    const QString remembered = box.Text;
    box.Items = ComboListItems(list);
    box.Text.clear();
    if (!remembered.isEmpty())
        box.Text = remembered;
}

// ---- editor ----

void TListFileEditModel::LoadGridData(const TListFileRecs& list, const QString& currentValue)
{
    // Rows are numbered from 1 in list order. The current value is added as an active row when no
    // row matches it after both get a trailing '/'; the comparison is case-sensitive, and the
    // added row holds the delimited form, so "D:/out" matches a row "D:/out/".
    Rows.clear();
    for (const TListFileRec& r : list)
        Rows.push_back(TListEditRow{int(Rows.size()) + 1, r.Active, r.ItemValue, false});
    if (currentValue.isEmpty())
        return;
    const QString cur = WithDelimiter(currentValue);
    for (const TListEditRow& row : Rows)
        if (WithDelimiter(row.ItemValue) == cur)
            return;
    Rows.push_back(TListEditRow{int(Rows.size()) + 1, true, cur, false});
}

void TListFileEditModel::SaveGridData(TListFileRecs& list) const
{
    // Rows left empty, such as an untouched row from AddNewRow, are dropped.
    list.clear();
    for (const TListEditRow& row : Rows)
        if (!row.ItemValue.isEmpty())
            list.push_back(TListFileRec{row.Active, row.ItemValue});
}

bool TListFileEditModel::AddDirectoryToList(const QString& directory)
{
    // The candidate and every row are normalized before comparison; a duplicate adds nothing and
    // returns false.
    const QString dir = NormalizeDirName(directory);
    for (const TListEditRow& row : Rows)
        if (NormalizeDirName(row.ItemValue) == dir) // folder names are case-sensitive here
            return false;
    Rows.push_back(TListEditRow{int(Rows.size()) + 1, true, dir, false});
    return true;
}

void TListFileEditModel::AddNewRow()
{
    // A new row has number 0 and an empty value; SaveGridData drops it unless a value is entered.
    Rows.push_back(TListEditRow{0, true, QString(), false});
}

void TListFileEditModel::RemoveSelected()
{
    // Erasing from the back keeps the rows not yet visited at their indices; the remaining rows
    // keep their old numbers.
    for (size_t i = Rows.size(); i-- > 0;)
        if (Rows[i].Selected)
            Rows.erase(Rows.begin() + qsizetype(i));
}

void TListFileEditModel::SelectAll(bool selected)
{
    for (TListEditRow& row : Rows)
        row.Selected = selected;
}

int TListFileEditModel::SelectedCount() const
{
    int n = 0;
    for (const TListEditRow& row : Rows)
        n += row.Selected ? 1 : 0;
    return n;
}

} // namespace varnello
