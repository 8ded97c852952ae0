#pragma once

#include "connectorpanel.h"
#include "connectors.h"
#include "module.h"
#include "statusvalues.h"

#include <QJsonObject>
#include <QObject>
#include <QPointer>
#include <QVector>

#include <array>

class LiveView;
class Modules;

// One board's page: its connector panel with the live views, the plots they
// open, and what the board said about itself since it was opened (the
// connector names it announced, its messages per connector). The page shows
// the modules it is told and says which one the user chose; it edits no
// set-up itself. The page is its panel's owner; the panel is the widget
// that stands among the window's pages.
class BoardPage : public QObject
{
    Q_OBJECT

public:
    explicit BoardPage(const Modules &modules, QObject *parent = nullptr);
    ~BoardPage() override;

    ConnectorPanel *panel() const { return connectors; }
    // k: 0 to connectorCount - 1, in table order.
    LiveView *view(int k) const;
    // The module shown on connector k; an empty record for none.
    const Module &module(int k) const { return shown[k]; }

    // The board's name (empty: unnamed) on its views and its plots' titles.
    void setBoardName(const QString &name);
    // Shows the module on connector k without taking it for a choice.
    void showModule(int k, const Module &module);
    // Marks the connectors the configuration shapes or mutes. Connectors
    // with conditioning for their module show the values as read beside the
    // values as sent.
    void showShaping(const QJsonObject &configuration);

    // What the board announced for sensor id (1 to 16).
    void announce(int id, const QString &name);
    void clearAnnouncements();
    // Hints where the board announced other modules than the boxes show
    // (playing: a recording's); true when any connector has one.
    bool showMismatches(bool playing);
    void showValues(int id, const StatusValues &values, const StatusValues &raw);
    // The board's messages per sensor since the bridge started (sensor 1
    // first), once a second: the views show the rates.
    void countMessages(const QVector<qint64> &messages);
    // The announcements and counts forgotten, as when the bridge ends.
    void forgetBoard();
    // The same with the views emptied, as for a bridge started anew.
    void clear();
    // Draws the views' latest values.
    void frame();

signals:
    // The user chose the module (an empty record: none) for connector k.
    void moduleChosen(int k, const Module &module);
    void conditioningRequested(int k);
    void muteRequested(int k, bool mute);
    void addressCopied(const QString &address);

private:
    QPointer<ConnectorPanel> connectors;
    QString boardName;
    std::array<Module, zintoboard::connectorCount> shown{};
    // The connector names the board announced.
    std::array<QString, zintoboard::connectorCount> announced;
    bool anyAnnounced = false;
    std::array<bool, zintoboard::connectorCount> shaped{};
    // Its messages per connector at the last counts, for the rates.
    std::array<qint64, zintoboard::connectorCount> lastMessages{};
};
