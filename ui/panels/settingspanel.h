// The settings column at the right of the main window: its button strip
// and the four folding panels (output, profile, audio, additional). The
// widgets are bound to the core's settings structs; which of them are usable
// is decided by InitControlsRules and only applied here.
#pragma once

#include "appcore/controlrules.h"
#include "settings/settingsfile.h"

#include <QWidget>

#include <functional>

class QCheckBox;
class QComboBox;
class QLabel;
class QPushButton;
class QSlider;
class QSpinBox;
class QToolButton;
class QGroupBox;
class QScrollArea;

namespace varnello::ui {

class TCollapsiblePanel;
class TMainActions;

class TSettingsPanel : public QWidget {
    Q_OBJECT

public:
    TSettingsPanel(TMainActions& actions, QWidget* parent = nullptr);

    void LoadFrom(const TMainSettings& s);
    void StoreTo(TMainSettings& s) const;
    // The parts of the controls the enable rules read.
    void FillRuleInput(TControlRuleInput& in) const;
    void ApplyRules(const TControlRules& r);
    // Outside the custom mode the greyed folder box shows modeFolder, the
    // folder the chosen mode writes to; the custom folder is kept aside
    // meanwhile (StoreTo still gives it) and comes back with the custom mode.
    void ShowOutDirOfMode(bool custom, const QString& modeFolder);
    void SetLang(const TAppStrings& S);

    // The text about MP3 bitrates that the "Info" button beside the bitrate
    // opens; the button is usable only while the file exists.
    void SetBitrateInfoFile(const QString& fileName);
    // Opens a file with the desktop's program for it (tests put their own in).
    std::function<void(const QString&)> OpenPath;

    // The profile list (its items and colours come from the window).
    QComboBox* ProfileList() const { return cbProfileNew_; }
    // The audio track choice (its items follow the selected file): the
    // automatic entry, the file's streams, and "All audio tracks" last.
    QComboBox* AudioTrackList() const { return cbAudioTrackNo_; }
    // Puts the automatic entry and the given streams' items in, "All audio
    // tracks" after them, and selects what e says.
    void SetAudioTrackItems(const QStringList& items, const TEncoderSettings& e);
    // The track choice as it stands (AudioTrack, AllAudioTracks).
    void StoreAudioTrackChoice(TEncoderSettings& e) const;

    // Folding: the whole column (to a narrow strip) and the four panels.
    bool IsCollapsed() const { return collapsed_; }
    void SetCollapsed(bool collapsed);
    void ExpandAll(bool expanded);
    // Shows the column and unfolds only panel index (0 output ... 3 additional).
    void ShowOnly(int index);

signals:
    // A control the enable rules read changed (InitCtrls).
    void RulesInputChanged();
    void CollapsedChanged(bool collapsed);

protected:
    bool eventFilter(QObject* watched, QEvent* e) override;

private:
    void BuildOutput();
    void BuildProfile();
    void BuildAudio();
    void BuildAdditional();
    void UpdateVolumeLabel();
    void ShowLoudnessPreset();
    void FillItemLists();
    void UpdateExpanderHint();
    int ExpandedMinimumWidth() const;

    TMainActions& actions_;
    bool collapsed_ = false;
    TControlTexts texts_; // the language texts of the list items
    QString showHint_;
    QString hideHint_;
    QWidget* strip_;
    QToolButton* btnExpander_;
    QList<QToolButton*> stripButtons_;
    QScrollArea* scroll_;
    QList<TCollapsiblePanel*> panels_; // output, profile, audio, additional

    // Output
    QLabel* lblOutDirMode_;
    QComboBox* cbOutDirMode_;
    QComboBox* cbOutDir_;
    QString customOutDir_;           // the custom folder while another mode's is shown
    bool showingModeFolder_ = false;
    QToolButton* btnEditOutputDirList_;
    QToolButton* btnBrowseOutDir_;
    QPushButton* btnExplore_;
    QLabel* lblIfOutputExists_;
    QComboBox* cbOutputExists_;
    QCheckBox* chKeepDates_;
    // Profile
    QComboBox* cbProfileNew_;
    QPushButton* btnLoadSelectedProfile_;
    // Audio
    QLabel* lblOutputFormat_;
    QComboBox* cbOutputFormat_;
    QLabel* lblBitrateMode_;
    QComboBox* cbBitrateMode_;
    QLabel* lblLamePreset_;
    QComboBox* cbPresets_;
    QLabel* lblAudioBitrate_;
    QComboBox* cbAudioBitrate_;
    QLabel* lblAudioKbps_;
    QToolButton* btnBitrateInfo_;
    QString bitrateInfoFile_;
    QLabel* lblAudioSampling_;
    QComboBox* cbAudioSampling_;
    QLabel* lblAudioHz_;
    QLabel* lblAudioChannels_;
    QComboBox* cbAudioChannels_;
    QLabel* lblFlacCompression_;
    QSpinBox* udFlacCompression_;
    QLabel* lblOpusBitrate_;
    QComboBox* cbOpusBitrate_;
    QLabel* lblOpusKbps_;
    QCheckBox* chOpusVbr_;
    QLabel* lblAacBitrate_;
    QComboBox* cbAacBitrate_;
    QLabel* lblAacKbps_;
    QLabel* lblVorbisQuality_;
    QSpinBox* udVorbisQuality_;
    QGroupBox* gbAudioTrackNo_;
    QComboBox* cbAudioTrackNo_;
    void SelectAudioTrack(const TEncoderSettings& e);
    QLabel* lblAudioVolume_;
    QSlider* tbAudioVolume_;
    QLabel* lblAudioVolumeInfo_;
    QCheckBox* chNormalizeLoudness_;
    QLabel* lblLoudnessTarget_;
    QComboBox* cbLoudnessTarget_;
    QSpinBox* udLoudnessTarget_;
    QString loudnessNotForCopy_;
    QLabel* lblCoverArt_;
    QComboBox* cbCoverArt_;
    QSpinBox* udCoverFramePercent_;
    // Additional
    QLabel* lblAfterConversion_;
    QComboBox* cbAfterConversion_;
    QGroupBox* gbTimeRange_;
    QCheckBox* chTimeStart_;
    QCheckBox* chTimeEnd_;
    QList<QSpinBox*> timeStart_; // h, m, s, ms
    QList<QSpinBox*> timeEnd_;
    QList<QLabel*> timeUnitLabels_;
};

} // namespace varnello::ui
