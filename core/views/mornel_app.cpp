#include "mornel_app.h"

#include <QApplication>
#include <QCursor>
#include <QGraphicsOpacityEffect>
#include <QLabel>
#include <QLibraryInfo>
#include <QPropertyAnimation>
#include <QScreen>
#include <QStyle>
#include <QTranslator>
#include <QVBoxLayout>

#include "app/locale_controller.h"
#include "app/ui_executor_provider.h"
#include "qt_executor.h"
#include "qt_theme.h"
#include "ui/active_theme.h"

namespace mornel {
namespace {

constexpr int kThemeFadeMilliseconds = 200;

// The language part of the catalogs of Qt's own texts: Debian ships Portuguese fully only as
// Brazilian and Chinese as simplified; Indonesian has none, its stock texts stay English.
QString qtCatalogLanguage(MornelLocale locale) {
  switch (locale) {
    case MornelLocale::pt:
      return QStringLiteral("pt_BR");
    case MornelLocale::zh:
      return QStringLiteral("zh_CN");
    default:
      return QString::fromUtf8(localeCode(locale));
  }
}

// Qt's base catalog, else the combined one: windeployqt makes only that, and for Swedish Debian has
// only Qt's older, partial one.
bool loadQtCatalog(QTranslator& translator, MornelLocale locale) {
  const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
  const QString language = qtCatalogLanguage(locale);
  return translator.load(QStringLiteral("qtbase_") + language, folder) ||
         translator.load(QStringLiteral("qt_") + language, folder);
}

// Gives the window the utility's size, centred on the screen under the pointer, its minimum size
// and title, then mounts the root view into it.
class WindowShell final : public AppShell {
 public:
  WindowShell(QWidget& window, std::function<void(ProviderContainer&)> mountRoot)
      : window_(window), mountRoot_(std::move(mountRoot)) {}

  void prepareWindow(const AppSpec& spec) override {
    window_.setWindowState(window_.windowState() &
                           ~(Qt::WindowFullScreen | Qt::WindowMaximized | Qt::WindowMinimized));
    const QSize size(qRound(spec.defaultWindowSize.width), qRound(spec.defaultWindowSize.height));
    window_.resize(size);
    QScreen* screen = QGuiApplication::screenAt(QCursor::pos());
    if (screen == nullptr) screen = QGuiApplication::primaryScreen();
    if (screen != nullptr) {
      const QRect area = screen->availableGeometry();
      window_.move(area.center() - QPoint(size.width() / 2, size.height() / 2));
    }
    window_.setMinimumSize(qRound(spec.minWindowSize.width), qRound(spec.minWindowSize.height));
    window_.setWindowTitle(QString::fromStdString(spec.displayName));
  }

  void mount(ProviderContainer& root) override { mountRoot_(root); }

 private:
  QWidget& window_;
  std::function<void(ProviderContainer&)> mountRoot_;
};

}  // namespace

MornelApp::MornelApp(ProviderContainer& root, std::unique_ptr<QtExecutor> executor, const HomeBuilder& home,
                     PlatformBrightness platformBrightness, QWidget* parent)
    : QWidget(parent), root_(root), executor_(std::move(executor)) {
  setObjectName(QStringLiteral("mornelApp"));
  // One look on every platform, drawn from the theme's roles.
  if (QApplication::style()->name() != QLatin1String("fusion")) QApplication::setStyle(QStringLiteral("Fusion"));
  // The platform's font, as the process started: a later root view must not build on the last one's.
  static const QFont platformFont = QApplication::font();
  baseFont_ = platformFont;
  baseFont_.setPixelSize(textStyleMetrics(TextStyle::bodyMedium).pixelSize);

  new SystemAppearanceWatcher(
      [&root](Brightness brightness) { root.notifier(systemBrightnessProvider).set(brightness); },
      std::move(platformBrightness), systemDesktopAppearance(), this);
  applyScheme(root_.read(colorSchemeProvider));
  applyLanguage();
  subscriptions_.push_back(
      root_.listen(colorSchemeProvider, [this](const ColorScheme& scheme) { applyScheme(scheme); }));
  subscriptions_.push_back(root_.listen(mornelLocaleProvider, [this](const MornelLocale&) { applyLanguage(); }));

  home_ = home(root_, this);
  auto* column = new QVBoxLayout(this);
  column->setContentsMargins(0, 0, 0, 0);
  column->setSpacing(0);
  column->addWidget(home_);
}

MornelApp::~MornelApp() {
  subscriptions_.clear();
  // Views first, while the root scope they read is still there.
  while (!children().isEmpty()) delete children().constFirst();
  // The root scope's settings store finishes its writes here.
  ownedRoot_.reset();
  executor_.reset();
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
}

void MornelApp::adoptRoot(std::unique_ptr<ProviderContainer> root) { ownedRoot_ = std::move(root); }

void MornelApp::applyScheme(const ColorScheme& scheme) {
  // A picture of the old look over the new one fades out, as the toolkit's theme animation does.
  QPixmap before;
  if (isVisible()) before = grab();
  qApp->setPalette(mornelPalette(scheme));
  qApp->setStyleSheet(mornelStyleSheet(scheme));
  if (before.isNull()) return;
  auto* cover = new QLabel(this);
  cover->setObjectName(QStringLiteral("themeFade"));
  cover->setAttribute(Qt::WA_TransparentForMouseEvents);
  cover->setPixmap(before);
  cover->setGeometry(rect());
  auto* opacity = new QGraphicsOpacityEffect(cover);
  cover->setGraphicsEffect(opacity);
  cover->show();
  cover->raise();
  auto* fade = new QPropertyAnimation(opacity, "opacity", cover);
  fade->setDuration(kThemeFadeMilliseconds);
  fade->setStartValue(1.0);
  fade->setEndValue(0.0);
  connect(fade, &QPropertyAnimation::finished, cover, &QObject::deleteLater);
  fade->start();
}

void MornelApp::applyLanguage() {
  const MornelLocale locale = root_.read(mornelLocaleProvider);
  QLocale::setDefault(QLocale(QString::fromUtf8(localeCode(locale))));
  if (qtTranslator_) QCoreApplication::removeTranslator(qtTranslator_.get());
  qtTranslator_ = std::make_unique<QTranslator>();
  if (loadQtCatalog(*qtTranslator_, locale)) {
    QCoreApplication::installTranslator(qtTranslator_.get());
  } else {
    qtTranslator_.reset();
  }
  QApplication::setFont(languageFont(baseFont_, locale));
  // Widgets under a style sheet keep the font they had when it was applied; applying it again
  // lets them take the new family.
  qApp->setStyleSheet(qApp->styleSheet());
}

MornelApp* startMornelApp(QWidget& window, const AppSpec& spec, const HomeBuilder& home, MornelStartOptions options) {
  auto executor = std::make_unique<QtExecutor>();
  options.overrides.push_back(uiExecutorProvider.overrideWithValue(executor.get()));
  MornelApp* app = nullptr;
  WindowShell shell(window, [&](ProviderContainer& root) {
    app = new MornelApp(root, std::move(executor), home, std::move(options.platformBrightness), &window);
    auto* layout = window.layout();
    if (layout == nullptr) {
      layout = new QVBoxLayout(&window);
      layout->setContentsMargins(0, 0, 0, 0);
    }
    layout->addWidget(app);
  });
  auto root = MornelBootstrap::run(spec, shell, std::move(options.overrides), options.environment);
  app->adoptRoot(std::move(root));
  window.show();
  window.raise();
  window.activateWindow();
  return app;
}

}  // namespace mornel
