#pragma once

#include <QJsonObject>
#include <QObject>

class FileChooser;
class QMenu;
class QWidget;
class SetupModel;
class WindowServices;

// The set-up's files: opening, saving, the recent ones in their menu, and
// the question about unsaved changes before the set-up is replaced. A file
// that cannot be read as a set-up changes nothing; fields of an opened file
// that this version does not read are written back as they were.
class SetupFiles : public QObject
{
    Q_OBJECT

public:
    // window: the parent of the messages and questions; recent: the menu
    // that lists the recent set-ups.
    SetupFiles(SetupModel &model, WindowServices *services, FileChooser *files, QMenu *recent, QWidget *window);

    // False when it could not be opened (and the user was told why); a
    // set-up whose conditioning the bridge would refuse is not opened either.
    bool open(const QString &path);
    // The same after asking about unsaved changes.
    bool replaceWith(const QString &path);
    // The set-up last opened or saved, if its file is still there.
    void restoreLast();
    // False when the user keeps the unsaved set-up (Cancel, or a save that
    // did not happen).
    bool maySetupBeReplaced();

    // New, Open, Save and Save As, then the recent set-ups' menu.
    void addTo(QMenu *fileMenu, QMenu *recentMenu);
    void newSetup();
    void chooseAndOpen();
    void save();
    void saveAs();

signals:
    // A set-up file was opened.
    void opened();
    // what: the setting in words.
    void settingsNotSaved(const QString &what);

private:
    bool saveTo(const QString &path);
    void remember();
    void updateRecentMenu();

    SetupModel &model;
    WindowServices *services;
    FileChooser *files;
    QMenu *recent;
    QWidget *window;
    QJsonObject extras; // fields of the opened file this version does not read
};
