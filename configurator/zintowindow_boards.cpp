#include "zintowindow.h"

#include "boardname.h"
#include "connectorpanel.h"
#include "liveview.h"
#include "plotwindow.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QComboBox>
#include <QInputDialog>
#include <QMenu>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabBar>
#include <QStackedWidget>
#include <QVBoxLayout>

// The boards' panels, one page each, take the place the one connector panel
// had, and a tab bar above them shows the boards' names. A tab bar apart
// from the pages (not a tab widget, whose frame and size hint are its own)
// leaves one unnamed board's window as it was: the panel, on a page of the
// same size, and no tab bar.
void ZintoWindow::setupPanel()
{
    boardTabs = new QTabBar;
    boardTabs->setObjectName("boardTabs");
    boardTabs->setDocumentMode(true);
    boardTabs->setExpanding(false);
    boardTabs->hide();
    boardPages = new QStackedWidget;
    boardPages->setObjectName("boardPages");
    ui->verticalLayout_2->insertWidget(0, boardPages);
    ui->verticalLayout_2->insertWidget(0, boardTabs);
    // The page, the menus and the boxes follow the board in view.
    connect(boardTabs, &QTabBar::currentChanged, this, &ZintoWindow::modelChanged);
    addPanel();
}

// A panel's boxes in table order, each offering the modules of its kind, and
// its views wired to the window by the panel, whose place among the tabs may
// change.
void ZintoWindow::addPanel()
{
    auto *panel = new ConnectorPanel;
    auto offered = [this](zintoboard::Kind kind) {
        switch (kind) {
        case zintoboard::Kind::Analog:
            return modules.analogSensors();
        case zintoboard::Kind::Digital:
            return modules.digitalSensors();
        case zintoboard::Kind::I2c:
            return modules.i2cSensors();
        case zintoboard::Kind::Uart:
            break;
        }
        return modules.uartSensors();
    };
    for (int k = 0; k < zintoboard::connectorCount; ++k)
        setupCombo(panel->box(k), offered(zintoboard::connectors[k].kind));
    panel->fitToModules(modules);
    tabs.push_back(BoardTab{panel, {}, false, {}});
    {
        // A first tab becomes the current one: the window follows the model
        // once the tab is whole.
        const QSignalBlocker blocker(boardTabs);
        boardTabs->addTab(QString());
        boardPages->addWidget(panel);
    }
    liveViews = tabs.front().panel->liveViews();

    connect(panel, &ConnectorPanel::selectionChanged, this,
            [this, panel](int k) { selectionChanged(boardOf(panel), k); });
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        LiveView *view = panel->view(k);
        connect(view, &LiveView::conditioningRequested, this,
                [this, panel, k] { editConditioning(boardOf(panel), k); });
        connect(view, &LiveView::muteRequested, this,
                [this, panel, k](bool mute) { muteConnector(boardOf(panel), k, mute); });
        connect(view, &LiveView::addressCopied, this, [this](const QString &address) {
            statusBar()->showMessage(tr("OSC address copied: %1").arg(address), feedbackMs);
        });
        connect(view, &LiveView::largerPlotRequested, this, [this, panel, k, view] {
            const QString board = model.setup().boardName(boardOf(panel));
            const QString connector = tr("%1: %2").arg(Setup::connectorLabels()[k], panel->box(k)->currentText());
            const QString title = board.isEmpty() ? connector : tr("%1, %2").arg(board, connector);
            (new PlotWindow(view, title, view->channelLabels(), this))->show();
        });
    }
}

// The tabs' signals wait: a tab that goes changes the current one, which
// would show the model through tabs half followed.
void ZintoWindow::followBoards()
{
    const QSignalBlocker blocker(boardTabs);
    const Setup &setup = model.setup();
    while (int(tabs.size()) < setup.boardCount())
        addPanel();
    while (int(tabs.size()) > setup.boardCount()) {
        boardTabs->removeTab(boardTabs->count() - 1);
        delete tabs.back().panel;
        tabs.pop_back();
    }
    liveViews = tabs.front().panel->liveViews();
    for (int b = 0; b < setup.boardCount(); ++b) {
        boardTabs->setTabText(b, setup.boardName(b));
        for (LiveView *view : tabs[b].panel->liveViews())
            view->setBoard(setup.boardName(b));
    }
    boardTabs->setVisible(setup.boardCount() > 1 || !setup.boardName(0).isEmpty());
    boardPages->setCurrentIndex(currentBoard());
    renameBoardAction->setText(setup.boardName(0).isEmpty() && setup.boardCount() == 1 ? tr("&Name board...")
                                                                                         : tr("Re&name board..."));
    removeBoardAction->setEnabled(setup.boardCount() > 1);
}

int ZintoWindow::currentBoard() const
{
    return qMax(0, boardTabs->currentIndex());
}

int ZintoWindow::boardOf(const ConnectorPanel *panel) const
{
    for (std::size_t b = 0; b < tabs.size(); ++b)
        if (tabs[b].panel == panel)
            return int(b);
    return 0;
}

// A set-up of one board shows whichever board the bridge reads, named or
// not: the hints then say what it carries.
int ZintoWindow::tabOfBoard(const QString &board) const
{
    const Setup &setup = model.setup();
    if (setup.boardCount() == 1)
        return 0;
    return setup.boardIndex(board);
}

// Its own menu beside the Board menu, which is about what the bridge reads.
void ZintoWindow::setupBoardMenu(QMenu *boardMenu)
{
    auto *tabsMenu = new QMenu(tr("Board &tabs"), this);
    tabsMenu->setObjectName("menuBoardTabs");
    menuBar()->insertMenu(boardMenu->menuAction(), tabsMenu);
    const auto add = [this, tabsMenu](const char *name, const QString &text, void (ZintoWindow::*slot)()) {
        QAction *action = tabsMenu->addAction(text, this, slot);
        action->setObjectName(name);
        return action;
    };
    add("actionAddBoard", tr("&Add board..."), &ZintoWindow::actionAddBoard);
    renameBoardAction = add("actionRenameBoard", tr("Re&name board..."), &ZintoWindow::actionRenameBoard);
    removeBoardAction = add("actionRemoveBoard", tr("Remo&ve board"), &ZintoWindow::actionRemoveBoard);
    add("actionBoardPort", tr("&Port for Program..."), &ZintoWindow::actionBoardPort);
}

// Asked again until the name is taken or the user cancels: a name against
// the rule says why under the field. An empty name is taken for a board
// alone, which then goes unnamed.
bool ZintoWindow::askBoardName(int b, const QString &question, QString *name, bool nameless)
{
    QInputDialog dialog(this);
    dialog.setObjectName("boardNameDialog");
    dialog.setInputMode(QInputDialog::TextInput);
    dialog.setTextValue(model.setup().boardName(b));
    QString problem;
    for (;;) {
        dialog.setLabelText(problem.isEmpty() ? question : tr("%1\nRefused: %2.").arg(question, problem));
        if (services->execDialog(dialog) != QDialog::Accepted)
            return false;
        *name = dialog.textValue().trimmed();
        // An empty name where none may be is refused as a new board's would be.
        const Setup &setup = model.setup();
        problem = setup.boardNameProblem(name->isEmpty() && !nameless ? setup.boardCount() : b, *name);
        if (problem.isEmpty())
            return true;
    }
}

// The first board added names the board there was too: with several boards
// every board's addresses carry its name.
void ZintoWindow::actionAddBoard()
{
    const Setup &setup = model.setup();
    const QString rule = QString::fromStdString(zintoboard::boardNameRule());
    if (setup.boardName(0).isEmpty()) {
        QString first;
        if (!askBoardName(0, tr("A second board needs the first one named. Name of the first board (%1):").arg(rule),
                          &first, false))
            return;
        model.renameBoard(0, first, nullptr);
    }
    QString name;
    if (!askBoardName(setup.boardCount(), tr("Name of the new board (%1):").arg(rule), &name, false)
        || !model.addBoard(name, nullptr))
        return;
    boardTabs->setCurrentIndex(model.setup().boardCount() - 1);
}

void ZintoWindow::actionRenameBoard()
{
    const int b = currentBoard();
    const QString rule = QString::fromStdString(zintoboard::boardNameRule());
    const QString question = model.setup().boardCount() == 1
                                 ? tr("Name of this board (%1; empty: no name, as a board alone may be):").arg(rule)
                                 : tr("Name of this board (%1):").arg(rule);
    QString name;
    if (askBoardName(b, question, &name, true))
        model.renameBoard(b, name, nullptr);
}

void ZintoWindow::actionRemoveBoard()
{
    const int b = currentBoard();
    const Setup &setup = model.setup();
    if (setup.boardCount() < 2
        || services->ask(this, tr("Remove the board \"%1\" and its modules from the set-up?").arg(setup.boardName(b)),
                         QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    // Its panel goes: the panels after it show the boards after it.
    const QSignalBlocker blocker(boardTabs);
    boardTabs->removeTab(b);
    delete tabs[b].panel;
    tabs.erase(tabs.begin() + b);
    model.removeBoard(b);
}

// The serial ports there are now, and the one chosen before even when it is
// not plugged in; the first entry leaves the choice to Program, which takes
// the Leonardo it finds.
void ZintoWindow::actionBoardPort()
{
    const int b = currentBoard();
    const QString chosen = model.setup().board(b).port;
    const QString anyLeonardo = tr("The Leonardo found when Program is pressed");
    QStringList items{anyLeonardo};
    for (const WindowServices::SerialPort &port : services->serialPorts())
        if (Setup::isPortName(port.portName))
            items << port.portName;
    if (!chosen.isEmpty() && !items.contains(chosen))
        items << chosen;
    QInputDialog dialog(this);
    dialog.setObjectName("boardPortDialog");
    dialog.setComboBoxItems(items);
    dialog.setTextValue(chosen.isEmpty() ? anyLeonardo : chosen);
    const QString board = model.setup().boardName(b);
    dialog.setLabelText(board.isEmpty() ? tr("Program uploads to:")
                                        : tr("Program uploads the board \"%1\" to:").arg(board));
    if (services->execDialog(dialog) != QDialog::Accepted)
        return;
    model.setPort(b, dialog.textValue() == anyLeonardo ? QString() : dialog.textValue());
}
