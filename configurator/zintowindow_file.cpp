/*
 * Builds the File menu and moves the set-up between disk, model and widgets. Opening parses into a
 * local Setup and reaches model.reset only once the content is accepted; saving renders the model,
 * adds the fields kept in setupExtras and marks the model saved after the write has succeeded.
 * Both end in rememberSetupFile, which renews the recent list. In the other direction,
 * modelChanged brings the widgets, the generator and the stored settings in line with the model.
 */
#include "zintowindow.h"

#include "codegen.h"
#include "conditionjson.h"
#include "safewrite.h"
#include "setup.h"
#include "connectorpanel.h"
#include "filechooser.h"
#include "ui_zintowindow.h"
#include "windowservices.h"
#include "windowsettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>
#include <QMenuBar>
#include <QTimer>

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
    // Fills menuRecent, so it has to come after that submenu is created.
    updateRecentMenu();
}

void ZintoWindow::storeSetup()
{
    QString failed;
    if (!WindowSettings::storeSetup(model.setup(), &failed))
        settingsNotSaved(WindowSettings::describe(failed));
}

void ZintoWindow::modelChanged()
{
    const Setup &setup = model.setup();
    followBoards();
    // tabs is indexed by the model's board number, so it must hold an entry for each board once
    // followBoards has returned.
    for (int b = 0; b < setup.boardCount(); ++b)
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            tabs[b].panel->box(k)->setCurrentText(setup.moduleAt(b, k));
    // setChecked does not emit triggered, the signal the rate menu listens to, so ticking an entry
    // here does not write the rate back into the model.
    for (QAction *action : rateGroup->actions())
        action->setChecked(action->data().toInt() == sampleRate());
    showBoardChoices();
    codegen->setReceiverPort(setup.receiverPort());
    findShapedConnectors();
    writeConditioningFile();
    setWindowTitle(model.title());
    showDuplicateI2c();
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
        // actionSave returns nothing, so the modified flag tells the outcome: a cancelled dialog
        // or a failed write does not reach markSaved, and the answer is then false.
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
    // Only the verdict counts here; the parsed conditioning is dropped.
    ConditioningConfig refused;
    std::string problem;
    if (!readConditioning(QJsonDocument(setup.conditioning).toJson().toStdString(), refused, problem)) {
        services->message(this, tr("%1: its conditioning is refused: %2").arg(QDir::toNativeSeparators(path),
                                                                             QString::fromStdString(problem)));
        return false;
    }
    QJsonObject extras = QJsonDocument::fromJson(document).object();
    // Any field this version does not read (from a later addition) is kept
    // as it was and written back.
    for (const QString &field : Setup::fields())
        extras.remove(field);
    // Replaced together with the model, after the last check that can fail, so that the unknown
    // fields of one file are not written into another.
    setupExtras = extras;
    model.reset(setup, QFileInfo(path).absoluteFilePath());
    rememberSetupFile();
    // As when the rate is chosen in the menu.
    const QString limit = rateLimit();
    if (!limit.isEmpty())
        advise(limit, tr("The board may not keep this rate: see the log"));
    return true;
}

bool ZintoWindow::replaceSetupWith(const QString &path)
{
    // The question comes first: when the user keeps the current set-up, the file is not even read.
    return maySetupBeReplaced() && openSetupFile(path);
}

// Asks nothing about unsaved changes. A file that has gone is passed over in silence, while one
// that cannot be read is reported by openSetupFile.
void ZintoWindow::restoreLastSetup()
{
    const QString last = WindowSettings::lastSetup();
    if (!last.isEmpty() && QFileInfo::exists(last))
        openSetupFile(last);
}

bool ZintoWindow::saveSetupFile(const QString &path)
{
    QJsonObject document = QJsonDocument::fromJson(model.setup().toJson()).object();
    // insert replaces an existing key, but openSetupFile has taken the known fields out of
    // setupExtras, so the model's values stand. An unknown field "note" read from a file goes back
    // with its old value.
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

// Takes the name from the model, so model.reset or markSaved must have run before.
void ZintoWindow::rememberSetupFile()
{
    QString failed;
    if (!WindowSettings::rememberSetup(model.fileName(), &failed))
        settingsNotSaved(WindowSettings::describe(failed));
    updateRecentMenu();
}

void ZintoWindow::updateRecentMenu()
{
    menuRecent->clear();
    const QStringList recent = WindowSettings::recentSetups();
    for (const QString &path : recent)
        menuRecent->addAction(QDir::toNativeSeparators(path), this, [this, path] { replaceSetupWith(path); });
    menuRecent->setEnabled(!recent.isEmpty());
}

void ZintoWindow::actionNew()
{
    if (!maySetupBeReplaced())
        return;
    // Otherwise the next save would carry the previous file's unknown fields into the new set-up.
    // The empty file name makes that save ask for a path.
    setupExtras = QJsonObject();
    model.reset(Setup(), QString());
}

void ZintoWindow::actionOpen()
{
    if (!maySetupBeReplaced())
        return;
    const QString path = files->open(tr("Open Set-up"), tr("ZINTO set-ups (*.zinto);;All files (*)"));
    if (!path.isEmpty())
        openSetupFile(path);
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
    const QString path = files->save(tr("Save Set-up"), tr("ZINTO set-ups (*.zinto)"), "zinto",
                                     model.fileName().isEmpty() ? QString() : QFileInfo(model.fileName()).path());
    if (!path.isEmpty())
        saveSetupFile(path);
}

void ZintoWindow::actionQuit()
{
    // Sends the same close event as the window's own close button, so both ways out are handled
    // alike.
    close();
}
