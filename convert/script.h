// The ffmpeg command lines shown to the user: the batch script that repeats a
// conversion outside the program, and the command-line display of the
// selected row. Both print the same parameter lines the conversion runs
// (TEncodingParams::Params_OnePass), so what they show is what a conversion
// does.
//
// The script is collected in every batch and saved only by the script export.
// Its form follows the chosen file's extension:
//  - ".sh": a POSIX sh script (LF line ends, executable). Every argument of a
//    parameter line is single-quoted on its own ('...', a ' written '\''), so
//    running it converts the same files and no file name can run code.
//  - anything else (".bat"): the Windows batch layout, CR LF line ends, UTF-8
//    without byte-order mark. A "%" is doubled so that cmd does not expand it.
//    cmd has no way to carry a double quote, a CR or an LF inside a quoted
//    argument (the rest of the name would be read as commands), so a script
//    holding such a file name is refused: Save fails and names the file.
// Both forms: a header, the ffmpeg path, per converted row a comment naming
// its number among the checked rows (a skipped row leaves a gap) and the
// command, then an empty line and a pause.
#pragma once

#include "convert/encodingparams.h"
#include "convert/listrow.h"

#include <QByteArray>
#include <QString>
#include <QStringList>
#include <QVector>

namespace varnello {

struct TEngineState;

enum TScriptForm { sfBat, sfSh };

// ".sh" (any letter case) gives sfSh, everything else sfBat.
TScriptForm ScriptFormForFile(const QString& fileName);

// One argument for sh: 'text' with every ' written '\''.
QString ShellQuote(const QString& text);

class TBatchScript {
public:
    void Clear();
    bool IsEmpty() const { return Items_.isEmpty(); }

    // The batch driver's calls, in this order: the header at the start of every
    // batch, the ffmpeg line once the tool is known to exist, two lines per row
    // that is converted (not for a skipped row), and the end after the last row.
    void AddHeader();
    void AddFFmpegPath(const QString& ffmpegPath);
    void AddFileHeader(int fileNumber);
    void AddFileCommand(const QString& paramsOnePass);
    void AddEnd();

    // The script's lines in the given form (line breaks not included; for sh a
    // line may hold a newline inside a quoted argument).
    QStringList Lines(TScriptForm form) const;
    // The bytes of the file (UTF-8, each line followed by CR LF or LF).
    QByteArray Content(TScriptForm form) const;
    // Empty when the script can be written in that form; otherwise a message
    // naming the first file name the form cannot carry.
    QString CheckForm(TScriptForm form) const;

    // Writes the script in the form of fileName's extension, replacing any file
    // of that name (atomically; an sh script gets the executable bits of its
    // owner). False with *errorText set when it cannot be written.
    bool Save(const QString& fileName, QString* errorText = nullptr) const;

private:
    enum TKind { kHeader, kFFmpeg, kFileHeader, kCommand, kEnd };
    struct TItem {
        TKind Kind;
        QString Text;
        int Number = 0;
    };
    QVector<TItem> Items_;
};

// The text of the command-line display (the "FFmpeg command-line parameters"
// window) for the selected row (null: none): the ffmpeg path and the
// arguments of the parameter line, each quoted for sh as ShellQuote does,
// with "<input_file>" (no row) and "output_file" + the extension in place of
// the files. Runs the analysis of the row's input into
// ctx.CurrentFileInfo and waits waitMs after it, as the window did; clears
// ctx.PreviewFromPercent. With "All audio tracks" and a row whose file has
// several audio streams, one line per stream ("output_file - N" + extension),
// each mapping its stream, as the batch converts them.
QString CmdLineDisplayText(TEngineState& ctx, const TEncoderSettings& s, const TListRowInfo* selectedRow,
                           const TFileAnalyzer& analyze, int waitMs = 150);

// Runs of three blanks become one, outside double-quoted arguments.
QString CollapseTripleBlanks(const QString& line);

} // namespace varnello
