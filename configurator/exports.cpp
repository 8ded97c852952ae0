/*
 * Hands the generators' output to the user, as clipboard text or as files at a place picked in a
 * dialog. Each export first calls codegen() for generators matching the present set-up; the
 * receivers are then generated for its receiverPort(). Both Pd exports run through savePatch() and
 * differ only in caption and generator. Success ends in said(), a failed save in a message box,
 * and a cancelled dialog in neither.
 */
#include "exports.h"

#include "codegen.h"
#include "filechooser.h"
#include "safewrite.h"
#include "setupmodel.h"
#include "windowservices.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QMainWindow>
#include <QStatusBar>

namespace {

// What was exported or copied: the status bar says so this long.
const int feedbackMs = 8000;

// "3 connectors": those with a module, which a receiver listens to; "on 2
// boards" where it listens to several.
QString chosenConnectors(const Setup &setup)
{
    // Each test adds 0 or 1, so one board with a single module gives "1 connector", and none at
    // all gives "0 connectors".
    int count = 0;
    for (int b = 0; b < setup.boardCount(); ++b)
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            count += Codegen::isDevice(setup.moduleAt(b, k)) && !setup.moduleAt(b, k).isEmpty();
    const QString connectors = count == 1 ? Exports::tr("1 connector") : Exports::tr("%1 connectors").arg(count);
    return setup.boardCount() == 1 ? connectors
                                   : Exports::tr("%1 on %2 boards").arg(connectors).arg(setup.boardCount());
}

} // namespace

// The window becomes the QObject parent and so deletes this object; model is kept by reference and
// must outlive it.
Exports::Exports(const SetupModel &model, std::function<Codegen &()> codegen, FileChooser *files,
                 WindowServices *services, QMainWindow *window)
    : QObject(window), model(model), codegen(std::move(codegen)), files(files), services(services), window(window)
{
}

void Exports::said(const QString &message)
{
    window->statusBar()->showMessage(message, feedbackMs);
}

void Exports::copyMaxPatch()
{
    Codegen &generators = codegen();
    QApplication::clipboard()->setText(generators.makePatcher(generators.receiverPort()), QClipboard::Clipboard);
    said(tr("Max patch copied: %1").arg(chosenConnectors(model.setup())));
}

void Exports::copySupercollider()
{
    Codegen &generators = codegen();
    QApplication::clipboard()->setText(generators.makeSupercollider(generators.receiverPort()),
                                       QClipboard::Clipboard);
    said(tr("SuperCollider code copied: %1").arg(chosenConnectors(model.setup())));
}

void Exports::savePdPatch()
{
    savePatch(tr("Save PureData patch"), &Codegen::makePdFile);
}

void Exports::savePdVanillaPatch()
{
    savePatch(tr("Save Pd patch (vanilla)"), &Codegen::makePdVanillaFile);
}

// The whole patch is generated first and written in one go: a full disk
// leaves no empty or cut patch behind.
void Exports::savePatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *))
{
    // The port is read from the same generators that write the patch, so both belong to one
    // set-up.
    Codegen &generators = codegen();
    const QString path = files->save(caption, QString(), "pd");
    if (path.isEmpty())
        return;
    QBuffer patch;
    // An empty error means success further down, so every failing branch has to leave a text here.
    QString error;
    // The generator reports success as 0. The file is touched only after that, and the general
    // wording steps in only where writeWholeFile() gave no reason of its own.
    if (!patch.open(QIODevice::WriteOnly) || (generators.*generator)(generators.receiverPort(), &patch) != 0)
        error = tr("the patch could not be generated");
    else if (!writeWholeFile(path, patch.data(), &error) && error.isEmpty())
        error = tr("the patch could not be written");
    if (!error.isEmpty())
        services->message(window, tr("Error. Could not write the Pd patch to %1: %2")
                                      .arg(QDir::toNativeSeparators(path), error));
    else
        said(tr("Pd patch saved: %1").arg(QDir::toNativeSeparators(path)));
}

void Exports::saveSketch()
{
    Codegen &generators = codegen();
    const QString folder = files->folder(tr("Save Arduino Code"));
    if (folder.isEmpty())
        return;
    // Only for the messages: the sketch goes into a subfolder of the chosen folder, while the
    // generators are given the chosen folder itself.
    const QString copy = QDir::toNativeSeparators(folder + QLatin1Char('/') + QLatin1String(SketchFolder::name));
    const QStringList differing = generators.differingSketchFiles(folder);
    // With no differing files the question is skipped. Any answer but Yes leaves the existing copy
    // as it is.
    if (!differing.isEmpty()
        && services->ask(window,
                         tr("The sketch in %1 differs from the one to be saved in: %2. Replace these files?")
                             .arg(copy, differing.join(", ")),
                         QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    if (!generators.copySketchTo(folder))
        services->message(window, tr("Error. Could not save the Arduino sketch into %1: %2")
                                      .arg(QDir::toNativeSeparators(folder), generators.errorString()));
    else
        said(tr("Arduino sketch saved: %1").arg(copy));
}
