#pragma once

#include "modules.h"
#include "programbutton.h"
#include "setupmodel.h"

#include <QMainWindow>

#include <memory>

class BoardTabs;
class BridgeLink;
class BridgeStatusBar;
class Codegen;
class FileChooser;
class ProgramJob;
class QAction;
class QActionGroup;
class RecordingControls;
class SetupFiles;
class Ui_ZintoWindow;
class WindowLog;
class WindowServices;

// The configurator's only window: its menus, the Program button, and the
// wiring between the set-up model and the parts that show it or act on it:
// the boards' pages (BoardTabs), the link to the bridge (BridgeLink), the
// set-up's files, the log, the bridge's status bar and the recording
// controls. It starts the bridge while it is built, keeps it running and
// ends it when it is closed. The set-up it shows lives in one SetupModel.
class ZintoWindow : public QMainWindow
{
    Q_OBJECT

public:
    // Without services the window uses the real desktop (message boxes,
    // file dialogs, serial ports); tests pass their own.
    explicit ZintoWindow(QWidget *parent = nullptr, WindowServices *services = nullptr);
    ~ZintoWindow() override;

    SetupModel &setupModel() { return model; }
    const Setup &currentSetup() const { return model.setup(); }
    BoardTabs *boards() const { return boardTabs; }
    BridgeLink *bridge() const { return link.get(); }
    SetupFiles *setupFiles() const { return files; }
    const ProgramJob &programJob() const { return programButton->job(); }
    // The sketch and the receivers of the set-up as it is now: the current
    // tab's board, with its name, for the sketch; every board for the
    // receivers.
    Codegen &setupCodegen();

protected:
    void closeEvent(QCloseEvent *event) override;
    void showEvent(QShowEvent *event) override;

private slots:
    void programClicked();
    void actionPath();
    void actionDocumentation();
    void actionAbout();
    void actionSimulate(bool on);
    void actionOscOutput();
    void actionOscQuery();

private:
    static QString resourcesPath();
    // No larger than the screen's available area, frame included.
    void fitToScreen();
    void setupMenus();
    void setupBoardMenus();
    void connectBridge();
    // For the current selection at its rate: empty when the board keeps it
    // and no ranger holds it up.
    QString rateLimit();
    // Shows the model in the widgets, keeps it for the next start and has
    // the bridge follow it.
    void modelChanged();
    void moduleChosen(int board, int connector, const Module &module);
    // what: the setting in words.
    void settingsNotSaved(const QString &what);
    // The whole sentence goes to the log once it applies; the status bar
    // shows brief (timeoutMs 0: until replaced).
    void advise(const QString &sentence, const QString &brief, int timeoutMs = 0);
    // Said once each when it comes true: boards that announced other modules
    // than their boxes show, one I2C module twice.
    void showMismatches();
    void showDuplicateI2c();
    // What the window did: the status bar says so this long.
    static constexpr int feedbackMs = 8000;

    std::unique_ptr<Ui_ZintoWindow> ui;
    Modules modules;
    SetupModel model;
    std::unique_ptr<Codegen> codegen;
    WindowServices *services;
    std::unique_ptr<FileChooser> chooser;
    WindowLog *log = nullptr;
    ProgramButton *programButton = nullptr;
    BoardTabs *boardTabs = nullptr;
    BridgeStatusBar *bridgeStatus = nullptr;
    RecordingControls *recording = nullptr;
    SetupFiles *files = nullptr;
    std::unique_ptr<BridgeLink> link;
    // The advice about them that the log holds now.
    QString mismatchSaid;
    bool duplicateSaid = false;
    QActionGroup *rateGroup = nullptr;
    QAction *simulateAction = nullptr;
    QAction *renameBoardAction = nullptr;
    QAction *removeBoardAction = nullptr;
    // A settings store that cannot be written is reported once.
    bool settingsWarned = false;
    // Shown once already: later showings keep the size the user gave it.
    bool fitted = false;
};
