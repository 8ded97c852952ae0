#include "boardpage.h"
#include "boardtabs.h"
#include "connectorpanel.h"
#include "fakewindowservices.h"
#include "liveview.h"
#include "modules.h"
#include "setup.h"
#include "setupfiles.h"
#include "zintowindow.h"

#include <QComboBox>
#include <QLabel>
#include <QScreen>
#include <QScrollArea>
#include <QSettings>
#include <QStackedWidget>
#include <QStatusBar>
#include <QTemporaryDir>
#include <QtTest>

// The window on a real display (Xvfb) of the size the test is started
// with: with sixteen modules showing wide values, every connector's label,
// box and values can be brought into view whole, nothing lies outside the
// window and the window lies inside the screen's available area.
class TestWindowScreens : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void fitsTheScreen_data();
    void fitsTheScreen();

private:
    QTemporaryDir scratch;
};

namespace {

// Each box on the module with the most channels it offers.
void chooseLargest(ConnectorPanel *panel, const Modules &modules)
{
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        QComboBox *box = panel->box(k);
        int largest = 1;
        for (int item = 2; item < box->count(); ++item)
            if (modules.moduleForName(box->itemText(item)).channels.size()
                > modules.moduleForName(box->itemText(largest)).channels.size())
                largest = item;
        box->setCurrentIndex(largest);
    }
}

// Where a widget lies in the window's coordinates.
QRect inWindow(QWidget *widget, QWidget *window)
{
    return QRect(widget->mapTo(window, QPoint()), widget->size());
}

} // namespace

void TestWindowScreens::initTestCase()
{
    QVERIFY(scratch.isValid());
    QSettings::setPath(QSettings::NativeFormat, QSettings::UserScope, scratch.filePath("settings"));
    const QSize screen = QGuiApplication::primaryScreen()->size();
    qInfo("screen %dx%d, available %dx%d", screen.width(), screen.height(),
          QGuiApplication::primaryScreen()->availableGeometry().width(),
          QGuiApplication::primaryScreen()->availableGeometry().height());
}

void TestWindowScreens::fitsTheScreen_data()
{
    QTest::addColumn<bool>("plotsBeforeShow");
    QTest::addColumn<bool>("plotsAfterShow");
    QTest::addColumn<bool>("twoBoards"); // and their tabs
    QTest::newRow("values") << false << false << false;
    QTest::newRow("plots shown at start") << true << false << false;
    QTest::newRow("plots shown later") << false << true << false;
    QTest::newRow("two boards, plots shown at start") << true << false << true;
}

void TestWindowScreens::fitsTheScreen()
{
    QFETCH(bool, plotsBeforeShow);
    QFETCH(bool, plotsAfterShow);
    QFETCH(bool, twoBoards);
    FakeWindowServices fake;
    ZintoWindow window(nullptr, &fake);
    if (twoBoards) {
        Setup boards;
        QVERIFY(boards.renameBoard(0, "left", nullptr) && boards.addBoard("right", nullptr));
        const QString path = scratch.filePath("two-boards.zinto");
        QVERIFY(boards.save(path, nullptr));
        QVERIFY(window.setupFiles()->open(path));
        QCOMPARE(window.findChildren<ConnectorPanel *>().size(), 2);
    }
    // The panel in view: the first board's.
    ConnectorPanel *panel = window.boards()->page(window.boards()->current())->panel();
    QVERIFY(panel);
    const Modules modules;
    for (ConnectorPanel *each : window.findChildren<ConnectorPanel *>())
        chooseLargest(each, modules);
    auto showValues = [&] {
        for (int k = 0; k < zintoboard::connectorCount; ++k) {
            const int channels = modules.moduleForName(panel->box(k)->currentText()).channels.size();
            panel->view(k)->setValues(QVector<float>(channels, -12345.678f), QVector<float>(channels, -23456.789f));
            panel->view(k)->frame();
        }
    };
    auto showPlots = [&] {
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            panel->view(k)->setPlotShown(true);
    };
    showValues();
    if (plotsBeforeShow)
        showPlots();
    window.show();
    QVERIFY(QTest::qWaitForWindowExposed(&window));
    if (plotsAfterShow)
        showPlots();
    QTest::qWait(100);
    showValues();

    const QRect available = window.screen()->availableGeometry();
    QVERIFY2(available.contains(window.frameGeometry()),
             qPrintable(QString("window %1x%2 at %3,%4")
                            .arg(window.frameGeometry().width())
                            .arg(window.frameGeometry().height())
                            .arg(window.x())
                            .arg(window.y())));
    qInfo("window %dx%d", window.width(), window.height());

    // Nothing outside the window; the rows lie inside the panel's scrolled
    // area, which the next check brings into view.
    auto *rows = panel->findChild<QWidget *>("connectorRows");
    for (QWidget *widget : window.findChildren<QWidget *>()) {
        if (!widget->isVisible() || widget->isWindow())
            continue;
        if (rows->isAncestorOf(widget))
            QVERIFY2(rows->rect().contains(QRect(widget->mapTo(rows, QPoint()), widget->size())),
                     qPrintable(widget->objectName()));
        else
            QVERIFY2(window.rect().contains(inWindow(widget, &window)),
                     qPrintable(widget->objectName() + " of " + widget->metaObject()->className()));
    }

    // Each row's label, box and values, scrolled into view: whole and as
    // wide as they ask to be.
    QWidget *viewport = panel->findChild<QScrollArea *>()->viewport();
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const QList<QWidget *> parts{panel->label(k), panel->box(k), panel->view(k)};
        for (QWidget *part : parts) {
            panel->showRowOf(part);
            QVERIFY2(part->isVisible(), qPrintable(part->objectName()));
            const QRect seen(part->mapTo(viewport, QPoint()), part->size());
            QVERIFY2(viewport->rect().contains(seen), qPrintable(part->objectName()));
            QVERIFY2(part->width() >= part->sizeHint().width() && part->height() >= part->sizeHint().height(),
                     qPrintable(QString("%1 %2x%3 of %4x%5")
                                    .arg(part->objectName())
                                    .arg(part->width())
                                    .arg(part->height())
                                    .arg(part->sizeHint().width())
                                    .arg(part->sizeHint().height())));
        }
        QCOMPARE(panel->label(k)->text().isEmpty(), false);
    }

    // Advice in the status bar stands whole to the left of the counts.
    panel->box(6)->setCurrentText("Ultrasonic Ranger");
    const QString advice = window.statusBar()->currentMessage();
    QVERIFY(!advice.isEmpty());
    const int counts = window.findChild<QLabel *>("bridgeStatus")->x();
    QVERIFY2(window.statusBar()->fontMetrics().horizontalAdvance(advice) + 8 < counts,
             qPrintable(QString("%1 before %2").arg(advice).arg(counts)));
    window.close();
}

QTEST_MAIN(TestWindowScreens)
#include "tst_window_screens.moc"
