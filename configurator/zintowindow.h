#pragma once

#include "modules.h"
#include "setup.h"

#include <QJsonObject>

#include <QMainWindow>
#include <QProcess>
#include <QVarLengthArray>

#include <memory>

class Codegen;
class QComboBox;
class QMenu;
class QIODevice;
class Ui_ZintoWindow;
class WindowServices;

// The configurator's only window: the connector panel, the Program button
// with its log, and the Export, Settings and Help menus. It starts the
// bridge while it is built and kills it when it is closed. Spread over files
// by concern: zintowindow.cpp (construction, panel, bridge),
// zintowindow_program.cpp (board programming, IDE path) and
// zintowindow_export.cpp (Export and Help menus), zintowindow_file.cpp
// (File menu and set-up files).
// Where the window keeps its settings (QSettings organisation and application).
extern const char settingsOrganisation[];
extern const char settingsApplication[];

class ZintoWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Without services the window uses the real desktop (message boxes,
    // file dialogs, serial ports); tests pass their own.
    explicit ZintoWindow(QWidget *parent = nullptr, WindowServices *services = nullptr);
    ~ZintoWindow() override;

    void startZintoOsc();
    void setupCombo(QComboBox *box, QVarLengthArray<QString, 256> names);
    void setupCodegen();
    bool uniqueI2cModules();
    QString arduinoPath();

    // Set-up files (zintowindow_file.cpp).
    bool openSetupFile(const QString &path);
    // The same after asking about unsaved changes.
    bool replaceSetupWith(const QString &path);
    void restoreLastSetup();
    Setup currentSetup();

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void programClicked();
    void readyReadStandardOutput();
    void readyReadStandardError();
    void finished(int exitCode, QProcess::ExitStatus exitStatus);
    void actionArduino();
    void actionSavePd();
    void actionSavePdVanilla();
    void actionClipboard();
    void actionSupercollider();
    void actionPath();
    void actionDocumentation();
    void actionAbout();
    void actionNew();
    void actionOpen();
    void actionSave();
    void actionSaveAs();
    void actionQuit();
    void updateTitle();

private:
    friend class TestZintoWindow;

    static QString resourcesPath();
    void setupFileMenu();
    QComboBox *connectorBox(const QString &label);
    void applySetup(const Setup &setup);
    bool isSetupModified();
    bool maySetupBeReplaced();
    bool saveSetupFile(const QString &path);
    void rememberSetupFile();
    void updateRecentMenu();
    bool storeSetting(const QString &key, const QVariant &value);
    void settingsNotSaved(const QString &key);
    bool writeSketch();
    QStringList pinsShared();
    void appendOutput(QByteArray output);
    void endUpload(const QString &lastLine);
    void savePdPatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *));

    std::unique_ptr<Ui_ZintoWindow> ui;
    Modules modules;
    std::unique_ptr<Codegen> codegen;
    WindowServices *services;
    std::unique_ptr<QProcess> oscProcess;
    std::unique_ptr<QProcess> uploadProcess;
    QMenu *menuFile = nullptr;
    QMenu *menuRecent = nullptr;
    QString setupPath;     // empty for a set-up never saved
    Setup savedSetup;      // as last opened or saved, for the unsaved mark
    QJsonObject setupExtras; // fields of the opened file this version does not read
};
