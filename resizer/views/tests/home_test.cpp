// The home screen driven as a person would, over the real controller, settings and batch.
#include <QAbstractItemView>
#include <QClipboard>
#include <QComboBox>
#include <QDropEvent>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QMenu>
#include <QMimeData>
#include <QPushButton>
#include <QRadioButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QSlider>
#include <QStyleOptionSlider>
#include <QToolButton>
#include <QToolTip>
#include <QUrl>
#include <QWheelEvent>
#include <QtTest/qtestspontaneevent.h>
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>

#include "app/locale_controller.h"
#include "control_panel.h"
#include "home_fixture.h"
#include "opened_files.h"
#include "qt_theme.h"
#include "imaging/codec.h"
#include "results_area.h"
#include "theme_widgets.h"
#include "ui/active_theme.h"

namespace photo_scaler::views_testing {
namespace {

using namespace std::chrono_literals;

QString text(std::string_view utf8) { return qs(utf8); }

// Declared ahead of its body, which stands with the results helpers below, because the info box
// check further up already measures painted colours with it.
int nearest(const QImage& image, const QRect& area, const QColor& color);

class ControlPanelTest : public HomeTest {};

// A start without settings gives an empty list. Zero images still have a worded button, "Resize 0
// images", but it is disabled together with the clear button, so adding is the way forward; the
// welcome stands where the results will be.
TEST_F(ControlPanelTest, AnEmptyListShowsTheHintAndOffersOnlyAdding) {
  startHome();
  EXPECT_TRUE(find<QLabel>("emptyFiles")->isVisible());
  EXPECT_EQ(find<QLabel>("emptyFiles")->text(), "Add images to resize");
  EXPECT_TRUE(find<QToolButton>("addButton")->isEnabled());
  EXPECT_FALSE(find<QToolButton>("clearButton")->isEnabled());
  EXPECT_FALSE(find<QPushButton>("resizeButton")->isEnabled());
  EXPECT_EQ(find<QPushButton>("resizeButton")->text(), "Resize 0 images");
  EXPECT_TRUE(find<QWidget>("idleState")->isVisible());
  EXPECT_EQ(find<QToolButton>("addButton")->toolTip(), "Add images\u2026");
  EXPECT_EQ(find<QToolButton>("clearButton")->toolTip(), "Clear list");
}

// Walks the live widget tree rather than a fixed list of names, so a control added to the screen
// later is covered without a change here. Fit is chosen first because that mode puts two value
// fields on the screen at once.
TEST_F(ControlPanelTest, EveryControlHasAnAccessibleName) {
  startHome();
  find<QRadioButton>("modeFit")->click();
  for (QWidget* widget : home()->findChildren<QWidget*>()) {
    // qobject_cast gives null for a widget of another class, so labels and plain containers drop
    // out. The name is trimmed before the check, which makes a name of blanks count as none.
    const bool control = qobject_cast<QAbstractButton*>(widget) || qobject_cast<QLineEdit*>(widget) ||
                         qobject_cast<QSlider*>(widget) || qobject_cast<QAbstractItemView*>(widget);
    if (control && widget->isVisibleTo(home())) {
      EXPECT_FALSE(widget->accessibleName().trimmed().isEmpty())
          << widget->metaObject()->className() << " " << widget->objectName().toStdString();
    }
  }
}

// One text typed into the width field and the width expected afterwards. A stored value of 1000
// means the text was refused and the old width stayed.
struct FieldCase {
  const char* typed;
  std::int64_t stored;  // the width after typing, starting from 1000
};

// Blanks around the number, a plus sign and hexadecimal are taken: 0x280 is 2 * 256 + 8 * 16 =
// 640. Zero, a negative number, a fraction, letters and an empty text leave the width alone, while
// 50000 is taken and cut to 20000.
TEST_F(ControlPanelTest, TheWidthFieldStoresOnlyWholePositiveIntegers) {
  const FieldCase cases[] = {
      {"1200", 1200}, {" 640 ", 640}, {"0x280", 640}, {"+77", 77},
      {"abc", 1000},  {"0", 1000},    {"-5", 1000},   {"12.5", 1000}, {"", 1000},
      {"50000", 20000},  // the controller's bound
  };
  startHome();
  auto* field = find<QLineEdit>("width");
  for (const FieldCase& c : cases) {
    // Back to 1000 before each case; otherwise a refused text would leave the value of the case
    // before it, and the row could not tell "refused" from "stored".
    controller().setWidth(1000);
    replaceText(*field, QString::fromUtf8(c.typed));
    EXPECT_EQ(state().options.width, c.stored) << c.typed;
    EXPECT_EQ(storedInt("resize.width"), c.stored) << c.typed;
    // What was typed stays in the field, whatever the state holds.
    EXPECT_EQ(field->text(), QString::fromUtf8(c.typed)) << c.typed;
  }
}

// Sends real key presses instead of replacing the text in one go, so the field passes through 7
// and 72 on its way to 720, each of them a valid height by itself.
TEST_F(ControlPanelTest, TypingKeyByKeyStoresEachValidPrefix) {
  startHome();
  EXPECT_EQ(home()->findChild<QLineEdit*>("height"), nullptr);  // not shown in the width mode
  find<QRadioButton>("modeHeight")->click();
  auto* field = find<QLineEdit>("height");
  field->setFocus();
  // With the old text selected, the first key replaces it; without this the digits would join the
  // number already there.
  field->selectAll();
  QTest::keyClicks(field, "720");
  EXPECT_EQ(state().options.height, 720);
  EXPECT_EQ(storedInt("resize.height"), 720);
}

// The bound applies to the option and the settings, not to the text: 900 is stored as 400 and the
// field still reads 900, so the person's typing is not rewritten under the cursor.
TEST_F(ControlPanelTest, PercentAboveTheBoundIsStoredAtTheBoundWhileTheFieldKeepsIt) {
  startHome();
  find<QRadioButton>("modePercent")->click();
  auto* field = find<QLineEdit>("percent");
  replaceText(*field, "900");
  EXPECT_EQ(state().options.percent, 400);
  EXPECT_EQ(storedInt("resize.percent"), 400);
  EXPECT_EQ(field->text(), "900");
  // Leaving the mode and coming back builds a new field, and a new field takes its text from the
  // state. That is where the 400 shows up in place of the typed 900.
  find<QRadioButton>("modeWidth")->click();
  find<QRadioButton>("modePercent")->click();
  EXPECT_EQ(find<QLineEdit>("percent")->text(), "400");
}

// Width and height are one option each, shared between the modes: the fit fields open with the
// 1600 and 900 stored for the single-side modes, and a height typed in fit turns up in the height
// mode.
TEST_F(ControlPanelTest, SwitchingModesShowsTheStoredValuesInNewFields) {
  startHome(R"({"resize.mode": "width", "resize.width": 1600, "resize.height": 900, "resize.percent": 25})");
  EXPECT_TRUE(find<QRadioButton>("modeWidth")->isChecked());
  EXPECT_EQ(find<QLineEdit>("width")->text(), "1600");

  find<QRadioButton>("modeFit")->click();
  EXPECT_EQ(state().options.mode, ResizeMode::fit);
  EXPECT_EQ(storedString("resize.mode"), "fit");
  EXPECT_EQ(find<QLineEdit>("fitWidth")->text(), "1600");
  EXPECT_EQ(find<QLineEdit>("fitHeight")->text(), "900");
  EXPECT_EQ(find<QLabel>("fitSub")->text(), "Fit only shrinks \u2014 images that already fit stay untouched");

  // Typed in the fit mode, read back through the height mode's own field two lines below.
  replaceText(*find<QLineEdit>("fitHeight"), "1000");
  find<QRadioButton>("modeHeight")->click();
  EXPECT_EQ(find<QLineEdit>("height")->text(), "1000");
  find<QRadioButton>("modePercent")->click();
  EXPECT_EQ(find<QLineEdit>("percent")->text(), "25");
  EXPECT_EQ(storedString("resize.mode"), "percent");
}

// The reverse of switching modes: as long as the mode stays, a rebuild must reuse the field and
// leave its text alone. Otherwise a state change caused by typing would overwrite what is being
// typed, such as 0x280 turning into 640.
TEST_F(ControlPanelTest, AFieldThatStaysKeepsItsTextWhenTheStateChanges) {
  startHome();
  auto* field = find<QLineEdit>("width");
  replaceText(*field, "0x280");
  controller().setJpgQuality(55);  // any rebuild of the panel
  controller().setWidth(300);      // even of the value it shows
  // Compares the widget's address, not just its content: a replaced field would lose cursor,
  // selection and focus even if its text were copied over.
  EXPECT_EQ(find<QLineEdit>("width"), field);
  EXPECT_EQ(field->text(), "0x280");
}

// Asks the style where it draws the handle, in the slider's own coordinates, so the drag below
// starts on the handle under whatever style is in force. The option is filled by hand from public
// getters because QSlider's initStyleOption is protected.
QPoint handleCentre(QSlider& slider) {
  QStyleOptionSlider option;
  option.initFrom(&slider);
  option.orientation = slider.orientation();
  option.minimum = slider.minimum();
  option.maximum = slider.maximum();
  option.sliderPosition = slider.sliderPosition();
  option.sliderValue = slider.value();
  return slider.style()->subControlRect(QStyle::CC_Slider, &option, QStyle::SC_SliderHandle, &slider).center();
}

TEST_F(ControlPanelTest, DraggingTheSliderSetsTheQualityOnEveryChange) {
  startHome();
  std::vector<std::int64_t> qualities;
  // Records the qualities as the provider announces them. Notifications that leave the quality as
  // it was add nothing, so the list holds the changes and not the number of notifications.
  auto heard = root().listen(resizerProvider, [&](const ResizerState& now) {
    if (qualities.empty() || qualities.back() != now.options.jpgQuality) qualities.push_back(now.options.jpgQuality);
  });
  auto* slider = find<QSlider>("qualitySlider");
  auto* bubble = find<ValueBubble>("qualityBubble");
  ASSERT_EQ(slider->value(), 90);
  const QPoint from = handleCentre(*slider);
  QTest::mousePress(slider, Qt::LeftButton, {}, from);
  EXPECT_TRUE(bubble->isVisible());
  EXPECT_EQ(bubble->text(), "90");
  // Leftwards, one small step at a time, until the value is 75.
  for (int x = from.x(); slider->value() > 75 && x > 0; --x) {
    // The loop moves one pixel at a time and ends on the value, not on a distance, so it does not
    // depend on the slider's width. The x > 0 bound keeps it from running on if the slider stops
    // following the mouse. The bubble has to keep up with each step.
    QTest::mouseMove(slider, QPoint(x, from.y()));
    EXPECT_EQ(bubble->text(), QString::number(slider->value()));
  }
  // Released at the handle's present centre, so that letting go does not move the slider off 75.
  QTest::mouseRelease(slider, Qt::LeftButton, {}, QPoint(handleCentre(*slider)));
  EXPECT_FALSE(bubble->isVisible());

  ASSERT_EQ(slider->value(), 75);
  EXPECT_EQ(state().options.jpgQuality, 75);
  EXPECT_EQ(storedInt("resize.quality"), 75);
  EXPECT_EQ(find<QLabel>("qualityLine")->accessibleName(), "JPG quality: 75");
  // Every value on the way was set, each once.
  ASSERT_FALSE(qualities.empty());
  // From 90 down to 75 the changes are 89, 88 and so on to 75, which makes 15 values. The first is
  // 89 because the starting 90 is no change; a skipped or repeated value would alter the count.
  EXPECT_EQ(qualities.back(), 75);
  EXPECT_EQ(qualities.front(), 89);
  EXPECT_EQ(qualities.size(), 15u);
}

// Right goes up by one, 90 to 91, and End goes to the upper end, 100. The label carries markup for
// the bold number, which is why its text is compared here with the span and elsewhere through the
// plain accessible name.
TEST_F(ControlPanelTest, KeysMoveTheSliderOneStopAtATime) {
  startHome();
  auto* slider = find<QSlider>("qualitySlider");
  slider->setFocus();
  QTest::keyClick(slider, Qt::Key_Right);
  EXPECT_EQ(state().options.jpgQuality, 91);
  QTest::keyClick(slider, Qt::Key_End);
  EXPECT_EQ(state().options.jpgQuality, 100);
  EXPECT_EQ(find<QLabel>("qualityLine")->text(), "JPG quality: <span style=\"font-weight:600\">100</span>");
}

TEST_F(ControlPanelTest, APressOnTheGrooveMovesTheSliderThere) {
  startHome();
  auto* slider = find<QSlider>("qualitySlider");
  ASSERT_EQ(slider->value(), 90);
  // Far left of the groove: a page step would only have gone from 90 to 85.
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(2, slider->height() / 2));
  // The slider runs from 40 to 100, so a press 2 pixels from the left edge lands near 40. The
  // bound of 45 leaves room for the handle's width while still excluding the 85 of a page step.
  EXPECT_LT(state().options.jpgQuality, 45);
  QTest::mouseClick(slider, Qt::LeftButton, {}, QPoint(slider->width() / 2, slider->height() / 2));
  // The middle of 40 to 100 is 70; the tolerance of 2 absorbs the rounding from pixels to whole
  // values.
  EXPECT_NEAR(static_cast<double>(state().options.jpgQuality), 70.0, 2.0);
}

// The explanation is a label beside the radio button and not part of it, so a press on it has to
// be passed on. The check goes past the checked button to the state and the fit fields, which
// shows that the whole mode change happened.
TEST_F(ControlPanelTest, APressOnTheFitExplanationChoosesFit) {
  startHome();
  QTest::mouseClick(find<QLabel>("fitSub"), Qt::LeftButton);
  EXPECT_TRUE(find<QRadioButton>("modeFit")->isChecked());
  EXPECT_EQ(state().options.mode, ResizeMode::fit);
  EXPECT_NE(home()->findChild<QLineEdit*>("fitWidth"), nullptr);
}

TEST_F(ControlPanelTest, TheInfoBoxIsOutlinedInTheOutlineVariantRole) {
  startHome();
  auto* box = find<QWidget>("infoBox");
  const QImage painted = box->grab().toImage();
  const QColor expected = mornel::qColor(root().read(mornel::colorSchemeProvider).outlineVariant);
  // Looks at a single pixel in the middle of the top edge, where the outline runs straight and the
  // corners have no influence. The distance is summed over red, green and blue, so below 6 means
  // practically the same colour.
  EXPECT_LT(nearest(painted, QRect(box->width() / 2, 0, 1, 1), expected), 6);
}

// Showing a value and choosing it are kept apart: a stored 120 is shown as 100 and a stored 20 as
// 40, while state and settings keep 120 and 20. A slider whose programmatic moves were taken for
// the person's would overwrite the setting just by opening the screen.
TEST_F(ControlPanelTest, AStoredQualityOutsideTheRangeIsShownClampedAndNotWrittenBack) {
  for (const auto& [stored, shown] : {std::pair{120, 100}, std::pair{20, 40}}) {
    const std::string settings = "{\"resize.quality\": " + std::to_string(stored) + "}";
    startHome(settings.c_str());
    EXPECT_EQ(find<QSlider>("qualitySlider")->value(), shown);
    EXPECT_EQ(find<QLabel>("qualityLine")->accessibleName(), QStringLiteral("JPG quality: %1").arg(shown));
    EXPECT_EQ(state().options.jpgQuality, stored);
    controller().setWidth(500);  // a rebuild sets the slider again
    EXPECT_EQ(state().options.jpgQuality, stored);
    EXPECT_EQ(storedInt("resize.quality"), stored);
  }
}

// Rows of the results as the model gives them, and what the delegate paints.
struct Row {
  QString name;
  RowLook look;
};

// Reads through the model's roles, the same way a delegate does, and copies the values: a result
// taken before a run still shows the waiting rows after it.
std::vector<Row> rowsOf(QListView& list) {
  std::vector<Row> rows;
  for (int i = 0; i < list.model()->rowCount(); ++i) {
    const QModelIndex index = list.model()->index(i, 0);
    rows.push_back({index.data().toString(), index.data(ResultsModel::lookRole).value<RowLook>()});
  }
  return rows;
}

// How near the nearest pixel of `area` comes to `color`: 0 when it is there exactly.
int nearest(const QImage& image, const QRect& area, const QColor& color) {
  // Higher than a real distance can be, since three channels of 255 give at most 765, so the first
  // pixel replaces it. An empty area returns it unchanged, which fails the "less than" checks
  // instead of passing them by accident.
  int best = 1 << 30;
  // QRect's bottom and right are the last row and column inside the rectangle, hence <= in both
  // loops. The area is in image pixels and must lie within the image.
  for (int y = area.top(); y <= area.bottom(); ++y)
    for (int x = area.left(); x <= area.right(); ++x) {
      const QColor pixel = image.pixelColor(x, y);
      best = std::min(best, std::abs(pixel.red() - color.red()) + std::abs(pixel.green() - color.green()) +
                                std::abs(pixel.blue() - color.blue()));
    }
  return best;
}

class ResultsTest : public HomeTest {};

// Four files for four outcomes at width 200: 400x300 shrinks to 200x150, 200x100 already has the
// width and is kept, one file is gone and one is text under an image's name. The note counts the
// last two.
TEST_F(ResultsTest, ARunShowsEachFilesOutcomeAndTheNoteCountsTheFailures) {
  startHome(R"({"resize.mode": "width", "resize.width": 200})");
  const std::string resized = writeImage("photo.jpg", 400, 300);
  const std::string kept = writeImage("small.png", 200, 100);
  const std::string missing = writeImage("gone.jpg", 10, 10);
  const std::string unsupported = (images() / "notes.jpg").string();
  testing_support::writeBytes(unsupported, {'n', 'o', 't', ' ', 'a', 'n', ' ', 'i', 'm', 'a', 'g', 'e'});
  home()->panel()->addPaths({resized, kept, missing, unsupported});
  // Deleted after it was added, so the file is in the list and the run is what finds it missing.
  fs::remove(missing);

  auto* list = find<QListView>("resultsList");
  EXPECT_EQ(find<QLabel>("imagesLine")->text(), "4 images");
  const auto waiting = rowsOf(*list);
  ASSERT_EQ(waiting.size(), 4u);
  EXPECT_EQ(waiting[0].name, "photo.jpg");
  EXPECT_EQ(waiting[0].look.subtitle, "JPG");
  EXPECT_EQ(waiting[1].look.subtitle, "PNG");
  for (const Row& row : waiting) {
    EXPECT_EQ(row.look.tone, TextTone::muted);
    EXPECT_EQ(row.look.icon, RowIcon::waiting);
  }
  EXPECT_EQ(list->model()->index(0, 0).data(Qt::ToolTipRole).toString(), qs(resized));

  find<QPushButton>("resizeButton")->click();
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
  auto* note = find<TransientNote>("note");
  // Idle comes first and the note is waited for separately, so the check does not depend on both
  // arriving in the same turn of the event loop.
  ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
  EXPECT_EQ(note->text(), "2 images could not be resized");

  const auto done = rowsOf(*list);
  // The byte counts come from the outcome because the size of an encoded file depends on the
  // encoder; the pixel sizes follow from the settings and are spelled out.
  const ResizeOutcome& first = *state().outcomes.find(resized);
  const QString sizes = qs(formatBytes(first.oldBytes)) + " \u2192 " + qs(formatBytes(first.newBytes));
  EXPECT_EQ(done[0].look.subtitle, "400\u00D7300 \u2192 200\u00D7150 \u00B7 " + sizes + " \u00B7 " +
                                       qs(percentChange(first.oldBytes, first.newBytes)));
  EXPECT_EQ(done[1].look.subtitle, "200\u00D7100 \u00B7 already fits \u2014 kept");
  EXPECT_EQ(done[2].look.subtitle, "File not found");
  EXPECT_EQ(done[3].look.subtitle, "Not a supported image \u2014 skipped");
  // The kept file in the second place mixes the two: muted text, since nothing changed, with the
  // icon of a processed file, since the run did deal with it.
  const std::pair<TextTone, RowIcon> expected[] = {{TextTone::primary, RowIcon::processed},
                                                   {TextTone::muted, RowIcon::processed},
                                                   {TextTone::error, RowIcon::failed},
                                                   {TextTone::error, RowIcon::failed}};
  for (std::size_t i = 0; i < 4; ++i) {
    EXPECT_EQ(done[i].look.tone, expected[i].first) << i;
    EXPECT_EQ(done[i].look.icon, expected[i].second) << i;
  }

  // What is painted: each row's icon and second line in its role's colour.
  const auto scheme = root().read(mornel::colorSchemeProvider);
  // The viewport is grabbed, not the list, because visualRect gives positions in the viewport's
  // coordinates and the two have to match.
  const QImage painted = list->viewport()->grab().toImage();
  const QColor toneColors[] = {mornel::qColor(scheme.primary), mornel::qColor(scheme.outline),
                               mornel::qColor(scheme.error), mornel::qColor(scheme.error)};
  // Differs from the text colours in the second row alone, where the kept file has a primary icon
  // beside an outline-coloured line.
  const QColor iconColors[] = {mornel::qColor(scheme.primary), mornel::qColor(scheme.primary),
                               mornel::qColor(scheme.error), mornel::qColor(scheme.error)};
  for (int i = 0; i < 4; ++i) {
    const QRect row = list->visualRect(list->model()->index(i, 0));
    // The offsets follow the delegate's layout: the icon in a 24 pixel square 16 pixels in, the
    // second line from 56 pixels in and 30 down. Text gets the wider tolerance of 40 because thin,
    // smoothed strokes may not reach the full colour.
    EXPECT_LT(nearest(painted, QRect(row.left() + 16, row.top() + 16, 24, 24), iconColors[i]), 12) << i;
    EXPECT_LT(nearest(painted, QRect(row.left() + 56, row.top() + 30, 120, 16), toneColors[i]), 40) << i;
  }
  // The counter-check: the resized row has nothing near the error colour, so the matches above
  // cannot come from a measure that finds any colour anywhere.
  EXPECT_GT(nearest(painted, list->visualRect(list->model()->index(0, 0)), mornel::qColor(scheme.error)), 60);
}

// Covers both kinds of row: the resized one opens a folder, the missing one opens nothing. The
// folder's name has a blank in it, so a path that was escaped or split on the way would not
// compare equal.
TEST_F(ResultsTest, DoubleClickingAResizedRowOpensTheFolderOfItsOutput) {
  mornel::OpenedFiles opened;
  startHome(R"({"resize.width": 50})");
  const std::string resized = writeImage("sub folder/photo.png", 100, 80);
  const std::string missing = (images() / "none.png").string();
  home()->panel()->addPaths({resized, missing});
  home()->panel()->runResize();
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
  auto* list = find<QListView>("resultsList");
  // The missing row goes first. Had it opened anything, its entry would stand before the expected
  // folder and the comparison of the whole list would fail.
  for (int row : {1, 0}) {
    // What a window system delivers for a double click: press, release, double click, release.
    const QPoint at = list->visualRect(list->model()->index(row, 0)).center();
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, at);
    QTest::mouseRelease(list->viewport(), Qt::LeftButton, {}, at);
  }
  EXPECT_EQ(opened.paths, QStringList{qs((images() / "sub folder").string())});
}

// Opens the menu of the row as a right click does, and gives it once it shows.
QMenu* rowMenu(QListView& list, int row) {
  const QPoint at = list.visualRect(list.model()->index(row, 0)).center();
  // Emits the signal directly instead of sending a right click, so the result does not depend on
  // how the platform turns mouse buttons into menu requests. The position is in the viewport's
  // coordinates.
  emit list.customContextMenuRequested(at);
  // The newest: a closed one goes only once the loop turns.
  const auto menus = list.findChildren<QMenu*>(QStringLiteral("rowMenu"));
  return menus.isEmpty() ? nullptr : menus.last();
}

// Finds an action by its object name, which stays the same in all languages, unlike its text. A
// missing name is reported with ADD_FAILURE because the ASSERT macros need a function that returns
// nothing.
QAction* menuAction(QMenu& menu, const char* name) {
  for (QAction* action : menu.actions())
    if (action->objectName() == QLatin1String(name)) return action;
  ADD_FAILURE() << "no action " << name;
  return nullptr;
}

// Which file a row stands for depends on its outcome: once resized, the menu acts on the output; a
// row still waiting has no output, and the same entries act on the input.
TEST_F(ResultsTest, ARowsMenuOpensShowsAndCopiesItsFileTheOutputOnceResized) {
  mornel::OpenedFiles opened;
  startHome(R"({"resize.width": 50})");
  const std::string resized = writeImage("photo.png", 100, 80);
  const std::string waiting = writeImage("later/other.jpg", 10, 10);
  home()->panel()->addPaths({resized});
  home()->panel()->runResize();
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
  // Added after the run has ended, so this row has no outcome while the one above it does.
  home()->panel()->addPaths({waiting});
  const std::string output = *state().outcomes.find(resized)->outputPath;
  auto* list = find<QListView>("resultsList");

  const struct {
    int row;
    std::string file;
  } rows[] = {{0, output}, {1, waiting}};
  for (const auto& row : rows) {
    QMenu* menu = rowMenu(*list, row.row);
    ASSERT_NE(menu, nullptr);
    QStringList texts;
    for (QAction* action : menu->actions())
      if (!action->isSeparator()) texts << action->text();
    EXPECT_EQ(texts, (QStringList{"Open", "Show in folder", "Copy path", "Remove from list"}));
    menuAction(*menu, "openFile")->trigger();
    menuAction(*menu, "showInFolder")->trigger();
    menuAction(*menu, "copyPath")->trigger();
    menu->close();
    // One entry for the file and one for its folder, in the order the actions were triggered. The
    // list is emptied at the end of the pass so that the second row is compared by itself.
    EXPECT_EQ(opened.paths, (QStringList{qs(row.file), qs(fs::path(row.file).parent_path().string())}));
    EXPECT_EQ(QApplication::clipboard()->text(), qs(row.file));
    opened.paths.clear();
  }
  EXPECT_TRUE(openedUrls().empty()) << "files are no links for the browser";
}

// The paths need not exist, since the held run reads no files. Removal is followed through all
// three places that keep the list: the state, the model and the stored settings.
TEST_F(ResultsTest, DeleteAndTheMenuRemoveTheSelectedRowsExceptWhileBusy) {
  HeldRun run;
  startHome(nullptr, &run);
  std::vector<std::string> paths;
  for (const char* name : {"a.jpg", "b.jpg", "c.jpg", "d.jpg", "e.jpg"}) paths.push_back("/photos/" + std::string(name));
  home()->panel()->addPaths(paths);
  auto* list = find<QListView>("resultsList");
  // Select adds to what is selected already, so the old selection is cleared first; with it, rows
  // that are not neighbours can be chosen together.
  const auto select = [&](std::initializer_list<int> rows) {
    list->clearSelection();
    for (int row : rows) list->selectionModel()->select(list->model()->index(row, 0), QItemSelectionModel::Select);
  };

  // Rows 1 and 3 are b and d, which leaves a, c and e. Removing by position one after the other
  // without care would take e in place of d, because the rows move up after b goes.
  select({1, 3});
  list->setFocus();
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(state().files.paths(), (std::vector<std::string>{paths[0], paths[2], paths[4]}));
  EXPECT_EQ(list->model()->rowCount(), 3);
  EXPECT_EQ(list->model()->index(1, 0).data().toString(), "c.jpg");
  EXPECT_EQ(storedString("resize.files"), R"(["/photos/a.jpg","/photos/c.jpg","/photos/e.jpg"])");

  // The menu of a row outside the selection is that row's alone.
  select({0});
  menuAction(*rowMenu(*list, 2), "removeFromList")->trigger();
  EXPECT_EQ(state().files.paths(), (std::vector<std::string>{paths[0], paths[2]}));

  home()->panel()->runResize();
  ASSERT_TRUE(run.started());
  QMenu* menu = rowMenu(*list, 0);
  EXPECT_FALSE(menuAction(*menu, "removeFromList")->isEnabled());
  menu->close();
  // Both remaining rows are selected, so an accepted Delete would empty the list. The size of 2
  // shows that the key was ignored and not merely aimed at nothing.
  select({0, 1});
  QTest::keyClick(list, Qt::Key_Delete);
  EXPECT_EQ(state().files.size(), 2u);
  // Ends the held run with no outcomes, so that it is not still open when the screen is taken
  // down.
  run.complete({});
}

TEST_F(ResultsTest, TheSecondLineOfAFailedRowTellsTheEnginesReason) {
  HeldRun run;
  startHome(nullptr, &run);
  home()->panel()->addPaths({"/photos/broken.jpg", "/photos/gone.jpg"});
  home()->panel()->runResize();
  // Hand-made outcomes give an exact engine message without needing a damaged file that some
  // decoder would describe in its own words. The missing file carries no message on purpose.
  run.complete({ResizeOutcome{.path = "/photos/broken.jpg", .kind = OutcomeKind::failed, .message = "bad Huffman table"},
                ResizeOutcome{.path = "/photos/gone.jpg", .kind = OutcomeKind::missing}});
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
  auto* list = find<QListView>("resultsList");
  const auto tipAt = [&](int row, int line) {
    QToolTip::hideText();
    const QRect rect = list->visualRect(list->model()->index(row, 0));
    // The title stands above the middle of the row, the second line below it.
    const QPoint at(rect.left() + 80, rect.center().y() + (line == 0 ? -8 : 8));
    // A help event is what Qt sends when the mouse rests on a widget; sending it directly avoids
    // waiting for the hover delay. It needs the same point twice, in the viewport's coordinates
    // and the screen's.
    QHelpEvent help(QEvent::ToolTip, at, list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(list->viewport(), &help);
    return QToolTip::isVisible() ? QToolTip::text() : QString();
  };
  EXPECT_EQ(tipAt(0, 1), "bad Huffman table");
  EXPECT_EQ(tipAt(0, 0), "/photos/broken.jpg");
  EXPECT_EQ(tipAt(1, 1), "/photos/gone.jpg") << "a missing file has no reason beyond its line";
  // The line in the row stays short and translated, while the engine's own text is left to the
  // tooltip.
  EXPECT_EQ(rowsOf(*list)[0].look.subtitle, "failed");
}

TEST_F(ResultsTest, ABusyRunDisablesThreeControlsTurnsResizeIntoStopAndCountsFinishedFiles) {
  HeldRun run;
  startHome(nullptr, &run);
  home()->panel()->addPaths({writeImage("a.jpg", 20, 20), writeImage("b.jpg", 20, 20)});
  // The controls that must be locked while a run is busy. The same array serves the checks before,
  // during and after the run, and as the exception list when the rest of the panel is checked.
  QWidget* threeControls[] = {find<QToolButton>("addButton"), find<QToolButton>("clearButton"),
                              find<QSlider>("qualitySlider")};
  auto* button = find<QPushButton>("resizeButton");
  for (QWidget* control : threeControls) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();

  button->click();
  ASSERT_TRUE(run.started());
  for (QWidget* control : threeControls) EXPECT_FALSE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_TRUE(button->isEnabled());
  EXPECT_EQ(button->text(), "Stop");
  EXPECT_TRUE(button->icon().isNull());
  // Goes over all other widgets of the panel, so disabling a whole group, which in Qt disables its
  // children too, would be noticed here.
  for (QWidget* widget : find<ControlPanel>("controlPanel")->findChildren<QWidget*>()) {
    if (std::find(std::begin(threeControls), std::end(threeControls), widget) != std::end(threeControls)) continue;
    EXPECT_TRUE(widget->isEnabled()) << widget->objectName().toStdString();
  }
  EXPECT_TRUE(find<BusyBar>("busyBar")->isVisible());
  EXPECT_EQ(find<QLabel>("progressCount")->text(), "0 / 2");
  run.finishFile(1);
  // Progress reaches the screen through the event loop, so the label is waited for and not read at
  // once.
  ASSERT_TRUE(waitUntil([&] { return find<QLabel>("progressCount")->text() == "1 / 2"; }));

  // The modes and fields stay live; a second start is refused without a note.
  find<QRadioButton>("modeFit")->click();
  EXPECT_EQ(state().options.mode, ResizeMode::fit);
  replaceText(*find<QLineEdit>("fitWidth"), "333");
  EXPECT_EQ(state().options.width, 333);
  // Both ways to start are tried, the shortcut from inside a field and the direct call. Neither
  // may count as a press on Stop or open a second run.
  QTest::keyClick(find<QLineEdit>("fitWidth"), Qt::Key_Return, Qt::ControlModifier);
  home()->panel()->runResize();
  // Gives a note that would come late the time to appear; checked at once, its absence would prove
  // little.
  QTest::qWait(50);
  EXPECT_FALSE(find<TransientNote>("note")->isVisible());
  EXPECT_EQ(run.files().size(), 2u);

  std::vector<ResizeOutcome> outcomes;
  for (const auto& path : run.files()) {
    ResizeOutcome kept;
    kept.path = path;
    // Unchanged outcomes make the two counts zero together. The closing note then reports "Resized
    // 0 images" and not a failure, and the button goes back to counting the listed files, which
    // are still 2.
    kept.kind = OutcomeKind::unchanged;
    kept.oldWidth = kept.oldHeight = 20;
    outcomes.push_back(kept);
  }
  run.complete(std::move(outcomes));
  ASSERT_TRUE(waitUntil([&] { return find<TransientNote>("note")->isVisible(); }));
  // Every file already fitted: nothing resized and nothing failed.
  EXPECT_EQ(find<TransientNote>("note")->text(), "Resized 0 images");
  EXPECT_FALSE(find<BusyBar>("busyBar")->isVisible());
  EXPECT_FALSE(find<QLabel>("progressCount")->isVisible());
  for (QWidget* control : threeControls) EXPECT_TRUE(control->isEnabled()) << control->objectName().toStdString();
  EXPECT_EQ(button->text(), "Resize 2 images");
  EXPECT_FALSE(button->icon().isNull());
  EXPECT_EQ(state().options.mode, ResizeMode::fit);
  // The note closes by itself.
  EXPECT_TRUE(waitUntil([&] { return !find<TransientNote>("note")->isVisible(); }, 8000));

  // Clearing empties the list and its outcomes, and the welcome comes back.
  find<QToolButton>("clearButton")->click();
  EXPECT_TRUE(state().files.empty());
  EXPECT_TRUE(state().outcomes.empty());
  EXPECT_EQ(storedString("resize.files"), "[]");
  EXPECT_TRUE(find<QWidget>("idleState")->isVisible());
  EXPECT_TRUE(find<QLabel>("emptyFiles")->isVisible());
}

// Stop is a request and not an end: the screen stays busy, with the button disabled so that it
// cannot be asked twice, until the engine delivers what it finished. Files without an outcome go
// back to waiting.
TEST_F(ResultsTest, StopFinishesTheFileInHandAndLeavesTheOthersAsBeforeTheRun) {
  HeldRun run;
  startHome(nullptr, &run);
  home()->panel()->addPaths({writeImage("a.jpg", 20, 20), writeImage("b.jpg", 20, 20), writeImage("c.png", 20, 20)});
  auto* button = find<QPushButton>("resizeButton");
  button->click();
  ASSERT_TRUE(run.started());
  button->click();
  EXPECT_TRUE(run.stopAsked());
  EXPECT_EQ(button->text(), "Stopping\u2026");
  EXPECT_FALSE(button->isEnabled());
  EXPECT_EQ(state().phase, ResizerPhase::busy) << "the file in hand is still being finished";

  // The engine completes with the file it had in hand.
  ResizeOutcome first;
  // One outcome for three files, as a stopped engine reports it. The note must count this one, and
  // the other two rows must not be taken for failed.
  first.path = run.files()[0];
  first.kind = OutcomeKind::resized;
  first.oldWidth = first.oldHeight = 20;
  first.newWidth = first.newHeight = 10;
  first.oldBytes = 900;
  first.newBytes = 400;
  run.complete({first});
  auto* note = find<TransientNote>("note");
  ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
  EXPECT_EQ(note->text(), "Stopped \u2014 1 image was resized");
  EXPECT_EQ(state().phase, ResizerPhase::idle);
  EXPECT_FALSE(state().stopping);
  // The button counts the listed files and not those left over, so it says 3 although one of them
  // is done; the next run below is also given all three.
  EXPECT_EQ(button->text(), "Resize 3 images");
  EXPECT_TRUE(button->isEnabled());
  const auto rows = rowsOf(*find<QListView>("resultsList"));
  ASSERT_EQ(rows.size(), 3u);
  EXPECT_EQ(rows[0].look.icon, RowIcon::processed);
  EXPECT_EQ(rows[1].look.icon, RowIcon::waiting);
  EXPECT_EQ(rows[1].look.subtitle, "JPG");
  EXPECT_EQ(rows[2].look.icon, RowIcon::waiting);
  EXPECT_EQ(rows[2].look.subtitle, "PNG");

  // The next run starts with a stop of its own, not the one asked for before.
  button->click();
  ASSERT_TRUE(run.started());
  EXPECT_FALSE(run.stopAsked());
  EXPECT_EQ(run.files().size(), 3u);
  run.complete({});
}

// Uses the real engine, where the moment of the stop cannot be fixed beforehand. The checks
// therefore compare three accounts with each other, the outcomes, the files on disk and the note,
// instead of expecting a set number.
TEST_F(ResultsTest, EscapeStopsARealRunWhichWritesExactlyTheFilesItReports) {
  startHome(R"({"resize.width": 1200})");
  std::vector<std::string> inputs;
  // Twelve large pictures make the run long enough for Escape to arrive before its end; with few
  // or small ones the last file could be done first.
  for (int i = 0; i < 12; ++i) inputs.push_back(writeImage("big/photo" + std::to_string(i) + ".png", 2400, 1600));
  home()->panel()->addPaths(inputs);
  const std::optional<std::string> storedList = storedString("resize.files");
  window().activateWindow();
  // Shortcuts work in the active window, so the key presses below would do nothing before the
  // activation has gone through.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  QTest::keyClick(find<QPushButton>("resizeButton"), Qt::Key_Return, Qt::ControlModifier);
  ASSERT_EQ(state().phase, ResizerPhase::busy);
  // Stopping after the first finished file ensures that there is at least one output to examine.
  ASSERT_TRUE(waitUntil([&] { return state().progress.finished >= 1; }));
  QTest::keyClick(find<QPushButton>("resizeButton"), Qt::Key_Escape);
  EXPECT_TRUE(state().stopping);
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));

  // Every file with an outcome was resized and written whole; the others have none and no output.
  std::size_t resized = 0;
  for (const auto& input : inputs) {
    const ResizeOutcome* outcome = state().outcomes.find(input);
    // The output stands beside its input with the new size in its name: 2400x1600 at width 1200
    // gives a height of 1600 * 1200 / 2400 = 800, so photo0.png becomes photo0_1200x800.png.
    const fs::path output = fs::path(input).replace_filename(fs::path(input).stem().string() + "_1200x800.png");
    if (outcome == nullptr) {
      EXPECT_FALSE(fs::exists(output)) << output;
      continue;
    }
    EXPECT_TRUE(outcome->resized()) << input;
    // Decoding the whole file shows that it is complete; the mere existence of the name would also
    // hold for a file cut off halfway.
    const auto decoded = imaging::decodeAny(testing_support::readBytes(output));
    ASSERT_TRUE(decoded) << output;
    EXPECT_EQ(decoded->width(), 1200);
    ++resized;
  }
  EXPECT_GE(resized, 1u);
  EXPECT_LT(resized, inputs.size()) << "the stop came too late to leave any file out";
  std::size_t written = 0;
  // Counts again from the folder's side, which finds an output that no outcome mentions, something
  // the loop over the inputs might pass by.
  for (const auto& entry : fs::directory_iterator(images() / "big"))
    if (entry.path().filename().string().find("_1200x800") != std::string::npos) ++written;
  EXPECT_EQ(written, resized);
  auto* note = find<TransientNote>("note");
  ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
  EXPECT_EQ(note->text().toStdString(), AppStringsEn.stoppedNote(resized));
  EXPECT_EQ(state().files.size(), inputs.size());
  // Stopping is no edit: the list and the width in the settings are the same as before the run.
  EXPECT_EQ(storedString("resize.files"), storedList);
  EXPECT_EQ(storedInt("resize.width"), 1200);

  // Escape while idle starts and stops nothing.
  QTest::keyClick(find<QPushButton>("resizeButton"), Qt::Key_Escape);
  EXPECT_EQ(state().phase, ResizerPhase::idle);
}

TEST_F(ControlPanelTest, TheWheelChangesOnlyAFocusedControlAndOtherwiseScrollsThePanel) {
  // The open options together with the small window make the panel taller than its region. Without
  // something to scroll, the checks below could not tell a wheel passed on from one swallowed.
  startHome(R"({"resize.optionsOpen": 1})");
  window().resize(680, 480);
  auto* slider = find<QSlider>("qualitySlider");
  auto* format = find<QComboBox>("formatChoice");
  auto* scroll = find<QScrollArea>("panelScroll")->verticalScrollBar();
  ASSERT_GT(scroll->maximum(), 0) << "the panel must be taller than its region";
  // Marked as the window system's, as a mouse's wheel comes: only such a wheel goes on to the parents.
  const auto wheelOver = [](QWidget* widget, int delta) {
    const QPointF at = QRectF(widget->rect()).center();
    // A delta of 120 is one notch of an ordinary wheel, and a negative one turns it towards the
    // user.
    QWheelEvent wheel(at, widget->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    QSpontaneKeyEvent::setSpontaneous(&wheel);
    qApp->notify(widget, &wheel);
  };
  // Puts the focus on a third widget, so that neither of the two controls has it when the wheel
  // arrives.
  find<QPushButton>("resizeButton")->setFocus();
  for (QWidget* control : std::initializer_list<QWidget*>{slider, format}) {
    SCOPED_TRACE(control->objectName().toStdString());
    // StrongFocus takes the focus by Tab and by click but not by wheel. With a policy that
    // includes the wheel, rolling over the control would focus it, and the next notch would change
    // its value.
    EXPECT_EQ(control->focusPolicy(), Qt::StrongFocus);
    // From the middle there is room to scroll in both directions, so a wheel passed on is bound to
    // move the bar.
    scroll->setValue(scroll->maximum() / 2);
    const int quality = slider->value();
    const int formatIndex = format->currentIndex();
    const int position = scroll->value();
    wheelOver(control, -120);
    EXPECT_EQ(slider->value(), quality);
    EXPECT_EQ(format->currentIndex(), formatIndex);
    EXPECT_FALSE(control->hasFocus()) << "the wheel gave it the focus";
    EXPECT_NE(scroll->value(), position) << "the panel did not scroll";
  }
  // No quality was stored at the start, and still none is: the wheel did not even write the old
  // value back.
  EXPECT_EQ(storedInt("resize.quality"), std::nullopt);

  window().activateWindow();
  // A widget has the focus in Qt's sense only while its window is active, so the activation comes
  // before the slider is focused.
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  slider->setFocus();
  const int quality = slider->value();
  wheelOver(slider, -120);
  EXPECT_NE(slider->value(), quality);
  EXPECT_EQ(state().options.jpgQuality, slider->value());
}

struct FieldStateCase {
  const char* field;
  const char* typed;
  const char* message;  // under the field; empty for none
  bool error;           // outlined in the error role, and the run held back
  std::int64_t stored;  // the option after typing, from 1000 (width and height) or 50 (percent)
};

// Two kinds of trouble are told apart. A text that is no whole number, or one below 1, is an
// error: red outline, run held back, old value kept. A number above the bound is a remark: the
// bound is stored, the message names it and the run may start.
TEST_F(ControlPanelTest, AFieldShowsWhenTheRunWouldNotUseWhatItShows) {
  // In the first row the third character is the letter O and not a zero, a slip that is hard to
  // see in the field and so needs the message.
  const FieldStateCase cases[] = {
      {"width", "12O0", "Whole numbers only", true, 1000},
      {"width", "12.5", "Whole numbers only", true, 1000},
      {"width", "", "Whole numbers only", true, 1000},
      {"width", "0", "At least 1", true, 1000},
      {"width", "-5", "At least 1", true, 1000},
      {"width", "50000", "Up to 20000 \u2014 20000 will be used", false, 20000},
      {"width", "1200", "", false, 1200},
      {"fitHeight", "abc", "Whole numbers only", true, 1000},
      {"fitHeight", "0x280", "", false, 640},
      {"percent", "401", "Up to 400 \u2014 400 will be used", false, 400},
  };
  HeldRun run;
  startHome(R"({"resize.width": 1000, "resize.height": 1000, "resize.percent": 50})", &run);
  home()->panel()->addPaths({writeImage("a.jpg", 20, 20)});
  auto* button = find<QPushButton>("resizeButton");
  const auto& scheme = root().read(mornel::colorSchemeProvider);
  for (const FieldStateCase& c : cases) {
    SCOPED_TRACE(std::string(c.field) + " \"" + c.typed + "\"");
    const ResizeMode mode = std::string(c.field) == "percent" ? ResizeMode::percent
                            : std::string(c.field) == "width" ? ResizeMode::width
                                                                : ResizeMode::fit;
    find<QRadioButton>(mode == ResizeMode::width ? "modeWidth" : mode == ResizeMode::fit ? "modeFit" : "modePercent")
        ->click();
    ASSERT_TRUE(waitUntil([&] { return find<QLineEdit>(c.field) && find<QLineEdit>(c.field)->isVisible(); }));
    // Looked up anew in each pass, because changing the mode builds new fields and a pointer from
    // the pass before could be stale.
    auto* edit = find<QLineEdit>(c.field);
    // Sets a known value first, so that a refused text is seen to leave 1000. For percent that
    // number would be cut to 400, so 50 is typed after it as the value to fall back on.
    replaceText(*edit, "1000");
    if (mode == ResizeMode::percent) replaceText(*edit, "50");
    replaceText(*edit, QString::fromUtf8(c.typed));
    auto* message = find<QLabel>(QString::fromLatin1(c.field) + "Message");
    // isVisibleTo asks whether the label is hidden by itself or by a parent below the home screen,
    // so it does not matter whether the window is shown.
    EXPECT_EQ(message->isVisibleTo(home()), *c.message != '\0');
    if (*c.message != '\0') {
      EXPECT_EQ(message->text().toStdString(), c.message);
    }
    EXPECT_EQ(edit->text().toStdString(), c.typed) << "the field keeps what was typed";
    EXPECT_EQ(button->isEnabled(), !c.error);
    // The held-back button says why it is disabled, in the same words as the message under the
    // field.
    EXPECT_EQ(button->toolTip().toStdString(), c.error ? c.message : "");
    const QImage look = edit->grab().toImage();
    // Looks at three pixels at the left edge, halfway down, where the outline crosses. Comparing
    // the result with the error flag checks both directions: red where it should be and no red
    // where it should not.
    EXPECT_EQ(nearest(look, QRect(0, look.height() / 2, 3, 1), mornel::qColor(scheme.error)) < 40, c.error)
        << "the outline in the error role";
    const std::int64_t stored = mode == ResizeMode::percent ? state().options.percent
                                : std::string(c.field) == "fitHeight" ? state().options.height
                                                                      : state().options.width;
    EXPECT_EQ(stored, c.stored);
    // Ctrl+Enter starts nothing while the button is held back.
    home()->panel()->runResize();
    // Started exactly when the text is no error. A started run is completed and waited out before
    // the next case; the fitHeight error row, which follows two rows that did start, relies on
    // started() being false again by then.
    EXPECT_EQ(run.started(), !c.error);
    if (run.started()) {
      run.complete({});
      ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
    }
  }
  // A text that parses again frees the run.
  find<QRadioButton>("modeWidth")->click();
  replaceText(*find<QLineEdit>("width"), "x");
  EXPECT_FALSE(button->isEnabled());
  replaceText(*find<QLineEdit>("width"), "800");
  EXPECT_TRUE(button->isEnabled());
  EXPECT_FALSE(find<QLabel>("widthMessage")->isVisibleTo(home()));
}

TEST_F(ControlPanelTest, FieldMessagesSpeakTheLanguageInForce) {
  startHome(R"({"locale": "ja", "resize.mode": "width"})");
  replaceText(*find<QLineEdit>("width"), "12O0");
  EXPECT_EQ(find<QLabel>("widthMessage")->text().toStdString(), AppStringsJa.text(AppText::fieldWholeNumber));
  // The message is already on the screen when the language changes and nothing is typed in
  // between, so it has to be worded again from the error itself and not kept as finished text.
  root().notifier(mornel::mornelLocaleProvider).set(mornel::MornelLocale::de);
  EXPECT_EQ(find<QLabel>("widthMessage")->text(), "Nur ganze Zahlen");
  replaceText(*find<QLineEdit>("width"), "30000");
  EXPECT_EQ(find<QLabel>("widthMessage")->text(), "Höchstens 20000 \u2014 es wird 20000 verwendet");
}

TEST_F(ResultsTest, ShortcutsOpenTheDialogAndStartTheRun) {
  HeldRun run;
  startHome(nullptr, &run);
  home()->panel()->addPaths({writeImage("a.jpg", 20, 20)});
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  // Pressed while a text field is the target, so the shortcut has to work from inside a field too.
  // That the call returns with the dialog open shows that opening it does not block.
  QTest::keyClick(find<QLineEdit>("width"), Qt::Key_O, Qt::ControlModifier);
  auto* dialog = find<QFileDialog>("addImagesDialog");
  ASSERT_NE(dialog, nullptr);
  dialog->reject();
  // The dialog took the activation with it, so the main window has to be made active again before
  // the next shortcut.
  window().activateWindow();
  ASSERT_TRUE(QTest::qWaitForWindowActive(&window()));
  // Key_Enter is the key on the number pad; the other shortcut checks send Key_Return, the one on
  // the main keyboard.
  QTest::keyClick(find<QLineEdit>("width"), Qt::Key_Enter, Qt::ControlModifier);
  EXPECT_TRUE(run.started());
  EXPECT_EQ(state().phase, ResizerPhase::busy);
  run.complete({});
}

TEST_F(ResultsTest, TheAddDialogShowsImagesInAnyLetterCaseAndAddsTheChosenOnes) {
  startHome();
  const std::string upper = writeImage("IMG_0001.JPG", 8, 8);
  const std::string lower = writeImage("b.png", 8, 8);
  testing_support::writeBytes(images() / "notes.txt", {'x'});
  // Cancels first and accepts in the second pass: a cancelled dialog must leave the list empty and
  // must not keep the next one from opening.
  for (const bool accept : {false, true}) {
    find<QToolButton>("addButton")->click();
    auto* dialog = find<QFileDialog>("addImagesDialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->fileMode(), QFileDialog::ExistingFiles);
    dialog->setDirectory(qs(images().string()));
    // The name belongs to Qt's own file dialog, as does fileNameEdit below. A dialog of the
    // platform would have no such children, and the lookup would give null.
    auto* view = dialog->findChild<QAbstractItemView*>("listView");
    ASSERT_NE(view, nullptr);
    QStringList shown;
    ASSERT_TRUE(waitUntil([&] {
      shown.clear();
      for (int i = 0; i < view->model()->rowCount(view->rootIndex()); ++i)
        shown << view->model()->index(i, 0, view->rootIndex()).data().toString();
      // The dialog's model reads the folder in the background, so the rows are collected until two
      // are there. Waiting for "at least" two lets a text file that slipped through the filter
      // reach the comparison and be named there.
      return shown.size() >= 2;
    }));
    shown.sort();
    EXPECT_EQ(shown, (QStringList{"IMG_0001.JPG", "b.png"}));
    if (!accept) {
      dialog->reject();
      EXPECT_TRUE(state().files.empty());
      continue;
    }
    // Both names typed, as the dialog's name field takes several.
    auto* names = dialog->findChild<QLineEdit*>("fileNameEdit");
    ASSERT_NE(names, nullptr);
    // Several names go into the field in quotes with a blank between them, the form Qt's dialog
    // itself writes for a multiple selection.
    names->setText(QStringLiteral("\"IMG_0001.JPG\" \"b.png\""));
    // accept is protected in QFileDialog but public in QDialog; as it is virtual, the call through
    // the base still runs the file dialog's version.
    static_cast<QDialog*>(dialog)->accept();
  }
  ASSERT_EQ(state().files.size(), 2u);
  std::vector<std::string> listed(state().files.begin(), state().files.end());
  // Sorted because the check is about which files were added, not about the order in which the
  // dialog returns them.
  std::sort(listed.begin(), listed.end());
  EXPECT_EQ(listed, (std::vector<std::string>{upper, lower}));
}

TEST_F(ResultsTest, ALanguageSwitchMidScreenRewordsEverythingAndKeepsTheTypedText) {
  startHome();
  home()->panel()->addPaths({writeImage("a.jpg", 20, 20)});
  auto* field = find<QLineEdit>("width");
  replaceText(*field, "0777");
  root().notifier(mornel::mornelLocaleProvider).set(mornel::MornelLocale::ja);
  const AppStrings& ja = AppStringsJa;
  EXPECT_EQ(find<QPushButton>("resizeButton")->text(), text(ja.resizeButton(1)));
  EXPECT_EQ(find<QLabel>("imagesLine")->text(), text(ja.imagesLine(1)));
  EXPECT_EQ(find<QRadioButton>("modeFit")->text(), text(ja.modeFit()));
  EXPECT_EQ(find<QToolButton>("addButton")->toolTip(), text(ja.addFiles()));
  // The same field with the same typed text, although all labels around it have changed: new
  // wording must reach the widgets without replacing them. Its accessible name is translated along
  // with the rest.
  EXPECT_EQ(find<QLineEdit>("width"), field);
  EXPECT_EQ(field->text(), "0777");
  EXPECT_EQ(field->accessibleName(), text(ja.widthLabel()));
  EXPECT_EQ(find<QListView>("resultsList")->model()->index(0, 0).data(ResultsModel::lookRole).value<RowLook>().subtitle,
            "JPG");
}

// Drops as the window system delivers them: enter, then drop, at the middle of the window.
bool dropOnto(QWidget& target, const std::vector<fs::path>& paths) {
  QMimeData data;
  QList<QUrl> urls;
  for (const auto& path : paths) urls << QUrl::fromLocalFile(qs(path.string()));
  data.setUrls(urls);
  const QPointF at = QPointF(target.rect().center());
  QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&target, &enter);
  // A drop follows only an accepted enter, as with a real drag, so a refusal ends here. False
  // therefore means that the target refused the files at either of the two steps.
  if (!enter.isAccepted()) return false;
  QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, {});
  QApplication::sendEvent(&target, &drop);
  return drop.isAccepted();
}

// Of the four files in the folder two are taken: a.jpg and, one level down and with its ending in
// capitals, B.PNG. The text file is left out, and so is a_20x15.jpg, whose name marks it as an
// output of a.jpg. The file dropped beside the folder comes last.
TEST_F(ResultsTest, ADroppedFolderAddsItsImagesAsTheFolderWalkFindsThem) {
  startHome();
  const std::string a = writeImage("drop/a.jpg", 40, 30);
  writeImage("drop/a_20x15.jpg", 20, 15);  // our own earlier output of a.jpg
  const std::string b = writeImage("drop/sub/B.PNG", 8, 8);
  testing_support::writeBytes(images() / "drop" / "readme.txt", {'x'});
  const std::string single = writeImage("single.jpg", 8, 8);

  ASSERT_TRUE(dropOnto(*home(), {images() / "drop", single}));
  // The folder is walked in the background, so the drop returns before the files are listed.
  ASSERT_TRUE(waitUntil([&] { return state().files.size() == 3; }));
  EXPECT_EQ(std::vector<std::string>(state().files.begin(), state().files.end()),
            (std::vector<std::string>{a, b, single}));

  // Nothing is taken while a run is busy, as with the add button.
  HeldRun run;
  startHome(nullptr, &run);
  // Makes the count below start from an empty list, whatever the first half has left in the
  // settings.
  controller().clearFiles();
  home()->panel()->addPaths({a});
  home()->panel()->runResize();
  EXPECT_FALSE(dropOnto(*home(), {images() / "drop"}));
  EXPECT_EQ(state().files.size(), 1u);
  run.complete({});
}

TEST_F(ResultsTest, ADropDuringAWalkWaitsForItAndAFullListSaysSo) {
  startHome();
  std::vector<std::string> paths;
  // Fills the list up to one place below the limit: i stops at kMaxListedFiles - 2, which gives
  // kMaxListedFiles - 1 paths.
  for (std::size_t i = 0; i + 1 < kMaxListedFiles; ++i) paths.push_back("/photos/" + std::to_string(i) + ".jpg");
  home()->panel()->addPaths(paths);
  const std::string a = writeImage("first/a.jpg", 8, 8);
  writeImage("second/b.jpg", 8, 8);
  ASSERT_TRUE(dropOnto(*home(), {images() / "first"}));
  // Dropped right behind the first without waiting. The one free place must go to first/a.jpg, so
  // b.jpg is refused and a stands last; if the second walk replaced or overtook the first, the
  // list would end differently.
  ASSERT_TRUE(dropOnto(*home(), {images() / "second"}));
  auto* note = find<TransientNote>("note");
  ASSERT_TRUE(waitUntil([&] { return note->isVisible(); }));
  EXPECT_EQ(note->text(), "The list is full \u2014 the other images were not added");
  EXPECT_EQ(state().files.paths().back(), a);
}

TEST_F(ResultsTest, AFullListTakesNoMoreAndSaysSo) {
  startHome();
  std::vector<std::string> paths;
  // With <= the loop makes one path more than the list takes, the smallest overflow there is.
  for (std::size_t i = 0; i <= kMaxListedFiles; ++i) paths.push_back("/photos/" + std::to_string(i) + ".jpg");
  home()->panel()->addPaths(paths);
  EXPECT_EQ(state().files.size(), kMaxListedFiles);
  EXPECT_EQ(find<QListView>("resultsList")->model()->rowCount(), static_cast<int>(kMaxListedFiles));
  auto* note = find<TransientNote>("note");
  EXPECT_TRUE(note->isVisible());
  EXPECT_EQ(note->text(), "The list is full \u2014 the other images were not added");

  // Hidden by hand, so that a note seen after the next call can only come from that call.
  note->hide();
  home()->panel()->addPaths({"/photos/0.jpg"});  // already listed: nothing refused, nothing said
  EXPECT_FALSE(note->isVisible());
}

TEST_F(ResultsTest, StateChangesKeepTheScrollPositionAndTenThousandRowsPaint) {
  HeldRun run;
  startHome(nullptr, &run);
  window().resize(1100, 760);
  std::vector<std::string> paths;
  for (int i = 0; i < 10000; ++i) paths.push_back("/photos/holiday/IMG_" + std::to_string(10000 + i) + ".JPG");
  home()->panel()->addPaths(paths);
  auto* list = find<QListView>("resultsList");
  QScrollBar* bar = list->verticalScrollBar();
  ASSERT_GT(bar->maximum(), 0);

  // Scrolling from top to bottom in wheel-sized steps, each step painted (its speed is the window
  // benchmark's to judge).
  for (int value = 0; value <= bar->maximum(); value += 120) {
    bar->setValue(value);
    // repaint paints at once, whereas update would merge the requests of many steps into one and
    // leave most rows unpainted.
    list->viewport()->repaint();
  }

  // From the middle a jump to the top or to the bottom would both be noticed.
  bar->setValue(bar->maximum() / 2);
  const int middle = bar->value();
  home()->panel()->runResize();
  run.finishFile(5000);
  std::vector<ResizeOutcome> outcomes;
  // One outcome for each of the 10000 files, so that completing the run changes all rows at once,
  // the heaviest update the list gets here.
  for (const auto& path : run.files()) {
    ResizeOutcome missing;
    missing.path = path;
    missing.kind = OutcomeKind::missing;
    outcomes.push_back(missing);
  }
  const auto finished = std::chrono::steady_clock::now();
  run.complete(std::move(outcomes));
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));
  list->viewport()->repaint();
  // The time is printed and not checked, since it depends on the machine; it includes the repaint,
  // so it covers what a person would wait for.
  std::printf("[ figures ] 10 000 outcomes shown in %.1f ms\n",
              std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - finished).count());
  EXPECT_EQ(bar->value(), middle);
  // A row added at the end must not move the view either, although it makes the scroll range
  // longer.
  home()->panel()->addPaths({"/photos/one more.jpg"});
  EXPECT_EQ(bar->value(), middle);
  EXPECT_EQ(list->model()->rowCount(), 10001);
}

TEST_F(ResultsTest, ClosingDuringARunFinishesTheFileInHandAndLeavesNothingPartial) {
  startHome(R"({"resize.width": 1200})");
  std::vector<std::string> inputs;
  for (int i = 0; i < 6; ++i) inputs.push_back(writeImage("big/photo" + std::to_string(i) + ".png", 2400, 1600));
  home()->panel()->addPaths(inputs);
  home()->panel()->runResize();
  // Closing after the first finished file means there is at least one output to look at, with the
  // batch still at work on the others.
  ASSERT_TRUE(waitUntil([&] { return state().progress.finished >= 1; }));
  // The window answers while the batch runs.
  const auto answered = std::chrono::steady_clock::now();
  QApplication::processEvents();
  // The batch must not run on the window's thread: handling the pending events while it works has
  // to take less than 100 ms.
  EXPECT_LT(std::chrono::steady_clock::now() - answered, 100ms);

  const auto closing = std::chrono::steady_clock::now();
  // The folder is read right after this call, so it may return only when the file in hand has been
  // written and no worker is still writing.
  stop();
  const auto closeMs = std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - closing).count();
  std::printf("[ figures ] closing during a run took %.0f ms\n", closeMs);

  std::size_t outputs = 0;
  for (const auto& entry : fs::directory_iterator(images() / "big")) {
    const std::string name = entry.path().filename().string();
    // The inputs lie in the same folder and are passed over by their full path; what remains must
    // be an output, so a leftover under a temporary name would fail the name check below.
    if (std::find(inputs.begin(), inputs.end(), entry.path().string()) != inputs.end()) continue;
    // Only whole outputs, each under its final name.
    ASSERT_NE(name.find("_1200x800.png"), std::string::npos) << name;
    const auto bytes = testing_support::readBytes(entry.path());
    const auto decoded = imaging::decodeAny(bytes);
    ASSERT_TRUE(decoded) << name;
    EXPECT_EQ(decoded->width(), 1200);
    ++outputs;
  }
  EXPECT_GE(outputs, 1u);
  // Fewer outputs than inputs shows that closing cut the run short and did not wait for the whole
  // batch; at least one shows that finished work was kept.
  EXPECT_LT(outputs, inputs.size());
}

}  // namespace
}  // namespace photo_scaler::views_testing

#include "home_test.moc"
