#pragma once

#include "bridgecommand.h"
#include "connectors.h"
#include "modules.h"
#include "setupmodel.h"
#include "statusvalues.h"

#include <QJsonObject>
#include <QMainWindow>
#include <QVarLengthArray>

#include <array>
#include <memory>
#include <vector>

class BridgeStatusBar;
class BridgeSupervisor;
class Codegen;
class ConnectorPanel;
class FileChooser;
class LiveView;
class ProgramJob;
class QAction;
class QActionGroup;
class QComboBox;
class QIODevice;
class QMenu;
class QStackedWidget;
class QTabBar;
class QTimer;
class RecordingControls;
class Ui_ZintoWindow;
class WindowServices;

// The configurator's only window: its menus, the Program button with its
// log, and the wiring between the set-up model, the bridge and the pieces
// that show them (the connector panel, the bridge's status bar, the
// recording controls). It starts the bridge while it is built, keeps it
// running and ends it when it is closed. Its own code is spread over
// zintowindow*.cpp, each file named after the concern it holds.
// The set-up it shows lives in one SetupModel; the widgets show it and the
// bridge is started again whenever its command line for the model changes.
class ZintoWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Without services the window uses the real desktop (message boxes,
    // file dialogs, serial ports); tests pass their own.
    explicit ZintoWindow(QWidget *parent = nullptr, WindowServices *services = nullptr);
    ~ZintoWindow() override;

    void startZintoOsc();
    // Fills a connector box once, at start: the module names after its
    // first entry ("No Device"); it sets up nothing else.
    void setupCombo(QComboBox *box, QVarLengthArray<QString, 256> names);
    // The current tab's board, with its name, for the sketch; every board
    // for the receivers.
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
    void showEvent(QShowEvent *event) override;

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
    void actionOscQuery();
    void actionNew();
    void actionOpen();
    void actionSave();
    void actionSaveAs();
    void actionQuit();
    void actionAddBoard();
    void actionRenameBoard();
    void actionRemoveBoard();
    void actionBoardPort();

private:
    friend class TestZintoWindow;
    friend class TestWindowBridge;
    friend class TestWindowFile;

    // One tab per board of the set-up: its connector panel, and what its
    // board announced since it was opened.
    struct BoardTab
    {
        ConnectorPanel *panel = nullptr;
        // The connector names the board announced.
        std::array<QString, zintoboard::connectorCount> announced;
        bool anyAnnounced = false;
        // Connectors with conditioning for their module: their live views
        // show the values as read beside the values as sent.
        std::array<bool, zintoboard::connectorCount> shaped{};
        // Its messages per connector at the last counts, for the rates.
        std::array<qint64, zintoboard::connectorCount> lastMessages{};
    };

    static QString resourcesPath();
    // Boards (zintowindow_boards.cpp).
    void setupPanel();
    void setupBoardMenu(QMenu *boardMenu);
    void addPanel();
    // As many tabs as the set-up has boards, each titled with its board's
    // name; the tab bar shows unless there is one unnamed board.
    void followBoards();
    int currentBoard() const;
    int boardOf(const ConnectorPanel *panel) const;
    // The tab a status line's board belongs to (board: its name, empty for
    // an unnamed board); -1 for a board of no tab.
    int tabOfBoard(const QString &board) const;
    // Asks for a name for board b (boardCount(): a new board); false when
    // the user cancelled. nameless: an empty name is taken where the
    // set-up's rule allows it.
    bool askBoardName(int b, const QString &question, QString *name, bool nameless);
    // No larger than the screen's available area, frame included.
    void fitToScreen();
    void setupSampleRateMenu();
    QString rateLimit();
    void setupFileMenu();
    // Shows the model in the widgets, keeps it for the next start and has
    // the bridge follow it.
    void modelChanged();
    void storeSetup();
    bool maySetupBeReplaced();
    bool saveSetupFile(const QString &path);
    void rememberSetupFile();
    void updateRecentMenu();
    // what: the setting in words.
    void settingsNotSaved(const QString &what);
    void appendOutput(QByteArray output);
    void flushOutput();
    void endUpload(const QString &lastLine, bool succeeded);
    void savePdPatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *));
    void appendLog(const QString &lines);
    // The whole sentence goes to the log once it applies; the status bar
    // shows brief (timeoutMs 0: until replaced).
    void advise(const QString &sentence, const QString &brief, int timeoutMs = 0);

    void setupBridgeView();
    void connectBridge();
    QStringList bridgeArguments() const;
    // Starts the bridge again when its command line changed.
    void followModel();
    void restartBridge();
    void selectionChanged(int board, int connector);
    void bridgeRunning(bool running);
    void announced(int board, int id, const QString &name);
    void showValues(int board, int id, const StatusValues &values, const StatusValues &raw);
    void clearAnnouncements();
    void showMismatches();
    // Said once each time the selection comes to hold one I2C module twice.
    void showDuplicateI2c();
    void showBoardChoices();
    void editConditioning(int board, int connector);
    // Kept in the set-up as the connector's conditioning.
    void muteConnector(int board, int connector, bool mute);
    // What was exported or copied: the status bar says so this long.
    static constexpr int feedbackMs = 8000;
    void writeConditioningFile();
    void findShapedConnectors();

    std::unique_ptr<Ui_ZintoWindow> ui;
    Modules modules;
    SetupModel model;
    // A setting of this computer beside the set-up, kept in the store.
    BridgeCommand::OscQuery oscQuery;
    std::unique_ptr<Codegen> codegen;
    WindowServices *services;
    std::unique_ptr<BridgeSupervisor> oscProcess;
    std::unique_ptr<ProgramJob> programJob;
    std::unique_ptr<FileChooser> files;
    QByteArray uploadPartialLine;
    QTimer *logFlush = nullptr;

    QTabBar *boardTabs = nullptr;
    QStackedWidget *boardPages = nullptr;
    std::vector<BoardTab> tabs;
    BridgeStatusBar *bridgeStatus = nullptr;
    RecordingControls *recording = nullptr;
    // The first board's views, as a set-up of one board has them.
    std::array<LiveView *, zintoboard::connectorCount> liveViews{};
    // The advice about them that the log holds now.
    QString mismatchSaid;
    bool duplicateSaid = false;
    QTimer *frameTimer = nullptr;
    // Changes in quick succession (a scroll through a box): one restart.
    QTimer *bridgeRestart = nullptr;
    QActionGroup *rateGroup = nullptr;
    QAction *simulateAction = nullptr;
    std::array<qint64, zintoboard::connectorCount> lastSensorMessages{};
    QString lastBridgeError;
    QMenu *menuFile = nullptr;
    QMenu *menuRecent = nullptr;
    QJsonObject setupExtras; // fields of the opened file this version does not read
    // Where the bridge reads the conditioning; empty when it could not be written.
    QString conditioningFile;
    QJsonObject conditioningWritten;
    bool conditioningUnwritable = false; // and the user was told
    // A settings store that cannot be written is reported once.
    bool settingsWarned = false;
    // Shown once already: later showings keep the size the user gave it.
    bool fitted = false;
    QAction *renameBoardAction = nullptr;
    QAction *removeBoardAction = nullptr;
};
