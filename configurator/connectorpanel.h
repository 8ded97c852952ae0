#pragma once

#include "connectors.h"
#include "module.h"

#include <QPixmap>
#include <QWidget>

#include <array>

class LiveView;
class Modules;
class QComboBox;
class QGridLayout;
class QHBoxLayout;
class QLabel;
class QScrollArea;

// The shield's connectors, one row each as the board's connector table
// lists them: the label, the box of modules that fit and the live values.
// The rows scroll when the window is short; they stand in two columns (the
// pin connectors, then the bus connectors) where the width allows and in one
// otherwise, and the shield's picture beside them shrinks and folds away
// before any row is squeezed. Each box offers the catalogue's modules of its
// connector's kind; the panel says which module the user chose and shows
// what it is told, so that the set-up it shows stays the truth.
class ConnectorPanel : public QWidget
{
    Q_OBJECT

public:
    explicit ConnectorPanel(const Modules &modules, QWidget *parent = nullptr);

    // k: 0 to connectorCount - 1, in table order.
    QComboBox *box(int k) const { return boxes[k]; }
    // Shows the module (an empty record: none) without taking it for a choice.
    void showModule(int k, const Module &module);
    LiveView *view(int k) const { return views[k]; }
    QLabel *label(int k) const { return labels[k]; }
    const std::array<LiveView *, zintoboard::connectorCount> &liveViews() const { return views; }
    // Scrolls so that the widget (a row's part) is in view.
    void showRowOf(QWidget *widget);

    // Every row in view and the picture at its full size.
    QSize sizeHint() const override;
    QSize minimumSizeHint() const override;

signals:
    // The user chose the module (an empty record: none) for connector k.
    void moduleChosen(int k, const Module &module);

protected:
    void resizeEvent(QResizeEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Each view as tall as the largest module its box offers needs, so that
    // choosing a module never moves a row; the boxes all as wide as the
    // widest needs.
    void fitToModules();
    // A row's width: label, box and live view, at its least or with the
    // live view as wide as it grows.
    int rowWidth(bool roomy) const;
    // Columns and picture for the panel's size.
    void arrange();
    void placeRows(int columnCount);

    const Modules &modules;
    std::array<QLabel *, zintoboard::connectorCount> labels{};
    std::array<QComboBox *, zintoboard::connectorCount> boxes{};
    std::array<LiveView *, zintoboard::connectorCount> views{};
    QPixmap shield;
    QLabel *picture;
    QScrollArea *scroll;
    QWidget *rows;
    // One grid a column: the rows of one column do not take the heights of the other's.
    std::array<QGridLayout *, 2> grids{};
    QHBoxLayout *columnsLayout;
    int columns = 0;
    int pictureWidth = -1;
};
