#pragma once

#include <QApplication>
#include <QString>

#include <atomic>

// The program's application object. Every place in the application that can
// fail reports its own failure; should one of them still let an exception
// out of an event handler, Qt would carry it out of its event loop and the
// program would end with the user's work on screen. It is caught here, where
// Qt hands each event over: a debug line names it, the user is told that the
// action was stopped, and the program goes on.
class HostApplication : public QApplication
{
public:
    HostApplication(int& argc, char** argv);

    bool notify(QObject* receiver, QEvent* event) override;

    // The debug line written for an action stopped by `what`.
    static QString stoppedActionLine(const QString& what);

private:
    void reportStoppedAction(const QString& what);

    // A message box is up (or on its way); later failures only write their line.
    std::atomic<bool> telling_ = false;
};
