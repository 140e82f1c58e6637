// The string table: every text the user sees and a translator can change.
//
// One instance lives for the whole run. It starts with the English texts that
// are built in, and a language file (an INI text whose sections and keys name
// the entries) overwrites whatever it holds. Windows read the current texts
// when they apply their language; messages take them at the moment they are
// shown.
//
// The entries are described once, in the table behind LangEntries(): section,
// key, name and English text of every field. The English defaults, the
// language file reader and the checks of the shipped files all walk that one
// table, so a field added to a record must also be added there.
#pragma once

#include <QString>

#include <span>

namespace varnello {

class TIniFile;

struct TMainModuleStrings {
    QString Yes;
    QString No;
    QString Auto;
    QString UAuto;
    QString AverageShort;
    QString actShowCmdLine;
    QString cbProfile_TheLastSessionSettings;
    QString cbProfile_DefaultSettings;
    QString cpProfile;
    QString mnuLinks;
    QString dlgSaveProfile_Filter;
    QString dlgOpenProfile_Filter;
    QString dlgSaveFileList_Filter;
    QString dlgOpenFileList_Filter;
    QString dlgSaveBAT_Filter;
    QString dlgSaveSH_Filter;
    QString BatchEndNotice; // "%s converted, %s failed"
    QString BatchEndFolder; // "%s, in %s": the batch's end and where its outputs are
    QString OpenOutputFolder;
    QString dlgOpen_Filter1;
    QString Custom;
    QString mnuFile;
    QString mnuFileList;
    QString mnuEncoder;
    QString mnuHelp;
    QString colNo;
    QString colFullFileName;
    QString colFile;
    QString colDirectory;
    QString colSize;
    QString colStatus;
    QString colDuration;
    QString colVideo;
    QString colIcon;
    QString colAudio;
    QString colAudioCodec;
    QString colAudioBitrate;
    QString colAudioChannels;
    QString colAudioSampling;
    QString colAudioStreamSize;
    QString colAudioCodecID;
    QString colAudioProfile;
    QString colTitle;
    QString colArtist;
    QString colAlbum;
    QString colTrackNo;
    QString colYear;
    QString colGenre;
    QString colMenu;
    QString colChapterCount;
    QString colChapterTitle;
    QString colChapterStart;
    QString colChapterEnd;
    QString colChapterNo;
    QString actConvert;
    QString actExit;
    QString actLoadProfile;
    QString actSaveProfile;
    QString actAddFiles;
    QString actAddFolder;
    QString actRemoveChecked;
    QString actMinimizeToTray;
    QString actShowMainWindow;
    QString actLoadFileList;
    QString actSaveFileList;
    QString actCheckAll;
    QString actInvertSelection;
    QString actUncheckAll;
    QString actCheckSelected;
    QString actUncheckSelected;
    QString actClearFileList;
    QString actGoToHomePage;
    QString actAbout;
    QString actShowOptions;
    QString actStayOnTop;
    QString btnStayOnTop;
    QString actBrowseOutDir;
    QString actExploreOutDir;
    QString actSaveBAT;
    QString actSetDefaultEncoderSettings;
    QString actLoadSelectedProfile;
    QString actHelp;
    QString actShowHideFormErrors;
    QString actShowHideFileInfo;
    QString actShowProgressWindow;
    QString lblIfOutputExists;
    QString lblAfterConversion;
    QString gbOutputDir;
    QString rbOutDirIsInDir;
    QString cbAfterConversion_DoNothing;
    QString cbAfterConversion_CloseApplication;
    QString cbAfterConversion_CloseWindows;
    QString cbOutputExists_Rename;
    QString cbOutputExists_Overwrite;
    QString cbOutputExists_Skip;
    QString cpOutput;
    QString cpVideo;
    QString cpAudio;
    QString cpAdditional;
    QString cpTag;
    QString lblOutputFormat;
    QString lblAudioSampling;
    QString lblAudioChannels;
    QString lblAudioBitrate;
    QString btnAudioBitrateInfo;
    QString btnAudioBitrateInfoHint;
    QString btnAdd;
    QString btnAddFolder;
    QString btnRemove;
    QString btnConvert;
    QString btnOptions;
    QString btnHomePage;
    QString btnAbout;
    QString btnFileInfo;
    QString lblAudioVolume;
    QString gbFFmpegParams;
    QString actExploreDirectory;
    QString Error;
    QString Errors;
    QString Abort;
    QString Aborted;
    QString Close;
    QString CantCreateDirectory;
    QString Converting;
    QString Done;
    QString OK_Renamed;
    QString Skipped;
    QString OK_Overwritten;
    QString NothingToConvert;
    QString StartPastEnd;
    QString EndNotAfterStart;
    QString NoAudioStream;       // status of a row whose file holds no audio
    QString NoAudioStreamReason; // the error log says why
    QString PleaseWait;
    QString Analysing;      // status of a row whose analysis has not ended
    QString AnalysingFiles; // "Analysing %s of %s"
    QString Ready;
    QString AudioBitrateMustBeInteger;
    QString AudioSamplingMustBeInteger;
    QString CommandLineInfo;
    QString FFmpegNotExists;
    QString gbAudioTrackNo;
    QString FirstAudioTrack;
    QString AllAudioTracks;
    QString AudioLanguageUndefined;
    QString AudioLanguage;
    QString AudioChannels;
    QString Play;
    QString StartFrom_Percent;
    QString PreviewFailed; // ffplay's exit code in %s
    QString gbTimeRange;
    QString chTimeStart;
    QString chTimeEnd;
    QString lblTimeH;
    QString lblTimeM;
    QString lblTimeS;
    QString lblTimeMs;
    QString lblBitrateMode;
    QString lblLamePreset;
    QString ExtractAudioStream;
    QString lblFlacCompression;
    QString chOpusVbr;
    QString lblVorbisQuality;
    QString chNormalizeLoudness;
    QString lblLoudnessTarget;
    QString LoudnessListening;
    QString LoudnessBroadcast;
    QString LoudnessCustom;
    QString LoudnessNotForCopy;
    QString lblCoverArt;
    QString CoverNone;
    QString CoverFromSource;
    QString CoverVideoFrame;
    QString CoverSourceOrFrame;
    QString NoCoverInSource;
    QString ConvertedNotCopied;
    QString dlgOpen_FilterAllMedia;
    QString dlgOpen_FilterAllFiles;
    QString FilesRefusedAvi;
    QString FilesRefusedMedia;
    QString FilesRefusedAdmit;
    QString FilesRefusedDismiss;
    QString ManualNotFound;
    QString lblTagSettings;
    QString Tag_Copy;
    QString Tag_Add;
    QString Tag_None;
    QString MP3TagsToWrite;
    QString AACTagsToWrite;
    QString TagArtist;
    QString TagAlbum;
    QString TagTitle;
    QString TagYear;
    QString TagTrackNo;
    QString TagGenre;
    QString TagComment;
    QString btnTagFileName;
    QString btnTagFileNameHint;
    QString chTagAddEncoderInfo;
    QString chTagAutoNumbering;
    QString actTagCopy;
    QString actTagPaste;
    QString actTagClear;
    QString OutputDir;
    QString OutDirMode_TheSame;
    QString OutDirMode_Desktop;
    QString OutDirMode_MyMusic;
    QString OutDirMode_MyDocuments;
    QString OutDirMode_Custom;
    QString EditOutputDirList;
    QString actPanelsExpand;
    QString actPanelsCollapse;
    QString actShowSettingsPanel;
    QString actHideSettingsPanel;
    QString actToolsInfo;
    QString mnuColumns;
    QString actCheckUpdate;
    QString chKeepDates;
    QString KeepDates;
};

struct TErrorsModuleStrings {
    QString Caption;
    QString actClose;
    QString actSaveLog;
    QString actClearLog;
    QString dlgSaveLogFilter;
};

struct TFileInfoModuleStrings {
    QString Caption;
    QString lblDataStreams;
    QString ColumnTitle_Stream;
    QString ColumnTitle_Details;
    QString gbGeneralInfo;
    QString lblFileSize;
    QString lblDuration;
    QString lblFileName;
    QString lblDirectory;
    QString lblOverallBitrate;
    QString lblFormat;
    QString lblNumberOfDataStreams;
    QString lblNumberOfAudioStreams;
    QString lblEncodedApplication;
    QString gbAudioStream;
    QString lblAudioCodec;
    QString lblAudioProfile;
    QString lblAudioBitrate;
    QString lblChannels;
    QString lblSamplingRate;
    QString lblBitsPerSample;
    QString lblAudioFrames;
    QString lblAudioLanguage;
    QString lblAudioStreamSize;
    QString lblAudioEncodedLibrary;
    QString lblAudioStreamIndex;
    QString lblVideoDelay;
    QString actClose;
    QString actSave;
    QString dlgSaveFilter;
    QString Report_Info;
    QString Report_File;
    QString Report_GeneralInfo;
    QString Report_FirstAudioStream;
    QString Report_AudioStream;
    QString Report_DataStreams;
    QString Report_DataStream;
    QString actCopy;
    QString btnCopy;
    QString tabBasicInfo;
    QString tabDetailedInfo;
};

struct TOptionsModuleStrings {
    QString Caption;
    QString gbShortcuts;
    QString chShortcutDesktop;
    QString chShortcutStartMenu;
    QString gbLanguage;
    QString lblVisualStyle;
    QString pnFileList;
    QString lblFileListFontName;
    QString lblFileListFontSize;
    QString lblFileListRowHeight;
    QString chFileListAllowRowMoving;
    QString chFileListAllowColumnMoving;
    QString chFileListGridLines;
    QString chFileListFooter;
    QString chFileListRowIndicator;
    QString chFileListIconClickOpen;
    QString btnCreateShortcutOnDesktop;
    QString ShortcutWritten;
    QString ShortcutThereAlready;
    QString ShortcutNotWritten;
    QString lblFileAnalysis;
    QString FileAnalysis_Full;
    QString FileAnalysis_Quick;
    QString FileAnalysis_None;
    QString chSplitChapters;
    QString chAcceptAllMediaFiles;
    QString gbBatch;
    QString lblSimultaneousConversions;
    QString chNotifyWhenDone;
};

struct TProgressModuleStrings {
    QString Caption;
    QString lblEncoderOutput;
    QString lblStatus;
    QString lblInputFile;
    QString lblOutputFile;
    QString lblProgress;
    QString btnAbort;
    QString chHideEncoderOutput;
    QString ConvertingFile;
    QString Conversion_Pass;
    QString Conversion_Speed;
    QString Conversion_FramesPerSecond;
    QString Conversion_Frame;
    QString Conversion_Complete;
    QString chCloseAfterConversion;
    QString lblTime;
    QString lblSize;
    QString lblBitrate;
    QString lblSpeed;
    QString lblOverall;
    QString TimeLeft; // "%s left"
};

struct TAboutModuleStrings {
    QString Caption;
    QString Donation;
};

struct TToolsInfoModuleStrings {
    QString Caption;
    QString actClose;
};

struct TDirectoryListModuleStrings {
    QString Caption;
    QString actAddNewRow;
    QString actAddNewFolder;
    QString actRemoveSelected;
    QString actLoadList;
    QString actSaveList;
    QString actSelectAll;
    QString actUnselectAll;
    QString actOk;
    QString actCancel;
    QString colNo;
    QString colActive;
    QString colDirectory;
    QString lblDragInfo;
};

struct TCheckUpdateModuleStrings {
    QString Caption;
    QString actClose;
    QString lblUserVersion;
    QString lblLatestVersion;
    QString CheckNow;
    QString NoUpdates;
    QString UpdatesAvailable;
    QString CheckingUpdates;
    QString ConnectionFailed;
    QString GoToDownloadPage;
    QString btnDownload;
    QString CannotCheck;
    QString NoAnswerInTime;
};
struct TAppStrings {
    TMainModuleStrings Main;
    TErrorsModuleStrings Errors;
    TFileInfoModuleStrings FileInfo;
    TOptionsModuleStrings Options;
    TProgressModuleStrings Progress;
    TAboutModuleStrings About;
    TToolsInfoModuleStrings ToolsInfo;
    TDirectoryListModuleStrings DirectoryList;
    TCheckUpdateModuleStrings CheckUpdate;
    QString LanguageName; // the language's English name (INFO/LangName_InEnglish)

    TAppStrings(); // English texts

    // Every entry back to its built-in English text.
    void SetEN();
    // Overwrites the entries that the file names. Entries the file lacks keep
    // their current text, so callers that switch languages call SetEN first.
    // A file that does not exist, cannot be read or is far too big for a
    // language file changes nothing; the result tells whether it was read.
    bool LoadFromFile(const QString& fileName);
    // The same reading rules over an INI document already in memory.
    void LoadFromIni(const TIniFile& ini);
};

// One entry of the string table.
struct TLangEntry {
    const char* Section; // section of the language file
    const char* Key;     // key in that section; nullptr when never read from a file
    const char* Name;    // record and field, e.g. "Main.Ready"
    const char* English; // the text SetEN assigns (UTF-8)
    QString& (*Ref)(TAppStrings&);

    const QString& Get(const TAppStrings& strings) const { return Ref(const_cast<TAppStrings&>(strings)); }
};

// Every entry of TAppStrings except LanguageName, records and fields in
// declaration order.
std::span<const TLangEntry> LangEntries();

// The section of a language file that names its language, and its keys.
inline const QString kLangInfoSection = QStringLiteral("INFO");
inline const QString kLangNameInEnglishKey = QStringLiteral("LangName_InEnglish");
inline const QString kLangNameNativeKey = QStringLiteral("LangName_Native");

// A complete translation is some 20 KB. Anything far bigger is not a language
// file, and reading it would only hold up start-up, so it is left alone.
inline constexpr qint64 kMaxLangFileSize = 4 * 1024 * 1024;
// An existing regular file no bigger than kMaxLangFileSize.
bool IsLangFileCandidate(const QString& fileName);

// Makes a stored text showable: backslash-"n" becomes a line break (CR LF),
// backslash-"t" a tab, the first "%s" the first value and the next "%s" the
// second value. A missing value fills its "%s" with nothing; "%s" beyond the
// second stays as it is. Values are inserted as they are: a "%s", "\n" or "\t"
// inside a value (a file name, say) is never expanded again.
QString ExpandLangText(const QString& text, const QString& value1 = QString(), const QString& value2 = QString());

} // namespace varnello
