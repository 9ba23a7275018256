/*
 * Asks the file manager over D-Bus to show a file, and opens the file's folder instead when the
 * bus is not connected or the call ends in an error. The call is asynchronous, so that second
 * fallback runs from the event loop after showInFileManager has returned.
 */
#include "file_manager_posix.h"

#include <QCoreApplication>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QStringList>
#include <QUrl>

namespace mornel {

void showInFileManager(const QString& file, QDBusConnection bus) {
  if (!bus.isConnected()) return openFolderOf(file);
  QDBusMessage showItems = QDBusMessage::createMethodCall(
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("/org/freedesktop/FileManager1"),
      QStringLiteral("org.freedesktop.FileManager1"), QStringLiteral("ShowItems"));
  // The encoded URL is pure ASCII, a space becoming %20, so Latin-1 loses nothing; the empty
  // string is the startup id.
  showItems << QStringList{QString::fromLatin1(QUrl::fromLocalFile(file).toEncoded())} << QString();
  // Asked without waiting: the bus may start the file manager first, which takes a moment.
  auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(showItems), QCoreApplication::instance());
  // The path is captured by copy, as the caller's string may be gone when the answer arrives.
  QObject::connect(watcher, &QDBusPendingCallWatcher::finished, [file](QDBusPendingCallWatcher* answered) {
    if (answered->isError()) openFolderOf(file);
    answered->deleteLater();
  });
}

void showInFileManager(const QString& file) { showInFileManager(file, QDBusConnection::sessionBus()); }

}  // namespace mornel
