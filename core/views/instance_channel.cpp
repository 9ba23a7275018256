#include "instance_channel.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFileInfo>
#include <QLocalServer>
#include <QLocalSocket>
#include <QLockFile>
#include <QTimer>
#include <QWidget>
#include <QtEndian>

namespace mornel {
namespace {

// A message is the byte length of what follows (4 bytes, big-endian), then the paths in UTF-8, each
// ended by a NUL, which no path contains. The answer is one byte, sent once the paths are in hand.
constexpr qsizetype kLengthBytes = 4;
constexpr quint32 kLargestMessage = 64 << 20;
constexpr char kTaken = '\1';

// How long a start waits for a lock holder (itself waiting at most for an answer), for the socket to
// connect and for the running window to answer.
constexpr int kLockWaitMs = 15000;
constexpr int kConnectWaitMs = 2000;
constexpr int kAnswerWaitMs = 10000;

QByteArray message(const std::vector<std::string>& paths) {
  QByteArray body;
  for (const auto& path : paths) body.append(path.data(), static_cast<qsizetype>(path.size())).append('\0');
  QByteArray framed(kLengthBytes, '\0');
  qToBigEndian(static_cast<quint32>(body.size()), framed.data());
  return framed + body;
}

std::vector<std::string> pathsOf(const QByteArray& body) {
  std::vector<std::string> paths;
  qsizetype start = 0;
  for (qsizetype end = body.indexOf('\0'); end >= 0; start = end + 1, end = body.indexOf('\0', start))
    paths.emplace_back(body.constData() + start, static_cast<std::size_t>(end - start));
  return paths;
}

bool handOver(QLocalSocket& socket, const std::vector<std::string>& paths) {
  socket.write(message(paths));
  while (socket.bytesToWrite() > 0)
    if (!socket.waitForBytesWritten(kAnswerWaitMs)) return false;
  if (socket.bytesAvailable() == 0 && !socket.waitForReadyRead(kAnswerWaitMs)) return false;
  char answer = 0;
  return socket.getChar(&answer) && answer == kTaken;
}

}  // namespace

InstanceServer::InstanceServer(std::unique_ptr<QLocalServer> server, QObject* parent)
    : QObject(parent), server_(std::move(server)) {
  connect(server_.get(), &QLocalServer::newConnection, this, &InstanceServer::accept);
}

InstanceServer::~InstanceServer() = default;

void InstanceServer::accept() {
  while (QLocalSocket* socket = server_->nextPendingConnection()) {
    connect(socket, &QLocalSocket::disconnected, socket, &QObject::deleteLater);
    connect(socket, &QLocalSocket::readyRead, this, [this, socket] {
      if (socket->bytesAvailable() < kLengthBytes) return;
      quint32 length = 0;
      socket->peek(reinterpret_cast<char*>(&length), kLengthBytes);
      length = qFromBigEndian(length);
      // Whatever sent this is not a start of ours.
      if (length > kLargestMessage) {
        socket->abort();
        return;
      }
      if (socket->bytesAvailable() < kLengthBytes + static_cast<qsizetype>(length)) return;
      socket->skip(kLengthBytes);
      const std::vector<std::string> paths = pathsOf(socket->read(length));
      // Answered before the paths are walked, so the other start can end at once. The start closes
      // the connection once it has the answer: closed from here, Windows may drop the answer unread
      // from the pipe, and the start would report paths that were taken as refused.
      socket->putChar(kTaken);
      socket->flush();
      QTimer::singleShot(kAnswerWaitMs, socket, &QLocalSocket::abort);
      if (handler_) handler_(paths);
    });
  }
}

QString instanceServerName(const std::string& id, const std::string& settingsFolder) {
  const QFileInfo folder(QString::fromStdString(settingsFolder));
  QString path = folder.canonicalFilePath();
  if (path.isEmpty()) path = QDir::cleanPath(folder.absoluteFilePath());
  const QByteArray hash = QCryptographicHash::hash(path.toUtf8(), QCryptographicHash::Sha256).toHex().left(32);
  return QString::fromStdString(id) + QLatin1Char('-') + QString::fromLatin1(hash);
}

InstanceClaim claimInstance(const std::string& id, const std::string& settingsFolder,
                            const std::vector<std::string>& paths) {
  // The folder is made now so that its canonical path, and with it the name, is the same for every start.
  QDir().mkpath(QString::fromStdString(settingsFolder));
  const QString name = instanceServerName(id, settingsFolder);
  // Held from the look for a server to the listening; a killed holder's lock is taken over.
  QLockFile lock(QDir(QDir::tempPath()).filePath(name + QStringLiteral(".lock")));
  const bool locked = lock.tryLock(kLockWaitMs);

  QLocalSocket socket;
  socket.connectToServer(name);
  if (socket.waitForConnected(kConnectWaitMs)) {
    return {.outcome = handOver(socket, paths) ? InstanceClaim::Outcome::handedOver : InstanceClaim::Outcome::noAnswer,
            .server = nullptr};
  }
  // Without the lock another start may be listening by now: this one runs without a server.
  if (!locked) return {};
  auto server = std::make_unique<QLocalServer>();
  server->setSocketOptions(QLocalServer::UserAccessOption);
  if (!server->listen(name)) {
    // Nothing answered on the name: what is left of it is a killed program's socket.
    QLocalServer::removeServer(name);
    if (!server->listen(name)) return {};
  }
  return {.outcome = InstanceClaim::Outcome::first, .server = std::make_unique<InstanceServer>(std::move(server))};
}

void bringToFront(QWidget& window) {
  window.setWindowState((window.windowState() & ~Qt::WindowMinimized) | Qt::WindowActive);
  window.show();
  window.raise();
  window.activateWindow();
}

}  // namespace mornel
