// Batches that meet trouble: existing outputs and the input itself, a row
// that fails among good ones, inputs that vanish, folders that cannot be
// made, a missing ffmpeg, an abort in the middle of a file, and what happens
// after the batch (error window, closing, power off).
#include "batch_testkit.h"

#include "support/fileutil.h"

#include <QDir>
#include <QFileInfo>

#include <unistd.h>

using namespace varnello;
using namespace batchkit;

namespace {

class BatchFaults : public BatchFixture {};

// Each case starts from an empty folder holding c.avi and an older c.mp3 with known text, so the
// output name always collides with a file the test can recognise.
TEST_F(BatchFaults, CollisionPolicies)
{
    struct Case {
        const char* name;
        bool byCommandLine; // -OVERWRITE= instead of the window's choice
        TOverwriteParams policy;
        const char* status;
        const char* newFile; // the output written, "" none
        bool oldReplaced;    // c.mp3 holds the conversion afterwards
    };
    const Case cases[] = {
        {"rename", false, opRename, "OK - Renamed", "c_001.mp3", false},
        {"overwrite", false, opOverwrite, "OK - Overwritten", "c.mp3", true},
        {"skip", false, opSkip, "Skipped", "", false},
        {"-OVERWRITE=2 over the window's overwrite", true, opSkip, "Skipped", "", false},
        {"-OVERWRITE=1 over the window's rename", true, opOverwrite, "OK - Overwritten", "c.mp3", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        // The folder is wiped and remade on every pass, so a c_001.mp3 left by the rename case
        // cannot change the numbering or the file count of a later case.
        QDir(tmp.path()).removeRecursively();
        QDir().mkpath(tmp.path());
        const QString in = Copy("avi_mp3", "c.avi");
        tmp.write("c.mp3", "an older file");
        // RunParams is reset on each pass; otherwise one case's command-line override would leak
        // into the window-only cases after it.
        ctx.AppParams.RunParams = TRunParams{};
        if (c.byCommandLine) {
            ctx.AppParams.RunParams.bAutoConvert = true;
            ctx.AppParams.RunParams.bOverwriteParams = true;
            ctx.AppParams.RunParams.Overwrite = c.policy;
            // The window is set to the other choice (index 1 against skip, 0 against overwrite),
            // so the expected status proves that -OVERWRITE= wins over the window.
            settings.Output.cbOutputExists.SetItemIndex(c.policy == opSkip ? 1 : 0);
        } else {
            // Here the combo index is the policy's own value.
            settings.Output.cbOutputExists.SetItemIndex(int(c.policy));
        }
        Add(in);
        const TBatchResult r = Convert();
        EXPECT_EQ(list->Text(0, colStatus), c.status);
        // Skipping and overwriting still count as success, so the exit status stays 0.
        EXPECT_EQ(BatchExitStatus(r), 0);
        // Checked by content: if c.mp3 still holds the test's text, the older file survived.
        EXPECT_EQ(ReadAll(tmp.file("c.mp3")) != "an older file", c.oldReplaced);
        if (*c.newFile) {
            EXPECT_EQ(Probe(tmp.file(c.newFile)).value("codec_name"), "mp3");
        } else {
            EXPECT_EQ(r.Skipped, 1);
        }
        // Expected .mp3 count: overwrite leaves one (c.mp3 replaced), skip leaves one (the old
        // c.mp3), and rename leaves two (c.mp3 and c_001.mp3).
        EXPECT_EQ(QDir(tmp.path()).entryList({"*.mp3"}, QDir::Files).size(), c.oldReplaced || !*c.newFile ? 1 : 2);
    }
}

// An MP3 converted to MP3 beside itself: whatever the policy, the input
// stays as it was.
TEST_F(BatchFaults, NeverWritesOverTheInput)
{
    // A real MP3 made by ffmpeg from a 2 s sine, so the default output name is the input's own
    // name.
    const QString in = Make(
        "song.mp3", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=2", "-c:a", "libmp3lame"});
    const QByteArray original = ReadAll(in);
    struct Case {
        TOverwriteParams policy;
        bool outFileIsInput; // -OUTFILE= names the input
    };
    const Case cases[] = {
        {opRename, false}, {opOverwrite, false}, {opSkip, false}, {opOverwrite, true}, {opRename, true}};
    for (const Case& c : cases) {
        // The trace packs the case into one number, tens for the policy and units for the flag; a
        // policy of value 1 with outFileIsInput set reads 11.
        SCOPED_TRACE(int(c.policy) * 10 + int(c.outFileIsInput));
        list->actClearFileList();
        settings.Output.cbOutputExists.SetItemIndex(int(c.policy));
        ctx.AppParams.RunParams = TRunParams{};
        if (c.outFileIsInput) {
            ctx.AppParams.RunParams.bAutoConvert = true;
            // -OUTFILE= pointing at the input itself must not make the batch write there, not even
            // with overwrite.
            ctx.AppParams.RunParams.OutFile = in;
        }
        Add(in);
        Convert();
        // A byte-for-byte comparison with the copy read before any pass.
        EXPECT_EQ(ReadAll(in), original);
        if (c.policy != opSkip) {
            // Asserted before back(), which must not be called on an empty vector.
            ASSERT_FALSE(screen.rows.empty());
            // The recorded output differs from the input and is non-empty, so every non-skip
            // policy wrote somewhere else.
            EXPECT_NE(screen.rows.back().Output, in);
            EXPECT_TRUE(QFileInfo(screen.rows.back().Output).size() > 0);
        }
        // Removes the numbered names that renaming leaves, so the next pass finds the same folder;
        // song.mp3 itself does not match the pattern.
        for (const QString& f : QDir(tmp.path()).entryList({"song_*.mp3"}, QDir::Files))
            QFile::remove(tmp.file(f));
    }
}

TEST_F(BatchFaults, FailingRowAmongGoodOnes)
{
    // Rows two and four are the failures: two.avi is copied from the text_avi fixture, and
    // four.avi is deleted after it is added.
    Add(Copy("avi_mp3", "one.avi"));
    Add(Copy("text_avi", "two.avi"));
    Add(Copy("avi_mp3", "three.avi"));
    const QString vanishing = Copy("avi_mp3", "four.avi");
    Add(vanishing);
    Add(Copy("avi_mp3", "five.avi"));
    ASSERT_EQ(list->RowCount(), 5);
    QFile::remove(vanishing);                           // gone between adding and converting
    settings.Encoder.cbAfterConversion.SetItemIndex(2); // not carried out after errors

    const TBatchResult r = Convert();
    // A failing row does not end the batch: it still completes, and exit status 1 marks errors
    // inside a completed batch.
    EXPECT_EQ(r.End, beCompleted);
    EXPECT_EQ(r.Converted, 3);
    EXPECT_EQ(r.Failed, 2);
    EXPECT_EQ(BatchExitStatus(r), 1);
    // A converted row's status goes back to empty, while a failed row carries "Error (" and a
    // code.
    EXPECT_EQ(list->Text(0, colStatus), "");
    EXPECT_TRUE(list->Text(1, colStatus).startsWith("Error (")) << qPrintable(list->Text(1, colStatus));
    EXPECT_EQ(list->Text(2, colStatus), "");
    EXPECT_TRUE(list->Text(3, colStatus).startsWith("Error ("));
    EXPECT_EQ(list->Text(4, colStatus), "");
    for (const char* good : {"one.mp3", "three.mp3", "five.mp3"})
        EXPECT_TRUE(QFileInfo(tmp.file(good)).size() > 0) << good;
    for (const char* bad : {"two.mp3", "four.mp3"})
        EXPECT_FALSE(QFileInfo::exists(tmp.file(bad))) << bad; // nothing half-made left

    // One log entry per failed row, numbered from 1, giving the row's place in the list and its
    // path.
    EXPECT_EQ(log.EntryCount(), 2);
    EXPECT_TRUE(log.Text().contains("Error # 1")) << qPrintable(log.Text());
    EXPECT_TRUE(log.Text().contains("File no 2 \"" + tmp.file("two.avi") + "\" is probably damaged!"));
    EXPECT_TRUE(log.Text().contains("File no 4 \"" + vanishing + "\""));
    // The attended run shows the error window once, not modal, and the after-conversion choice is
    // dropped because rows failed.
    EXPECT_EQ(screen.errorWindowShown, 1);
    EXPECT_FALSE(screen.errorWindowModal);
    EXPECT_EQ(screen.errorCaption, "Errors (2)");
    EXPECT_EQ(screen.powerOffs, 0);
    EXPECT_EQ(screen.closeRequests, 0);
}

// An output that is a device (here a link to /dev/null, so nothing outside
// the test folder is at stake) reads as empty; it must not be deleted as a
// failed conversion's leftover, nor tagged. Named as the output, it is
// written in place: no collision to report.
TEST_F(BatchFaults, OutputThatIsADevice)
{
    const QString sink = tmp.file("sink.mp3");
    ASSERT_TRUE(QFile::link("/dev/null", sink));
    ctx.AppParams.RunParams.bAutoConvert = true;
    ctx.AppParams.RunParams.OutFile = sink;
    ctx.AppParams.RunParams.bOverwriteParams = true;
    ctx.AppParams.RunParams.Overwrite = opOverwrite;
    settings.Output.chKeepDates = true;
    Add(Copy("avi_mp3", "a.avi"));
    const TBatchResult r = Convert();
    EXPECT_EQ(r.Converted, 1) << qPrintable(log.Text());
    // An empty status is a plain success, not "Renamed" or "Overwritten": writing to the named
    // output is no collision.
    EXPECT_EQ(list->Text(0, colStatus), "");
    // sink.mp3 is still the link to /dev/null and has not been replaced by a regular file.
    EXPECT_EQ(QFileInfo(sink).symLinkTarget(), "/dev/null");
    // QDir::System lets the link to a device be listed; exactly one sink entry means no numbered
    // sink copy was made.
    EXPECT_TRUE(QDir(tmp.path()).entryList({"sink*"}, QDir::Files | QDir::System).size() == 1);
}

TEST_F(BatchFaults, ErrorStatusShowsTheExitCodeUnsigned)
{
    EXPECT_EQ(ErrorStatusText(ctx.Strings, 1), "Error (1)");
    // quint32(-1) wraps to 4294967295, and the status shows that unsigned value.
    EXPECT_EQ(ErrorStatusText(ctx.Strings, quint32(-1)), "Error (4294967295)");
}

TEST_F(BatchFaults, OutputFolderThatCannotBeCreated)
{
    // A plain file standing in the path makes blocker/sub impossible to create, whichever way the
    // folder is named.
    const QString blocker = tmp.write("plain_file", "x");
    Add(Copy("avi_mp3", "a.avi"));
    struct Case {
        const char* name;
        bool unattended;
    };
    for (const Case& c : {Case{"custom folder", false}, Case{"-OUTDIR", true}}) {
        SCOPED_TRACE(c.name);
        // Warnings and close counts are reset per case; errorWindowShown is not, so the final zero
        // covers both cases together.
        screen.warnings.clear();
        screen.closeRequests = 0;
        ctx.AppParams.RunParams = TRunParams{};
        if (c.unattended) {
            ctx.AppParams.RunParams.bAutoConvert = true;
            ctx.AppParams.RunParams.OutDir = blocker + "/sub";
        } else {
            settings.Output.cbOutDirMode.SetItemIndex(4);
            settings.Output.cbOutDir.Text = blocker + "/sub";
        }
        const TBatchResult r = Convert();
        // Naming fails before any row runs: exit status 2, one warning naming the folder, and the
        // row left at "Ready".
        EXPECT_EQ(r.End, beNamingError);
        EXPECT_EQ(BatchExitStatus(r), 2);
        ASSERT_EQ(screen.warnings.size(), 1);
        EXPECT_TRUE(screen.warnings[0].contains(blocker + "/sub")) << qPrintable(screen.warnings[0]);
        EXPECT_EQ(list->Text(0, colStatus), "Ready");
        EXPECT_FALSE(ctx.Batch.Running());
        // Only the unattended run (auto-convert with -OUTDIR) closes after the warning.
        EXPECT_EQ(screen.closeRequests, c.unattended ? 1 : 0);
        EXPECT_EQ(screen.errorWindowShown, 0);
    }
}

TEST_F(BatchFaults, ReadOnlyOutputFolder)
{
    const QString dir = tmp.mkdir("ro");
    testenv::ReadOnlyFolder readOnly(dir);
    TESTENV_REQUIRE_GUARD(readOnly);
    settings.Output.cbOutDirMode.SetItemIndex(4);
    settings.Output.cbOutDir.Text = dir;
    Add(Copy("avi_mp3", "a.avi"));
    const TBatchResult r = Convert();
    // The row fails but the batch runs on. The status is a bare "Error" without a code, and the
    // log blames the temporary output, so the input is never called damaged.
    EXPECT_EQ(r.Failed, 1);
    // Said before ffmpeg runs, about the output, not the input.
    EXPECT_EQ(list->Text(0, colStatus), "Error");
    EXPECT_TRUE(log.Text().contains("\" was not converted: Cannot create a temporary file in"))
        << qPrintable(log.Text());
    EXPECT_FALSE(log.Text().contains("probably damaged")) << qPrintable(log.Text());
}

TEST_F(BatchFaults, MissingFFmpeg)
{
    Add(Copy("avi_mp3", "a.avi"));
    // PATH points at an empty folder and the configured path at a file that does not exist, so
    // ffmpeg cannot be found by either route.
    testenv::EnvGuard path("PATH", QFile::encodeName(tmp.mkdir("empty_bin")));
    ctx.AppParams.ffmpeg = tmp.file("no/ffmpeg");
    const TBatchResult r = Convert();
    EXPECT_EQ(r.End, beToolsMissing);
    ASSERT_EQ(screen.warnings.size(), 1);
    // The warning is the shared ToolsMissingText under the program's caption; the row stays
    // "Ready" and the progress window never opens.
    EXPECT_EQ(screen.warnings[0], ToolsMissingText(ctx.Strings));
    EXPECT_TRUE(screen.warnings[0].startsWith("Could not find FFmpeg encoder!\r\n\r\n"));
    EXPECT_TRUE(screen.warnings[0].contains("original ZIP archive (Varnello_PORTABLE.zip)"));
    EXPECT_TRUE(screen.warnings[0].contains("latest version of Varnello from"));
    EXPECT_EQ(screen.warningCaptions[0], "Varnello");
    EXPECT_EQ(list->Text(0, colStatus), "Ready");
    EXPECT_FALSE(screen.windowShown);
    EXPECT_EQ(screen.enabled, 1);
}

TEST_F(BatchFaults, NoCheckedRowsIsAQuietEarlyEnd)
{
    // The second argument adds the row unchecked, so the batch has nothing to convert.
    Add(Copy("avi_mp3", "a.avi"), false);
    ctx.AppParams.RunParams.bAutoConvert = true;
    ctx.AppParams.RunParams.bAutoClose = true;
    const TBatchResult r = Convert();
    // With no checked rows the batch ends quietly with exit status 2: no warning, no progress
    // window, and auto-close is not honoured.
    EXPECT_EQ(r.End, beNoCheckedRows);
    EXPECT_EQ(BatchExitStatus(r), 2);
    EXPECT_TRUE(screen.warnings.isEmpty());
    EXPECT_EQ(screen.closeRequests, 0); // the early end does not close
    EXPECT_FALSE(screen.windowShown);
}

// The user aborts while the second of three files is converted, or while it
// is still being analysed: that row is "Aborted" and leaves no file (not even
// the part converted), the third is not touched, nothing runs after the batch.
TEST_F(BatchFaults, AbortInTheMiddleOfAFile)
{
    // Five minutes of mono PCM, long enough that the abort lands while this file is still in
    // progress.
    const QString longAudio =
        Make("long.wav", {"-f", "lavfi", "-i", "sine=frequency=440:sample_rate=44100:duration=300", "-ac", "1", "-c:a",
                          "pcm_s16le"});
    const QString first = Copy("avi_mp3", "first.avi");
    const QString third = Copy("avi_mp3", "third.avi");
    for (const bool duringAnalysis : {false, true}) {
        SCOPED_TRACE(duringAnalysis ? "before the file converts (its pauses)" : "during the conversion");
        // The next file is analysed while the one before converts; what is
        // left between two files are the row's two pauses.
        driver->RowWaitMs = duringAnalysis ? 150 : 0;
        list->actClearFileList();
        // Outputs of the previous pass are removed and the screen recorder is replaced, so every
        // check below counts from zero.
        QFile::remove(tmp.file("long.mp3"));
        QFile::remove(tmp.file("first.mp3"));
        screen = RecordingScreen{};
        Add(first);
        Add(longAudio);
        Add(third);
        settings.Encoder.cbAfterConversion.SetItemIndex(2);
        // Stays -1 if the hook never aborts, so the check on it below fails in that case too.
        qint64 partWritten = -1;
        bool aborted = false;
        // The screen calls onPump during Convert(); this hook picks the moment to press Abort.
        screen.onPump = [&] {
            // The first file is done; the second is analysed until the view
            // names it, then converts; wait for its first progress.
            if (screen.rows.size() != 1 || aborted)
                return;
            const bool converting = screen.inputText == longAudio;
            const bool progress = screen.position > 0;
            // During analysis, the abort comes while the view does not yet show the long input;
            // otherwise it waits until the long input shows and its position has moved past 0.
            if (duringAnalysis ? !converting : (converting && progress)) {
                // The temporary output's size is taken at the moment of the abort, before the
                // batch removes it.
                partWritten = TemporaryOutputSize(tmp.file("long.mp3"));
                aborted = true;
                driver->Abort();
            }
        };
        const TBatchResult r = Convert();
        // An abort gives exit status 2: the first row stays done, the second is "Aborted", and the
        // third is still "Ready" with no output.
        EXPECT_EQ(r.End, beAborted);
        EXPECT_EQ(BatchExitStatus(r), 2);
        EXPECT_EQ(list->Text(0, colStatus), "");
        EXPECT_EQ(list->Text(1, colStatus), "Aborted");
        EXPECT_EQ(list->Text(2, colStatus), "Ready");
        EXPECT_FALSE(QFileInfo::exists(tmp.file("third.mp3")));
        EXPECT_FALSE(QFileInfo::exists(tmp.file("long.mp3")));
        // No temporary leftover of long.mp3 either, so the part already written is removed.
        EXPECT_TRUE(TemporaryOutputs(tmp.file("long.mp3")).isEmpty());
        if (!duringAnalysis) {
            EXPECT_GE(partWritten, 0); // stopped while it wrote its temporary file
        }
        EXPECT_EQ(screen.powerOffs, 0);
        EXPECT_EQ(screen.closeRequests, 0);
        EXPECT_EQ(screen.errorWindowShown, 0);
        EXPECT_FALSE(ctx.Batch.Running());
        // The ffmpeg child must have ended as well, not only the batch state.
        EXPECT_FALSE(ctx.Process.CurrentChild.IsRunning());
    }
}

// Each case runs one good file, plus a damaged one where failingRow is set, and counts what
// follows the batch.
TEST_F(BatchFaults, AfterTheBatch)
{
    struct Case {
        const char* name;
        bool autoClose;
        int silent;
        int choice; // cbAfterConversion
        bool failingRow;
        int closes;
        int powerOffs;
        int errorWindows;
        bool modal;
    };
    // Choice 1 closes and choice 2 also powers off, but only after a batch without errors.
    // Auto-close closes even with errors, waiting on a modal error window unless -SILENT=2.
    const Case cases[] = {
        {"do nothing", false, 0, 0, false, 0, 0, 0, false},
        {"close application", false, 0, 1, false, 1, 0, 0, false},
        {"close computer", false, 0, 2, false, 1, 1, 0, false},
        {"close computer, but a row failed", false, 0, 2, true, 0, 0, 1, false},
        {"auto close with errors", true, 0, 0, true, 1, 0, 1, true},
        {"auto close, -SILENT=2", true, 2, 0, true, 1, 0, 0, false},
    };
    const QString good = Copy("avi_mp3", "good.avi");
    const QString bad = Copy("text_avi", "bad.avi");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        list->actClearFileList();
        screen = RecordingScreen{};
        ctx.AppParams.RunParams = TRunParams{};
        ctx.AppParams.RunParams.bAutoClose = c.autoClose;
        ctx.AppParams.RunParams.Silent = c.silent;
        settings.Encoder.cbAfterConversion.SetItemIndex(c.choice);
        // Index 1 makes repeat passes replace good.mp3 instead of piling up numbered copies.
        settings.Output.cbOutputExists.SetItemIndex(1);
        Add(good);
        if (c.failingRow)
            Add(bad);
        const TBatchResult r = Convert();
        EXPECT_EQ(screen.closeRequests, c.closes);
        // The result's CloseRequested must agree with the recorded close requests.
        EXPECT_EQ(r.CloseRequested, c.closes > 0);
        EXPECT_EQ(screen.powerOffs, c.powerOffs);
        EXPECT_EQ(screen.errorWindowShown, c.errorWindows);
        if (c.errorWindows) {
            EXPECT_EQ(screen.errorWindowModal, c.modal);
            // Only the damaged file fails, so the caption counts one error.
            EXPECT_EQ(screen.errorCaption, "Errors (1)");
        }
    }
}

} // namespace
