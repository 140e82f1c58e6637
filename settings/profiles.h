// Encoder profiles: small INI files holding the encoder settings. The last
// session is one ("__Last.ini"), the user saves and loads others, and the
// profiles in the profiles folder make up the profile list of the main
// window, ordered by their SortIndex and drawn in their own colours.
#pragma once

#include "settings/encodersettings.h"
#include "support/textutil.h"

#include <QString>
#include <QStringList>

#include <vector>

namespace varnello {

class TIniFile;

struct TProfileInfo {
    QString ShortFileName; // file name without directory
    QString DisplayName;   // as stored, escapes not expanded
    double SortIndex = -1;
    QString ProfileType;
    TColor BgColor = 0xFFFFFF;
    TColor FontColor = 0xFFFFFF;
};

// The stored name of an output format ("MP3", "WAV", "extract", "FLAC",
// "OPUS", "AAC", "OGG") and back; a name not known (letter case aside) is MP3.
QString OutputFormatName(TOutputFormat f);
TOutputFormat OutputFormatOfName(const QString& name);

// Writes the encoder settings. The profile type and sort index are accepted
// for the callers' sake and not stored, as profiles saved by the program list
// under their file name. False when the file could not be written (the old
// file then stays whole); keys the program does not write survive.
bool SaveProfile(const QString& fileName, const TEncoderSettings& s, const QString& profileType = QString(),
                 const QString& sortIndex = QString());
void SaveProfile(TIniFile& ini, const TEncoderSettings& s);

// Reads a profile into the settings, every key defaulting to the control's
// current state. False (and nothing changed) when the file does not exist.
bool LoadProfile(const QString& fileName, TEncoderSettings& s, const QString& autoText);
void LoadProfile(const TIniFile& ini, TEncoderSettings& s, const QString& autoText);

// Appends the profile when the file is one of this program and version.
bool AP_AddProfile(const QString& fileName, std::vector<TProfileInfo>& list);

// The order of the profile list: this quicksort decides the order of entries
// with equal SortIndex, so it is kept as it is.
void SortProfiles(std::vector<TProfileInfo>& list);

// Rebuilds the list from the *.ini files directly in profilesDir (sorted by
// name, the last-session profile left out), then orders it.
std::vector<TProfileInfo> GetProfiles(const QString& profilesDir, const QString& lastProfileFile);

// "\n" becomes CR LF and "\t" a tab.
QString ExpandProfileDisplayName(const QString& displayName);

// The combo box items: the two fixed entries, then every display name.
QStringList ProfileComboItems(const std::vector<TProfileInfo>& list, const QString& lastSessionText,
                              const QString& defaultSettingsText);

// After a profile was saved by the dialog: the combo item to select when the
// file went into profilesDir (the new entry, or 0 when it is not listed);
// -1 when it went elsewhere and the list stays as it is.
int SelectionAfterSave(const QString& savedFileName, const QString& profilesDir,
                       const std::vector<TProfileInfo>& rebuiltList);

// What choosing combo item k loads: 0 the last session, 1 the defaults,
// k >= 2 the file of entry k - 2 (entry 0 beyond the list); empty list: none.
struct TProfileChoice {
    enum Kind { LastSession, Defaults, ProfileFile, Nothing } kind = Nothing;
    QString FileName;
};
TProfileChoice ProfileForComboItem(int itemIndex, const std::vector<TProfileInfo>& list, const QString& profilesDir,
                                   const QString& lastProfileFile);

// Colours of one profile list entry (red in the low byte).
struct TProfileItemColors {
    TColor Background = 0;
    TColor Text = 0;
};

// The colour decision for drawing entry itemIndex: style defaults, the
// profile's own colours, the equal-colour guard, the selection colours and
// the darkening of dark styles. windowTextColor stands for the system's
// window text colour of the light styles (a system colour the window
// resolves).
TProfileItemColors ProfileItemColors(const QString& styleName, int itemIndex, const TProfileInfo* profile,
                                     bool selected, TColor windowTextColor = clSysWindowText);

// How an entry is drawn: its colours, the vertical gradient it is filled
// with, the line at the top of its text area while the list is open, and the
// bold "Default encoder settings" entry.
struct TProfileItemLook {
    TProfileItemColors Colors;
    TColor GradientTop = 0;
    TColor GradientBottom = 0;
    TColor Separator = 0;
    bool Bold = false;
};
TProfileItemLook ProfileItemLook(const QString& styleName, int itemIndex, const TProfileInfo* profile, bool selected,
                                 TColor windowTextColor = clSysWindowText);

} // namespace varnello
