#include "boardtabs.h"

#include "boardname.h"
#include "boardpage.h"
#include "codegen.h"
#include "conditioningdialog.h"
#include "conditioningmodel.h"
#include "conditionjson.h"
#include "liveview.h"
#include "modules.h"
#include "setupmodel.h"
#include "statusreader.h"
#include "windowservices.h"

#include <QBoxLayout>
#include <QInputDialog>
#include <QStackedWidget>
#include <QTabBar>
#include <QTimer>

namespace {

// The live views draw their latest values this often.
const int framesPerSecond = 30;

} // namespace

BoardTabs::BoardTabs(SetupModel &model, const Modules &modules, WindowServices *services, QWidget *window)
    : QObject(window), model(model), modules(modules), services(services), window(window), tabs(new QTabBar),
      stack(new QStackedWidget)
{
    tabs->setObjectName("boardTabs");
    tabs->setDocumentMode(true);
    tabs->setExpanding(false);
    tabs->hide();
    stack->setObjectName("boardPages");
    connect(tabs, &QTabBar::currentChanged, this, &BoardTabs::currentChanged);
    addPage();
    auto *frameTimer = new QTimer(this);
    connect(frameTimer, &QTimer::timeout, this, [this] {
        for (BoardPage *shown : pages)
            shown->frame();
    });
    frameTimer->start(1000 / framesPerSecond);
}

void BoardTabs::placeIn(QBoxLayout *layout, int index)
{
    layout->insertWidget(index, stack);
    layout->insertWidget(index, tabs);
}

// Its signals carry its board as the place it has among the tabs now.
void BoardTabs::addPage()
{
    auto *page = new BoardPage(modules, this);
    pages.push_back(page);
    {
        // A first tab becomes the current one: the window follows the model
        // once the tab is whole.
        const QSignalBlocker blocker(tabs);
        tabs->addTab(QString());
        stack->addWidget(page->panel());
    }
    connect(page, &BoardPage::moduleChosen, this,
            [this, page](int k, const Module &module) { emit moduleChosen(boardOf(page), k, module); });
    connect(page, &BoardPage::conditioningRequested, this,
            [this, page](int k) { emit conditioningRequested(boardOf(page), k); });
    connect(page, &BoardPage::muteRequested, this,
            [this, page](int k, bool mute) { muteConnector(boardOf(page), k, mute); });
    connect(page, &BoardPage::addressCopied, this, &BoardTabs::addressCopied);
}

int BoardTabs::current() const
{
    return qMax(0, tabs->currentIndex());
}

int BoardTabs::boardOf(const BoardPage *page) const
{
    for (std::size_t b = 0; b < pages.size(); ++b)
        if (pages[b] == page)
            return int(b);
    return 0;
}

BoardPage *BoardTabs::pageOfBoard(const QString &board) const
{
    const int b = pages.size() == 1 ? 0 : model.setup().boardIndex(board);
    return b >= 0 && b < count() ? page(b) : nullptr;
}

// The tabs' signals wait: a tab that goes changes the current one, which
// would show the model through tabs half followed.
void BoardTabs::follow()
{
    const QSignalBlocker blocker(tabs);
    const Setup &setup = model.setup();
    while (count() < setup.boardCount())
        addPage();
    while (count() > setup.boardCount()) {
        tabs->removeTab(tabs->count() - 1);
        delete pages.back();
        pages.pop_back();
    }
    for (int b = 0; b < setup.boardCount(); ++b) {
        tabs->setTabText(b, setup.boardName(b));
        BoardPage *shown = page(b);
        shown->setBoardName(setup.boardName(b));
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            shown->showModule(k, modules.moduleForName(setup.moduleAt(b, k)));
        shown->showShaping(setup.conditioning);
    }
    tabs->setVisible(setup.boardCount() > 1 || !setup.boardName(0).isEmpty());
    stack->setCurrentIndex(current());
}

// Asked again until the name is taken or the user cancels: a name against
// the rule says why under the field. An empty name is taken for a board
// alone, which then goes unnamed.
bool BoardTabs::askBoardName(int b, const QString &question, QString *name, bool nameless)
{
    QInputDialog dialog(window);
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

// The conditioning keys carry the board's name ("left/A0"): left behind
// under the old one, the board's values would go out unshaped.
void BoardTabs::rename(int b, const QString &name)
{
    const QString before = model.setup().boardName(b);
    if (before == name || !model.renameBoard(b, name, nullptr))
        return;
    int moved = 0;
    const QJsonObject conditioning =
        moveBoardEntries(model.setup().conditioning, before.toStdString(), name.toStdString(), &moved);
    model.setConditioning(conditioning);
    if (moved > 0)
        emit logged(name.isEmpty()
                        ? tr("The board's shaping and muting now go without a board name (%1 connector entries).")
                              .arg(moved)
                        : tr("The board's shaping and muting now go by its name \"%1\" (%2 connector entries).")
                              .arg(name)
                              .arg(moved));
}

void BoardTabs::addBoard()
{
    const QString rule = QString::fromStdString(zintoboard::boardNameRule());
    if (model.setup().boardName(0).isEmpty()) {
        QString first;
        if (!askBoardName(0, tr("A second board needs the first one named. Name of the first board (%1):").arg(rule),
                          &first, false))
            return;
        rename(0, first);
    }
    QString name;
    if (!askBoardName(model.setup().boardCount(), tr("Name of the new board (%1):").arg(rule), &name, false)
        || !model.addBoard(name, nullptr))
        return;
    tabs->setCurrentIndex(model.setup().boardCount() - 1);
}

void BoardTabs::renameBoard()
{
    const int b = current();
    const QString rule = QString::fromStdString(zintoboard::boardNameRule());
    const QString question = model.setup().boardCount() == 1
                                 ? tr("Name of this board (%1; empty: no name, as a board alone may be):").arg(rule)
                                 : tr("Name of this board (%1):").arg(rule);
    QString name;
    if (askBoardName(b, question, &name, true))
        rename(b, name);
}

void BoardTabs::removeBoard()
{
    const int b = current();
    const Setup &setup = model.setup();
    if (setup.boardCount() < 2
        || services->ask(window, tr("Remove the board \"%1\" and its modules from the set-up?").arg(setup.boardName(b)),
                         QMessageBox::Ok | QMessageBox::Cancel)
               != QMessageBox::Ok)
        return;
    // Its page goes: the pages after it show the boards after it.
    const QSignalBlocker blocker(tabs);
    tabs->removeTab(b);
    delete pages[std::size_t(b)];
    pages.erase(pages.begin() + b);
    model.removeBoard(b);
}

// The serial ports there are now, and the one chosen before even when it is
// not plugged in; the first entry leaves the choice to Program, which takes
// the Leonardo it finds.
void BoardTabs::choosePort()
{
    const int b = current();
    const QString chosen = model.setup().board(b).port;
    const QString anyLeonardo = tr("The Leonardo found when Program is pressed");
    QStringList items{anyLeonardo};
    for (const WindowServices::SerialPort &port : services->serialPorts())
        if (Setup::isPortName(port.portName))
            items << port.portName;
    if (!chosen.isEmpty() && !items.contains(chosen))
        items << chosen;
    QInputDialog dialog(window);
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

// The bridge keeps one conditioning per board and connector: the dialog
// edits the entry of this board's connector for the module of its box.
void BoardTabs::editConditioning(int board, int k, const StatusReader &status)
{
    const Module &module = page(board)->module(k);
    if (module.name.isEmpty())
        return;
    const QString name = model.setup().boardName(board);
    const QString connectorName = Codegen::getConnectorName(k + 1, module.shortname);
    ConditioningDialog dialog(ConditioningModel::read(model.setup().conditioning, k, module, name),
                              ConditioningModel(k, module, name),
                              tr("Shape values of %1").arg(name.isEmpty() ? connectorName : name + '/' + connectorName),
                              page(board)->view(k)->channelLabels(), window);
    // Learn takes the values as read ("raw" where the bridge conditions) of
    // this board.
    const BoardPage *shown = page(board);
    connect(&status, &StatusReader::values, &dialog,
            [this, &dialog, shown, k](const QString &from, int id, const StatusValues &values, const StatusValues &raw) {
                if (id == k + 1 && pageOfBoard(from) == shown)
                    dialog.seen(raw.isEmpty() ? values : raw);
            });
    if (services->execDialog(dialog) != QDialog::Accepted || !dialog.acceptable())
        return;
    model.setConditioning(dialog.model().writeInto(model.setup().conditioning));
}

void BoardTabs::muteConnector(int board, int k, bool mute)
{
    const Module &module = page(board)->module(k);
    if (module.name.isEmpty())
        return;
    ConditioningModel own =
        ConditioningModel::read(model.setup().conditioning, k, module, model.setup().boardName(board));
    own.mute = mute;
    model.setConditioning(own.writeInto(model.setup().conditioning));
}

void BoardTabs::listenTo(const StatusReader &status)
{
    // A board opened, lost, taking a name or gone changes what the pages'
    // boards announced.
    connect(&status, &StatusReader::boardOpened, this, &BoardTabs::forgetBoards);
    connect(&status, &StatusReader::boardLost, this, &BoardTabs::forgetBoards);
    connect(&status, &StatusReader::boardNamed, this, &BoardTabs::forgetBoards);
    connect(&status, &StatusReader::boardRemoved, this, &BoardTabs::forgetBoards);
    connect(&status, &StatusReader::sensor, this, [this](const QString &board, int id, const QString &name) {
        if (BoardPage *shown = pageOfBoard(board)) {
            shown->announce(id, name);
            emit announcementsChanged();
        }
    });
    // One page shows every board the bridge reads, so it takes the counts
    // of all together; several pages take each board's own.
    connect(&status, &StatusReader::sensorCounts, this, [this](const QVector<qint64> &messages) {
        if (count() == 1)
            page(0)->countMessages(messages);
    });
    connect(&status, &StatusReader::boardSensorCounts, this,
            [this](const QString &board, const QVector<qint64> &messages) {
                if (BoardPage *shown = count() > 1 ? pageOfBoard(board) : nullptr)
                    shown->countMessages(messages);
            });
    connect(&status, &StatusReader::values, this,
            [this](const QString &board, int id, const StatusValues &values, const StatusValues &raw) {
                if (BoardPage *shown = pageOfBoard(board))
                    shown->showValues(id, values, raw);
            });
}

bool BoardTabs::showMismatches(bool playing)
{
    bool any = false;
    for (BoardPage *shown : pages)
        any = shown->showMismatches(playing) || any;
    return any;
}

void BoardTabs::forgetBoards()
{
    for (BoardPage *shown : pages)
        shown->forgetBoard();
    emit announcementsChanged();
}

void BoardTabs::clearPages()
{
    for (BoardPage *shown : pages)
        shown->clear();
    emit announcementsChanged();
}
