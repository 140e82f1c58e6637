/*
 * Holds one table that ties each translatable interface text to its INI section, its key, a dotted
 * name and its English default, and uses that table to fill a TAppStrings object. Each entry
 * reaches its field through an accessor that returns a reference into the TAppStrings passed in,
 * so one loop over the table serves both resetting and loading. The constructor puts the English
 * texts in through SetEN. LoadFromFile screens the path with IsLangFileCandidate, reads it as INI
 * and hands it to LoadFromIni, which overlays the keys that are present. ExpandLangText prepares a
 * stored text for display.
 */
#include "lang/appstrings.h"

#include "support/ini.h"

#include <QFileInfo>

namespace varnello {

namespace {

// Builds one TLangEntry from five parts, in this order: section, key, dotted name, English
// default, accessor. The dotted name comes from stringizing, so LANG_ENTRY(Main, "MAIN", Yes,
// "Yes", "Yes") gets the name "Main.Yes". The lambda captures nothing. It takes a TAppStrings and
// returns a reference to its rec.field, and that reference is how SetEN and LoadFromIni write into
// the object without naming each field. Passing nullptr as the key makes an entry that has an
// English default but is never read from a file. The section and key stay C strings until they are
// looked up.
#define LANG_ENTRY(rec, section, field, key, english)                                                                  \
    TLangEntry                                                                                                         \
    {                                                                                                                  \
        section, key, #rec "." #field, english, [](TAppStrings& s) -> QString& { return s.rec.field; }                 \
    }

// clang-format off
const TLangEntry kLangEntries[] = {
    LANG_ENTRY(Main, "MAIN", Yes, "Yes", "Yes"),
    LANG_ENTRY(Main, "MAIN", No, "No", "No"),
    LANG_ENTRY(Main, "MAIN", Auto, "Auto", "Auto"),
    LANG_ENTRY(Main, "MAIN", UAuto, nullptr, "AUTO"),
    LANG_ENTRY(Main, "MAIN", AverageShort, "AverageShort", "AVG"),
    LANG_ENTRY(Main, "MAIN", actShowCmdLine, "actShowCmdLine", "Show / hide FFmpeg &command-line parameters..."),
    LANG_ENTRY(Main, "MAIN", cbProfile_TheLastSessionSettings, "cbProfile_TheLastSessionSettings", "The last session settings"),
    LANG_ENTRY(Main, "MAIN", cbProfile_DefaultSettings, "cbProfile_DefaultSettings", "Default encoder settings"),
    LANG_ENTRY(Main, "MAIN", cpProfile, "cpProfile", "Profile"),
    LANG_ENTRY(Main, "MAIN", mnuLinks, "mnuLinks", "Links"),
    LANG_ENTRY(Main, "MAIN", dlgSaveProfile_Filter, "dlgSaveProfile_Filter", "Ini files (*.INI)"),
    LANG_ENTRY(Main, "MAIN", dlgOpenProfile_Filter, "dlgOpenProfile_Filter", "Ini files (*.INI)"),
    LANG_ENTRY(Main, "MAIN", dlgSaveFileList_Filter, "dlgSaveFileList_Filter", "File list (*.LST)"),
    LANG_ENTRY(Main, "MAIN", dlgOpenFileList_Filter, "dlgOpenFileList_Filter", "File list (*.LST)"),
    LANG_ENTRY(Main, "MAIN", dlgSaveBAT_Filter, "dlgSaveBAT_Filter", "Windows batch files (*.bat)"),
    LANG_ENTRY(Main, "MAIN", dlgSaveSH_Filter, "dlgSaveSH_Filter", "Shell scripts (*.sh)"),
    LANG_ENTRY(Main, "MAIN", BatchEndNotice, "BatchEndNotice", "%s converted, %s failed"),
    LANG_ENTRY(Main, "MAIN", BatchEndFolder, "BatchEndFolder", "%s, in %s"),
    LANG_ENTRY(Main, "MAIN", OpenOutputFolder, "OpenOutputFolder", "Open output folder"),
    LANG_ENTRY(Main, "MAIN", dlgOpen_Filter1, "dlgOpen_Filter1", "AVI files (AVI, XVID, DIVX)"),
    LANG_ENTRY(Main, "MAIN", Custom, "Custom", "Custom"),
    LANG_ENTRY(Main, "MAIN", mnuFile, "mnuFile", "&File"),
    LANG_ENTRY(Main, "MAIN", mnuFileList, "mnuFileList", "File &list"),
    LANG_ENTRY(Main, "MAIN", mnuEncoder, "mnuEncoder", "&Encoder"),
    LANG_ENTRY(Main, "MAIN", mnuHelp, "mnuHelp", "&Help"),
    LANG_ENTRY(Main, "MAIN", colNo, "colNo", "No"),
    LANG_ENTRY(Main, "MAIN", colFullFileName, "colFullFileName", "Full file name"),
    LANG_ENTRY(Main, "MAIN", colFile, "colFile", "File"),
    LANG_ENTRY(Main, "MAIN", colDirectory, "colDirectory", "Directory"),
    LANG_ENTRY(Main, "MAIN", colSize, "colSize", "Size"),
    LANG_ENTRY(Main, "MAIN", colStatus, "colStatus", "Status"),
    LANG_ENTRY(Main, "MAIN", colDuration, "colDuration", "Duration"),
    LANG_ENTRY(Main, "MAIN", colVideo, "colVideo", "Video"),
    LANG_ENTRY(Main, "MAIN", colIcon, "colIcon", "Icon"),
    LANG_ENTRY(Main, "MAIN", colAudio, "colAudio", "Audio"),
    LANG_ENTRY(Main, "MAIN", colAudioCodec, "colAudioCodec", "Audio codec"),
    LANG_ENTRY(Main, "MAIN", colAudioBitrate, "colAudioBitrate", "Audio bitrate"),
    LANG_ENTRY(Main, "MAIN", colAudioChannels, "colAudioChannels", "Channels"),
    LANG_ENTRY(Main, "MAIN", colAudioSampling, "colAudioSampling", "Sampling"),
    LANG_ENTRY(Main, "MAIN", colAudioStreamSize, "colAudioStreamSize", "Audio stream size"),
    LANG_ENTRY(Main, "MAIN", colAudioCodecID, "colAudioCodecID", "Audio codec ID"),
    LANG_ENTRY(Main, "MAIN", colAudioProfile, "colAudioProfile", "Audio profile"),
    LANG_ENTRY(Main, "MAIN", colTitle, "colTitle", "Title"),
    LANG_ENTRY(Main, "MAIN", colArtist, "colArtist", "Artist"),
    LANG_ENTRY(Main, "MAIN", colAlbum, "colAlbum", "Album"),
    LANG_ENTRY(Main, "MAIN", colTrackNo, "colTrackNo", "Track No"),
    LANG_ENTRY(Main, "MAIN", colYear, "colYear", "Year"),
    LANG_ENTRY(Main, "MAIN", colGenre, "colGenre", "Genre"),
    LANG_ENTRY(Main, "MAIN", colMenu, "colMenu", "Menu"),
    LANG_ENTRY(Main, "MAIN", colChapterCount, "colChapterCount", "Chapters"),
    LANG_ENTRY(Main, "MAIN", colChapterTitle, "colChapterTitle", "Chapter title"),
    LANG_ENTRY(Main, "MAIN", colChapterStart, "colChapterStart", "Chapter start"),
    LANG_ENTRY(Main, "MAIN", colChapterEnd, "colChapterEnd", "Chapter end"),
    LANG_ENTRY(Main, "MAIN", colChapterNo, "colChapterNo", "Chapter No"),
    LANG_ENTRY(Main, "MAIN", actConvert, "actConvert", "&Convert checked files..."),
    LANG_ENTRY(Main, "MAIN", actExit, "actExit", "E&xit"),
    LANG_ENTRY(Main, "MAIN", actLoadProfile, "actLoadProfile", "&Load encoder settings..."),
    LANG_ENTRY(Main, "MAIN", actSaveProfile, "actSaveProfile", "&Save encoder settings..."),
    LANG_ENTRY(Main, "MAIN", actAddFiles, "actAddFiles", "&Add files to list..."),
    LANG_ENTRY(Main, "MAIN", actAddFolder, "actAddFolder", "Add files from &folder..."),
    LANG_ENTRY(Main, "MAIN", actRemoveChecked, "actRemoveChecked", "&Remove checked files from list"),
    LANG_ENTRY(Main, "MAIN", actMinimizeToTray, "actMinimizeToTray", "&Minimize to system tray"),
    LANG_ENTRY(Main, "MAIN", actShowMainWindow, "actShowMainWindow", "&Show main window"),
    LANG_ENTRY(Main, "MAIN", actLoadFileList, "actLoadFileList", "&Load file list..."),
    LANG_ENTRY(Main, "MAIN", actSaveFileList, "actSaveFileList", "&Save file list..."),
    LANG_ENTRY(Main, "MAIN", actCheckAll, "actCheckAll", "C&heck all"),
    LANG_ENTRY(Main, "MAIN", actInvertSelection, "actInvertSelection", "&Invert selection"),
    LANG_ENTRY(Main, "MAIN", actUncheckAll, "actUncheckAll", "&Uncheck all"),
    LANG_ENTRY(Main, "MAIN", actCheckSelected, "actCheckSelected", "Check selecte&d files"),
    LANG_ENTRY(Main, "MAIN", actUncheckSelected, "actUncheckSelected", "U&ncheck selected files"),
    LANG_ENTRY(Main, "MAIN", actClearFileList, "actClearFileList", "Cl&ear file list"),
    LANG_ENTRY(Main, "MAIN", actGoToHomePage, "actGoToHomePage", "Home &page"),
    LANG_ENTRY(Main, "MAIN", actAbout, "actAbout", "&About..."),
    LANG_ENTRY(Main, "MAIN", actShowOptions, "actShowOptions", "&Options..."),
    LANG_ENTRY(Main, "MAIN", actStayOnTop, "actStayOnTop", "Stay on &top"),
    LANG_ENTRY(Main, "MAIN", btnStayOnTop, "btnStayOnTop", ""),
    LANG_ENTRY(Main, "MAIN", actBrowseOutDir, "actBrowseOutDir", "Browse..."),
    LANG_ENTRY(Main, "MAIN", actExploreOutDir, "actExploreOutDir", "Explore..."),
    LANG_ENTRY(Main, "MAIN", actSaveBAT, "actSaveBAT", "Save &script file..."),
    LANG_ENTRY(Main, "MAIN", actSetDefaultEncoderSettings, "actSetDefaultEncoderSettings", "&Default encoder settings"),
    LANG_ENTRY(Main, "MAIN", actLoadSelectedProfile, "actLoadSelectedProfile", "<-- Load"),
    LANG_ENTRY(Main, "MAIN", actHelp, "actHelp", "&Help"),
    LANG_ENTRY(Main, "MAIN", actShowHideFormErrors, "actShowHideFormErrors", "Show / hide &error log"),
    LANG_ENTRY(Main, "MAIN", actShowHideFileInfo, "actShowHideFileInfo", "Show / hide file &properties"),
    LANG_ENTRY(Main, "MAIN", actShowProgressWindow, "actShowProgressWindow", "Show pro&gress window"),
    LANG_ENTRY(Main, "MAIN", lblIfOutputExists, "lblIfOutputExists", "If output file exists:"),
    LANG_ENTRY(Main, "MAIN", lblAfterConversion, "lblAfterConversion", "After conversion:"),
    LANG_ENTRY(Main, "MAIN", gbOutputDir, nullptr, ""),
    LANG_ENTRY(Main, "MAIN", rbOutDirIsInDir, nullptr, ""),
    LANG_ENTRY(Main, "MAIN", cbAfterConversion_DoNothing, "cbAfterConversion_DoNothing", "Do nothing"),
    LANG_ENTRY(Main, "MAIN", cbAfterConversion_CloseApplication, "cbAfterConversion_CloseApplication", "Close application"),
    LANG_ENTRY(Main, "MAIN", cbAfterConversion_CloseWindows, "cbAfterConversion_CloseWindows", "Shut down the computer"),
    LANG_ENTRY(Main, "MAIN", cbOutputExists_Rename, "cbOutputExists_Rename", "Rename file"),
    LANG_ENTRY(Main, "MAIN", cbOutputExists_Overwrite, "cbOutputExists_Overwrite", "Overwrite it"),
    LANG_ENTRY(Main, "MAIN", cbOutputExists_Skip, "cbOutputExists_Skip", "Skip file"),
    LANG_ENTRY(Main, "MAIN", cpOutput, "cpOutput", "Output"),
    LANG_ENTRY(Main, "MAIN", cpVideo, "cpVideo", "Video settings"),
    LANG_ENTRY(Main, "MAIN", cpAudio, "cpAudio", "Audio settings"),
    LANG_ENTRY(Main, "MAIN", cpAdditional, "cpAdditional", "Additional settings"),
    LANG_ENTRY(Main, "MAIN", cpTag, "cpTag", "Metadata"),
    LANG_ENTRY(Main, "MAIN", lblOutputFormat, "lblOutputFormat", "Output format:"),
    LANG_ENTRY(Main, "MAIN", lblAudioSampling, "lblAudioSampling", "Sampling freq.:"),
    LANG_ENTRY(Main, "MAIN", lblAudioChannels, "lblAudioChannels", "Channels:"),
    LANG_ENTRY(Main, "MAIN", lblAudioBitrate, "lblAudioBitrate", "Bitrate:"),
    LANG_ENTRY(Main, "MAIN", btnAudioBitrateInfo, "btnAudioBitrateInfo", "Info"),
    LANG_ENTRY(Main, "MAIN", btnAudioBitrateInfoHint, "btnAudioBitrateInfoHint", "Which MP3 bitrate for what"),
    LANG_ENTRY(Main, "MAIN", btnAdd, "btnAdd", "Add files"),
    LANG_ENTRY(Main, "MAIN", btnAddFolder, "btnAddFolder", "Add folder"),
    LANG_ENTRY(Main, "MAIN", btnRemove, "btnRemove", "Remove"),
    LANG_ENTRY(Main, "MAIN", btnConvert, "btnConvert", "CONVERT"),
    LANG_ENTRY(Main, "MAIN", btnOptions, "btnOptions", "Options"),
    LANG_ENTRY(Main, "MAIN", btnHomePage, "btnHomePage", "Home page"),
    LANG_ENTRY(Main, "MAIN", btnAbout, "btnAbout", "About"),
    LANG_ENTRY(Main, "MAIN", btnFileInfo, "btnFileInfo", "File info"),
    LANG_ENTRY(Main, "MAIN", lblAudioVolume, "lblAudioVolume", "Volume:"),
    LANG_ENTRY(Main, "MAIN", gbFFmpegParams, "gbFFmpegParams", "Additional FFmpeg command-line parameters:"),
    LANG_ENTRY(Main, "MAIN", actExploreDirectory, "actExploreDirectory", "&Open directory \"%s\""),
    LANG_ENTRY(Main, "MAIN", Error, "Error", "Error"),
    LANG_ENTRY(Main, "MAIN", Errors, "Errors", "Errors"),
    LANG_ENTRY(Main, "MAIN", Abort, "Abort", "Abort"),
    LANG_ENTRY(Main, "MAIN", Aborted, "Aborted", "Aborted"),
    LANG_ENTRY(Main, "MAIN", Close, "Close", "Close"),
    LANG_ENTRY(Main, "MAIN", CantCreateDirectory, "CantCreateDirectory", "Couldn't create directory \"%s\" !"),
    LANG_ENTRY(Main, "MAIN", Converting, "Converting", "Converting"),
    LANG_ENTRY(Main, "MAIN", Done, "Done", "Done"),
    LANG_ENTRY(Main, "MAIN", OK_Renamed, "OK_Renamed", "OK - Renamed"),
    LANG_ENTRY(Main, "MAIN", Skipped, "Skipped", "Skipped"),
    LANG_ENTRY(Main, "MAIN", OK_Overwritten, "OK_Overwritten", "OK - Overwritten"),
    LANG_ENTRY(Main, "MAIN", NothingToConvert, "NothingToConvert", "Error - Nothing to convert"),
    LANG_ENTRY(Main, "MAIN", StartPastEnd, "StartPastEnd", "The start time (%s) is past the end of the file (%s)."),
    LANG_ENTRY(Main, "MAIN", EndNotAfterStart, "EndNotAfterStart", "The end time is not after the start time: the time range holds nothing to convert."),
    LANG_ENTRY(Main, "MAIN", NoAudioStream, "NoAudioStream", "Error - No audio stream"),
    LANG_ENTRY(Main, "MAIN", NoAudioStreamReason, "NoAudioStreamReason", "The file holds no audio stream: there is nothing to convert."),
    LANG_ENTRY(Main, "MAIN", PleaseWait, "PleaseWait", "Please wait..."),
    LANG_ENTRY(Main, "MAIN", Analysing, "Analysing", "Analysing..."),
    LANG_ENTRY(Main, "MAIN", AnalysingFiles, "AnalysingFiles", "Analysing %s of %s"),
    LANG_ENTRY(Main, "MAIN", Ready, "Ready", "Ready"),
    LANG_ENTRY(Main, "MAIN", AudioBitrateMustBeInteger, "AudioBitrateMustBeInteger", "Audio bitrate: %s\\nBitrate must be an integer value!"),
    LANG_ENTRY(Main, "MAIN", AudioSamplingMustBeInteger, "AudioSamplingMustBeInteger", "Audio sampling frequency: %s\\nFrequency must be an integer value!"),
    LANG_ENTRY(Main, "MAIN", CommandLineInfo, "CommandLineInfo", "FFmpeg command-line parameters"),
    LANG_ENTRY(Main, "MAIN", FFmpegNotExists, "FFmpegNotExists", "Could not find FFmpeg encoder!\\n\\nRemember to extract ALL files from the original ZIP archive (%s). Especially tools directory and all EXE and DLL files.\\n\\nYou can download the latest version of %s from varnello.example.org."),
    LANG_ENTRY(Main, "MAIN", gbAudioTrackNo, "gbAudioTrackNo", "Audio track to convert"),
    LANG_ENTRY(Main, "MAIN", FirstAudioTrack, "FirstAudioTrack", "(first audio track)"),
    LANG_ENTRY(Main, "MAIN", AllAudioTracks, "AllAudioTracks", "All audio tracks"),
    LANG_ENTRY(Main, "MAIN", AudioLanguageUndefined, "AudioLanguageUndefined", "(undefined)"),
    LANG_ENTRY(Main, "MAIN", AudioLanguage, "AudioLanguage", "Language:"),
    LANG_ENTRY(Main, "MAIN", AudioChannels, "AudioChannels", "Channels:"),
    LANG_ENTRY(Main, "MAIN", Play, "Play", "Pla&y"),
    LANG_ENTRY(Main, "MAIN", StartFrom_Percent, "StartFrom_Percent", "Start from %s"),
    LANG_ENTRY(Main, "MAIN", PreviewFailed, "PreviewFailed", "The preview could not play: there is no sound device to play on, or the file cannot be played (ffplay ended with exit code %s)."),
    LANG_ENTRY(Main, "MAIN", gbTimeRange, "gbTimeRange", "Range"),
    LANG_ENTRY(Main, "MAIN", chTimeStart, "chTimeStart", "Start time offset:"),
    LANG_ENTRY(Main, "MAIN", chTimeEnd, "chTimeEnd", "End time offset:"),
    LANG_ENTRY(Main, "MAIN", lblTimeH, "lblTimeH", "Hours:"),
    LANG_ENTRY(Main, "MAIN", lblTimeM, "lblTimeM", "Min.:"),
    LANG_ENTRY(Main, "MAIN", lblTimeS, "lblTimeS", "Sec.:"),
    LANG_ENTRY(Main, "MAIN", lblTimeMs, "lblTimeMs", "Millisec.:"),
    LANG_ENTRY(Main, "MAIN", lblBitrateMode, "lblBitrateMode", "Bitrate mode:"),
    LANG_ENTRY(Main, "MAIN", lblLamePreset, "lblLamePreset", "LAME preset:"),
    LANG_ENTRY(Main, "MAIN", ExtractAudioStream, "ExtractAudioStream", "Try extract original audio stream"),
    LANG_ENTRY(Main, "MAIN", lblFlacCompression, "lblFlacCompression", "Compression level:"),
    LANG_ENTRY(Main, "MAIN", chOpusVbr, "chOpusVbr", "Variable bitrate (VBR)"),
    LANG_ENTRY(Main, "MAIN", lblVorbisQuality, "lblVorbisQuality", "Quality (0-10):"),
    LANG_ENTRY(Main, "MAIN", chNormalizeLoudness, "chNormalizeLoudness", "Normalize loudness"),
    LANG_ENTRY(Main, "MAIN", lblLoudnessTarget, "lblLoudnessTarget", "Target:"),
    LANG_ENTRY(Main, "MAIN", LoudnessListening, "LoudnessListening", "-16 LUFS (listening)"),
    LANG_ENTRY(Main, "MAIN", LoudnessBroadcast, "LoudnessBroadcast", "-23 LUFS (broadcast)"),
    LANG_ENTRY(Main, "MAIN", LoudnessCustom, "LoudnessCustom", "Custom"),
    LANG_ENTRY(Main, "MAIN", LoudnessNotForCopy, "LoudnessNotForCopy", "The original audio stream is copied unchanged, so its loudness cannot be changed."),
    LANG_ENTRY(Main, "MAIN", lblCoverArt, "lblCoverArt", "Cover:"),
    LANG_ENTRY(Main, "MAIN", CoverNone, "CoverNone", "None"),
    LANG_ENTRY(Main, "MAIN", CoverFromSource, "CoverFromSource", "From the source"),
    LANG_ENTRY(Main, "MAIN", CoverVideoFrame, "CoverVideoFrame", "A video frame at"),
    LANG_ENTRY(Main, "MAIN", CoverSourceOrFrame, "CoverSourceOrFrame", "Source, else frame at"),
    LANG_ENTRY(Main, "MAIN", NoCoverInSource, "NoCoverInSource", "No cover in the source"),
    LANG_ENTRY(Main, "MAIN", ConvertedNotCopied, "ConvertedNotCopied", "Converted to WAV: this audio codec cannot be copied out"),
    LANG_ENTRY(Main, "MAIN", dlgOpen_FilterAllMedia, "dlgOpen_FilterAllMedia", "All video and audio files"),
    LANG_ENTRY(Main, "MAIN", dlgOpen_FilterAllFiles, "dlgOpen_FilterAllFiles", "All files"),
    LANG_ENTRY(Main, "MAIN", FilesRefusedAvi, "FilesRefusedAvi", "%s file(s) not added: only AVI files are taken. Tick \"Accept all media files\" in the options to admit every video and audio file."),
    LANG_ENTRY(Main, "MAIN", FilesRefusedMedia, "FilesRefusedMedia", "%s file(s) not added: they are not video or audio files."),
    LANG_ENTRY(Main, "MAIN", FilesRefusedAdmit, "FilesRefusedAdmit", "Accept all media files and add them"),
    LANG_ENTRY(Main, "MAIN", FilesRefusedDismiss, "FilesRefusedDismiss", "Dismiss"),
    LANG_ENTRY(Main, "MAIN", ManualNotFound, "ManualNotFound", "The manual was not found: %s"),
    LANG_ENTRY(Main, "MAIN", lblTagSettings, "lblTagSettings", "Metadata settings:"),
    LANG_ENTRY(Main, "MAIN", Tag_Copy, "Tag_Copy", "Copy from source"),
    LANG_ENTRY(Main, "MAIN", Tag_Add, "Tag_Add", "Add custom metadata"),
    LANG_ENTRY(Main, "MAIN", Tag_None, "Tag_None", "No metadata"),
    LANG_ENTRY(Main, "MAIN", MP3TagsToWrite, "MP3TagsToWrite", "Tags to write in MP3 files:"),
    LANG_ENTRY(Main, "MAIN", AACTagsToWrite, "AACTagsToWrite", "Tags to write in AAC files:"),
    LANG_ENTRY(Main, "MAIN", TagArtist, "TagArtist", "Artist:"),
    LANG_ENTRY(Main, "MAIN", TagAlbum, "TagAlbum", "Album:"),
    LANG_ENTRY(Main, "MAIN", TagTitle, "TagTitle", "Title:"),
    LANG_ENTRY(Main, "MAIN", TagYear, "TagYear", "Year:"),
    LANG_ENTRY(Main, "MAIN", TagTrackNo, "TagTrackNo", "Track No:"),
    LANG_ENTRY(Main, "MAIN", TagGenre, "TagGenre", "Genre:"),
    LANG_ENTRY(Main, "MAIN", TagComment, "TagComment", "Comment:"),
    LANG_ENTRY(Main, "MAIN", btnTagFileName, "btnTagFileName", "<-FN"),
    LANG_ENTRY(Main, "MAIN", btnTagFileNameHint, "btnTagFileNameHint", "File name"),
    LANG_ENTRY(Main, "MAIN", chTagAddEncoderInfo, "chTagAddEncoderInfo", "Add encoder info"),
    LANG_ENTRY(Main, "MAIN", chTagAutoNumbering, "chTagAutoNumbering", "Auto numbering"),
    LANG_ENTRY(Main, "MAIN", actTagCopy, "actTagCopy", "Copy metadata"),
    LANG_ENTRY(Main, "MAIN", actTagPaste, "actTagPaste", "Paste metadata"),
    LANG_ENTRY(Main, "MAIN", actTagClear, "actTagClear", "Clear all metadata fields"),
    LANG_ENTRY(Main, "MAIN", OutputDir, "OutputDir", "Output directory:"),
    LANG_ENTRY(Main, "MAIN", OutDirMode_TheSame, "OutDirMode_TheSame", "The same as input file"),
    LANG_ENTRY(Main, "MAIN", OutDirMode_Desktop, "OutDirMode_Desktop", "System folder: Desktop"),
    LANG_ENTRY(Main, "MAIN", OutDirMode_MyMusic, "OutDirMode_MyMusic", "System folder: Music"),
    LANG_ENTRY(Main, "MAIN", OutDirMode_MyDocuments, "OutDirMode_MyDocuments", "System folder: Documents"),
    LANG_ENTRY(Main, "MAIN", OutDirMode_Custom, "OutDirMode_Custom", "Custom"),
    LANG_ENTRY(Main, "MAIN", EditOutputDirList, "EditOutputDirList", "Edit output directory list..."),
    LANG_ENTRY(Main, "MAIN", actPanelsExpand, "actPanelsExpand", "Expand all panels"),
    LANG_ENTRY(Main, "MAIN", actPanelsCollapse, "actPanelsCollapse", "Collapse all panels"),
    LANG_ENTRY(Main, "MAIN", actShowSettingsPanel, "actShowSettingsPanel", "Show settings panel"),
    LANG_ENTRY(Main, "MAIN", actHideSettingsPanel, "actHideSettingsPanel", "Hide settings panel"),
    LANG_ENTRY(Main, "MAIN", actToolsInfo, "actToolsInfo", "&Tools info..."),
    LANG_ENTRY(Main, "MAIN", mnuColumns, "mnuColumns", "Colu&mns"),
    LANG_ENTRY(Main, "MAIN", actCheckUpdate, "actCheckUpdate", "Check for &updates..."),
    LANG_ENTRY(Main, "MAIN", chKeepDates, "chKeepFileDates", "Keep the dates of the original files"),
    LANG_ENTRY(Main, "MAIN", KeepDates, "KeepFileDates", "Keeps the creation, last write and the last access time of the original files"),
    LANG_ENTRY(Errors, "Errors", Caption, "Caption", "Errors"),
    LANG_ENTRY(Errors, "Errors", actClose, "actClose", "Close"),
    LANG_ENTRY(Errors, "Errors", actSaveLog, "actSaveLog", "Save log..."),
    LANG_ENTRY(Errors, "Errors", actClearLog, "actClearLog", "Clear log"),
    LANG_ENTRY(Errors, "Errors", dlgSaveLogFilter, "dlgSaveLogFilter", "Log file (*.log)"),
    LANG_ENTRY(FileInfo, "FileInfo", Caption, "Caption", "File properties"),
    LANG_ENTRY(FileInfo, "FileInfo", lblDataStreams, "lblDataStreams", "Data streams:"),
    LANG_ENTRY(FileInfo, "FileInfo", ColumnTitle_Stream, "ColumnTitle_Stream", "Stream"),
    LANG_ENTRY(FileInfo, "FileInfo", ColumnTitle_Details, "ColumnTitle_Details", "Details"),
    LANG_ENTRY(FileInfo, "FileInfo", gbGeneralInfo, "gbGeneralInfo", "General info"),
    LANG_ENTRY(FileInfo, "FileInfo", lblFileSize, "lblFileSize", "File size:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblDuration, "lblDuration", "Duration:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblFileName, "lblFileName", "File name:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblDirectory, "lblDirectory", "Directory:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblOverallBitrate, "lblOverallBitrate", "Overall bitrate:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblFormat, "lblFormat", "Format:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblNumberOfDataStreams, "lblNumberOfDataStreams", "Number of all data streams:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblNumberOfAudioStreams, "lblNumberOfAudioStreams", "Number of audio streams:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblEncodedApplication, "lblEncodedApplication", "Encoded application:"),
    LANG_ENTRY(FileInfo, "FileInfo", gbAudioStream, "gbAudioStream", "Audio stream"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioCodec, "lblAudioCodec", "Audio codec:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioProfile, "lblAudioProfile", "Profile:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioBitrate, "lblAudioBitrate", "Bitrate:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblChannels, "lblChannels", "Channels:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblSamplingRate, "lblSamplingRate", "Sampling rate:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblBitsPerSample, "lblBitsPerSample", "Bits per sample:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioFrames, "lblAudioFrames", "Samples:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioLanguage, "lblAudioLanguage", "Language:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioStreamSize, "lblAudioStreamSize", "Stream size:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioEncodedLibrary, "lblAudioEncodedLibrary", "Encoded library:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblAudioStreamIndex, "lblAudioStreamIndex", "Stream index:"),
    LANG_ENTRY(FileInfo, "FileInfo", lblVideoDelay, "lblVideoDelay", "Video delay:"),
    LANG_ENTRY(FileInfo, "FileInfo", actClose, "actClose", "Close"),
    LANG_ENTRY(FileInfo, "FileInfo", actSave, "actSave", "Save..."),
    LANG_ENTRY(FileInfo, "FileInfo", dlgSaveFilter, "dlgSaveFilter", "Text files (*.txt)"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_Info, "Report_Info", "%s - File information report"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_File, "Report_File", "File:"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_GeneralInfo, "Report_GeneralInfo", "GENERAL INFO"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_FirstAudioStream, "Report_FirstAudioStream", "FIRST AUDIO STREAM"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_AudioStream, "Report_AudioStream", "AUDIO STREAM"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_DataStreams, "Report_DataStreams", "DATA STREAMS:"),
    LANG_ENTRY(FileInfo, "FileInfo", Report_DataStream, "Report_DataStream", "DATA STREAM"),
    LANG_ENTRY(FileInfo, "FileInfo", actCopy, "actCopy", "Copy to the Clipboard"),
    LANG_ENTRY(FileInfo, "FileInfo", btnCopy, "btnCopy", "Copy"),
    LANG_ENTRY(FileInfo, "FileInfo", tabBasicInfo, "tabBasicInfo", "Basic info"),
    LANG_ENTRY(FileInfo, "FileInfo", tabDetailedInfo, "tabDetailedInfo", "Detailed info"),
    LANG_ENTRY(Options, "Options", Caption, "Caption", "Options"),
    LANG_ENTRY(Options, "Options", gbShortcuts, "gbShortcuts", "Shortcuts"),
    LANG_ENTRY(Options, "Options", chShortcutDesktop, "chShortcutDesktop", "On the Desktop"),
    LANG_ENTRY(Options, "Options", chShortcutStartMenu, "chShortcutStartMenu", "In the Start Menu"),
    LANG_ENTRY(Options, "Options", gbLanguage, "gbLanguage", "Language"),
    LANG_ENTRY(Options, "Options", lblVisualStyle, "lblVisualStyle", "Visual style:"),
    LANG_ENTRY(Options, "Options", pnFileList, "pnFileList", "File list"),
    LANG_ENTRY(Options, "Options", lblFileListFontName, "lblFileListFontName", "Font name:"),
    LANG_ENTRY(Options, "Options", lblFileListFontSize, "lblFileListFontSize", "Font size:"),
    LANG_ENTRY(Options, "Options", lblFileListRowHeight, "lblFileListRowHeight", "Row height:"),
    LANG_ENTRY(Options, "Options", chFileListAllowRowMoving, "chFileListAllowRowMoving", "Allow row moving"),
    LANG_ENTRY(Options, "Options", chFileListAllowColumnMoving, "chFileListAllowColumnMoving", "Allow column moving"),
    LANG_ENTRY(Options, "Options", chFileListGridLines, "chFileListGridLines", "Show grid lines"),
    LANG_ENTRY(Options, "Options", chFileListFooter, "chFileListFooter", "Show table footer"),
    LANG_ENTRY(Options, "Options", chFileListRowIndicator, "chFileListRowIndicator", "Show selected row indicator"),
    LANG_ENTRY(Options, "Options", chFileListIconClickOpen, "chFileListIconClickOpen", "Open file after click on the icon"),
    LANG_ENTRY(Options, "Options", btnCreateShortcutOnDesktop, "btnCreateShortcutOnDesktop", "Create shortcut on the Desktop"),
    LANG_ENTRY(Options, "Options", ShortcutWritten, "ShortcutWritten", "The launcher was written to %s"),
    LANG_ENTRY(Options, "Options", ShortcutThereAlready, "ShortcutThereAlready", "The launcher is there already: %s"),
    LANG_ENTRY(Options, "Options", ShortcutNotWritten, "ShortcutNotWritten", "The launcher could not be written to %s"),
    LANG_ENTRY(Options, "Options", lblFileAnalysis, "lblFileAnalysis", "File analysis:"),
    LANG_ENTRY(Options, "Options", FileAnalysis_Full, "FileAnalysis_Full", "Full"),
    LANG_ENTRY(Options, "Options", FileAnalysis_Quick, "FileAnalysis_Quick", "Quick"),
    LANG_ENTRY(Options, "Options", FileAnalysis_None, "FileAnalysis_None", "None"),
    LANG_ENTRY(Options, "Options", chSplitChapters, "chSplitChapters", "Split files by chapters"),
    LANG_ENTRY(Options, "Options", chAcceptAllMediaFiles, "chAcceptAllMediaFiles", "Accept all media files"),
    LANG_ENTRY(Options, "Options", gbBatch, "gbBatch", "Batch"),
    LANG_ENTRY(Options, "Options", lblSimultaneousConversions, "lblSimultaneousConversions", "Simultaneous conversions:"),
    LANG_ENTRY(Options, "Options", chNotifyWhenDone, "chNotifyWhenDone", "Notify when a batch ends"),
    LANG_ENTRY(Progress, "Progress", Caption, "Caption", "Conversion"),
    LANG_ENTRY(Progress, "Progress", lblEncoderOutput, "lblEncoderOutput", "Encoder output:"),
    LANG_ENTRY(Progress, "Progress", lblStatus, "lblStatus", "Status:"),
    LANG_ENTRY(Progress, "Progress", lblInputFile, "lblInputFile", "Input file:"),
    LANG_ENTRY(Progress, "Progress", lblOutputFile, "lblOutputFile", "Output file:"),
    LANG_ENTRY(Progress, "Progress", lblProgress, "lblProgress", "Progress:"),
    LANG_ENTRY(Progress, "Progress", btnAbort, "btnAbort", "Abort"),
    LANG_ENTRY(Progress, "Progress", chHideEncoderOutput, "chHideEncoderOutput", "Don't show encoder output"),
    LANG_ENTRY(Progress, "Progress", ConvertingFile, "ConvertingFile", "Converting file:"),
    LANG_ENTRY(Progress, "Progress", Conversion_Pass, "Conversion_Pass", "pass"),
    LANG_ENTRY(Progress, "Progress", Conversion_Speed, "Conversion_Speed", "Speed:"),
    LANG_ENTRY(Progress, "Progress", Conversion_FramesPerSecond, "Conversion_FramesPerSecond", "frames/sec"),
    LANG_ENTRY(Progress, "Progress", Conversion_Frame, "Conversion_Frame", "Frame:"),
    LANG_ENTRY(Progress, "Progress", Conversion_Complete, "Conversion_Complete", "Complete:"),
    LANG_ENTRY(Progress, "Progress", chCloseAfterConversion, "chCloseAfterConversion", "Close after conversion"),
    LANG_ENTRY(Progress, "Progress", lblTime, "lblTime", "Time:"),
    LANG_ENTRY(Progress, "Progress", lblSize, "lblSize", "Size:"),
    LANG_ENTRY(Progress, "Progress", lblBitrate, "lblBitrate", "Bitrate:"),
    LANG_ENTRY(Progress, "Progress", lblSpeed, "lblSpeed", "Speed:"),
    LANG_ENTRY(Progress, "Progress", lblOverall, "lblOverall", "Overall:"),
    LANG_ENTRY(Progress, "Progress", TimeLeft, "TimeLeft", "%s left"),
    LANG_ENTRY(About, "About", Caption, "Caption", "About"),
    LANG_ENTRY(About, "About", Donation, "Donation", "DONATION"),
    LANG_ENTRY(ToolsInfo, "ToolsInfo", Caption, "Caption", "Tools info"),
    LANG_ENTRY(ToolsInfo, "ToolsInfo", actClose, nullptr, "Close"),
    LANG_ENTRY(DirectoryList, "DirectoryList", Caption, "Caption", "Directories"),
    LANG_ENTRY(DirectoryList, "DirectoryList", actAddNewRow, "actAddNewRow", "Add new row"),
    LANG_ENTRY(DirectoryList, "DirectoryList", actAddNewFolder, "actAddNewFolder", "Add new folder..."),
    LANG_ENTRY(DirectoryList, "DirectoryList", actRemoveSelected, "actRemoveSelected", "Remove selected rows"),
    LANG_ENTRY(DirectoryList, "DirectoryList", actLoadList, "actLoadList", "Load directory list..."),
    LANG_ENTRY(DirectoryList, "DirectoryList", actSaveList, "actSaveList", "Save directory list..."),
    LANG_ENTRY(DirectoryList, "DirectoryList", actSelectAll, "actSelectAll", "Select all rows"),
    LANG_ENTRY(DirectoryList, "DirectoryList", actUnselectAll, "actUnselectAll", "Unselect all rows"),
    LANG_ENTRY(DirectoryList, "DirectoryList", actOk, "actOk", "OK"),
    LANG_ENTRY(DirectoryList, "DirectoryList", actCancel, "actCancel", "Cancel"),
    LANG_ENTRY(DirectoryList, "DirectoryList", colNo, "colNo", "No"),
    LANG_ENTRY(DirectoryList, "DirectoryList", colActive, "colActive", ""),
    LANG_ENTRY(DirectoryList, "DirectoryList", colDirectory, "colDirectory", "Directory"),
    LANG_ENTRY(DirectoryList, "DirectoryList", lblDragInfo, "lblDragInfo", "You can drop folders from the file manager"),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", Caption, "Caption", "Check for updates"),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", actClose, nullptr, "Close"),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", lblUserVersion, "lblUserVersion", "Your version:"),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", lblLatestVersion, "lblLatestVersion", "The latest version:"),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", CheckNow, "CheckNow", "Check now"),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", NoUpdates, "NoUpdates", "No updates available.\\nYou have the latest version."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", UpdatesAvailable, "UpdatesAvailable", "A new version is available."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", CheckingUpdates, "CheckingUpdates", "Checking available updates.\\nPlease wait..."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", ConnectionFailed, "ConnectionFailed", "Can not connect to the server.\\nPlease try again in a few minutes."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", GoToDownloadPage, "GoToDownloadPage", "Go to the download page..."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", btnDownload, "btnDownload", "Download..."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", CannotCheck, "CannotCheck", "Unable to retrieve version information.\\nPlease try again in a few minutes."),
    LANG_ENTRY(CheckUpdate, "CheckUpdate", NoAnswerInTime, "NoAnswerInTime", "The server did not answer in time.\\nPlease try again in a few minutes."),
};
// clang-format on

#undef LANG_ENTRY

} // namespace

// Accepts a path only when it names an existing regular file no larger than kMaxLangFileSize.
// Directories, missing paths and oversized files are therefore refused before anything is opened.
// LoadFromFile relies on this screening.
bool IsLangFileCandidate(const QString& fileName)
{
    // An empty name is refused at once, before any file-system query is made.
    if (fileName.isEmpty())
        return false;
    const QFileInfo fi(fileName);
    // Because of the short-circuit, the size is read only when isFile() is true. A file exactly
    // kMaxLangFileSize bytes long is still accepted, since the test is less-than-or-equal.
    return fi.isFile() && fi.size() <= kMaxLangFileSize;
}

// Returns the whole table as a read-only span without copying it. Callers walk the entries in
// table order, and the span's length is the number of entries in the array.
std::span<const TLangEntry> LangEntries()
{
    // The array converts to a span of its full length. The span stays valid for the life of the
    // program because the table has static storage.
    return kLangEntries;
}

// A new object already holds the English texts. A language file that lacks some keys therefore
// still leaves readable defaults in those fields.
TAppStrings::TAppStrings()
{
    SetEN();
}

// Resets every field in the table to its English default, including the entries whose key is null,
// and sets the language name. Calling this before LoadFromIni gives a load that does not carry
// over values from an earlier language.
void TAppStrings::SetEN()
{
    // LanguageName is not in the table, so it is set separately from the loop.
    LanguageName = QStringLiteral("English");
    // Each default is stored in the table as UTF-8 bytes. fromUtf8 builds a new QString for every
    // field and replaces whatever a previous load had put there.
    for (const TLangEntry& e : kLangEntries)
        e.Ref(*this) = QString::fromUtf8(e.English);
}

// Returns false when the path is not a candidate or the INI read fails, and in both cases no field
// changes. Returns true once the file has been read and applied, even if none of its keys matched
// the table.
bool TAppStrings::LoadFromFile(const QString& fileName)
{
    // This check comes first, so an oversized file or a path that is not a file is never opened.
    if (!IsLangFileCandidate(fileName))
        return false;
    TIniFile ini;
    // A failed read stops here, before LoadFromIni can change anything.
    if (!ini.LoadFromFile(fileName))
        return false;
    // Everything past this point is LoadFromIni's overlay. The result therefore also depends on
    // the values the object held before the call.
    LoadFromIni(ini);
    return true;
}

// Overlays the values of an INI document onto the current strings. A table field changes only when
// both its section and its key are present. Fields the document does not mention keep their
// values, whether those are the English defaults from construction or SetEN, or texts from an
// earlier load. The document is only read here, never changed.
void TAppStrings::LoadFromIni(const TIniFile& ini)
{
    // Unlike the table fields, LanguageName is always overwritten. When the info section or its
    // key is absent, it becomes an empty string.
    LanguageName = ini.Value(kLangInfoSection, kLangNameInEnglishKey).value_or(QString());
    // Entries are visited in table order. Several entries share a key name in different sections
    // (Caption, for example), and the section keeps each lookup apart.
    for (const TLangEntry& e : kLangEntries) {
        // A null key means the field is never read from a file and keeps its current value. The
        // two close commands handled after the loop are among these entries.
        if (!e.Key)
            continue;
        // Only the presence of the optional is tested, so a key that is present with an empty
        // value still replaces the field with an empty text. The section and key are passed as
        // Latin-1 names.
        if (std::optional<QString> v = ini.Value(QLatin1String(e.Section), QLatin1String(e.Key)))
            e.Ref(*this) = *v;
    }
    // The close commands of these two windows are not translated on their own.
    ToolsInfo.actClose = Errors.actClose;
    // These copies run after the loop, so both fields take Errors.actClose as it now stands,
    // whether it was just loaded or carried over. Both fields have null keys in the table, so
    // nothing else in this load sets them.
    CheckUpdate.actClose = Errors.actClose;
}

// Turns a stored text into display text in two steps. First, the escape sequences backslash-n and
// backslash-t become CR LF and a tab. Then the first two "%s" marks are replaced by value1 and
// value2, in that order. A mark past the second stays as written. A text with no mark comes back
// with only the escapes expanded, and both values are ignored.
QString ExpandLangText(const QString& text, const QString& value1, const QString& value2)
{
    // The work is done on a copy, so the caller's text is never changed.
    QString s = text;
    // The two characters backslash and n become CR LF, not a lone LF. For example, "a\nb" as
    // written in a language file ends up as a, CR, LF, b.
    s.replace(QLatin1String("\\n"), QLatin1String("\r\n"));
    // Neither replacement's output contains a backslash, so the two steps cannot feed each other,
    // and their order does not change the result.
    s.replace(QLatin1String("\\t"), QLatin1String("\t"));

    // Both "%s" are found in the text before anything is inserted, so a value
    // that itself holds "%s" is shown whole.
    const QLatin1String mark("%s");
    // Positions are taken in the escaped copy s, not in the text passed in, because the escapes
    // change its length.
    const qsizetype first = s.indexOf(mark);
    // With no mark at all, the escaped text is returned as is.
    if (first < 0)
        return s;
    // The search for the second mark starts just past the first mark, so "%s%s" finds marks at 0
    // and 2, and the two characters of the first mark are never counted again.
    const qsizetype second = s.indexOf(mark, first + mark.size());
    // Worked example: "%s of %s" with the values 3 and 10. first is 0 and second is 6, so result
    // is the empty prefix plus "3". Then comes the four-character gap " of ", then "10", then the
    // empty tail, which gives "3 of 10".
    QString result = s.left(first) + value1;
    // With only one mark, value2 is dropped and the rest of the text after the mark is appended.
    // For example, "Start from %s" with the value 50% has first at 11 and an empty tail, which
    // gives "Start from 50%".
    if (second < 0)
        return result + s.mid(first + mark.size());
    // The length of the gap between the marks is second minus first minus the mark's two
    // characters. A view is used, so no temporary string is built for the piece.
    result += QStringView(s).mid(first + mark.size(), second - first - mark.size());
    result += value2;
    // Everything after the second mark is copied unchanged, so a third "%s" appears literally in
    // the output.
    result += QStringView(s).mid(second + mark.size());
    return result;
}

} // namespace varnello
