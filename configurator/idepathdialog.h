#pragma once

#include <QFileDialog>

// "Set Arduino Path": Qt's own file dialog for the IDE's program that also
// takes a folder holding it (an unpacked Arduino IDE, Arduino.app). Open on
// such a folder chooses it; on any other folder it goes into the folder.
class IdePathDialog : public QFileDialog
{
    Q_OBJECT

public:
    explicit IdePathDialog(QWidget *parent = nullptr);

    static bool holdsIde(const QString &folder);

public slots:
    void accept() override;
};
