#pragma once

#include "modules.h"
#include "uploadprocess.h"
#include "setup.h"

#include <QJsonObject>

#include <QJsonObject>
#include <QMainWindow>
#include <QProcess>
#include <QVarLengthArray>

#include <array>
#include <memory>

class BridgeSupervisor;
class Codegen;
class LiveView;
class QAction;
class QComboBox;
class QFile;
class QIODevice;
class QLabel;
class QMenu;
class QTimer;
class Ui_ZintoWindow;
class WindowServices;

// The configurator's only window: the connector panel, the Program button
// with its log, and the Export, Settings and Help menus. It starts the
// bridge while it is built, keeps it running and shows what it reports, and
// ends it when it is closed. Spread over files by concern: zintowindow.cpp
// (construction, panel), zintowindow_bridge.cpp (the bridge, its status
// bar, the live views, the simulated board, the OSC destinations, the
// conditioning),
// zintowindow_program.cpp (board programming, IDE path),
// zintowindow_export.cpp (Export and Help menus), zintowindow_rate.cpp
// (the sample rate setting) and zintowindow_file.cpp (File menu and set-up
// files).
// Where the window keeps its settings (QSettings organisation and application).
extern const char settingsOrganisation[];
extern const char settingsApplication[];
// The settings that a set-up file carries besides the selection.
extern const char sampleRateKey[];
extern const char destinationsKey[];
extern const char conditioningKey[];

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
    int sampleRate();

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
    void actionSimulate(bool on);
    void actionOscOutput();
    void actionNew();
    void actionOpen();
    void actionSave();
    void actionSaveAs();
    void actionQuit();
    void updateTitle();

private:
    friend class TestZintoWindow;
    friend class TestWindowBridge;

    static QString resourcesPath();
    void setupSampleRateMenu();
    QString rateLimit();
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
    void flushOutput();
    void endUpload(const QString &lastLine);
    void savePdPatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *));
    void cancelUpload();
    void appendLog(const QString &lines);

    std::array<QComboBox *, 16> connectorBoxes() const;
    void setupBridgeView();
    void connectBridge();
    QStringList bridgeArguments() const;
    QStringList destinations() const;
    void restartBridge();
    void selectionChanged(int connector);
    void bridgeRunning(bool running);
    void boardState(const QString &text);
    void announced(int id, const QString &name);
    void clearAnnouncements();
    void showMismatches();
    void editConditioning(int connector);
    QJsonObject conditioning() const;
    // Keeps the configuration with the settings and hands it to the bridge:
    // a rewritten file, or a restart when the arguments change (--midi).
    void setConditioning(const QJsonObject &configuration);
    static QString conditioningPath();
    void writeConditioningFile();
    void findShapedConnectors();

    std::unique_ptr<Ui_ZintoWindow> ui;
    Modules modules;
    std::unique_ptr<Codegen> codegen;
    WindowServices *services;
    std::unique_ptr<BridgeSupervisor> oscProcess;
    std::unique_ptr<UploadProcess> uploadProcess;
    bool uploadCancelled = false;
    QByteArray uploadPartialLine;
    QTimer *logFlush = nullptr;

    std::array<LiveView *, 16> liveViews{};
    // The connector names the board announced since it was opened.
    std::array<QString, 16> boardNames;
    bool boardAnnounced = false;
    QTimer *frameTimer = nullptr;
    QTimer *simulationRestart = nullptr;
    QAction *simulateAction = nullptr;
    QLabel *bridgeLabel = nullptr;
    QLabel *boardLabel = nullptr;
    QLabel *rateLabel = nullptr;
    QLabel *errorsLabel = nullptr;
    qint64 lastMessages = 0;
    QString lastBridgeError;
    QMenu *menuFile = nullptr;
    QMenu *menuRecent = nullptr;
    QString setupPath;     // empty for a set-up never saved
    Setup savedSetup;      // as last opened or saved, for the unsaved mark
    QJsonObject setupExtras; // fields of the opened file this version does not read
    // Whether the bridge gets --config: the file was written.
    bool conditioningWritten = false;
    // Connectors with conditioning for their module: their live views show
    // the values as read beside the values as sent.
    std::array<bool, 16> shaped{};
};
