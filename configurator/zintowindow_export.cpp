#include "zintowindow.h"

#include "codegen.h"
#include "filechooser.h"
#include "safewrite.h"
#include "windowservices.h"

#include <QApplication>
#include <QBuffer>
#include <QClipboard>
#include <QDir>
#include <QPixmap>
#include <QSplashScreen>
#include <QStatusBar>
#include <QUrl>

namespace {

// "3 connectors": those with a module, which a receiver listens to; "on 2
// boards" where it listens to several.
QString chosenConnectors(const Setup &setup)
{
    int count = 0;
    for (int b = 0; b < setup.boardCount(); ++b)
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            count += Codegen::isDevice(setup.moduleAt(b, k)) && !setup.moduleAt(b, k).isEmpty();
    const QString connectors =
        count == 1 ? ZintoWindow::tr("1 connector") : ZintoWindow::tr("%1 connectors").arg(count);
    return setup.boardCount() == 1 ? connectors
                                   : ZintoWindow::tr("%1 on %2 boards").arg(connectors).arg(setup.boardCount());
}

} // namespace

void ZintoWindow::actionClipboard()
{
    setupCodegen();
    QApplication::clipboard()->setText(codegen->makePatcher(codegen->receiverPort()), QClipboard::Clipboard);
    statusBar()->showMessage(tr("Max patch copied: %1").arg(chosenConnectors(model.setup())), feedbackMs);
}

void ZintoWindow::actionSupercollider()
{
    setupCodegen();
    QApplication::clipboard()->setText(codegen->makeSupercollider(codegen->receiverPort()), QClipboard::Clipboard);
    statusBar()->showMessage(tr("SuperCollider code copied: %1").arg(chosenConnectors(model.setup())), feedbackMs);
}

void ZintoWindow::actionSavePd()
{
    savePdPatch(tr("Save PureData patch"), &Codegen::makePdFile);
}

void ZintoWindow::actionSavePdVanilla()
{
    savePdPatch(tr("Save Pd patch (vanilla)"), &Codegen::makePdVanillaFile);
}

// The whole patch is generated first and written in one go: a full disk
// leaves no empty or cut patch behind.
void ZintoWindow::savePdPatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *))
{
    setupCodegen();
    const QString path = files->save(caption, QString(), "pd");
    if (path.isEmpty())
        return;
    QBuffer patch;
    QString error;
    if (!patch.open(QIODevice::WriteOnly) || (codegen.get()->*generator)(codegen->receiverPort(), &patch) != 0)
        error = tr("the patch could not be generated");
    else if (!writeWholeFile(path, patch.data(), &error) && error.isEmpty())
        error = tr("the patch could not be written");
    if (!error.isEmpty())
        services->message(this, tr("Error. Could not write the Pd patch to %1: %2")
                                    .arg(QDir::toNativeSeparators(path), error));
    else
        statusBar()->showMessage(tr("Pd patch saved: %1").arg(QDir::toNativeSeparators(path)), feedbackMs);
}

// The copy is generated on its own from the current selection: the
// temporary sketch folder belongs to Program and may be compiling.
void ZintoWindow::actionArduino()
{
    setupCodegen();
    const QString folder = files->folder(tr("Save Arduino Code"));
    if (folder.isEmpty())
        return;
    const QString copy = QDir::toNativeSeparators(folder + QLatin1Char('/') + QLatin1String(SketchFolder::name));
    const QStringList differing = codegen->differingSketchFiles(folder);
    if (!differing.isEmpty()
        && services->ask(this,
                         tr("The sketch in %1 differs from the one to be saved in: %2. Replace these files?")
                             .arg(copy, differing.join(", ")),
                         QMessageBox::Yes | QMessageBox::No)
               != QMessageBox::Yes)
        return;
    if (!codegen->copySketchTo(folder))
        services->message(this, tr("Error. Could not save the Arduino sketch into %1: %2")
                                    .arg(QDir::toNativeSeparators(folder), codegen->errorString()));
    else
        statusBar()->showMessage(tr("Arduino sketch saved: %1").arg(copy), feedbackMs);
}

// The user guide ships with the application, beside the bridge.
// Without a program for HTML (no desktop launcher) the user is shown where
// the guide lies.
void ZintoWindow::actionDocumentation()
{
    const QString guide = QDir::cleanPath(resourcesPath() + "/guide/index.html");
    if (!services->openUrl(QUrl::fromLocalFile(guide)))
        services->message(this, tr("No program was found to open the user guide. Please open it in a web browser: "
                                   "%1")
                                    .arg(QDir::toNativeSeparators(guide)));
}

// Each use opens a new splash screen; a click hides it.
void ZintoWindow::actionAbout()
{
    auto *splash = new QSplashScreen(QPixmap(":/gfx/gfx/zintoprog-about.png"));
    splash->show();
}
