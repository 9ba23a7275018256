#pragma once

#include <QObject>
#include <QString>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QLocalServer;
class QWidget;

namespace mornel {

// One window per settings folder, so that two never write one settings.json: the first start
// listens on a local socket named from the folder, and a later start hands its paths over to it
// instead of opening a window of its own.
class InstanceServer final : public QObject {
  Q_OBJECT

 public:
  using PathsHandler = std::function<void(const std::vector<std::string>& paths)>;

  InstanceServer(std::unique_ptr<QLocalServer> server, QObject* parent = nullptr);
  ~InstanceServer() override;

  // Hears every later start's paths (none for a start without any), on the UI thread.
  void onPaths(PathsHandler handler) { handler_ = std::move(handler); }

 private:
  void accept();

  std::unique_ptr<QLocalServer> server_;
  PathsHandler handler_;
};

// What came of a start's claim on its settings folder.
struct InstanceClaim {
  enum class Outcome {
    first,       // no window runs for the folder: this start opens it (server set unless it could not listen)
    handedOver,  // the running window took the paths
    noAnswer,    // a window runs but did not take the paths
  };
  Outcome outcome = Outcome::first;
  std::unique_ptr<InstanceServer> server;
};

// The socket's name for a settings folder: the utility's id and a hash of the folder's canonical
// path, so that every spelling of one folder meets and another folder is another program.
QString instanceServerName(const std::string& id, const std::string& settingsFolder);

// Hands `paths` (absolute) to the window running for `settingsFolder`, or becomes that window's
// server when none answers. A socket left by a killed program is removed; a lock file beside the
// socket keeps two simultaneous starts from both becoming the server.
InstanceClaim claimInstance(const std::string& id, const std::string& settingsFolder,
                            const std::vector<std::string>& paths);

// Brings `window` to the front as a start hands it new work: restored when minimised, raised and
// activated.
void bringToFront(QWidget& window);

}  // namespace mornel
