/*
 * Lets the user edit a list of destinations as text, one a line, and tick which of them get
 * bundles. Every change of the text runs check(), which parses the lines anew, rebuilds the tick
 * boxes from the result and sets the error line and the OK button. The ticks live in a set apart
 * from the boxes, so they outlast each rebuild.
 */
#include "destinationsdialog.h"

#include "destination.h"
#include "setup.h"
#include "ui_destinationsdialog.h"

#include <QListWidgetItem>
#include <QPushButton>

DestinationsDialog::DestinationsDialog(const QStringList &destinations, const QStringList &bundleDestinations,
                                       QWidget *parent)
    : QDialog(parent), ui(new Ui_DestinationsDialog)
{
    ui->setupUi(this);
    connect(ui->buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(ui->buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
    connect(ui->buttonBox->button(QDialogButtonBox::RestoreDefaults), &QPushButton::clicked, this,
            [this] {
                const Setup fresh;
                setText(fresh.destinations.join('\n'));
                setBundleDestinations(fresh.bundleDestinations);
            });
    connect(ui->destinationsEdit, &QPlainTextEdit::textChanged, this, &DestinationsDialog::check);
    connect(ui->bundlesList, &QListWidget::itemChanged, this, [this](QListWidgetItem *item) {
        if (item->checkState() == Qt::Checked)
            bundled.insert(item->text());
        else
            bundled.remove(item->text());
    });
    // The set is filled before the text, whose check then builds the boxes with the right ticks;
    // the connections above must exist by then.
    setBundleDestinations(bundleDestinations);
    setText(destinations.join('\n'));
}

DestinationsDialog::~DestinationsDialog() = default;

void DestinationsDialog::setText(const QString &text)
{
    ui->destinationsEdit->setPlainText(text);
}

void DestinationsDialog::setBundleDestinations(const QStringList &destinations)
{
    // Matched by exact text against the spelling formatDestination gives; an entry spelled
    // otherwise ticks nothing.
    bundled = QSet<QString>(destinations.begin(), destinations.end());
    showBundleBoxes();
}

// Follows the order of the text, and leaves out remembered ticks whose destination is no longer
// there.
QStringList DestinationsDialog::bundleDestinations() const
{
    QStringList checked;
    for (const QString &destination : parsed)
        if (bundled.contains(destination))
            checked << destination;
    return checked;
}

void DestinationsDialog::showBundleBoxes()
{
    // Setting a check state emits itemChanged, which would write to the set while it is being
    // read.
    const QSignalBlocker quiet(ui->bundlesList);
    ui->bundlesList->clear();
    for (const QString &destination : parsed) {
        auto *item = new QListWidgetItem(destination, ui->bundlesList);
        // Not editable, since the item's text is its key in the set.
        item->setFlags(Qt::ItemIsEnabled | Qt::ItemIsUserCheckable);
        item->setCheckState(bundled.contains(destination) ? Qt::Checked : Qt::Unchecked);
    }
}

QString DestinationsDialog::error() const
{
    return ui->errorLabel->text();
}

bool DestinationsDialog::acceptable() const
{
    return ui->buttonBox->button(QDialogButtonBox::Ok)->isEnabled();
}

// Stops at the first bad line, keeping the destinations before it: with the second of three lines
// bad, only the first has a box, and the third's tick returns once the line is mended.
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
        // Comparing the formatted spelling also catches one destination written in two ways.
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
    showBundleBoxes();
    ui->errorLabel->setText(error);
    ui->buttonBox->button(QDialogButtonBox::Ok)->setEnabled(error.isEmpty());
}
