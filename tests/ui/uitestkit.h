// What the widget tests share: a program context in a temporary folder (with
// the shipped language files) and a lookup of controls by object name.
#pragma once

#include "../testenv.h"
#include "appcore/appcontext.h"
#include "ui/mainwindow/mainwindow.h"

#include <QEventLoop>
#include <QWidget>

#include <gtest/gtest.h>

#include <memory>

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
