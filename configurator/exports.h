#pragma once

#include <QObject>

#include <functional>

class Codegen;
class FileChooser;
class QIODevice;
class QMainWindow;
class SetupModel;
class WindowServices;

// The Export menu's work: the receivers (Max and SuperCollider to the
// clipboard, Pd patches to files) for every board of the set-up, and a copy
// of the current board's sketch. The status bar says what was exported.
class Exports : public QObject
{
    Q_OBJECT

public:
    // codegen: the generators set up for the set-up as it is now.
    Exports(const SetupModel &model, std::function<Codegen &()> codegen, FileChooser *files,
            WindowServices *services, QMainWindow *window);

    void copyMaxPatch();
    void copySupercollider();
    void savePdPatch();
    void savePdVanillaPatch();
    // The copy is generated on its own from the current selection: the
    // temporary sketch folder belongs to Program and may be compiling.
    void saveSketch();

private:
    void savePatch(const QString &caption, int (Codegen::*generator)(int, QIODevice *));
    void said(const QString &message);

    const SetupModel &model;
    std::function<Codegen &()> codegen;
    FileChooser *files;
    WindowServices *services;
    QMainWindow *window;
};
