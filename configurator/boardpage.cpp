/*
 * Keeps one board's connector panel in step with what it is told and turns the live views' signals
 * into page signals that carry the connector index. Modules arrive either as the user's choice
 * from the panel or through showModule(), and both end in the array that the shaping marks and
 * mismatch hints are worked out from. Announcements, values and message counts come from outside
 * and are passed to the view of their connector. Sensor ids count from 1 while the arrays and
 * views count from 0. The board name and modules must be set before showShaping(), which looks up
 * its entries by them.
 */
#include "boardpage.h"

#include "codegen.h"
#include "conditioningmodel.h"
#include "conditionjson.h"
#include "connectorpanel.h"
#include "liveview.h"
#include "plotwindow.h"
#include "setup.h"

#include <QComboBox>

BoardPage::BoardPage(const Modules &modules, QObject *parent)
    : QObject(parent), connectors(new ConnectorPanel(modules))
{
    connect(connectors, &ConnectorPanel::moduleChosen, this, [this](int k, const Module &module) {
        // Stored before the signal goes out: a receiver that answers with showModule() for the
        // same module then finds nothing changed and the view is not set a second time.
        shown[k] = module;
        view(k)->setModule(module);
        emit moduleChosen(k, module);
    });
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        LiveView *live = view(k);
        connect(live, &LiveView::conditioningRequested, this, [this, k] { emit conditioningRequested(k); });
        connect(live, &LiveView::muteRequested, this, [this, k](bool mute) { emit muteRequested(k, mute); });
        connect(live, &LiveView::addressCopied, this, &BoardPage::addressCopied);
        connect(live, &LiveView::largerPlotRequested, this, [this, k, live] {
            const QString connector = tr("%1: %2").arg(Setup::connectorLabels()[k], connectors->box(k)->currentText());
            const QString title = boardName.isEmpty() ? connector : tr("%1, %2").arg(boardName, connector);
            (new PlotWindow(live, title, live->channelLabels(), connectors->window()))->show();
        });
    }
}

BoardPage::~BoardPage()
{
    // The pointer is null if a parent widget has already deleted the panel, and deleting null does
    // nothing.
    delete connectors.data();
}

LiveView *BoardPage::view(int k) const
{
    return connectors->view(k);
}

void BoardPage::setBoardName(const QString &name)
{
    boardName = name;
    for (LiveView *live : connectors->liveViews())
        live->setBoard(name);
}

void BoardPage::showModule(int k, const Module &module)
{
    connectors->showModule(k, module);
    // The panel is told in any case, but a view already showing this name and record is left
    // alone.
    if (shown[k].name == module.name && shown[k].record == module.record)
        return;
    shown[k] = module;
    view(k)->setModule(module);
}

// The bridge reports raw values for every connector once anything is
// conditioned; only those with an entry for their module show them.
void BoardPage::showShaping(const QJsonObject &configuration)
{
    // Entries as the bridge finds them; a configuration the bridge would
    // refuse has none it uses (the window opens no set-up with one).
    ConditioningConfig read;
    std::string refused;
    const bool readable = readConditioning(configuration, read, refused);
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const Module &module = shown[k];
        const ConditioningModel own = ConditioningModel::read(configuration, k, module, boardName);
        // An entry counts if it is the connector's own or one the bridge's lookup finds for this
        // board, connector (from 1) and module. Without a module nothing is shaped or muted.
        shaped[k] = !module.name.isEmpty()
                    && (!own.entry().isEmpty()
                        || (readable && read.find(boardName.toStdString(), k + 1, module.shortname.toStdString())));
        view(k)->setMuted(!module.name.isEmpty() && own.mute);
    }
}

void BoardPage::announce(int id, const QString &name)
{
    if (id < 1 || id > zintoboard::connectorCount)
        return;
    announced[id - 1] = name;
    anyAnnounced = true;
}

void BoardPage::clearAnnouncements()
{
    announced.fill(QString());
    anyAnnounced = false;
}

// Once the board has said what it carries, every connector where that
// differs from the box gets a hint; a board that announced nothing (just
// opened, or programmed empty) gets none.
bool BoardPage::showMismatches(bool playing)
{
    bool any = false;
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const QString expected =
            shown[k].name.isEmpty() ? QString() : Codegen::getConnectorName(k + 1, shown[k].shortname);
        const QString &sent = announced[k];
        QString hint;
        // With a module chosen and nothing sent, the hint says it is missing; with another name
        // sent, or one sent for an empty box, it gives that name. A match leaves the hint empty,
        // which also clears an earlier one.
        if (anyAnnounced && sent != expected && playing)
            hint = sent.isEmpty() ? tr("not in the recording") : tr("recording has %1").arg(sent);
        else if (anyAnnounced && sent != expected)
            hint = sent.isEmpty() ? tr("not on the board: press Program") : tr("board sends %1: press Program").arg(sent);
        view(k)->setHint(hint);
        any = any || !hint.isEmpty();
    }
    return any;
}

void BoardPage::showValues(int id, const StatusValues &values, const StatusValues &raw)
{
    if (id < 1 || id > zintoboard::connectorCount)
        return;
    // Empty raw values stand for a connector that is not shaped.
    view(id - 1)->setValues(values, shaped[id - 1] ? raw : StatusValues());
}

void BoardPage::countMessages(const QVector<qint64> &messages)
{
    for (int k = 0; k < zintoboard::connectorCount && k < messages.size(); ++k) {
        // The rate is the growth since the last call: 500 then 530 gives 30. A total that falls,
        // say from 530 to 12, gives 0, and the next call counts from 12.
        view(k)->setRate(qMax<qint64>(0, messages[k] - lastMessages[k]));
        lastMessages[k] = messages[k];
    }
}

void BoardPage::forgetBoard()
{
    lastMessages.fill(0);
    clearAnnouncements();
}

void BoardPage::clear()
{
    for (LiveView *live : connectors->liveViews())
        live->clear();
    forgetBoard();
}

void BoardPage::frame()
{
    for (LiveView *live : connectors->liveViews())
        live->frame();
}
