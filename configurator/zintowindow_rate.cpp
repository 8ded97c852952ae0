#include "zintowindow.h"

#include "codegen.h"
#include "ratelimit.h"
#include "ui_zintowindow.h"
#include "windowservices.h"

#include <QAction>
#include <QActionGroup>
#include <QMenu>

// Settings > Sample Rate: one checkable entry per rate the sketch can run at.
void ZintoWindow::setupSampleRateMenu()
{
    QMenu *menu = ui->menuSettings->addMenu(tr("Sample &Rate"));
    rateGroup = new QActionGroup(menu);
    for (int rate : Codegen::sampleRates()) {
        QAction *action = menu->addAction(tr("%1 Hz").arg(rate));
        action->setCheckable(true);
        action->setData(rate);
        rateGroup->addAction(action);
    }
    connect(rateGroup, &QActionGroup::triggered, this, [this](QAction *action) {
        model.setSampleRate(currentBoard(), action->data().toInt());
        const QString limit = rateLimit();
        if (!limit.isEmpty())
            services->message(this, limit);
    });
}

// The current tab's board's.
int ZintoWindow::sampleRate() const
{
    return model.setup().board(currentBoard()).sampleRate;
}

// For the current selection at its rate: empty when the board keeps it and
// no ranger holds it up.
QString ZintoWindow::rateLimit()
{
    setupCodegen();
    QStringList notes{RateLimit::describe(modules, codegen->assignments, sampleRate()),
                      RateLimit::echoWaitNote(modules, codegen->assignments)};
    notes.removeAll(QString());
    return notes.join(QLatin1Char('\n'));
}
