#pragma once

#include <QDesktopServices>
#include <QDir>
#include <QObject>
#include <QStringList>
#include <QUrl>

namespace mornel {

// Catches the files and folders handed to the desktop to open while it lives, in place of opening them.
class OpenedFiles final : public QObject {
  Q_OBJECT

 public:
  OpenedFiles() { QDesktopServices::setUrlHandler(QStringLiteral("file"), this, "open"); }
  ~OpenedFiles() override { QDesktopServices::unsetUrlHandler(QStringLiteral("file")); }
  QStringList paths;

 public slots:
  void open(const QUrl& url) { paths << QDir::toNativeSeparators(url.toLocalFile()); }
};

}  // namespace mornel
