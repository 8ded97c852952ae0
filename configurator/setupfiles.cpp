/*
 * Moves a set-up between its file and the model, and asks before unsaved changes are lost. Opening
 * reads and checks the whole file into local objects and only then resets the model, so a refused
 * file leaves the current set-up alone. Saving joins the model's JSON with extras, the fields kept
 * from the opened file. A successful open or save ends in remember(), which stores the path and
 * rebuilds the recent menu. open() itself asks nothing: callers with a set-up to lose go through
 * maySetupBeReplaced() first.
 */
#include "setupfiles.h"

#include "conditionjson.h"
#include "filechooser.h"
#include "safewrite.h"
#include "setupmodel.h"
#include "windowservices.h"
#include "windowsettings.h"

#include <QDir>
#include <QFileInfo>
#include <QJsonDocument>
#include <QMenu>

SetupFiles::SetupFiles(SetupModel &model, WindowServices *services, FileChooser *files, QMenu *recent,
                       QWidget *window)
    : QObject(window), model(model), services(services), files(files), recent(recent), window(window)
{
    updateRecentMenu();
}

bool SetupFiles::maySetupBeReplaced()
{
    if (!model.isModified())
        return true;
    const QString name = model.fileName().isEmpty() ? tr("The set-up") : QDir::toNativeSeparators(model.fileName());
    switch (services->ask(window, tr("%1 has unsaved changes. Save them?").arg(name),
                          QMessageBox::Save | QMessageBox::Discard | QMessageBox::Cancel)) {
    case QMessageBox::Save:
        save();
        // save() returns nothing, and it may end in a cancelled dialog or a failed write. Only a
        // write that succeeded reaches markSaved(), so the model's flag tells whether the set-up
        // may go.
        return !model.isModified();
    case QMessageBox::Discard:
        return true;
    default:
        return false;
    }
}

bool SetupFiles::open(const QString &path)
{
    Setup setup;
    QString error;
    QByteArray document;
    if (!Setup::read(path, &document, &error) || !setup.fromJson(document, path, &error)) {
        services->message(window, error);
        return false;
    }
    ConditioningConfig refused;
    std::string problem;
    if (!readConditioning(QJsonDocument(setup.conditioning).toJson().toStdString(), refused, problem)) {
        services->message(window, tr("%1: its conditioning is refused: %2")
                                      .arg(QDir::toNativeSeparators(path), QString::fromStdString(problem)));
        return false;
    }
    QJsonObject unread = QJsonDocument::fromJson(document).object();
    // Any field this version does not read (from a later addition) is kept
    // as it was and written back.
    for (const QString &field : Setup::fields())
        unread.remove(field);
    // Set only after both checks: after a refused file, extras must still belong to the set-up
    // that stays open, or its next save would write another file's fields.
    extras = unread;
    model.reset(setup, QFileInfo(path).absoluteFilePath());
    remember();
    emit opened();
    return true;
}

bool SetupFiles::replaceWith(const QString &path)
{
    return maySetupBeReplaced() && open(path);
}

void SetupFiles::restoreLast()
{
    const QString last = WindowSettings::lastSetup();
    if (!last.isEmpty() && QFileInfo::exists(last))
        open(last);
}

bool SetupFiles::saveTo(const QString &path)
{
    QJsonObject document = QJsonDocument::fromJson(model.setup().toJson()).object();
    // The names in Setup::fields() were taken out of extras on opening, so insert() cannot
    // overwrite those with old values. A file with an unread field "x": 1 gets it back on saving,
    // also under a new name.
    for (auto it = extras.constBegin(); it != extras.constEnd(); ++it)
        document.insert(it.key(), it.value());
    const QByteArray text = QJsonDocument(document).toJson();
    QString why;
    if (!writeWholeFile(path, text, &why)) {
        services->message(window, tr("Error. Could not save the set-up to %1: %2")
                                      .arg(QDir::toNativeSeparators(path), why));
        return false;
    }
    model.markSaved(QFileInfo(path).absoluteFilePath());
    remember();
    return true;
}

void SetupFiles::remember()
{
    QString failed;
    // A setting that cannot be stored is only reported; the open or save before it still counts as
    // done.
    if (!WindowSettings::rememberSetup(model.fileName(), &failed))
        emit settingsNotSaved(WindowSettings::describe(failed));
    updateRecentMenu();
}

void SetupFiles::updateRecentMenu()
{
    recent->clear();
    const QStringList paths = WindowSettings::recentSetups();
    for (const QString &path : paths)
        recent->addAction(QDir::toNativeSeparators(path), this, [this, path] { replaceWith(path); });
    recent->setEnabled(!paths.isEmpty());
}

void SetupFiles::newSetup()
{
    if (!maySetupBeReplaced())
        return;
    // Without this the new set-up's first save would carry the fields of the file opened before.
    extras = QJsonObject();
    model.reset(Setup(), QString());
}

void SetupFiles::chooseAndOpen()
{
    if (!maySetupBeReplaced())
        return;
    const QString path = files->open(tr("Open Set-up"), tr("ZINTO set-ups (*.zinto);;All files (*)"));
    // Calls open() and not replaceWith(): after Discard the model is still modified, and the
    // question would come a second time.
    if (!path.isEmpty())
        open(path);
}

void SetupFiles::save()
{
    // A set-up without a file name, such as one from newSetup(), has nowhere to go yet, so Save
    // asks as Save As does.
    if (model.fileName().isEmpty())
        saveAs();
    else
        saveTo(model.fileName());
}

void SetupFiles::saveAs()
{
    const QString path = files->save(tr("Save Set-up"), tr("ZINTO set-ups (*.zinto)"), "zinto",
                                     model.fileName().isEmpty() ? QString() : QFileInfo(model.fileName()).path());
    if (!path.isEmpty())
        saveTo(path);
}

void SetupFiles::addTo(QMenu *fileMenu, QMenu *recentMenu)
{
    const auto add = [this, fileMenu](const char *name, const QString &text, QKeySequence shortcut,
                                      void (SetupFiles::*slot)()) {
        QAction *action = fileMenu->addAction(text, this, slot);
        action->setObjectName(name);
        action->setShortcut(shortcut);
    };
    add("actionNew", tr("&New"), QKeySequence::New, &SetupFiles::newSetup);
    add("actionOpen", tr("&Open..."), QKeySequence::Open, &SetupFiles::chooseAndOpen);
    add("actionSave", tr("&Save"), QKeySequence::Save, &SetupFiles::save);
    add("actionSaveAs", tr("Save &As..."), QKeySequence::SaveAs, &SetupFiles::saveAs);
    fileMenu->addMenu(recentMenu);
}
