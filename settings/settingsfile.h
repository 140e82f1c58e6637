// The program settings file (Varnello.ini beside the program): window
// placement, panel states, output and tag options, file list appearance,
// language, style and a few switches only an edited file can set. The
// encoder settings are not kept here; they live in the last-session profile.
//
// Saving rewrites only the keys the program owns: every other line of the
// file (keys users added, comments, foreign sections) survives, and the file
// is replaced atomically, so a failed save leaves the old file whole.
#pragma once

#include "core/appparams.h"
#include "settings/controlstate.h"
#include "settings/encodersettings.h"

#include <QRect>
#include <QString>
#include <QStringList>

#include <functional>
#include <optional>
#include <vector>

namespace varnello {

class TIniFile;

inline constexpr int kMainWindowMinWidth = 600;
inline constexpr int kMainWindowMinHeight = 340;
// Section BATCH: SimultaneousConversions 0 ("Auto") .. this; another value reads as 1.
inline constexpr int kSimultaneousConversionsMax = 8;

struct TWindowPlacement {
    bool Maximized = false;
    int Left = 0;
    int Top = 0;
    int Width = 1024;
    int Height = 722;
};

struct TPanelStates {
    bool RightPanelCollapsed = false; // the settings panel is hidden
    bool fpOutputExpanded = true;
    bool fpProfileExpanded = true;
    bool fpAudioExpanded = true;
    bool fpAdditionalExpanded = false;
    bool fpTagExpanded = false;
};

struct TOutputSettings {
    TComboBoxState cbOutputExists; // 0 rename, 1 overwrite, 2 skip
    TComboBoxState cbOutDirMode;   // same as input, desktop, music, documents, custom
    TEditComboBoxState cbOutDir;   // the custom directory box: typed text, directory list
    bool chKeepDates = false;
};

struct TTagSettings {
    TComboBoxState cbTagSettings; // copy, add custom, none
    bool chTagAddEncoderInfo = true;
    bool chTagAutoNumbering = true;
    TComboBoxState cbMP3TagsToWrite;
    TComboBoxState cbAACTagsToWrite;
};

// Position, width and visibility of one file list column; Tag 100 marks the
// internal columns that are never persisted.
struct TColumnInfo {
    QString Name;
    int Index = 0;
    int Position = 0;
    int Tag = 0;
    QString TagString;
    bool Visible = true;
    int Width = 0;
};

inline constexpr int kColumnTagInternal = 100;
inline constexpr int kGridDefaultColumnWidth = 80; // columns without a width of their own

// The file list columns in their default order, with default widths and
// visibility.
std::vector<TColumnInfo> DefaultListColumns();

struct TListAppearance {
    bool GridLines = true;
    bool RowIndicator = true;
    bool GridFooter = true;
    int RowHeight = 22;
    bool AllowRowMoving = true;
    bool AllowColumnMoving = true;
    QString ListFontName; // empty: the desktop's own font
    int ListFontSize = 8;
    int HeaderHeight = 22;
    std::vector<TColumnInfo> Columns = DefaultListColumns(); // in the grid's column order
};

// Everything of the main window that the settings file and the profiles
// touch.
struct TMainSettings {
    TEncoderSettings Encoder;
    TWindowPlacement Window;
    TPanelStates Panels;
    TOutputSettings Output;
    TTagSettings Tags;
    TListAppearance List;
    bool EscExit = false; // the Escape key closes the main window
    QString LastDir;      // initial directory of the file dialogs
    // The shipped profiles already given to the user's profiles folder (file
    // names): each is copied once, so one the user deleted stays deleted.
    QStringList ShippedProfiles;
    // The settings file exists but could not be read at start-up (unreadable
    // or oversized): saving would replace the user's values with defaults,
    // so it is left alone.
    bool IniUnreadable = false;
};

// The main window's controls as they stand after start-up: item lists filled
// and every choice at its default.
TMainSettings DefaultMainSettings(const TControlTexts& texts = {});

struct TProgressSettings {
    bool CloseAfterConversion = true;
    int Left = 0;
    int Top = 0;
    int Width = 460;
    int Height = 200;
};

// What loading asks of the rest of the program: the screen the window is
// placed on, the tool locators and the side effects of the language and the
// style keys.
struct TSettingsLoadContext {
    int ScreenWidth = 1920;
    int ScreenHeight = 1080;
    std::function<QString(TAppParams&)> LocateFFmpeg = GetFFmpegExe;
    std::function<QString(TAppParams&)> LocateFFplay = GetFFplayExe;
    std::function<QString(TAppParams&)> LocateFFprobe = GetFFprobeExe;
    std::function<QString(TAppParams&)> LocateMediaInfo = GetMediaInfoDll;
    // Called with LanguageIni after it was read: reset the table, load the file.
    std::function<void(const QString&)> LanguageChanged;
    // Called with StyleName after it was read: apply the style's colours.
    std::function<void(const QString&)> StyleChanged;
};

// Column setting text "Position,Width,Visible" (blanks ignored). False, and
// the column unchanged, unless there are exactly three integers.
bool ngTryIniStrToColumnInfo(const QString& iniValue, TColumnInfo& column);
QString ColumnInfoToIniStr(const TColumnInfo& column);

// Enumerated texts of the settings file.
QString OutDirModeToText(int itemIndex);
int TextToOutDirMode(const QString& text); // 0..4, unknown 0
QString FileAnalysisToText(TFileAnalysis fa);
TFileAnalysis TextToFileAnalysis(const QString& text);
QString TagSettingsToText(int itemIndex);
int TextToTagSettings(const QString& text);
QString MP3TagsToWriteToText(int itemIndex);
int TextToMP3TagsToWrite(const QString& text);
QString AACTagsToWriteToText(int itemIndex);
int TextToAACTagsToWrite(const QString& text);

// Window position read from the file, moved back onto the screen.
int ResetWindowLeft(int left, int screenWidth);
int ResetWindowTop(int top, int screenHeight);
// A restored window's rectangle on the screen's available area: no wider or
// taller than the area (never less than 1 pixel), moved in until all of it
// lies on the area. An empty area (no screen known) leaves the rectangle as
// it was. The window shows this and the settings file gets it back.
QRect FitToScreen(const QRect& saved, const QRect& available);
int ClampRowHeight(int rowHeight);     // 12..50
int ClampListFontSize(int size);       // 6..20
int HeaderHeightForFontSize(int size); // 34 from 14 points, else 22

// Reads section MAIN of ap.IniName into the models; nothing when the file
// does not exist (false). Unreadable or malformed content keeps the defaults;
// a file that exists but cannot be read sets s.IniUnreadable.
bool LoadSettingsFromIni(TMainSettings& s, TAppParams& ap, const TSettingsLoadContext& ctx = {});
void LoadSettingsFromIni(const TIniFile& ini, TMainSettings& s, TAppParams& ap, const TSettingsLoadContext& ctx);

// Writes sections MAIN and PROGRESS (when a progress window exists) into
// ap.IniName, keeping every line it does not write. StyleName is written only
// when a style manager exists (activeStyleName set). False when the file
// could not be written, or exists but could not be read (now or at start-up,
// s.IniUnreadable); the old file then stays as it was.
bool SaveSettingsToIni(const TMainSettings& s, const TAppParams& ap, const std::optional<QString>& activeStyleName,
                       const TProgressSettings* progress);
void SaveSettingsToIni(TIniFile& ini, const TMainSettings& s, const TAppParams& ap,
                       const std::optional<QString>& activeStyleName, const TProgressSettings* progress);

// First-run test: true when the file does not exist or MAIN/Left, read as a
// Boolean with the default true, is true.
bool CheckIniFile(const QString& iniName);

// The progress window's keys: Width and CloseAfterConversion.
void LoadProgressSettings(const QString& iniName, TProgressSettings& p);

} // namespace varnello
