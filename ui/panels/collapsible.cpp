/*
 * Builds a panel from a bold, flat caption button, a sunken rule and a content frame stacked with
 * no margins. Clicking the caption flips the state through SetExpanded, which shows or hides the
 * frame, turns the arrow and signals only a real change. Callers put their own layout on
 * Content().
 */
#include "ui/panels/collapsible.h"

#include <QFrame>
#include <QToolButton>
#include <QVBoxLayout>

namespace varnello::ui {

TCollapsiblePanel::TCollapsiblePanel(const QString& objectName, QWidget* parent) : QWidget(parent)
{
    setObjectName(objectName);
    header_ = new QToolButton(this);
    // TMetadataPanel looks this button up by the objectName plus "_header" name, so the suffix
    // must stay the same in both places.
    header_->setObjectName(objectName + QStringLiteral("_header"));
    header_->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    header_->setArrowType(Qt::DownArrow);
    header_->setAutoRaise(true);
    header_->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    QFont f = header_->font();
    f.setBold(true);
    header_->setFont(f);
    content_ = new QFrame(this);
    content_->setObjectName(objectName + QStringLiteral("_content"));

    auto* line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);

    auto* box = new QVBoxLayout(this);
    box->setContentsMargins(0, 0, 0, 0);
    box->setSpacing(2);
    box->addWidget(header_);
    box->addWidget(line);
    box->addWidget(content_);
    // The lambda reads expanded_ at click time, so a click always reverses the state most recently
    // set by SetExpanded.
    connect(header_, &QToolButton::clicked, this, [this] { SetExpanded(!expanded_); });
}

void TCollapsiblePanel::SetCaption(const QString& caption)
{
    header_->setText(caption);
}

QString TCollapsiblePanel::Caption() const
{
    return header_->text();
}

void TCollapsiblePanel::SetExpanded(bool expanded)
{
    // Frame visibility and arrow are applied even when the state does not change, so a repeated
    // call still puts them right. ExpandedChanged fires only when the value differs.
    const bool changed = expanded != expanded_;
    expanded_ = expanded;
    content_->setVisible(expanded);
    header_->setArrowType(expanded ? Qt::DownArrow : Qt::RightArrow);
    if (changed)
        emit ExpandedChanged(expanded);
}

} // namespace varnello::ui
