// The home screen at the smallest window and beyond, in every language: the panel keeps to its side
// of the divider and the results keep inside their area. Geometry, not pixels.
#include <QAbstractButton>
#include <QLabel>
#include <QScrollArea>

#include "app/locale_controller.h"
#include "control_panel.h"
#include "home_fixture.h"
#include "results_area.h"
#include "shared_views.h"

namespace photo_scaler::views_testing {
namespace {

class HomeLayoutTest : public HomeTest {
 protected:
  // Every visible widget under `parent`, in the home screen's coordinates.
  std::vector<std::pair<QWidget*, QRect>> shownChildren(QWidget& parent) {
    std::vector<std::pair<QWidget*, QRect>> shown;
    for (QWidget* child : parent.findChildren<QWidget*>()) {
      if (!child->isVisibleTo(home()) || child->isWindow()) continue;
      shown.emplace_back(child, QRect(child->mapTo(home(), QPoint(0, 0)), child->size()));
    }
    return shown;
  }

  // A text that neither wraps nor elides is cut when its widget is narrower than it needs. Icon
  // buttons keep the size they are given.
  static bool cutShort(QWidget& widget) {
    if (qobject_cast<mornel::ElidedLabel*>(&widget) != nullptr) return false;
    if (auto* label = qobject_cast<QLabel*>(&widget); label != nullptr && !label->wordWrap())
      return label->minimumSizeHint().width() > label->width();
    if (auto* button = qobject_cast<QAbstractButton*>(&widget); button != nullptr && !button->text().isEmpty())
      return button->minimumSizeHint().width() > button->width();
    return false;
  }

  void expectNothingOverlaps(const std::string& where) {
    QWidget* panel = find<ControlPanel>("controlPanel");
    QWidget* divider = find<QWidget>("panelDivider");
    QWidget* results = find<ResultsArea>("resultsArea");
    const int dividerLeft = divider->mapTo(home(), QPoint(0, 0)).x();
    EXPECT_EQ(panel->width(), ControlPanel::kWidth) << where;
    EXPECT_LE(home()->width(), window().width()) << where;
    for (const auto& [child, box] : shownChildren(*panel)) {
      EXPECT_LT(box.right(), dividerLeft) << where << ": " << child->metaObject()->className() << " "
                                          << child->objectName().toStdString() << " reaches the divider";
      EXPECT_FALSE(cutShort(*child)) << where << ": " << child->objectName().toStdString() << " is cut short";
    }
    const QRect area(results->mapTo(home(), QPoint(0, 0)), results->size());
    EXPECT_GT(area.left(), dividerLeft) << where;
    EXPECT_LE(area.right(), home()->width() - 1) << where << ": the results run past the window";
    for (const auto& [child, box] : shownChildren(*results)) {
      EXPECT_TRUE(area.contains(box)) << where << ": " << child->metaObject()->className() << " "
                                      << child->objectName().toStdString() << " leaves the results area";
      EXPECT_FALSE(cutShort(*child)) << where << ": " << child->objectName().toStdString() << " is cut short";
    }
  }
};

TEST_F(HomeLayoutTest, TheSmallestWindowHoldsTheHomeScreenInEveryLanguage) {
  startHome();
  window().show();
  for (const QSize size : {QSize(680, 480), QSize(1100, 760)}) {
    window().resize(size);
    for (const bool listed : {false, true}) {
      if (listed) {
        home()->panel()->addPaths({"/photos/a rather long name of a holiday photo taken by the sea.jpg"});
      } else {
        controller().clearFiles();
      }
      for (const mornel::MornelLocale locale : mornel::kMornelLocales) {
        root().notifier(mornel::mornelLocaleProvider).set(locale);
        QApplication::processEvents();
        ASSERT_EQ(window().size(), size) << "the window is held larger than asked";
        expectNothingOverlaps(std::string(mornel::localeCode(locale)) + (listed ? " with a file" : " empty") + " at " +
                              std::to_string(size.width()) + "x" + std::to_string(size.height()));
      }
    }
  }
  // The output options open, at the smallest width, in every language.
  window().resize(680, 480);
  controller().setOptionsOpen(true);
  for (const mornel::MornelLocale locale : mornel::kMornelLocales) {
    root().notifier(mornel::mornelLocaleProvider).set(locale);
    QApplication::processEvents();
    expectNothingOverlaps(std::string(mornel::localeCode(locale)) + " with the output options open");
  }
  controller().setOptionsOpen(false);
  // Every mode's fields, at the smallest width, in the language with the longest texts.
  root().notifier(mornel::mornelLocaleProvider).set(mornel::MornelLocale::ru);
  for (const ResizeMode mode : kResizeModes) {
    controller().setMode(mode);
    QApplication::processEvents();
    expectNothingOverlaps("ru, mode " + std::string(resizeModeName(mode)));
  }
}

}  // namespace
}  // namespace photo_scaler::views_testing
