#pragma once

#include "modules.h"

#include <QMainWindow>
#include <QProcess>
#include <QVarLengthArray>

#include <memory>

class Codegen;
class QComboBox;
class QIODevice;
class Ui_ZintoWindow;
class WindowServices;

// The configurator's only window: the connector panel, the Program button
// with its log, and the Export, Settings and Help menus. It starts the
// bridge while it is built and kills it when it is closed. Spread over files
// by concern: zintowindow.cpp (construction, panel, bridge),
// zintowindow_program.cpp (board programming, IDE path) and
// zintowindow_export.cpp (Export and Help menus).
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

private:
    friend class TestZintoWindow;

    static QString resourcesPath();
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
};
