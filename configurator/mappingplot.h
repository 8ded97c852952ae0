#pragma once

#include "conditionrange.h"

#include <QWidget>

// A small picture of one channel's mapping: the input range across, the
// output range up, the line the values follow (bent flat where clamped,
// falling when inverted), and the latest value as read moving on it as a
// dot. Unmapped, the line is the values passing as read.
class MappingPlot : public QWidget
{
    Q_OBJECT

public:
    explicit MappingPlot(QWidget *parent = nullptr);

    void setMapping(bool mapped, ConditionRange input, ConditionRange output, bool clamp, bool invert);
    // The latest value as read; NaN: none yet.
    void setLive(double raw);
    // Where the dot is: the live value's place after the mapping.
    double mapped() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool isMapped = false;
    ConditionRange input;
    ConditionRange output;
    bool clamp = true;
    bool invert = false;
    RangeMapping mapping;
    double live;
};
