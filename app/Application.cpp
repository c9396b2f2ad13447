/*
 * Wraps event delivery so that an exception from a handler becomes an error report instead of
 * leaving the event loop.
 */
#include "app/Application.h"

#include "app/ApplicationTitle.h"
#include "app/Error.h"
#include "app/Messages.h"

Application::Application(int& argc, char** argv)
    : QApplication(argc, argv) {
    setApplicationName(applicationTitle());
}

bool Application::notify(QObject* receiver, QEvent* event) {
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        reportCurrentException();
        // The event counts as not handled.
        return false;
    }
}

void Application::reportCurrentException() {
    showErrorReport(currentExceptionMessage());
}

QString Application::currentExceptionMessage() {
    try {
        // Rethrows to learn the type; with no exception being handled this would end the program.
        throw;
    } catch (const Error& error) {
        return error.message();
    } catch (const std::exception& error) {
        return QString::fromLocal8Bit(error.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}
