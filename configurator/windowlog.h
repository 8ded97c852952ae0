#pragma once

#include <QByteArray>
#include <QObject>

class QTextBrowser;
class QTimer;

// The window's log: sentences of the window and the bridge, and the IDE's
// output while Program runs. Plain text, one paragraph a line, whatever the
// text looks like; the view follows the end unless the user has scrolled
// up, and the document keeps only the latest lines, since an IDE may print
// hundreds of thousands of them.
class WindowLog : public QObject
{
    Q_OBJECT

public:
    explicit WindowLog(QTextBrowser *view);

    void append(const QString &lines);
    // The IDE's output, in whatever pieces it arrives: whole lines go to the
    // log, at most 30 times a second, so that an IDE printing fast costs a
    // few large insertions instead of many small ones.
    void appendOutput(QByteArray output);
    // The output's end: its last line goes too, whole or not.
    void endOutput();
    // A new run of the IDE: what is left of the last one's output is dropped.
    void startOutput();

private:
    void flushOutput();

    QTextBrowser *view;
    QByteArray partialLine;
    QTimer *flush;
};
