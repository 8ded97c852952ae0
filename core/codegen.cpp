/*
 * Keeps one board's assignment, rate and name and passes them to the generators, which do the
 * writing of code. Sketch and receivers both start from selectionOf, so they agree on which
 * connectors are in use. assign, or filling the slots directly, has to come before generating,
 * because the selection is worked out anew at each call. The sketch methods leave their failure
 * text in writeError; the Pd methods report through their return value.
 */
#include "codegen.h"

#include "boardname.h"

#include "maxgenerator.h"
#include "pdextendedgenerator.h"
#include "pdvanillagenerator.h"
#include "selection.h"
#include "setup.h"
#include "sketchgenerator.h"
#include "supercollidergenerator.h"

#include <QIODevice>

namespace {

int writeAll(QIODevice *file, const QString &text)
{
    // The length is compared in bytes after encoding, since a character outside ASCII takes more
    // than one. A short write counts as failure, just like an error.
    const QByteArray bytes = text.toUtf8();
    return file->write(bytes) == bytes.size() ? 0 : -1;
}

} // namespace

Codegen::Codegen() = default;

// The board's name is not taken over here; it needs its own call to setBoardName. A rate that
// setSampleRate refuses leaves the former one in force.
void Codegen::assign(const Setup &setup)
{
    for (int i = 0; i < connectorCount; ++i)
        assignments[i] = setup.moduleAt(i);
    setSampleRate(setup.sampleRate);
}

bool Codegen::isDevice(const QString &assignment)
{
    return zintoboard::isDevice(assignment.toStdString());
}

void Codegen::getConnectorsAndModules(QVarLengthArray<int, 256> *connectorList, QVarLengthArray<Module, 256> *moduleList)
{
    // Both lists are appended to in step, so entry i of one belongs to entry i of the other. They
    // are not cleared first; pass empty ones.
    for (const SelectedConnector &used : selectionOf(modules, assignments)) {
        connectorList->append(used.connector);
        moduleList->append(used.module);
    }
}

QString Codegen::getConnectorName(int connector, QString shortname)
{
    return QString::fromStdString(zintoboard::connectorName(connector, shortname.toStdString()));
}

const QVector<int> &Codegen::sampleRates()
{
    static const QVector<int> rates(zintoboard::sampleRates.begin(), zintoboard::sampleRates.end());
    return rates;
}

bool Codegen::setSampleRate(int hz)
{
    if (!sampleRates().contains(hz))
        return false;
    rate = hz;
    return true;
}

int Codegen::sampleRate() const
{
    return rate;
}

bool Codegen::setBoardName(const QString &name)
{
    // The empty name is let through before the rule is asked, as it stands for a board that
    // announces none.
    if (!name.isEmpty() && !zintoboard::isBoardName(name.toStdString()))
        return false;
    board = name;
    return true;
}

QByteArray Codegen::sketchText()
{
    return SketchGenerator(modules).text(selectionOf(modules, assignments), rate, board);
}

bool Codegen::generateCode()
{
    // Cleared first, so that a message from an earlier failure does not outlive a successful
    // write.
    writeError.clear();
    return folder.writeSketch(sketchText(), &writeError);
}

QTemporaryDir *Codegen::getTemporaryDir()
{
    return folder.temporaryDir();
}

QString Codegen::temporaryParent() const
{
    return folder.temporaryParent();
}

QStringList Codegen::differingSketchFiles(const QString &directory)
{
    QMap<QString, QByteArray> files;
    // Templates that cannot be read stop the copy itself, which says why.
    if (!SketchFolder::files(sketchText(), &files, &writeError))
        return {};
    return SketchFolder::differingFiles(files, directory);
}

bool Codegen::copySketchTo(const QString &directory)
{
    writeError.clear();
    QMap<QString, QByteArray> files;
    // The files are made in memory first; if that fails, copyTo is not called and the directory is
    // left alone.
    return SketchFolder::files(sketchText(), &files, &writeError)
           && SketchFolder::copyTo(files, directory, &writeError);
}

void Codegen::setReceiverBoards(const BoardSelections &boards)
{
    receiverBoards = boards;
}

BoardSelections Codegen::receiverSelections() const
{
    // What counts is whether boards were set, not how many: an empty list that was set gives
    // receivers for no board at all.
    if (receiverBoards)
        return *receiverBoards;
    // The fallback reads the assignment at the time of the call, so later changes to it show up in
    // the next receiver.
    return {{QString(), selectionOf(modules, assignments)}};
}

QString Codegen::makePatcher(int port)
{
    return MaxGenerator::text(receiverSelections(), port);
}

int Codegen::makePdFile(int port, QIODevice *file)
{
    return writeAll(file, PdExtendedGenerator::text(receiverSelections(), port));
}

int Codegen::makePdVanillaFile(int port, QIODevice *file)
{
    return writeAll(file, PdVanillaGenerator::text(receiverSelections(), port));
}

QString Codegen::makeSupercollider(int port)
{
    return SuperColliderGenerator::text(receiverSelections(), port);
}
