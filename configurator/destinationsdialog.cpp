#include "destinationsdialog.h"

#include "destination.h"
#include "setup.h"
#include "ui_destinationsdialog.h"

#include <QPushButton>

DestinationsDialog::DestinationsDialog(const QStringList &destinations, QWidget *parent)
    : QDialog(parent), ui(new Ui_DestinationsDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] { setText(Setup().destinations.join('\n')); });
    connect(ui->destinationsEdit, &QPlainTextEdit::textChanged, this, &DestinationsDialog::check);
    setText(destinations.join('\n'));
}

DestinationsDialog::~DestinationsDialog() = default;

void DestinationsDialog::setText(const QString &text)
{
    ui->destinationsEdit->setPlainText(text);
}

QString DestinationsDialog::error() const
{
    return ui->errorLabel->text();
}

bool DestinationsDialog::acceptable() const
{
    return ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

void DestinationsDialog::check()
{
    parsed.clear();
    QString error;
    for (const QString &line : ui->destinationsEdit->toPlainText().split('\n')) {
        const QString text = line.trimmed();
        if (text.isEmpty())
            continue;
        zintoboard::Destination destination;
        std::string message;
        if (!zintoboard::parseDestination(text.toStdString(), destination, message)) {
            error = QString::fromStdString(message);
            break;
        }
        const QString spelled = QString::fromStdString(zintoboard::formatDestination(destination));
        // The bridge would send every message there twice.
        if (parsed.contains(spelled)) {
            error = tr("%1 is given twice.").arg(spelled);
            break;
        }
        parsed.append(spelled);
    }
    if (error.isEmpty() && parsed.isEmpty())
        error = tr("Enter at least one destination.");
    ui->errorLabel->setText(error);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(error.isEmpty());
}
