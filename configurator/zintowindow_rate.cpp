#include "zintowindow.h"

#include "codegen.h"
#include "ratelimit.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>
#include <QSettings>

namespace {

// The window's settings store.
QSettings settingsStore()
{
    return QSettings(settingsOrganisation, settingsApplication);
}

} // namespace

// Settings > Sample Rate: one checkable entry per rate the sketch can run at.
void ZintoWindow::setupSampleRateMenu()
{
    QMenu *menu = ui->menuSettings->addMenu(tr("Sample Rate"));
    auto *group = new QActionGroup(menu);
    for (int rate : Codegen::sampleRates()) {
        QAction *action = menu->addAction(tr("%1 Hz").arg(rate));
        action->setCheckable(true);
        action->setChecked(rate == sampleRate());
        action->setData(rate);
        group->addAction(action);
    }
    connect(group, &QActionGroup::triggered, this, [this](QAction *action) {
        settingsStore().setValue(sampleRateKey, action->data().toInt());
        const QString limit = rateLimit();
        if (!limit.isEmpty())
            services->message(this, limit);
    });
}

// The stored rate; 100 Hz when none or an unknown one is stored.
int ZintoWindow::sampleRate()
{
    const int rate = settingsStore().value(sampleRateKey, 100).toInt();
    return Codegen::sampleRates().contains(rate) ? rate : 100;
}

// For the current selection at the stored rate: empty when the board keeps
// it and no ranger holds it up.
QString ZintoWindow::rateLimit()
{
    setupCodegen();
    QStringList notes{RateLimit::describe(modules, codegen->assignments, sampleRate()),
                      RateLimit::echoWaitNote(modules, codegen->assignments)};
    notes.removeAll(QString());
    return notes.join(QLatin1Char('\n'));
}
