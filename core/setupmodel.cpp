#include "setupmodel.h"

#include <QFileInfo>

QString SetupModel::title() const
{
    const QString name = path.isEmpty() ? QString() : QFileInfo(path).fileName() + QStringLiteral(" - ");
    return (isModified() ? QStringLiteral("*") : QString()) + name + QStringLiteral("ZINTOprog");
}

template <typename Edit> void SetupModel::edit(Edit edit)
{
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

void SetupModel::setDestinations(const QStringList &destinations)
{
    edit([&](Setup &setup) { setup.destinations = destinations; });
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
    emit changed();
}

void SetupModel::reset(const Setup &setup, const QString &fileName)
{
    current = saved = setup;
    path = fileName;
    emit changed();
}

void SetupModel::markSaved(const QString &fileName)
{
    saved = current;
    path = fileName;
    emit changed();
}
