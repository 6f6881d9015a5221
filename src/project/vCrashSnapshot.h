#pragma once

#include <QByteArray>
#include <QString>

// The crash copy, made ready before any crash: the project serialised on the
// GUI thread while it has unsaved changes, waiting to be written by the
// handler of a fatal signal. Writing it needs nothing but system calls on
// memory prepared in advance, so it is safe in a signal handler: no
// allocation, no lock, no Qt. The copy goes to a temporary file first and
// is renamed over the copy's path only when complete, so a copy already on
// disk is never replaced by a half-written one.
class vCrashSnapshot
{
public:
    // Makes the bytes the copy that a crash writes to `copyPath`, in place of
    // any earlier snapshot. Creates the copy's folder when it is missing.
    static void publish(const QByteArray& bytes, const QString& copyPath);
    // No copy is written on a crash any more.
    static void clear();
    static bool isArmed();
    // The path the armed snapshot goes to; empty when none is armed.
    static QString armedPath();

    // Async-signal-safe. Writes the armed snapshot; true when the complete
    // copy is at its path. False when nothing is armed, a write is already
    // under way on another thread, or the file system refused.
    static bool write();

    // Where the copy of a project that was never saved goes: a file in the
    // program's own data folder, so that it is offered back like any other.
    static QString unnamedCopyPath();
    // Whether a project file path is the one such a copy stands for.
    static bool isUnnamedProjectPath(const QString& projectPath);
};
