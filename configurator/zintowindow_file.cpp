#include "zintowindow.h"

#include "codegen.h"
#include "conditionjson.h"
#include "safewrite.h"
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
#include <QSettings>
#include <QStatusBar>
#include <QTimer>

namespace {

const char lastSetupKey[] = "Last Set-up";
const char recentKey[] = "Recent Set-ups";
const char lastFolderKey[] = "Last Folder";
const int recentCount = 8;

// The top-level fields this version of the set-up model reads; any other
// field (from a later addition) is kept as it was and written back.
const QStringList knownFields = {"format", "version", "connectors", "sampleRate", "destinations", "bundles",
                                 "conditioning"};

} // namespace

void ZintoWindow::setupFileMenu()
{
    menuFile = new QMenu(tr("&File"), this);
    menuFile->setObjectName("menuFile");
    menuBar()->insertMenu(ui->menuExport->menuAction(), menuFile);
    auto add = [this](const char *name, const QString &text, QKeySequence shortcut, void (ZintoWindow::*slot)()) {
        QAction *action = menuFile->addAction(text, this, slot);
        action->setObjectName(name);
        action->setShortcut(shortcut);
    };
    add("actionNew", tr("&New"), QKeySequence::New, &ZintoWindow::actionNew);
    add("actionOpen", tr("&Open..."), QKeySequence::Open, &ZintoWindow::actionOpen);
    add("actionSave", tr("&Save"), QKeySequence::Save, &ZintoWindow::actionSave);
    add("actionSaveAs", tr("Save &As..."), QKeySequence::SaveAs, &ZintoWindow::actionSaveAs);
    menuRecent = menuFile->addMenu(tr("&Recent Set-ups"));
    menuRecent->setObjectName("menuRecent");
    menuFile->addSeparator();
    add("actionQuit", tr("&Quit"), QKeySequence(Qt::CTRL + Qt::Key_Q), &ZintoWindow::actionQuit);
    updateRecentMenu();
}

QComboBox *ZintoWindow::connectorBox(const QString &label)
{
    return findChild<QComboBox *>("comboBox" + label);
}

Setup ZintoWindow::storedSetup()
{
    Setup setup;
    QSettings settings(settingsOrganisation, settingsApplication);
    const int rate = settings.value(sampleRateKey, setup.sampleRate).toInt();
    if (Codegen::sampleRates().contains(rate))
        setup.sampleRate = rate;
    const QStringList destinations = settings.value(destinationsKey).toStringList();
    if (!destinations.isEmpty())
        setup.destinations = destinations;
    setup.conditioning = QJsonDocument::fromJson(settings.value(conditioningKey).toString().toUtf8()).object();
    return setup;
}

void ZintoWindow::storeSetup()
{
    const Setup &setup = model.setup();
    storeSetting(sampleRateKey, setup.sampleRate);
    storeSetting(destinationsKey, setup.destinations);
    storeSetting(conditioningKey, QString::fromUtf8(QJsonDocument(setup.conditioning).toJson(QJsonDocument::Compact)));
}

void ZintoWindow::modelChanged()
{
    const Setup &setup = model.setup();
    for (const QString &label : Setup::connectorLabels())
        connectorBox(label)->setCurrentText(setup.module(label));
    for (QAction *action : rateGroup->actions())
        action->setChecked(action->data().toInt() == setup.sampleRate);
    showBoardChoices();
    codegen->setReceiverPort(setup.receiverPort());
    findShapedConnectors();
    writeConditioningFile();
    setWindowTitle(model.title());
    storeSetup();
    if (bridgeRestart)
        bridgeRestart->start();
}

// False when the user keeps the unsaved set-up (Cancel, or a save that did
// not happen).
bool ZintoWindow::maySetupBeReplaced()
{
    if (!model.isModified())
        return true;
    const QString name = model.fileName().isEmpty() ? tr("The set-up") : QDir::toNativeSeparators(model.fileName());
    switch (services->ask(this, tr("%1 has unsaved changes. Save them?").arg(name),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        actionSave();
        return !model.isModified();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

// A file that cannot be read as a set-up changes nothing in the window;
// nor does one whose conditioning the bridge would refuse.
bool ZintoWindow::openSetupFile(const QString &path)
{
    Setup setup;
    QString error;
    QByteArray document;
    if (!Setup::read(path, &document, &error) || !setup.fromJson(document, path, &error)) {
        services->message(this, error);
        return false;
    }
    ConditioningConfig refused;
    std::string problem;
    if (!readConditioning(QJsonDocument(setup.conditioning).toJson().toStdString(), refused, problem)) {
        services->message(this, tr("%1: its conditioning is refused: %2").arg(QDir::toNativeSeparators(path),
                                                                             QString::fromStdString(problem)));
        return false;
    }
    QJsonObject extras = QJsonDocument::fromJson(document).object();
    for (const QString &field : knownFields)
        extras.remove(field);
    setupExtras = extras;
    model.reset(setup, QFileInfo(path).absoluteFilePath());
    rememberSetupFile();
    // As when the rate is chosen in the menu.
    const QString limit = rateLimit();
    if (!limit.isEmpty()) {
        appendLog(limit);
        statusBar()->showMessage(limit);
    }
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
    QJsonObject document = QJsonDocument::fromJson(model.setup().toJson()).object();
    for (auto it = setupExtras.constBegin(); it != setupExtras.constEnd(); ++it)
        document.insert(it.key(), it.value());
    const QByteArray text = QJsonDocument(document).toJson();
    QString why;
    if (!writeWholeFile(path, text, &why)) {
        services->message(this, tr("Error. Could not save the set-up to %1: %2")
                                    .arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    model.markSaved(QFileInfo(path).absoluteFilePath());
    rememberSetupFile();
    return true;
}

void ZintoWindow::rememberSetupFile()
{
    QStringList recent = QSettings(settingsOrganisation, settingsApplication).value(recentKey).toStringList();
    recent.removeAll(model.fileName());
    recent.prepend(model.fileName());
    storeSetting(recentKey, QStringList(recent.mid(0, recentCount)));
    storeSetting(lastSetupKey, model.fileName());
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

QString ZintoWindow::lastFolder() const
{
    const QString folder = QSettings(settingsOrganisation, settingsApplication).value(lastFolderKey).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QDir::homePath();
}

bool ZintoWindow::chooseFile(QFileDialog &dialog)
{
    if (services->execDialog(dialog) != QDialog::Accepted || dialog.selectedFiles().size() != 1)
        return false;
    storeSetting(lastFolderKey, dialog.directory().absolutePath());
    return true;
}

QString ZintoWindow::chooseFileToSave(const QString &caption, const QString &folder, const QString &filter,
                                      const QString &suffix)
{
    QFileDialog dialog(this, caption, folder, filter);
    dialog.setFileMode(QFileDialog::AnyFile);
    dialog.setDefaultSuffix(suffix);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    return chooseFile(dialog) ? dialog.selectedFiles().first() : QString();
}

void ZintoWindow::actionNew()
{
    if (!maySetupBeReplaced())
        return;
    setupExtras = QJsonObject();
    model.reset(Setup(), QString());
}

void ZintoWindow::actionOpen()
{
    if (!maySetupBeReplaced())
        return;
    QFileDialog dialog(this, tr("Open Set-up"), lastFolder(), tr("ZINTO set-ups (*.zinto);;All files (*)"));
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    if (chooseFile(dialog))
        openSetupFile(dialog.selectedFiles().first());
}

void ZintoWindow::actionSave()
{
    if (model.fileName().isEmpty())
        actionSaveAs();
    else
        saveSetupFile(model.fileName());
}

void ZintoWindow::actionSaveAs()
{
    const QString path =
        chooseFileToSave(tr("Save Set-up"), model.fileName().isEmpty() ? lastFolder() : QFileInfo(model.fileName()).path(),
                         tr("ZINTO set-ups (*.zinto)"), "zinto");
    if (!path.isEmpty())
        saveSetupFile(path);
}

void ZintoWindow::actionQuit()
{
    close();
}
