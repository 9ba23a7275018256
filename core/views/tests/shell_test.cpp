/*
 * Runs the whole frame as a user meets it: header, theme button, menus, footer, and the About and
 * licences dialogs. A test starts the application, acts on widgets found by object name, and
 * compares what is shown, what was stored and which addresses were opened. Settings made before
 * start(), such as systemLocale, shape that start, and stored values can still be read after
 * stop(), which the restart tests depend on. Theme changes fade, so tests that look at window
 * pixels call settle() first.
 */
#include "shell.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDate>
#include <QDialogButtonBox>
#include <QFontDatabase>
#include <QGlyphRun>
#include <QTextLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>

#include "about_dialog.h"
#include "app/locale_controller.h"
#include "icons.h"
#include "mornel_app_test.h"
#include "qt_theme.h"
#include "ui/active_theme.h"
#include "ui/theme.h"

namespace mornel {
namespace {

// The helpers look their widgets up anew on each call instead of keeping pointers, so they also
// work after a test has stopped and restarted the application.
class ShellTest : public views_testing::MornelAppTest {
 protected:
  QToolButton* themeButton() { return find<QToolButton>("themeButton"); }
  QMenu* languageMenu() { return find<QMenu>("languageMenu"); }

  // Finds an entry by its native name, which stays the same in every interface language.
  // ADD_FAILURE does not end the test and callers use the result without a check, so a label must
  // match the menu text exactly.
  QAction* languageAction(const QString& label) {
    for (QAction* action : languageMenu()->actions()) {
      if (action->text() == label) return action;
    }
    ADD_FAILURE() << "no language entry " << label.toStdString();
    return nullptr;
  }

  QString footerText() { return find<QWidget>("footer")->accessibleName(); }
};

// Whether two icons draw the same pixels at the header's size.
bool samePicture(const QIcon& shown, MornelIcon expected, const QColor& color) {
  // QIcon has no equality operator, so both are rendered and compared as images. The colour counts
  // too: the right symbol in the other theme's tint does not match.
  return shown.pixmap(QSize(24, 24)).toImage() == mornelIcon(expected, color).pixmap(QSize(24, 24)).toImage();
}

TEST_F(ShellTest, ThemeButtonAnnouncesTheNextModeThroughTheWholeCycle) {
  start();
  struct Step {
    const char* mode;
    MornelIcon icon;
    const char* tooltip;
    Brightness brightness;
  };
  // The desktop is dark, so following the system shows the dark theme.
  setSystemBrightness(Brightness::dark);
  // The icon and tooltip name the mode the next click selects, while the brightness belongs to the
  // current one: in "light" the button offers dark, yet the palette is light. The last row repeats
  // the first to show that the cycle closes.
  const Step steps[] = {
      {"system", MornelIcon::lightMode, "Switch to light", Brightness::dark},
      {"light", MornelIcon::darkMode, "Switch to dark", Brightness::light},
      {"dark", MornelIcon::brightnessAuto, "Switch to system", Brightness::dark},
      {"system", MornelIcon::lightMode, "Switch to light", Brightness::dark},
  };
  // Until the first click nothing is stored, and a missing value counts as the system mode.
  EXPECT_EQ(storedString("themeMode"), std::nullopt);
  for (std::size_t i = 0; i < std::size(steps); ++i) {
    const Step& step = steps[i];
    SCOPED_TRACE(step.mode);
    // The first row is the state after the start, so it is checked without a click; three clicks
    // cover the other rows.
    if (i > 0) {
      QTest::mouseClick(themeButton(), Qt::LeftButton);
      EXPECT_EQ(storedString("themeMode"), step.mode);
    }
    const ColorScheme scheme = step.brightness == Brightness::dark ? MornelTheme::dark() : MornelTheme::light();
    EXPECT_TRUE(samePicture(themeButton()->icon(), step.icon, qColor(scheme.onSurfaceVariant)));
    EXPECT_EQ(themeButton()->toolTip(), step.tooltip);
    EXPECT_EQ(themeButton()->accessibleName(), step.tooltip);
    // The palette is expected to hold the new colours right after the click, without waiting for
    // the fade to end.
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), qColor(scheme.surfaceContainerLowest));
  }
}

TEST_F(ShellTest, StoredModeIsRestoredAtTheNextStart) {
  start();
  // Two clicks go from system to light to dark, a mode that differs from the default and so proves
  // that the next start read the stored value.
  QTest::mouseClick(themeButton(), Qt::LeftButton);
  QTest::mouseClick(themeButton(), Qt::LeftButton);
  stop();
  EXPECT_EQ(storedString("themeMode"), "dark");
  start();
  EXPECT_EQ(themeButton()->toolTip(), "Switch to system");
}

TEST_F(ShellTest, PaletteAndPageTakeTheRolesOfEitherTheme) {
  start();
  struct Case {
    Brightness system;
    ColorScheme scheme;
  };
  for (const auto& [system, scheme] : {Case{Brightness::light, MornelTheme::light()}, Case{Brightness::dark, MornelTheme::dark()}}) {
    setSystemBrightness(system);
    // Lets the cross-fade finish; a grab taken during it could show a blend of both themes instead
    // of the exact role colours.
    settle();
    const QPalette palette = QApplication::palette();
    EXPECT_EQ(palette.color(QPalette::Window), qColor(scheme.surfaceContainerLowest));
    EXPECT_EQ(palette.color(QPalette::WindowText), qColor(scheme.onSurface));
    EXPECT_EQ(palette.color(QPalette::Base), qColor(scheme.surfaceContainerLowest));
    EXPECT_EQ(palette.color(QPalette::Highlight), qColor(scheme.primary));
    EXPECT_EQ(palette.color(QPalette::HighlightedText), qColor(scheme.onPrimary));
    EXPECT_EQ(palette.color(QPalette::Link), qColor(scheme.primary));
    // What a person sees: the window's page and the header bar.
    const QImage shot = window().grab().toImage();
    QWidget* header = find<QWidget>("header");
    EXPECT_EQ(shot.pixelColor(window().width() / 2, window().height() / 2), qColor(scheme.surfaceContainerLowest));
    EXPECT_EQ(header->grab().toImage().pixelColor(header->width() / 2, 2), qColor(scheme.surface));
    EXPECT_TRUE(qApp->styleSheet().contains(QStringLiteral("border-radius: 12px")));
  }
}

TEST_F(ShellTest, ThemeChangeCrossFadesOverTwoHundredMilliseconds) {
  start();
  QTest::mouseClick(themeButton(), Qt::LeftButton);  // system (light) to light: nothing to fade
  EXPECT_EQ(app().findChild<QLabel*>("themeFade"), nullptr);
  QTest::mouseClick(themeButton(), Qt::LeftButton);
  // Light to dark does change the colours, so the label that carries the fade exists right after
  // the click and must be gone once settle() returns.
  EXPECT_NE(app().findChild<QLabel*>("themeFade"), nullptr);
  settle();
  EXPECT_EQ(app().findChild<QLabel*>("themeFade"), nullptr);
}

TEST_F(ShellTest, HeaderShowsLogoNameAndVersion) {
  start();
  EXPECT_EQ(find<QLabel>("appName")->text(), "Photo Scaler");
  EXPECT_EQ(find<QLabel>("appVersion")->text(), "v0.1.0");
  EXPECT_EQ(window().windowTitle(), "Photo Scaler");
  EXPECT_EQ(window().size(), QSize(1100, 760));
  EXPECT_EQ(window().minimumSize(), QSize(680, 480));
}

TEST_F(ShellTest, LanguageMenuListsSixteenNativeNamesWithOneCheck) {
  start();
  const QStringList expected = {"English", "Русский",  "Bahasa Indonesia", "Čeština", "Deutsch", "Español",
                                "Français", "Italiano", "Nederlands", "Polski", "Português", "Svenska",
                                "Türkçe", "中文", "日本語", "한국어"};
  // Collects all checked entries rather than looking for one, so that no check and two checks both
  // fail the comparison.
  const auto checkedEntries = [this] {
    QStringList checked;
    for (QAction* action : languageMenu()->actions()) {
      if (action->isChecked()) checked << action->text();
    }
    return checked;
  };
  QStringList labels;
  for (QAction* action : languageMenu()->actions()) labels << action->text();
  EXPECT_EQ(labels, expected);
  EXPECT_EQ(checkedEntries(), QStringList{"English"});

  languageAction("Русский")->trigger();
  EXPECT_EQ(storedString("locale"), "ru");
  EXPECT_EQ(checkedEntries(), QStringList{"Русский"});
  // The labels are read again because a language switch translates the frame's texts, and the
  // native names and their order must not change with it.
  labels.clear();
  for (QAction* action : languageMenu()->actions()) labels << action->text();
  EXPECT_EQ(labels, expected);

  // Choosing the active language again keeps the one check and stores the same value.
  languageAction("Русский")->trigger();
  EXPECT_EQ(checkedEntries(), QStringList{"Русский"});
  EXPECT_EQ(storedString("locale"), "ru");
}

TEST_F(ShellTest, MenuEntriesAreFortyEightPixelsHigh) {
  start();
  QMenu* menu = languageMenu();
  // popup() returns at once, whereas exec() would block the test until the menu closed.
  menu->popup(themeButton()->mapToGlobal(QPoint(0, 0)));
  for (QAction* action : menu->actions()) EXPECT_EQ(menu->actionGeometry(action).height(), 48) << action->text().toStdString();
  menu->hide();
  QMenu* overflow = find<QMenu>("overflowMenu");
  overflow->popup(themeButton()->mapToGlobal(QPoint(0, 0)));
  EXPECT_EQ(overflow->actionGeometry(overflow->actions().front()).height(), 48);
  overflow->hide();
}

TEST_F(ShellTest, MenusStayOnTheScreenAndScrollWhenTallerThanIt) {
  start();
  QMenu* menu = languageMenu();
  // Asked of the menu's own style with the menu as the widget, since a style may answer
  // differently per widget. Without this hint Qt spreads a menu taller than the screen over
  // several columns.
  EXPECT_TRUE(menu->style()->styleHint(QStyle::SH_Menu_Scrollable, nullptr, menu));
  // From the header's right end, the menu is moved in rather than cut off.
  menu->popup(find<QToolButton>("overflowButton")->mapToGlobal(QPoint(40, 40)));
  // The available geometry leaves out areas such as a taskbar, so the menu has to keep clear of
  // those as well.
  const QRect screen = menu->screen()->availableGeometry();
  EXPECT_TRUE(screen.contains(menu->geometry())) << menu->geometry().x() << "," << menu->geometry().y();
  menu->hide();
}

TEST_F(ShellTest, LanguageSwitchChangesTheFrameTheFooterLinkAndQtsOwnTexts) {
  start();
  EXPECT_EQ(footerText(), "Mornel \u2014 utilities for your PC \u00B7 Feedback on mornel.example");
  EXPECT_EQ(find<QWidget>("footer")->toolTip(),
            "https://mornel.example/feedback/?utm_source=photo-scaler&utm_medium=footer&utm_campaign=v0.1.0");
  // With no translation for a text, translate() returns the source text itself, which is the
  // expected result in English.
  EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), "Close");

  languageAction("Deutsch")->trigger();
  // The mode is still system, so the button goes on offering the light theme, now in German.
  EXPECT_EQ(themeButton()->toolTip(), "Zum hellen Design wechseln");
  EXPECT_EQ(find<QToolButton>("languageButton")->toolTip(), "Sprache der Oberfläche");
  EXPECT_EQ(find<QToolButton>("overflowButton")->toolTip(), "Menü anzeigen");
  EXPECT_EQ(find<QAction>("aboutAction")->text(), "Über");
  EXPECT_EQ(footerText(), "Mornel \u2014 Werkzeuge für Ihren PC \u00B7 Feedback auf mornel.example");
  // The language enters the address as a path segment, /de/ before feedback, while English has
  // none; the query part stays the same.
  EXPECT_EQ(find<QWidget>("footer")->toolTip(),
            "https://mornel.example/de/feedback/?utm_source=photo-scaler&utm_medium=footer&utm_campaign=v0.1.0");
  // A default-constructed QLocale takes the application's default locale, so this shows that the
  // switch also reaches Qt's own formatting.
  EXPECT_EQ(QLocale().name(), "de_DE");
  // Qt's stock texts: the About dialog's Close button, and what every text field's menu says.
  find<QAction>("aboutAction")->trigger();
  auto* dialog = find<MornelAboutDialog>("aboutDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_EQ(dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->text(), "Schließen");
  QLineEdit field;
  // The caller owns the menu that createStandardContextMenu() returns. It is built after the
  // switch, so its entries are made with the German texts.
  std::unique_ptr<QMenu> fieldMenu(field.createStandardContextMenu());
  QStringList entries;
  for (QAction* action : fieldMenu->actions()) entries << action->text();
  // The tab separates the label from the shortcut, and "Strg" shows that key names are translated
  // along with the labels.
  EXPECT_TRUE(entries.contains("&Kopieren\tStrg+C")) << entries.join(", ").toStdString();
}

// The catalogs Debian has: Brazilian for Portuguese, simplified Chinese, Qt's older partial one for
// Swedish, none for Indonesian.
TEST_F(ShellTest, QtsOwnTextsComeFromTheNearestCatalogOrStayEnglish) {
  start();
  struct Case {
    const char* entry;
    const char* close;
    const char* copy;
  };
  // Swedish shows the partial catalog: Copy is translated while Close falls back to its source
  // text. Indonesian comes last, after languages that had catalogs, so its English texts also show
  // that the catalog before it no longer applies.
  const Case cases[] = {{"Português", "Fechar", "&Copiar"},
                        {"中文", "关闭", "复制(&C)"},
                        {"Svenska", "Close", "&Kopiera"},
                        {"Bahasa Indonesia", "Close", "&Copy"}};
  for (const auto& [entry, close, copy] : cases) {
    languageAction(QString::fromUtf8(entry))->trigger();
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Close"), QString::fromUtf8(close)) << entry;
    EXPECT_EQ(QCoreApplication::translate("QLineEdit", "&Copy"), QString::fromUtf8(copy)) << entry;
  }
}

TEST_F(ShellTest, FooterOpensTheFeedbackPageOfTheActiveLanguage) {
  // Has to be set before start(), where the language is picked; with no stored choice, "fr-FR"
  // leads to the French page under /fr/.
  systemLocale = "fr-FR";
  start();
  QTest::mouseClick(find<QWidget>("footer"), Qt::LeftButton, {}, QPoint(700, 10));
  EXPECT_EQ(openedUrls(), std::vector<std::string>{
                              "https://mornel.example/fr/feedback/?utm_source=photo-scaler&utm_medium=footer&utm_campaign=v0.1.0"});
}

TEST_F(ShellTest, AboutDialogShowsTheUtilityAndOpensTheSiteWhileStayingOpen) {
  start();
  find<QAction>("aboutAction")->trigger();
  auto* dialog = find<MornelAboutDialog>("aboutDialog");
  ASSERT_NE(dialog, nullptr);
  EXPECT_TRUE(dialog->isVisible());
  EXPECT_TRUE(dialog->isModal());
  EXPECT_EQ(dialog->findChild<QLabel*>("aboutName")->text(), "Photo Scaler");
  EXPECT_EQ(dialog->findChild<QLabel*>("aboutVersion")->text(), "0.1.0");
  EXPECT_EQ(dialog->findChild<QLabel*>("aboutFreeNote")->text(), "This utility is free to use and share.");
  // The year is taken from today's date, so the expected text does not go stale when the year
  // changes.
  EXPECT_EQ(dialog->findChild<QLabel*>("aboutLegal")->text(),
            QStringLiteral("\u00A9 %1 Mornel \u2014 utilities for your PC").arg(QDate::currentDate().year()));
  auto* link = dialog->findChild<QLabel*>("aboutLink");
  EXPECT_EQ(link->text(), "https://mornel.example");
  EXPECT_TRUE(link->font().underline());
  EXPECT_EQ(link->palette().color(QPalette::WindowText), qColor(MornelTheme::light().primary));

  QTest::mouseClick(link, Qt::LeftButton);
  EXPECT_EQ(openedUrls(),
            std::vector<std::string>{"https://mornel.example?utm_source=photo-scaler&utm_medium=about&utm_campaign=v0.1.0"});
  EXPECT_TRUE(dialog->isVisible());

  dialog->findChild<QDialogButtonBox*>()->button(QDialogButtonBox::Close)->click();
  QApplication::processEvents();
  // findChild() also returns hidden widgets, so a null result means that the dialog is no longer a
  // child of the window, not merely closed.
  EXPECT_FALSE(window().findChild<MornelAboutDialog*>());
}

TEST_F(ShellTest, LicencesListEveryComponentWithItsText) {
  start();
  find<QAction>("aboutAction")->trigger();
  auto* about = find<MornelAboutDialog>("aboutDialog");
  auto* licences = about->findChild<QPushButton*>("licencesButton");
  EXPECT_EQ(licences->text(), "Licences");
  // The licences dialog opens without blocking: click() returns, and the list can be looked up
  // while the dialog is open.
  licences->click();
  auto* list = find<QListWidget>("licenceList");
  ASSERT_NE(list, nullptr);
  auto* text = find<QPlainTextEdit>("licenceText");
  // An assertion that ends the test, because item(0) is null for an empty list and the lines below
  // use it directly.
  ASSERT_GE(list->count(), 1);
  // The program's own licence opens the list, its text the GPL from the root LICENSE.
  EXPECT_EQ(list->item(0)->text(), "Photo Scaler");
  EXPECT_EQ(list->item(0)->toolTip(), "GPL-3.0-or-later");
  EXPECT_EQ(list->currentRow(), 0);
  const QString own = text->toPlainText();
  // Trimmed first, since the licence text may begin with the spaces that centre its title.
  EXPECT_TRUE(own.trimmed().startsWith("GNU GENERAL PUBLIC LICENSE")) << own.left(80).toStdString();
  EXPECT_TRUE(own.contains("Version 3, 29 June 2007"));
  for (int row = 0; row < list->count(); ++row) {
    // Selecting a row in code must update the text as a user's click would; more than 200
    // characters rules out an empty text or a bare licence name.
    list->setCurrentRow(row);
    EXPECT_GT(text->toPlainText().size(), 200) << list->item(row)->text().toStdString();
  }
}

TEST_F(ShellTest, EveryControlHasAnAccessibleName) {
  start();
  // The search goes through all levels below the window and includes hidden buttons. Either an
  // accessible name or a visible text is enough, as Qt announces a button's text when it has no
  // name of its own.
  for (QAbstractButton* button : window().findChildren<QAbstractButton*>()) {
    EXPECT_FALSE(button->accessibleName().isEmpty() && button->text().isEmpty()) << button->objectName().toStdString();
  }
  EXPECT_FALSE(find<QWidget>("footer")->accessibleName().isEmpty());
}

// The family that draws a text in a font, fall-backs included.
QString drawingFamily(const QString& text, const QFont& font) {
  // QFont only tells which family was asked for. Laying the text out makes Qt choose real fonts,
  // and each glyph run carries the one used. Only the first run is read, so the text should need a
  // single font; an empty text gives an empty name.
  QTextLayout layout(text, font);
  layout.beginLayout();
  // The layout needs at least one line, or it yields no glyph runs.
  layout.createLine();
  layout.endLayout();
  const auto runs = layout.glyphRuns();
  return runs.isEmpty() ? QString() : runs.front().rawFont().familyName();
}

TEST_F(ShellTest, CjkLanguagesTakeTheirOwnGlyphForms) {
  // One family stands for all three here; the cases below expect the SC and KR families to be
  // present too.
  if (!QFontDatabase::hasFamily(QStringLiteral("Noto Sans CJK JP")))
    GTEST_SKIP() << "the CJK fonts are not installed (fonts-noto-cjk)";
  start();
  struct Case {
    const char* entry;
    const char* family;
  };
  const Case cases[] = {{"中文", "Noto Sans CJK SC"}, {"日本語", "Noto Sans CJK JP"}, {"한국어", "Noto Sans CJK KR"}};
  for (const auto& [entry, family] : cases) {
    QAction* action = languageAction(QString::fromUtf8(entry));
    // 直 is drawn differently in each of the three.
    EXPECT_EQ(drawingFamily(QStringLiteral("直"), action->font()), family) << entry;
    action->trigger();
    EXPECT_EQ(drawingFamily(QStringLiteral("直"), QApplication::font()), family) << entry;
    // Also in the frame's own styled texts.
    EXPECT_EQ(drawingFamily(QStringLiteral("直"), find<QLabel>("appName")->font()), family) << entry;
  }
  languageAction("English")->trigger();
  // Going back to English must take the CJK families out of the application font again, or the
  // last language's glyph forms would linger.
  EXPECT_FALSE(QApplication::font().families().join(',').contains(QLatin1String("CJK")));
}

TEST_F(ShellTest, ClosingLosesNothing) {
  start();
  languageAction("Polski")->trigger();
  QTest::mouseClick(themeButton(), Qt::LeftButton);
  // Both choices are read only after the application has stopped, so they must have reached the
  // store by then; one click from the system mode gives light.
  stop();
  EXPECT_EQ(storedString("locale"), "pl");
  EXPECT_EQ(storedString("themeMode"), "light");
}

}  // namespace
}  // namespace mornel
