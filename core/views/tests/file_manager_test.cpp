#include "file_manager.h"

#include <gtest/gtest.h>

// Windows's shell has no such service to stand in for: its call is left to the program's own use.
#ifndef _WIN32
#include <QDBusContext>
#include <QDBusError>
#include <QObject>
#include <QStringList>
#include <QTest>

#include "file_manager_posix.h"
#include "opened_files.h"
#include "private_bus.h"

namespace mornel {
namespace {

// The file-manager interface as Files, Dolphin and Nemo offer it.
class FakeFileManager : public QObject, protected QDBusContext {
  Q_OBJECT
  Q_CLASSINFO("D-Bus Interface", "org.freedesktop.FileManager1")

 public:
  bool fails = false;
  QStringList shown;

 public slots:
  void ShowItems(const QStringList& uris, const QString& /*startupId*/) {
    if (fails) {
      // The error takes the place of the normal reply, and nothing is recorded, so the caller sees
      // a service that is present but refuses.
      sendErrorReply(QDBusError::Failed, QStringLiteral("cannot show"));
      return;
    }
    shown += uris;
  }
};

TEST(FileManagerTest, TheFileManagerShowsTheFileOrElseItsFolderIsOpened) {
  PrivateBus bus;
  if (bus.address().isEmpty()) GTEST_SKIP() << "dbus-daemon is not installed";
  const QString file = QStringLiteral("/photos/summer trip/beach_800x600.jpg");
  enum class Served { nothing, aFileManager, aFailingFileManager };
  const struct {
    const char* what;
    Served served;
    QStringList shown;
    QStringList openedFolders;
  } cases[] = {
      {"a file manager", Served::aFileManager, {QStringLiteral("file:///photos/summer%20trip/beach_800x600.jpg")}, {}},
      {"a file manager that fails", Served::aFailingFileManager, {}, {QStringLiteral("/photos/summer trip")}},
      {"no file manager", Served::nothing, {}, {QStringLiteral("/photos/summer trip")}},
  };
  for (const auto& test : cases) {
    SCOPED_TRACE(test.what);
    OpenedFiles opened;
    FakeFileManager fileManager;
    fileManager.fails = test.served == Served::aFailingFileManager;
    QDBusConnection service = QDBusConnection::connectToBus(bus.address(), QStringLiteral("fileManager"));
    if (test.served != Served::nothing) {
      ASSERT_TRUE(service.registerService(QStringLiteral("org.freedesktop.FileManager1")));
      ASSERT_TRUE(service.registerObject(QStringLiteral("/org/freedesktop/FileManager1"), &fileManager,
                                         QDBusConnection::ExportAllSlots));
    }
    showInFileManager(file, QDBusConnection::connectToBus(bus.address(), QStringLiteral("client")));
    EXPECT_TRUE(QTest::qWaitFor([&] { return !fileManager.shown.isEmpty() || !opened.paths.isEmpty(); }, 5000));
    EXPECT_EQ(fileManager.shown, test.shown);
    EXPECT_EQ(opened.paths, test.openedFolders);
    // connectToBus hands back an open connection of the same name. Without this cleanup the last
    // case would still find the service name registered by the case before it.
    service.unregisterObject(QStringLiteral("/org/freedesktop/FileManager1"));
    QDBusConnection::disconnectFromBus(QStringLiteral("fileManager"));
    QDBusConnection::disconnectFromBus(QStringLiteral("client"));
  }
}

TEST(FileManagerTest, WithoutABusTheFolderIsOpened) {
  OpenedFiles opened;
  // No connection has this name, so the object is unconnected. The result is checked without a
  // wait: the folder must be opened before the call returns.
  showInFileManager(QStringLiteral("/photos/a.jpg"), QDBusConnection(QStringLiteral("no bus")));
  EXPECT_EQ(opened.paths, QStringList{QStringLiteral("/photos")});
}

}  // namespace
}  // namespace mornel
#endif

#include "file_manager_test.moc"
