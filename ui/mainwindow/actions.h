// Every command of the main window as a named action. Menus, the toolbar,
// context menus and shortcuts all use these objects, so a command has one
// caption, one shortcut, one icon and one enabled state wherever it appears.
#pragma once

#include "lang/appstrings.h"

#include <QAction>
#include <QHash>
#include <QObject>
#include <QString>

namespace varnello::ui {

class TMainActions : public QObject {
    Q_OBJECT

public:
    explicit TMainActions(QObject* parent = nullptr);

    // The action of a command ("actConvert"); every name below exists.
    QAction* get(const QString& name) const;
    QAction* operator[](const char* name) const { return get(QString::fromLatin1(name)); }
    const QList<QAction*>& all() const { return ordered_; }

    // Captions and hints from the string table.
    void Retranslate(const TAppStrings& strings);

private:
    QHash<QString, QAction*> byName_;
    QList<QAction*> ordered_;
};

} // namespace varnello::ui
