// The decisions around the file list that need no rows of their own: the
// texts a row gets from an analysis, the footer totals, which list commands
// are available, and the items of the audio track selector. They are plain
// functions so that the window, the unattended run and the tests all get the
// same answers.
#pragma once

#include "filelist/filelistmodel.h"
#include "media/tags.h"
#include "media/videoinfo.h"
#include "settings/controlstate.h"

#include <QHash>
#include <QString>
#include <QStringList>

#include <array>
#include <functional>

namespace varnello {

struct TAppStrings;

// ---- row texts from an analysis ------------------------------------------------

// "Codec, 1 234 kbit/s, 640 x 480" of the first video stream; empty without one.
QString VideoSummaryText(const TVideoFileInfo& Info);
// The display codec name of an audio stream ("MP3" for MPEG-1 layer 3).
QString AudioCodecText(const TAudioStreamInfo& A);
// "MP3, 128 kbit/s CBR, Channels: 2".
QString AudioSummaryText(const TAudioStreamInfo& A, const TAppStrings& S);
// TrackNo, or "TrackNo / TrackCount" when both are set.
QString TagTrackNoText(const TTagRec& Tags);
// A chapter's share of the file size, rounded half to even; 0 when it cannot
// be estimated (unknown durations or size, or a chapter as long as the file).
double ChapterSizeEstimate(double fileDurationMs, double chapterDurationMs, qint64 fileSize);

// ---- footer --------------------------------------------------------------------

// Footer captions by column id; empty where nothing is shown.
using TFooterTexts = std::array<QString, colCount>;
TFooterTexts ClearFooter();
TFooterTexts CalcFooter(const TFileListModel& Model, const TAppStrings& S);

// The status bar line while files are analysed in the background:
// "Analysing 2,345 of 10,000"; empty once nothing is left to analyse.
QString AnalysisProgressText(const TAppStrings& S, int done, int total);

// ---- command availability (InitControls) -----------------------------------------

struct TListActionState {
    bool actSaveFileList = false;
    bool actClearFileList = false;
    bool actInvertSelection = false;
    bool actShowHideFileInfo = false;
    bool actPlay = false;
    bool actConvert = false;
    bool actSaveBAT = false;
    bool actRemoveChecked = false;
    bool actCheckAll = false;
    bool actUncheckAll = false;
    bool actCheckSelected = false;
    bool actUncheckSelected = false;
    bool actExploreDirectory = false;
};

TListActionState ListActionAvailability(const TGridInfo& Info, int CheckedCount);
// Caption of actExploreDirectory for a row's directory.
QString ExploreDirectoryCaption(const TAppStrings& S, const QString& Directory);

// ---- clicks -------------------------------------------------------------------------

// ngCellClick: the file to open with its associated program after a click on
// a row's icon cell; empty when nothing is to be opened.
QString FileToOpenAfterIconClick(const TFileListModel& Model, const TAppParams& Params, int Column, int Row);

// After a language switch the rows still waiting say "Ready" in the new
// language; other statuses stay as the batch wrote them.
void RetranslateReadyStatus(TFileListModel& Model, const QString& OldReady, const QString& NewReady);

// ---- audio track selector ----------------------------------------------------------

// Item 0 is automatic choice; item k stands for audio stream k - 1.
QStringList AudioTrackItems(const TVideoFileInfo& Info, const TAppStrings& S);
// The item index to keep after the items were refilled.
int RestoredAudioTrackIndex(int rememberedIndex, int itemCount);
// UpdateCbAudioTrackNo: the choice gets the items of Info's audio streams and
// keeps its item when the new list still has it, else item 0.
void UpdateAudioTrackChoice(TComboBoxState& Choice, const TVideoFileInfo& Info, const TAppStrings& S);

// A track choice as the encoder settings hold it: AudioTrack 0 automatic,
// k >= 1 the k-th stream; AllAudioTracks one output per stream.
struct TAudioTrackChoice {
    int AudioTrack = 0;
    bool AllAudioTracks = false;
    bool operator==(const TAudioTrackChoice&) const = default;
};

// The track chosen for each file while it was selected. Selecting another
// file refills the choice with that file's streams, which may drop a stream
// number the first file had; selected again, a file shows what was chosen
// for it, not what the files between left behind. A file nothing was chosen
// for takes the choice over from the file shown before it.
class TAudioTrackChoices {
public:
    void Remember(const QString& file, TAudioTrackChoice choice);
    // The choice to show for file once its streams are read (itemCount: the
    // automatic item and one per stream): its own, else the carried one; a
    // stream number the file does not have gives the automatic item.
    TAudioTrackChoice ChoiceFor(const QString& file, TAudioTrackChoice carried, int itemCount) const;
    // Forgets the files for which listed says false (they left the list).
    void KeepOnly(const std::function<bool(const QString&)>& listed);
    void Clear() { FByFile.clear(); }

private:
    QHash<QString, TAudioTrackChoice> FByFile; // paths compare exactly
};

} // namespace varnello
