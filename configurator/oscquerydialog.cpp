#include "oscquerydialog.h"

#include <QCheckBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QLabel>
#include <QSpinBox>
#include <QVBoxLayout>

OscQueryDialog::OscQueryDialog(const BridgeCommand::OscQuery &oscQuery, QWidget *parent)
    : QDialog(parent)
    , describe(new QCheckBox(tr("&Describe the sensors (OSCQuery) and serve the live page")))
    , port(new QSpinBox)
    , beyondThisComputer(new QCheckBox(tr("&Open to other computers and phones on the network")))
{
    setWindowTitle(tr("Describe Sensors on the Network"));
    describe->setObjectName("describe");
    port->setObjectName("port");
    beyondThisComputer->setObjectName("beyondThisComputer");
    port->setRange(1, 65535);

    auto *explanation = new QLabel(
        tr("Hosts that discover OSC sources find the bridge and read what each address carries: its name, unit "
           "and range. A browser shows the values live at http://HOST:PORT/."));
    explanation->setWordWrap(true);
    auto *form = new QFormLayout;
    form->addRow(tr("&Port:"), port);
    auto *buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(describe, &QCheckBox::toggled, this, &OscQueryDialog::showEnabled);

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(explanation);
    layout->addWidget(describe);
    layout->addLayout(form);
    layout->addWidget(beyondThisComputer);
    layout->addWidget(buttons);
    setOscQuery(oscQuery);
}

void OscQueryDialog::setOscQuery(const BridgeCommand::OscQuery &oscQuery)
{
    describe->setChecked(oscQuery.on);
    port->setValue(oscQuery.port);
    beyondThisComputer->setChecked(oscQuery.beyondThisComputer);
    showEnabled();
}

BridgeCommand::OscQuery OscQueryDialog::oscQuery() const
{
    BridgeCommand::OscQuery oscQuery;
    oscQuery.on = describe->isChecked();
    oscQuery.port = quint16(port->value());
    oscQuery.beyondThisComputer = beyondThisComputer->isChecked();
    return oscQuery;
}

// The port and the opening mean nothing while the description is off.
void OscQueryDialog::showEnabled()
{
    port->setEnabled(describe->isChecked());
    beyondThisComputer->setEnabled(describe->isChecked());
}
