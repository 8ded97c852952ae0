#pragma once

#include "bridgecommand.h"

#include <QDialog>

#include <memory>

class Ui_OscQueryDialog;

// Settings > Describe sensors on the network (OSCQuery)...: whether the
// bridge describes the sensors (names, units, ranges) to discovery-aware
// hosts and serves the live page, on which port, and whether computers and
// phones other than this one may connect.
class OscQueryDialog : public QDialog
{
    Q_OBJECT

public:
    explicit OscQueryDialog(const BridgeCommand::OscQuery &oscQuery, QWidget *parent = nullptr);
    ~OscQueryDialog() override;

    void setOscQuery(const BridgeCommand::OscQuery &oscQuery);
    BridgeCommand::OscQuery oscQuery() const;

private:
    void showEnabled();

    std::unique_ptr<Ui_OscQueryDialog> ui;
};
