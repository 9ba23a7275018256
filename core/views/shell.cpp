/*
 * Builds the application's frame, a column of header, replaceable body and footer, and keeps its
 * texts and icons in step with the providers. The constructor creates the widgets mostly blank,
 * subscribes to the spec, theme mode, locale, strings and colour scheme, and then calls refresh,
 * which fills everything in and runs again on each change. User actions go the other way: the
 * theme button and the language entries only tell a notifier, and the new look arrives through the
 * subscriptions. The widgets must therefore all exist before the first refresh.
 */
#include "shell.h"

#include <QActionGroup>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QCursor>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include "about_dialog.h"
#include "analytics/links.h"
#include "app/app_providers.h"
#include "app/locale_controller.h"
#include "app/shell_strings.h"
#include "app/theme_mode.h"
#include "app/url_opener_provider.h"
#include "icons.h"
#include "qt_theme.h"
#include "shared_views.h"
#include "ui/active_theme.h"

namespace mornel {

// The footer: one clickable bar that opens the feedback page, its URL as tooltip.
class FooterBar final : public QWidget {
 public:
  FooterBar(std::function<void()> activate, QWidget* parent)
      : QWidget(parent), activate_(std::move(activate)), icon_(new QLabel(this)), text_(new QLabel(this)) {
    setObjectName(QStringLiteral("footer"));
    setSurface(*this, Surface::page);
    setFixedHeight(30);
    setCursor(Qt::PointingHandCursor);
    setFocusPolicy(Qt::TabFocus);
    setTextStyle(*text_, TextStyle::labelSmall);
    setTextTone(*text_, TextTone::muted);
    icon_->setFixedSize(13, 13);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(12, 0, 12, 0);
    row->setSpacing(6);
    row->addWidget(icon_);
    row->addWidget(text_, 1);
  }

  // The icon's colour is passed in because a pixmap is out of the style sheet's reach, while the
  // text gets its colour from its tone mark.
  void setContent(const QString& text, const QString& url, const QColor& muted) {
    text_->setText(text);
    setToolTip(url);
    setAccessibleName(text);
    setAccessibleDescription(url);
    icon_->setPixmap(mornelPixmap(MornelIcon::mail, muted, 13, devicePixelRatioF()));
  }

 protected:
  void mouseReleaseEvent(QMouseEvent* event) override {
    // Acts on release rather than press, so moving the pointer off the bar before letting go
    // cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint())) activate_();
  }
  void keyPressEvent(QKeyEvent* event) override {
    // The bar is a plain widget without a button's key handling, so it answers the usual
    // activation keys itself; other keys go on to the base class.
    if (event->key() == Qt::Key_Space || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) {
      activate_();
      return;
    }
    QWidget::keyPressEvent(event);
  }

 private:
  std::function<void()> activate_;
  QLabel* icon_;
  QLabel* text_;
};

namespace {

QString qs(const std::string& text) { return QString::fromStdString(text); }

QToolButton* iconButton(const char* objectName, QWidget* parent) {
  auto* button = new QToolButton(parent);
  button->setObjectName(QLatin1String(objectName));
  button->setIconSize(QSize(24, 24));
  button->setFixedSize(40, 40);
  button->setAutoRaise(true);
  return button;
}

// Opens `menu` from `button`. The open menu takes the pointer, so the button hears of no entering
// when it closes: it learns again whether the pointer is over it and keeps its hover look.
void attachMenu(QToolButton& button, QMenu& menu) {
  button.setMenu(&menu);
  // The menu opens on the press itself, so these buttons need no clicked handler.
  button.setPopupMode(QToolButton::InstantPopup);
  QObject::connect(&menu, &QMenu::aboutToHide, &button, [&button] {
    // aboutToHide comes while the menu is still open, so the check waits for the next turn of the
    // event loop. With the button as context, the call is dropped if the button is destroyed
    // first.
    QTimer::singleShot(0, &button, [&button] {
      button.setAttribute(Qt::WA_UnderMouse, button.rect().contains(button.mapFromGlobal(QCursor::pos())));
      button.update();
    });
  });
}

// The tooltip is a pointer to a member, not a text, so the choice of look does not depend on the
// language; refresh applies it to the current strings.
struct ThemeButtonLook {
  MornelIcon icon;
  std::string MornelShellStrings::*tooltip;
};

// The icon and tooltip announce the mode a press switches to.
ThemeButtonLook themeButtonLook(ThemeMode mode) {
  // The cycle is light, dark, system and back to light. It has to match the order in which
  // toggle() steps, or the button would announce the wrong mode.
  switch (mode) {
    case ThemeMode::light:
      return {MornelIcon::darkMode, &MornelShellStrings::switchToDark};
    case ThemeMode::dark:
      return {MornelIcon::brightnessAuto, &MornelShellStrings::switchToSystem};
    case ThemeMode::system:
      break;
  }
  return {MornelIcon::lightMode, &MornelShellStrings::switchToLight};
}

}  // namespace

MornelShell::MornelShell(ProviderContainer& root, QWidget* parent)
    : QWidget(parent),
      root_(root),
      name_(nullptr),
      version_(nullptr),
      themeButton_(nullptr),
      languageButton_(nullptr),
      overflowButton_(nullptr),
      languageMenu_(nullptr),
      overflowMenu_(nullptr),
      column_(new QVBoxLayout(this)),
      footer_(nullptr) {
  setObjectName(QStringLiteral("mornelShell"));
  column_->setContentsMargins(0, 0, 0, 0);
  column_->setSpacing(0);
  column_->addWidget(buildHeader());
  // An empty placeholder holds the middle place until the real body is set, so the footer added
  // below lands last.
  setBody(new QWidget(this));
  footer_ = new FooterBar(
      [this] {
        // Spec and locale are read at the moment of activation, so the link follows a language
        // change. refresh builds the tooltip's URL from the same parts; change both together.
        const auto spec = root_.read(appSpecProvider);
        const auto url = mornelTrackedUrl(spec, mornelFeedbackUrl(spec, root_.read(mornelLocaleProvider)), "footer");
        root_.read(urlOpenerProvider)(url);
      },
      this);
  column_->addWidget(footer_);

  // The generic parameter lets one callback serve providers of different value types. The value
  // itself is ignored, since refresh reads all it needs again.
  const auto onChange = [this](const auto&) { refresh(); };
  subscriptions_.push_back(root_.listen(appSpecProvider, onChange));
  subscriptions_.push_back(root_.listen(themeModeProvider, onChange));
  subscriptions_.push_back(root_.listen(mornelLocaleProvider, onChange));
  subscriptions_.push_back(root_.listen(mornelShellStringsProvider, onChange));
  subscriptions_.push_back(root_.listen(colorSchemeProvider, onChange));
  // Has to come after the header and footer are built, because refresh uses their widgets without
  // null checks.
  refresh();
}

QWidget* MornelShell::buildHeader() {
  auto* header = new QWidget(this);
  header->setObjectName(QStringLiteral("header"));
  setSurface(*header, Surface::header);
  header->setFixedHeight(56);

  name_ = new ElidedLabel(header);
  name_->setObjectName(QStringLiteral("appName"));
  setTextStyle(*name_, TextStyle::titleMedium);
  version_ = new QLabel(header);
  version_->setObjectName(QStringLiteral("appVersion"));
  setTextStyle(*version_, TextStyle::bodySmall);
  setTextTone(*version_, TextTone::muted);

  themeButton_ = iconButton("themeButton", header);
  connect(themeButton_, &QToolButton::clicked, this, [this] { root_.notifier(themeModeProvider).toggle(); });

  languageButton_ = iconButton("languageButton", header);
  languageMenu_ = new QMenu(languageButton_);
  languageMenu_->setObjectName(QStringLiteral("languageMenu"));
  auto* languages = new QActionGroup(languageMenu_);
  languages->setExclusive(true);
  for (const MornelLocale locale : kMornelLocales) {
    auto* action = languageMenu_->addAction(QString::fromUtf8(nativeLanguageName(locale)));
    action->setCheckable(true);
    // The locale code stored here is what refresh compares to find the active entry.
    action->setData(QString::fromUtf8(localeCode(locale)));
    // Each name is drawn in its own language's font, so the Chinese, Japanese and Korean entries
    // show their own glyph forms whatever the interface language is.
    action->setFont(languageFont(action->font(), locale));
    languages->addAction(action);
    connect(action, &QAction::triggered, this, [this, locale] { root_.notifier(mornelLocaleProvider).set(locale); });
  }
  attachMenu(*languageButton_, *languageMenu_);

  overflowButton_ = iconButton("overflowButton", header);
  overflowMenu_ = new QMenu(overflowButton_);
  overflowMenu_->setObjectName(QStringLiteral("overflowMenu"));
  // Created without text; refresh supplies it in the current language.
  auto* about = overflowMenu_->addAction(QString());
  about->setObjectName(QStringLiteral("aboutAction"));
  about->setData(QStringLiteral("about"));
  connect(about, &QAction::triggered, this, &MornelShell::openAbout);
  attachMenu(*overflowButton_, *overflowMenu_);

  auto* row = new QHBoxLayout(header);
  row->setContentsMargins(16, 0, 8, 0);
  row->setSpacing(0);
  row->addWidget(new MornelLogo(root_, 26, header));
  row->addSpacing(10);
  // The name can shrink to nothing, unlike the version beside it, so in a narrow window it is the
  // name that gets the ellipsis. The stretch after them pushes the buttons to the right end.
  row->addWidget(name_, 0, Qt::AlignVCenter);
  row->addSpacing(8);
  row->addWidget(version_, 0, Qt::AlignVCenter);
  row->addStretch(1);
  row->addWidget(themeButton_);
  row->addWidget(languageButton_);
  row->addWidget(overflowButton_);
  return header;
}

// Deletes the previous body at once, so pointers to it are invalid afterwards. The new body must
// not be null or the current one; the shell becomes its parent and so its owner.
void MornelShell::setBody(QWidget* body) {
  if (body_ != nullptr) {
    column_->removeWidget(body_);
    delete body_;
  }
  body_ = body;
  body_->setParent(this);
  // Index 1 lies between the header at 0 and the footer. The body has the only stretch in the
  // column and takes all the height the two fixed bars leave.
  column_->insertWidget(1, body_, 1);
}

void MornelShell::openAbout() {
  // open() returns immediately, so the dialog lives on the heap and deletes itself when closed; no
  // pointer to it is kept.
  auto* dialog = new MornelAboutDialog(root_, this);
  dialog->setAttribute(Qt::WA_DeleteOnClose);
  dialog->open();
}

// Sets every text and icon from current provider values and keeps nothing between calls, so
// running it several times for one change gives the same result.
void MornelShell::refresh() {
  const auto spec = root_.read(appSpecProvider);
  const auto strings = root_.read(mornelShellStringsProvider);
  const auto locale = root_.read(mornelLocaleProvider);
  const auto scheme = root_.read(colorSchemeProvider);
  const QColor iconColor = qColor(scheme.onSurfaceVariant);

  name_->setText(qs(spec.displayName));
  version_->setText(QStringLiteral("v") + qs(spec.version));

  const auto look = themeButtonLook(root_.read(themeModeProvider));
  themeButton_->setIcon(mornelIcon(look.icon, iconColor));
  themeButton_->setToolTip(qs(strings.*look.tooltip));
  themeButton_->setAccessibleName(qs(strings.*look.tooltip));

  languageButton_->setIcon(mornelIcon(MornelIcon::language, iconColor));
  languageButton_->setToolTip(qs(strings.interfaceLanguage));
  languageButton_->setAccessibleName(qs(strings.interfaceLanguage));
  const QString activeCode = QString::fromUtf8(localeCode(locale));
  // setChecked does not emit triggered, so marking the active language here does not set the
  // locale again and start a loop.
  for (QAction* action : languageMenu_->actions()) action->setChecked(action->data().toString() == activeCode);

  overflowButton_->setIcon(mornelIcon(MornelIcon::moreVert, iconColor));
  overflowButton_->setToolTip(qs(strings.showMenu));
  overflowButton_->setAccessibleName(qs(strings.showMenu));
  // Relies on the about entry being first in the menu; an action inserted before it would receive
  // this text instead.
  overflowMenu_->actions().front()->setText(qs(strings.about));

  const QString footerText =
      qs(spec.vendor) + QStringLiteral(" \u2014 ") + qs(strings.tagline) + QStringLiteral(" \u00B7 ") + qs(strings.feedbackLabel);
  // The icon takes the outline role, the same one the muted tone gives the text beside it.
  footer_->setContent(footerText, qs(mornelTrackedUrl(spec, mornelFeedbackUrl(spec, locale), "footer")),
                qColor(scheme.outline));
}

}  // namespace mornel
