#pragma once

#include <QDialog>
#include <QStringList>

#include <memory>

class Ui_DestinationsDialog;

// Settings > OSC output...: the bridge's destinations, one HOST:PORT a line,
// checked as the bridge checks them. OK stays disabled while a line is wrong
// or no line is left; the first wrong line's error is shown. Restore
// Defaults puts back a new set-up's destinations.
class DestinationsDialog : public QDialog
{
    Q_OBJECT

public:
    explicit DestinationsDialog(const QStringList &destinations, QWidget *parent = nullptr);
    ~DestinationsDialog() override;

    void setText(const QString &text);
    // The destinations as entered, in the bridge's own spelling; valid only
    // while OK is enabled.
    QStringList destinations() const { return parsed; }
    QString error() const;
    bool acceptable() const;

private:
    void check();

    std::unique_ptr<Ui_DestinationsDialog> ui;
    QStringList parsed;
};
