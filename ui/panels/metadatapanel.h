// The metadata panel under the file list: the metadata mode, the custom tag
// fields and the tag choices, bound to the core's tag settings and fields.
#pragma once

#include "appcore/controlrules.h"
#include "convert/tagging.h"
#include "settings/settingsfile.h"

#include "ui/panels/collapsible.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QScrollArea;
class QToolButton;

namespace varnello::ui {

class TMainActions;

class TMetadataPanel : public TCollapsiblePanel {
    Q_OBJECT

public:
    TMetadataPanel(TMainActions& actions, QWidget* parent = nullptr);

    void LoadFrom(const TTagSettings& s);
    void StoreTo(TTagSettings& s) const;
    TTagFields Fields() const;
    void SetFields(const TTagFields& f);
    void FillRuleInput(TControlRuleInput& in) const;
    // The enable rules and the caption "Metadata - <mode>".
    void ApplyRules(const TControlRules& r, const QString& panelCaption);
    void SetLang(const TAppStrings& S);
    void SetGenres(const QStringList& genres);
    // "<-FN": the title becomes the file-name placeholder.
    void PutFileNamePlaceholder();

signals:
    void RulesInputChanged();

protected:
    void resizeEvent(QResizeEvent* e) override;

private:
    void FitHeight();

    TMainActions& actions_;
    QScrollArea* scroll_;
    QWidget* fields_;
    QComboBox* cbTagSettings_;
    QLabel* lblTagSettings_;
    QLabel* lblArtist_;
    QLabel* lblAlbum_;
    QLabel* lblTitle_;
    QLabel* lblYear_;
    QLabel* lblTrackNo_;
    QLabel* lblTagNoSep_;
    QLabel* lblTagGenre_;
    QLabel* lblTagComment_;
    QLabel* lblMP3TagsToWrite_;
    QLabel* lblAACTagsToWrite_;
    QLineEdit* edTagArtist_;
    QLineEdit* edTagAlbum_;
    QLineEdit* edTagTitle_;
    QLineEdit* edTagYear_;
    QLineEdit* edTagTrackNo_;
    QLineEdit* edTagTrackNo2_;
    QComboBox* cbTagGenres_;
    QPlainTextEdit* meTagComment_;
    QToolButton* btnTagFileName_;
    QCheckBox* chTagAddEncoderInfo_;
    QCheckBox* chTagAutoNumbering_;
    QComboBox* cbMP3TagsToWrite_;
    QComboBox* cbAACTagsToWrite_;
};

} // namespace varnello::ui
