// What the widget tests share: a program context in a temporary folder (with
// the shipped language files) and a lookup of controls by object name.
#pragma once

#include "../testenv.h"
#include "appcore/appcontext.h"
#include "ui/mainwindow/mainwindow.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QEventLoop>
#include <QLabel>
#include <QStyleOptionComboBox>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace uikit {

using namespace varnello;

// A control of a window by its object name; fails the test when missing.
template <typename T> T* Child(const QWidget* window, const char* name)
{
    T* child = window->findChild<T*>(QString::fromLatin1(name));
    EXPECT_NE(child, nullptr) << name;
    return child;
}

class UiFixture : public ::testing::Test {
protected:
    std::unique_ptr<TAppContext> ctxHolder = std::make_unique<TAppContext>();
    TAppContext& ctx = *ctxHolder;
    testenv::TempDir tmp;

    void SetUp() override
    {
        InitAppParams(ctx.AppParams, tmp.mkdir("prog"));
        ctx.AppParams.LangDir = QStringLiteral(VARNELLO_SOURCE_DIR "/lang");
    }

    // Loads a shipped language over English, as the options dialog does.
    void LoadLanguage(const QString& iniName)
    {
        ctx.Strings.SetEN();
        ASSERT_TRUE(ctx.Strings.LoadFromFile(ctx.AppParams.LangDir + "/" + iniName));
    }
};

// A control shows whole: it is as wide as it needs (a label its text, a
// button or drop-down its smallest size) and ends inside the area showing it.
inline void ExpectWhole(QWidget* area, const std::string& where)
{
    for (QWidget* c : area->findChildren<QWidget*>()) {
        if (!c->isVisibleTo(area) || c->inherits("QScrollBar"))
            continue;
        if (!qobject_cast<QLabel*>(c) && !qobject_cast<QAbstractButton*>(c) && !qobject_cast<QComboBox*>(c))
            continue;
        const std::string what = where + " " + c->objectName().toStdString() + " " + c->metaObject()->className() +
                                 " " + (qobject_cast<QLabel*>(c) ? qobject_cast<QLabel*>(c)->text().toStdString() : "");
        const auto* label = qobject_cast<QLabel*>(c);
        // A label that breaks its lines needs its longest word across and
        // the height of its lines at the width it has.
        const bool wraps = label && label->wordWrap();
        const int needed = label && !wraps ? c->sizeHint().width() : c->minimumSizeHint().width();
        EXPECT_GE(c->width(), needed) << what;
        if (wraps) {
            EXPECT_GE(c->height(), c->heightForWidth(c->width())) << what;
        }
        const int cRight = c->mapTo(area, QPoint(c->width(), 0)).x();
        EXPECT_LE(cRight, area->width()) << what;
    }
}

// Every entry of a drop-down fits the box's text field when chosen.
inline void ExpectEntriesFit(const QComboBox* box)
{
    QStyleOptionComboBox opt;
    opt.initFrom(box);
    opt.editable = box->isEditable();
    opt.frame = box->hasFrame();
    const QRect field = box->style()->subControlRect(QStyle::CC_ComboBox, &opt, QStyle::SC_ComboBoxEditField, box);
    for (int i = 0; i < box->count(); ++i)
        EXPECT_LE(box->fontMetrics().horizontalAdvance(box->itemText(i)), field.width())
            << box->objectName().toStdString() << ": " << box->itemText(i).toStdString();
}

// Starts the window's batch and runs the event loop until it has finished
// (the window itself returns at once).
inline TBatchResult ConvertAndWait(ui::TMainWindow& w)
{
    TBatchResult result;
    QEventLoop loop;
    QObject::connect(&w, &ui::TMainWindow::batchFinished, &loop, [&](const TBatchResult& r) {
        result = r;
        loop.quit();
    });
    w.actConvertExecute();
    if (w.BatchRunning())
        loop.exec();
    return result;
}

} // namespace uikit
