#pragma once

#include "connectors.h"
#include "modules.h"
#include "setupmodel.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QPointer>
#include <QVarLengthArray>

#include <array>
#include <memory>

class BridgeSupervisor;
class Codegen;
class LiveView;
class ProgramJob;
class QAction;
class QActionGroup;
class QComboBox;
class QFile;
class QFileDialog;
class QIODevice;
class QLabel;
class QMenu;
class QMessageBox;
class QTimer;
class Ui_ZintoWindow;
class WindowServices;

// The configurator's only window: the connector panel, the Program button
// with its log, and the Export, Settings and Help menus. It starts the
// bridge while it is built, keeps it running and shows what it reports, and
// ends it when it is closed. Its code is spread over zintowindow*.cpp, each
// file named after the concern it holds.
// The set-up it shows lives in one SetupModel; the widgets show it and the
// bridge is started again whenever its command line for the model changes.

// Where the window keeps its settings (QSettings organisation and application).
extern const char settingsOrganisation[];
extern const char settingsApplication[];
// The settings that a set-up file carries besides the selection: the set-up
// of the next start when no set-up file is opened.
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
    // Fills a connector box once, at start: the module names after the
    // form's first entry ("No Device"); it sets up nothing else.
    void setupCombo(QComboBox *box, QVarLengthArray<QString, 256> names);
    void setupCodegen();
    bool uniqueI2cModules() const;
    QString arduinoPath();
    int sampleRate() const;

    // Set-up files (zintowindow_file.cpp).
    bool openSetupFile(const QString &path);
    // The same after asking about unsaved changes.
    bool replaceSetupWith(const QString &path);
    void restoreLastSetup();
    const Setup &currentSetup() const { return model.setup(); }

protected:
    void closeEvent(QCloseEvent *event) override;

private slots:
    void programClicked();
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

private:
    friend class TestZintoWindow;
    friend class TestWindowBridge;
    friend class TestWindowFile;

    static QString resourcesPath();
    void setupSampleRateMenu();
    QString rateLimit();
    void setupFileMenu();
    QComboBox *connectorBox(const QString &label);
    // The set-up of the settings store: the last one used when no file is opened.
    static Setup storedSetup();
    // Shows the model in the widgets, keeps it for the next start and has
    // the bridge follow it.
    void modelChanged();
    void storeSetup();
    bool maySetupBeReplaced();
    // File dialogs start in the folder the user last chose from (HOME the
    // first time); chooseFile runs one and remembers its folder when one
    // file or folder was chosen.
    QString lastFolder() const;
    bool chooseFile(QFileDialog &dialog);
    // A dialog for a file to write, in folder, with filter (empty: none) and
    // suffix added to a name without one: the chosen path, or empty.
    QString chooseFileToSave(const QString &caption, const QString &folder, const QString &filter,
                             const QString &suffix);
    bool saveSetupFile(const QString &path);
    void rememberSetupFile();
    void updateRecentMenu();
    bool storeSetting(const QString &key, const QVariant &value);
    void settingsNotSaved(const QString &key);
    void appendOutput(QByteArray output);
    void flushOutput();
    void endUpload(const QString &lastLine, bool succeeded);
    void savePdPatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *));
    void appendLog(const QString &lines);

    std::array<QComboBox *, zintoboard::connectorCount> connectorBoxes() const;
    void setupBridgeView();
    void connectBridge();
    QStringList bridgeArguments() const;
    // Starts the bridge again when its command line changed.
    void followModel();
    void refuseSimulation(const QString &reason);
    void restartBridge();
    void selectionChanged(int connector);
    void bridgeRunning(bool running);
    void boardState(const QString &text);
    void announced(int id, const QString &name);
    void clearAnnouncements();
    void showMismatches();
    void editConditioning(int connector);
    // Kept in the set-up as the connector's conditioning.
    void muteConnector(int connector, bool mute);
    // What was exported or copied: the status bar says so this long.
    static constexpr int feedbackMs = 8000;
    static QString conditioningPath();
    void writeConditioningFile();
    void findShapedConnectors();

    // Recording and playing (zintowindow_recording.cpp).
    void setupRecording(QMenu *boardMenu);
    void connectRecording();
    // The Board menu's entries as the model has them.
    void showBoardChoices();
    void actionRecord(bool on);
    void actionPlay(bool on);
    // The set-up as a file for the recording's header.
    void writeRecordingSetup();
    void recordingProgress(double seconds, qint64 bytes, const QString &stopped);
    // why: empty when the user stopped it.
    void stopRecording(const QString &why);
    void stopPlaying(const QString &why);
    // A bridge started anew would replace the file the running one records
    // into: the recording ends first.
    void endRecordingBeforeRestart();
    // The bridge ended by itself: one started again must not replace the
    // recording, nor fail again on the recording it could not play.
    void bridgeEnded();
    void replayEnded(const QString &message, bool fault);
    void offerRecordedSetup(const QJsonObject &header);

    std::unique_ptr<Ui_ZintoWindow> ui;
    Modules modules;
    SetupModel model;
    std::unique_ptr<Codegen> codegen;
    WindowServices *services;
    std::unique_ptr<BridgeSupervisor> oscProcess;
    std::unique_ptr<ProgramJob> programJob;
    QByteArray uploadPartialLine;
    QTimer *logFlush = nullptr;

    std::array<LiveView *, zintoboard::connectorCount> liveViews{};
    // The connector names the board announced since it was opened.
    std::array<QString, zintoboard::connectorCount> boardNames;
    bool boardAnnounced = false;
    QTimer *frameTimer = nullptr;
    // Changes in quick succession (a scroll through a box): one restart.
    QTimer *bridgeRestart = nullptr;
    // Runs while the bridge is silent; it writes a line at least once a second.
    QTimer *bridgeSilence = nullptr;
    QActionGroup *rateGroup = nullptr;
    QAction *simulateAction = nullptr;
    QAction *recordAction = nullptr;
    QAction *playAction = nullptr;
    QAction *loopAction = nullptr;
    QLabel *bridgeLabel = nullptr;
    QLabel *boardLabel = nullptr;
    QLabel *rateLabel = nullptr;
    QLabel *errorsLabel = nullptr;
    QLabel *midiLabel = nullptr;
    QLabel *recordingLabel = nullptr;
    qint64 lastMessages = 0;
    std::array<qint64, zintoboard::connectorCount> lastSensorMessages{};
    QString lastBridgeError;
    QMenu *menuFile = nullptr;
    QMenu *menuRecent = nullptr;
    QJsonObject setupExtras; // fields of the opened file this version does not read
    // Where the bridge reads the conditioning; empty when it could not be written.
    QString conditioningFile;
    QJsonObject conditioningWritten;
    bool conditioningUnwritable = false; // and the user was told
    // Where the set-up of a recording's header was written; empty when it
    // could not be.
    QString recordingSetupFile;
    // The latest the bridge said about the recording.
    double recordedSeconds = 0;
    qint64 recordedBytes = 0;
    // The played recording whose set-up was offered: once while it plays.
    QString offeredFor;
    QPointer<QMessageBox> switchQuestion;
    // A settings store that cannot be written is reported once.
    bool settingsWarned = false;
    // Connectors with conditioning for their module: their live views show
    // the values as read beside the values as sent.
    std::array<bool, zintoboard::connectorCount> shaped{};
};
