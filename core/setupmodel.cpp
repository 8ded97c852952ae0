/*
 * Holds the set-up being edited along with its file name and the simulate, record, play and loop
 * choices, and emits changed() when they change. Set-up edits go through edit(), which compares
 * the set-up before and after, while the other setters compare their one value first. reset() and
 * markSaved() also renew the saved copy.
 */
#include "setupmodel.h"

#include <QFileInfo>

QString SetupModel::title() const
{
    // A modified "hall.zinto" gives "*hall.zinto - ZINTOprog"; without a path only the program
    // name follows the star.
    const QString name = path.isEmpty() ? QString() : QFileInfo(path).fileName() + QStringLiteral(" - ");
    return (isModified() ? QStringLiteral("*") : QString()) + name + QStringLiteral("ZINTOprog");
}

template <typename Edit> void SetupModel::edit(Edit edit)
{
    // Comparing with a copy means that a refused edit, or one that sets the value already there,
    // emits nothing.
    const Setup before = current;
    edit(current);
    if (current != before)
        emit changed();
}

void SetupModel::setModule(const QString &label, const QString &module)
{
    edit([&](Setup &setup) { setup.setModule(label, module); });
}

void SetupModel::setSampleRate(int rate)
{
    edit([&](Setup &setup) { setup.sampleRate = rate; });
}

void SetupModel::setDestinations(const QStringList &destinations, const QStringList &bundleDestinations)
{
    edit([&](Setup &setup) {
        setup.destinations = destinations;
        setup.bundleDestinations = bundleDestinations;
    });
}

void SetupModel::setModule(int board, const QString &label, const QString &module)
{
    edit([&](Setup &setup) { setup.setModule(board, label, module); });
}

void SetupModel::setSampleRate(int board, int rate)
{
    edit([&](Setup &setup) { setup.setSampleRate(board, rate); });
}

void SetupModel::setPort(int board, const QString &port)
{
    edit([&](Setup &setup) { setup.setPort(board, port); });
}

bool SetupModel::addBoard(const QString &name, QString *error)
{
    bool added = false;
    // edit() runs the lambda before it returns, so added is set by the time it is read.
    edit([&](Setup &setup) { added = setup.addBoard(name, error); });
    return added;
}

bool SetupModel::renameBoard(int board, const QString &name, QString *error)
{
    bool renamed = false;
    edit([&](Setup &setup) { renamed = setup.renameBoard(board, name, error); });
    return renamed;
}

bool SetupModel::removeBoard(int board)
{
    bool removed = false;
    edit([&](Setup &setup) { removed = setup.removeBoard(board); });
    return removed;
}

void SetupModel::setConditioning(const QJsonObject &conditioning)
{
    edit([&](Setup &setup) { setup.conditioning = conditioning; });
}

void SetupModel::setSimulate(bool on)
{
    if (on == simulating)
        return;
    simulating = on;
    // Simulating and playing exclude each other, and the last one switched on wins; recording may
    // go on with simulation.
    if (on)
        playing.clear();
    emit changed();
}

void SetupModel::setRecordFile(const QString &file)
{
    if (file == recording)
        return;
    recording = file;
    if (!file.isEmpty())
        playing.clear();
    emit changed();
}

void SetupModel::setPlayFile(const QString &file)
{
    if (file == playing)
        return;
    playing = file;
    // Playing ends both simulation and recording. An empty name only stops playing and brings
    // neither back.
    if (!file.isEmpty()) {
        simulating = false;
        recording.clear();
    }
    // Emitted once, after all three fields agree, so listeners do not see a mixed state.
    emit changed();
}

void SetupModel::setLoop(bool on)
{
    if (on == looping)
        return;
    looping = on;
    emit changed();
}

void SetupModel::takeSelection(const Setup &other)
{
    edit([&](Setup &setup) { setup.takeSelection(other); });
}

void SetupModel::reset(const Setup &setup, const QString &fileName)
{
    // Both copies are set together, so the new set-up starts without differences from its saved
    // state.
    current = saved = setup;
    path = fileName;
    emit changed();
}

void SetupModel::markSaved(const QString &fileName)
{
    // Call it only after the file was written; nothing here checks that.
    saved = current;
    path = fileName;
    emit changed();
}
