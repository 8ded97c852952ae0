#pragma once

#include <QDialog>
#include <QSet>
#include <QStringList>

#include <memory>

class Ui_DestinationsDialog;

// Settings > OSC output...: the bridge's destinations, one HOST:PORT a line,
// checked as the bridge checks them. OK stays disabled while a line is wrong
// or no line is left; the first wrong line's error is shown. Below, a check
// box per destination: "bundles", checked for those that receive OSC
// bundles. Restore Defaults puts back a new set-up's destinations.
class DestinationsDialog : public QDialog
{
    Q_OBJECT

public:
    // bundleDestinations: those of destinations that receive bundles.
    DestinationsDialog(const QStringList &destinations, const QStringList &bundleDestinations,
                       QWidget *parent = nullptr);
    ~DestinationsDialog() override;

    void setText(const QString &text);
    // Checks the bundles box of these destinations (in the bridge's
    // spelling), clears the others'.
    void setBundleDestinations(const QStringList &destinations);
    // The destinations as entered, in the bridge's own spelling; valid only
    // while OK is enabled.
    QStringList destinations() const { return parsed; }
    // Those of destinations() whose bundles box is checked.
    QStringList bundleDestinations() const;
    QString error() const;
    bool acceptable() const;

private:
    void check();
    void showBundleBoxes();

    std::unique_ptr<Ui_DestinationsDialog> ui;
    QStringList parsed;
    // Checked bundles boxes by destination, kept while a line is edited.
    QSet<QString> bundled;
};
