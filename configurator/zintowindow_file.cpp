#include "zintowindow.h"

#include "setup.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QAction>
#include <QCloseEvent>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QSaveFile>
#include <QSettings>

namespace {

const char lastSetupKey[] = "Last Set-up";
const char recentKey[] = "Recent Set-ups";
const int recentCount = 8;

// The top-level fields this version of the set-up model reads; any other
// field (from a later addition) is kept as it was and written back.
const QStringList knownFields = {"format", "version", "connectors", "sampleRate", "destinations", "conditioning"};

} // namespace

void ZintoWindow::setupFileMenu()
{
    menuFile = new QMenu(tr("File"), this);
    menuFile->setObjectName("menuFile");
    menuBar()->insertMenu(ui->menuExport->menuAction(), menuFile);
    auto add = [this](const char *name, const QString &text, QKeySequence shortcut, void (ZintoWindow::*slot)()) {
        QAction *action = menuFile->addAction(text, this, slot);
        action->setObjectName(name);
        action->setShortcut(shortcut);
    };
    add("actionNew", tr("New"), QKeySequence::New, &ZintoWindow::actionNew);
    add("actionOpen", tr("Open..."), QKeySequence::Open, &ZintoWindow::actionOpen);
    add("actionSave", tr("Save"), QKeySequence::Save, &ZintoWindow::actionSave);
    add("actionSaveAs", tr("Save As..."), QKeySequence::SaveAs, &ZintoWindow::actionSaveAs);
    menuRecent = menuFile->addMenu(tr("Recent Set-ups"));
    menuRecent->setObjectName("menuRecent");
    menuFile->addSeparator();
    add("actionQuit", tr("Quit"), QKeySequence(Qt::CTRL + Qt::Key_Q), &ZintoWindow::actionQuit);
    for (QComboBox *box : findChildren<QComboBox *>())
        connect(box, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &ZintoWindow::updateTitle);
    savedSetup = currentSetup();
    updateRecentMenu();
    updateTitle();
}

QComboBox *ZintoWindow::connectorBox(const QString &label)
{
    return findChild<QComboBox *>("comboBox" + label);
}

// The window's set-up: the connector boxes and the settings that other
// dialogs keep in the settings store.
Setup ZintoWindow::currentSetup()
{
    Setup setup;
    for (const QString &label : Setup::connectorLabels())
        setup.setModule(label, connectorBox(label)->currentText());
    QSettings settings(settingsOrganisation, settingsApplication);
    setup.sampleRate = settings.value(sampleRateKey, setup.sampleRate).toInt();
    setup.destinations = settings.value(destinationsKey, setup.destinations).toStringList();
    setup.conditioning = QJsonDocument::fromJson(settings.value(conditioningKey).toByteArray()).object();
    return setup;
}

void ZintoWindow::applySetup(const Setup &setup)
{
    for (const QString &label : Setup::connectorLabels())
        connectorBox(label)->setCurrentText(setup.module(label));
    storeSetting(sampleRateKey, setup.sampleRate);
    storeSetting(destinationsKey, setup.destinations);
    storeSetting(conditioningKey, QString::fromUtf8(QJsonDocument(setup.conditioning).toJson(QJsonDocument::Compact)));
    // Writes the bridge's configuration file and starts the bridge again
    // when the set-up changed what it is started with.
    setConditioning(setup.conditioning);
}

bool ZintoWindow::isSetupModified()
{
    return currentSetup() != savedSetup;
}

void ZintoWindow::updateTitle()
{
    const QString name = setupPath.isEmpty() ? QString() : QFileInfo(setupPath).fileName() + " - ";
    setWindowTitle((isSetupModified() ? "*" : "") + name + "ZINTOprog");
}

// False when the user keeps the unsaved set-up (Cancel, or a save that did
// not happen).
bool ZintoWindow::maySetupBeReplaced()
{
    if (!isSetupModified())
        return true;
    const QString name = setupPath.isEmpty() ? tr("The set-up") : QDir::toNativeSeparators(setupPath);
    switch (services->ask(this, tr("%1 has unsaved changes. Save them?").arg(name),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        actionSave();
        return !isSetupModified();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// A file that cannot be read as a set-up changes nothing in the window.
bool ZintoWindow::openSetupFile(const QString &path)
{
    Setup setup;
    QString error;
    if (!setup.load(path, &error)) {
        services->message(this, error);
        return false;
    }
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    QJsonObject extras = QJsonDocument::fromJson(file.readAll()).object();
    for (const QString &field : knownFields)
        extras.remove(field);
    setupExtras = extras;
    applySetup(setup);
    setupPath = QFileInfo(path).absoluteFilePath();
    savedSetup = currentSetup();
    rememberSetupFile();
    updateTitle();
    return true;
}

bool ZintoWindow::replaceSetupWith(const QString &path)
{
    return maySetupBeReplaced() && openSetupFile(path);
}

void ZintoWindow::restoreLastSetup()
{
    const QString last = QSettings(settingsOrganisation, settingsApplication).value(lastSetupKey).toString();
    if (!last.isEmpty() && QFileInfo::exists(last))
        openSetupFile(last);
}

bool ZintoWindow::saveSetupFile(const QString &path)
{
    QJsonObject document = QJsonDocument::fromJson(currentSetup().toJson()).object();
    for (auto it = setupExtras.constBegin(); it != setupExtras.constEnd(); ++it)
        document.insert(it.key(), it.value());
    const QByteArray text = QJsonDocument(document).toJson();
    QSaveFile file(path);
    // Unbuffered: QSaveFile's commit() overlooks a failed last flush.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Unbuffered) || file.write(text) != text.size() || !file.commit()) {
        services->message(this, tr("Error. Could not save the set-up to %1: %2")
                                    .arg(QDir::toNativeSeparators(path), file.errorString()));
        return false;
    }
    setupPath = QFileInfo(path).absoluteFilePath();
    savedSetup = currentSetup();
    rememberSetupFile();
    updateTitle();
    return true;
}

void ZintoWindow::rememberSetupFile()
{
    QStringList recent = QSettings(settingsOrganisation, settingsApplication).value(recentKey).toStringList();
    recent.removeAll(setupPath);
    recent.prepend(setupPath);
    storeSetting(recentKey, QStringList(recent.mid(0, recentCount)));
    storeSetting(lastSetupKey, setupPath);
    updateRecentMenu();
}

void ZintoWindow::updateRecentMenu()
{
    menuRecent->clear();
    const QStringList recent = QSettings(settingsOrganisation, settingsApplication).value(recentKey).toStringList();
    for (const QString &path : recent)
        menuRecent->addAction(QDir::toNativeSeparators(path), this, [this, path] { replaceSetupWith(path); });
    menuRecent->setEnabled(!recent.isEmpty());
}

void ZintoWindow::actionNew()
{
    if (!maySetupBeReplaced())
        return;
    applySetup(Setup());
    setupPath.clear();
    setupExtras = QJsonObject();
    savedSetup = currentSetup();
    updateTitle();
}

void ZintoWindow::actionOpen()
{
    if (!maySetupBeReplaced())
        return;
    QFileDialog dialog(this, tr("Open Set-up"), QDir::homePath(), tr("ZINTO set-ups (*.zinto);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1)
        openSetupFile(dialog.selectedFiles().first());
}

void ZintoWindow::actionSave()
{
    if (setupPath.isEmpty())
        actionSaveAs();
    else
        saveSetupFile(setupPath);
}

void ZintoWindow::actionSaveAs()
{
    QFileDialog dialog(this, tr("Save Set-up"), setupPath.isEmpty() ? QDir::homePath() : QFileInfo(setupPath).path(),
                       tr("ZINTO set-ups (*.zinto)"));
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix("zinto");
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    if (services->execDialog(dialog) == QDialog::Accepted && dialog.selectedFiles().size() == 1)
        saveSetupFile(dialog.selectedFiles().first());
}

void ZintoWindow::actionQuit()
{
    close();
}
