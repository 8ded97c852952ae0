#pragma once

#include <QString>

#include <functional>

class QWidget;
class WindowServices;

// The window's file dialogs: each starts where the last chosen file or
// folder was (HOME the first time) and remembers the place of what is
// chosen. Every method returns the chosen path, or empty when cancelled.
class FileChooser
{
public:
    // notSaved is told, in words, what the settings store could not keep.
    FileChooser(QWidget *parent, WindowServices *services, std::function<void(const QString &)> notSaved);

    QString open(const QString &caption, const QString &filter);
    // suffix is added to a name without one; folder empty: the last folder.
    QString save(const QString &caption, const QString &filter, const QString &suffix,
                 const QString &folder = QString());
    QString folder(const QString &caption);

private:
    QWidget *parent;
    WindowServices *services;
    std::function<void(const QString &)> notSaved;
};
