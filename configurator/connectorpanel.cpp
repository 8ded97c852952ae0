#include "connectorpanel.h"

#include "liveview.h"
#include "modules.h"
#include "setup.h"

#include <QComboBox>
#include <QEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QScrollArea>
#include <QStyle>

namespace {

// The shield's picture at most this wide; narrower than the smallest it is
// no help and folds away.
const int largestPicture = 300;
const int smallestPicture = 150;
// Between the connectors of one kind and the next.
const int kindGap = 12;
// Boxes narrower than this cut the longer module names.
const int boxWidth = 300;

// "A0:", "I2C1:": the connector table's label, which tells the four I2C
// connectors apart.
QString labelText(int k)
{
    return QString::fromLatin1(zintoboard::connectors[k].label) + QLatin1Char(':');
}

// The bus connectors stand in the second column when there are two.
bool inSecondColumn(int k)
{
    const zintoboard::Kind kind = zintoboard::connectors[k].kind;
    return kind == zintoboard::Kind::I2c || kind == zintoboard::Kind::Uart;
}

// The catalogue's modules that fit a connector of the kind.
QVarLengthArray<QString, 256> offered(const Modules &modules, zintoboard::Kind kind)
{
    switch (kind) {
    case zintoboard::Kind::Analog:
        return modules.analogSensors();
    case zintoboard::Kind::Digital:
        return modules.digitalSensors();
    case zintoboard::Kind::I2c:
        return modules.i2cSensors();
    case zintoboard::Kind::Uart:
        break;
    }
    return modules.uartSensors();
}

} // namespace

ConnectorPanel::ConnectorPanel(const Modules &modules, QWidget *parent)
    : QWidget(parent), modules(modules), shield(":/gfx/gfx/base_shield.png"), picture(new QLabel), scroll(new QScrollArea),
      rows(new QWidget), columnsLayout(new QHBoxLayout(rows))
{
    picture->setObjectName("shieldPicture");
    picture->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    scroll->setObjectName("connectorScroll");
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    rows->setObjectName("connectorRows");
    columnsLayout->setContentsMargins(0, 0, 0, 0);
    // Width beyond the rows' own goes to the live values until they are as
    // wide as they grow, then beside the rows.
    for (QGridLayout *&grid : grids) {
        grid = new QGridLayout;
        grid->setColumnStretch(2, 1);
        columnsLayout->addLayout(grid, 1);
    }
    columnsLayout->addStretch(0);
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const QString label = Setup::connectorLabels()[k];
        labels[k] = new QLabel(labelText(k));
        labels[k]->setObjectName("label" + label);
        boxes[k] = new QComboBox;
        boxes[k]->setObjectName("comboBox" + label);
        boxes[k]->setMinimumWidth(boxWidth);
        boxes[k]->addItem(tr("No Device"));
        for (const QString &name : offered(modules, zintoboard::connectors[k].kind))
            boxes[k]->addItem(name);
        views[k] = new LiveView;
        views[k]->setObjectName("liveView" + label);
        views[k]->setConnector(k + 1);
        // Wider where there is room: the values as read beside the values
        // as sent, or nine of them, stay at the font's size.
        views[k]->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
        views[k]->setMaximumWidth(2 * views[k]->sizeHint().width());
        labels[k]->setMinimumHeight(boxes[k]->sizeHint().height());
        labels[k]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        labels[k]->setBuddy(boxes[k]);
        connect(boxes[k], QOverload<int>::of(&QComboBox::currentIndexChanged), this, [this, k](int index) {
            emit moduleChosen(k, index > 0 ? this->modules.moduleForName(boxes[k]->itemText(index)) : Module());
        });
    }
    fitToModules();
    placeRows(2);
    scroll->setWidget(rows);
    rows->installEventFilter(this);
    auto *layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(picture, 0, Qt::AlignTop);
    layout->addWidget(scroll, 1);
}

void ConnectorPanel::showModule(int k, const Module &module)
{
    const QSignalBlocker blocker(boxes[k]);
    if (module.name.isEmpty())
        boxes[k]->setCurrentIndex(0);
    else
        boxes[k]->setCurrentText(module.name);
}

void ConnectorPanel::fitToModules()
{
    int widest = 0;
    for (QComboBox *box : boxes)
        widest = qMax(widest, box->sizeHint().width());
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        boxes[k]->setMaximumWidth(qMax(boxWidth, widest));
        int count = 1;
        for (int item = 0; item < boxes[k]->count(); ++item)
            count = qMax(count, LiveView::rowsFor(modules.moduleForName(boxes[k]->itemText(item)).channels.size()));
        views[k]->setRows(count);
    }
}

void ConnectorPanel::showRowOf(QWidget *widget)
{
    scroll->ensureWidgetVisible(widget, 0, 0);
}

int ConnectorPanel::rowWidth(bool roomy) const
{
    int label = 0;
    int box = 0;
    int view = 0;
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        label = qMax(label, labels[k]->sizeHint().width());
        box = qMax(box, qMax(boxes[k]->minimumWidth(), boxes[k]->sizeHint().width()));
        view = qMax(view, roomy ? views[k]->maximumWidth() : views[k]->sizeHint().width());
    }
    return label + box + view + 2 * grids[0]->horizontalSpacing();
}

QSize ConnectorPanel::sizeHint() const
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int spacing = layout()->spacing();
    const int height = qMax(rows->sizeHint().height(), shield.height() * largestPicture / shield.width());
    return {largestPicture + spacing + 2 * rowWidth(true) + columnsLayout->spacing() + bar + spacing, height};
}

// One column of rows, and room for a few of them.
QSize ConnectorPanel::minimumSizeHint() const
{
    return {rowWidth(false) + style()->pixelMetric(QStyle::PM_ScrollBarExtent), 3 * boxes[0]->sizeHint().height()};
}

void ConnectorPanel::resizeEvent(QResizeEvent *event)
{
    QWidget::resizeEvent(event);
    arrange();
}

// Shown plots make the rows taller: the window's layout learns the panel's
// new size.
bool ConnectorPanel::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == rows && event->type() == QEvent::LayoutRequest)
        updateGeometry();
    return QWidget::eventFilter(watched, event);
}

// The rows come first: two columns where both fit beside a scroll bar, then
// the picture in what is left, no higher than the panel.
void ConnectorPanel::arrange()
{
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent);
    const int row = rowWidth(false);
    const int count = width() >= 2 * row + columnsLayout->spacing() + bar ? 2 : 1;
    if (count != columns)
        placeRows(count);
    const int used = count * row + (count - 1) * columnsLayout->spacing() + bar + layout()->spacing();
    int wide = qMin(largestPicture, qMin(width() - used, height() * shield.width() / shield.height()));
    if (wide < smallestPicture)
        wide = 0;
    if (wide == pictureWidth)
        return;
    pictureWidth = wide;
    picture->setVisible(wide > 0);
    if (wide > 0)
        picture->setPixmap(shield.scaledToWidth(wide, Qt::SmoothTransformation));
}

void ConnectorPanel::placeRows(int columnCount)
{
    columns = columnCount;
    for (QGridLayout *grid : grids) {
        for (int k = 0; k < zintoboard::connectorCount; ++k)
            for (QWidget *widget : {static_cast<QWidget *>(labels[k]), static_cast<QWidget *>(boxes[k]),
                                    static_cast<QWidget *>(views[k])})
                grid->removeWidget(widget);
        for (int r = 0; r < grid->rowCount(); ++r) {
            grid->setRowMinimumHeight(r, 0);
            grid->setRowStretch(r, 0);
        }
    }
    std::array<int, 2> next{};
    std::array<int, 2> lastKind{-1, -1};
    for (int k = 0; k < zintoboard::connectorCount; ++k) {
        const int column = columns == 2 && inSecondColumn(k) ? 1 : 0;
        QGridLayout *grid = grids[column];
        const int kind = int(zintoboard::connectors[k].kind);
        if (lastKind[column] >= 0 && lastKind[column] != kind)
            grid->setRowMinimumHeight(next[column]++, kindGap);
        lastKind[column] = kind;
        const int r = next[column]++;
        grid->addWidget(labels[k], r, 0, Qt::AlignTop);
        grid->addWidget(boxes[k], r, 1, Qt::AlignTop);
        grid->addWidget(views[k], r, 2, Qt::AlignTop);
    }
    // Extra height stays below the rows.
    for (int column = 0; column < 2; ++column)
        grids[column]->setRowStretch(next[column], 1);
}
