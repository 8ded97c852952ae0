#include "conditionjson.h"
#include "setup.h"

#include <QDir>
#include <QJsonDocument>
#include <QtTest>

// The set-ups shipped in examples/: each opens as the window and the zinto
// command open it, and the bridge takes its conditioning.
class TestExamples : public QObject
{
    Q_OBJECT

private slots:
    void opens_data();
    void opens();
};

void TestExamples::opens_data()
{
    QTest::addColumn<QString>("path");
    const QDir dir(QStringLiteral(ZINTO_EXAMPLES_DIR));
    const QStringList files = dir.entryList({QStringLiteral("*.zinto")}, QDir::Files);
    QVERIFY(files.contains(QStringLiteral("sound-button-accelerometer.zinto")));
    for (const QString &file : files)
        QTest::newRow(qPrintable(file)) << dir.filePath(file);
}

void TestExamples::opens()
{
    QFETCH(QString, path);
    Setup setup;
    QString error;
    QVERIFY2(setup.load(path, &error), qPrintable(error));
    QVERIFY(setup.uniqueI2cModules());
    ConditioningConfig config;
    std::string why;
    QVERIFY2(readConditioning(QJsonDocument(setup.conditioning).toJson().toStdString(), config, why), why.c_str());
}

QTEST_GUILESS_MAIN(TestExamples)
#include "tst_examples.moc"
