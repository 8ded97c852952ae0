#pragma once

#include "module.h"
#include "statusvalues.h"
#include "valuehistory.h"

#include <QAction>
#include <QElapsedTimer>
#include <QVector>
#include <QWidget>

#include <memory>

class PlotView;

// The latest values of one connector, drawn beside its box: per channel the
// number and a small bar, up to three channels a row (the IMU's nine in three
// rows). A selected module that has sent nothing for longer than its silence
// limit shows "no data"; a hint (the board was programmed for something else) replaces
// the values. Values are taken at any rate; the picture changes only in
// frame(), which the window calls at most 30 times a second. When the bridge
// conditions the values it also reports them as read ("raw"): each channel
// then shows both, raw first, as many a row as its rows need. Its height is
// fixed by setRows(), so that choosing a module never moves the rows beside
// it. A double click or the context menu's "Shape values..." asks for the
// conditioning dialog. "Show plot" adds a scrolling plot of the last seconds
// under the numbers (the values as sent, and as read when shaped), with the
// extremes the bridge reports between two updates, so a short hit shows;
// "Larger plot..." asks the window for a view of its own over the same
// histories. Bars span the channel's natural range from the catalogue (as
// read), or grow with what a shaped channel has shown.
// The tooltip names the connector's OSC address and its message rate; "Copy
// OSC address" puts the address on the clipboard and "Mute output" asks the
// window to stop the connector's messages. Each channel keeps one number
// format (decimals for the largest value it has shown), drawn smaller rather
// than cut where a cell is too narrow, with a short unit ("g", "cm") after
// it; the plot's legend names the channels.
class LiveView : public QWidget
{
    Q_OBJECT

public:
    explicit LiveView(QWidget *parent = nullptr);

    // The module selected on the connector; an empty Module for "No Device".
    void setModule(const Module &module);
    const Module &selectedModule() const { return module; }
    // How long the module may send nothing before the view says "no data":
    // a second, or twice the longest time its driver takes between two
    // values where that is longer (the GPS's second).
    static int silenceLimitMs(const Module &module);
    // The rows it takes whatever it shows.
    void setRows(int rows);
    // The rows that a module of so many channels needs, three to a row.
    static int rowsFor(int channels);
    // raw: the values before conditioning, when the bridge reports them.
    void setValues(const StatusValues &values, const StatusValues &raw = {});
    void setHint(const QString &hint);
    // Forgets the values, e.g. when the bridge or the board starts anew.
    void clear();
    void frame();
    void setPlotShown(bool shown);
    bool plotShown() const;
    // "x (g)", "level": each channel's name with its unit, from the catalogue.
    QStringList channelLabels() const;
    // Connector 1 to 16, as in the OSC address.
    void setConnector(int connector);
    // "/zinto/A0-Sound"; empty while no module is selected.
    QString oscAddress() const;
    // The name of the view's board, which its address carries; empty (the
    // default) for an unnamed board.
    void setBoard(const QString &name);
    // The connector's messages a second, as the bridge counts them.
    void setRate(qint64 perSecond);
    // A muted connector sends nothing and says so in place of "no data".
    void setMuted(bool muted);

    // The recent values, as sent and (when shaped) as read, on clockSeconds().
    const ValueHistory *sentHistory() const { return sent.get(); }
    const ValueHistory *rawHistory() const { return raw.isEmpty() ? nullptr : rawValues.get(); }
    double clockSeconds() const;
    static constexpr double plotSeconds = 5.0;

    // What the view shows, as text: the hint, "no data", or the numbers.
    QString text() const;

    QSize sizeHint() const override;
    QSize minimumSizeHint() const override { return sizeHint(); }

signals:
    void conditioningRequested();
    void largerPlotRequested();
    void muteRequested(bool mute);
    void addressCopied(const QString &address);

protected:
    void paintEvent(QPaintEvent *event) override;
    void mouseDoubleClickEvent(QMouseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    struct Range
    {
        float low;
        float high;
    };
    // A channel's number format: whole numbers until it shows a fraction,
    // then the decimals its largest value leaves room for.
    struct Format
    {
        bool whole = true;
        int decimals = 4;
        void take(float value);
        QString text(float value) const;
    };

    bool silent() const;
    int channelCount() const;
    int columns() const;
    QString cellText(int channel) const;
    QString cellUnit(int channel) const;
    int cellHeight() const;
    int numbersHeight() const;
    void resetHistories(int channels);
    void paintCell(QPainter &painter, const QRect &cell, int channel);
    void updateToolTip();

    Module module;
    QString board;
    QVector<float> values;
    QVector<float> raw;
    QVector<Range> ranges;
    QVector<Format> formats;
    QVector<Format> rawFormats;
    QString hint;
    QAction *shapeAction;
    QAction *plotAction;
    QAction *largerAction;
    QAction *copyAction;
    QAction *muteAction;
    PlotView *plot;
    std::unique_ptr<ValueHistory> sent;
    std::unique_ptr<ValueHistory> rawValues;
    QElapsedTimer clock;
    QElapsedTimer sinceData;
    bool shownSilent = false;
    bool changed = true;
    int rows = 1;
    int silenceMs = 1000;
    int connector = 0;
    qint64 rate = -1;
};
