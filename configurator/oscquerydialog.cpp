/*
 * Carries the OSCQuery settings into the form's widgets and back out. The widgets are the only
 * place the values are kept, so oscQuery() returns what the form shows at that moment, whichever
 * button closed it.
 */
#include "oscquerydialog.h"

#include "ui_oscquerydialog.h"

OscQueryDialog::OscQueryDialog(const BridgeCommand::OscQuery &oscQuery, QWidget *parent)
    : QDialog(parent), ui(new Ui_OscQueryDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->describe, &QCheckBox::toggled, this, &OscQueryDialog::showEnabled);
    setOscQuery(oscQuery);
}

// Defined here, where Ui_OscQueryDialog is complete: the unique_ptr needs the full type to delete
// it.
OscQueryDialog::~OscQueryDialog() = default;

void OscQueryDialog::setOscQuery(const BridgeCommand::OscQuery &oscQuery)
{
    ui->describe->setChecked(oscQuery.on);
    ui->port->setValue(oscQuery.port);
    ui->beyondThisComputer->setChecked(oscQuery.beyondThisComputer);
    // toggled is not emitted when the box already had this state, so the fields are updated
    // directly.
    showEnabled();
}

BridgeCommand::OscQuery OscQueryDialog::oscQuery() const
{
    BridgeCommand::OscQuery oscQuery;
    oscQuery.on = ui->describe->isChecked();
    oscQuery.port = quint16(ui->port->value());
    oscQuery.beyondThisComputer = ui->beyondThisComputer->isChecked();
    return oscQuery;
}

// The port and the opening mean nothing while the description is off.
void OscQueryDialog::showEnabled()
{
    ui->port->setEnabled(ui->describe->isChecked());
    ui->beyondThisComputer->setEnabled(ui->describe->isChecked());
}
