// The output options of the control panel driven as a person would, over the real controller,
// settings and batch.
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QTimer>
#include <QToolButton>

#include "control_panel.h"
#include "home_fixture.h"
#include "output_options.h"
#include "results_area.h"
#include "shared_views.h"
#include "theme_widgets.h"

namespace photo_scaler::views_testing {
namespace {

// Both helpers look their widget up anew at each call, so they keep no pointer from before a
// second startHome.
class OutputOptionsTest : public HomeTest {
 protected:
  QWidget* body() { return find<QWidget>("optionsBody"); }
  // findChild searches the whole subtree and gives the first label it meets, so the box must hold
  // its text in that one.
  QString info() { return find<QWidget>("infoBox")->findChild<QLabel*>()->text(); }
};

TEST_F(OutputOptionsTest, ClosedAtFirstAndOneClickOnTheHeaderOpensOrClosesThem) {
  startHome();
  auto* header = find<QToolButton>("optionsHeader");
  EXPECT_TRUE(header->isVisible());
  EXPECT_EQ(header->text(), "Output options");
  EXPECT_FALSE(body()->isVisible());
  EXPECT_EQ(info().toStdString(), AppStringsEn.infoText());
  // Nothing is stored until the header is first clicked. After that a closed body is stored as 0,
  // which differs from having no value at all.
  EXPECT_EQ(storedInt("resize.optionsOpen"), std::nullopt);

  header->click();
  EXPECT_TRUE(body()->isVisible());
  EXPECT_EQ(storedInt("resize.optionsOpen"), 1);
  header->click();
  EXPECT_FALSE(body()->isVisible());
  EXPECT_EQ(storedInt("resize.optionsOpen"), 0);

  // The second start begins from stored settings, which must reach the widgets without a click.
  // keepDates is left out of them and has to come up unchecked.
  startHome(R"({"resize.optionsOpen": 1, "resize.stripMetadata": 1, "resize.maxBytes": 1500})");
  EXPECT_TRUE(body()->isVisible());
  EXPECT_TRUE(find<QCheckBox>("stripMetadata")->isChecked());
  EXPECT_FALSE(find<QCheckBox>("keepDates")->isChecked());
  // The limit is kept in bytes and shown in units of 1000: 1500 bytes are 1.5 units, shown as 2.
  EXPECT_EQ(find<QLineEdit>("maxKilobytes")->text(), "2") << "a hand-written limit shows rounded up";
}

TEST_F(OutputOptionsTest, EachChoiceIsStoredAndShownInTheInfoText) {
  startHome(R"({"resize.optionsOpen": 1})");
  auto* format = find<QComboBox>("formatChoice");
  EXPECT_EQ(format->currentText(), "As the original");
  QStringList shown;
  for (int i = 0; i < format->count(); ++i) shown << format->itemText(i);
  // The order matters as well as the names, because the key presses below count entries.
  EXPECT_EQ(shown, (QStringList{"As the original", "JPEG", "PNG", "WebP", "AVIF", "HEIC"}));
  format->setFocus();
  // From entry 0 three presses pass JPEG and PNG and stop at entry 3, WebP. The option, the stored
  // name and the example in the info text must all follow.
  QTest::keyClick(format, Qt::Key_Down);
  QTest::keyClick(format, Qt::Key_Down);
  QTest::keyClick(format, Qt::Key_Down);
  EXPECT_EQ(state().options.format, OutputFormat::WebP);
  EXPECT_EQ(storedString("resize.format"), "webp");
  EXPECT_NE(info().indexOf("name_800x450.webp"), -1) << info().toStdString();
  // Home goes back to entry 0, which is no format at all: nullopt in the options and an empty
  // string in the settings.
  QTest::keyClick(format, Qt::Key_Home);
  EXPECT_EQ(state().options.format, std::nullopt);
  EXPECT_EQ(storedString("resize.format"), "");

  const struct {
    const char* objectName;
    const char* text;
    const char* key;
    // A pointer to member lets one loop read a different flag of the options for each row.
    bool ResizeOptions::*option;
  } switches[] = {
      {"stripMetadata", "Remove camera and location data", "resize.stripMetadata", &ResizeOptions::stripMetadata},
      {"keepDates", "Keep the original\u2019s dates", "resize.keepDates", &ResizeOptions::keepDates},
      {"skipLarger", "Never write a larger file", "resize.skipLarger", &ResizeOptions::skipLarger},
      {"neverEnlarge", "Never enlarge a smaller image", "resize.neverEnlarge", &ResizeOptions::neverEnlarge},
  };
  for (const auto& row : switches) {
    auto* box = find<QCheckBox>(row.objectName);
    EXPECT_EQ(box->text(), row.text);
    // The first click expects the box to start unchecked. The second leaves it off again, so no
    // row changes the info or options that the next one meets.
    box->click();
    EXPECT_TRUE(state().options.*row.option) << row.objectName;
    EXPECT_EQ(storedInt(row.key), 1) << row.objectName;
    box->click();
    EXPECT_FALSE(state().options.*row.option) << row.objectName;
    EXPECT_EQ(storedInt(row.key), 0) << row.objectName;
  }

  // Kilobytes of 1000 bytes; empty is no limit, and what is no whole number changes nothing.
  const struct {
    const char* typed;
    std::int64_t bytes;  // from 100000 before
  } limits[] = {{"250", 250000}, {" 90 ", 90000}, {"", 0}, {"0", 0}, {"abc", 100000}, {"-3", 100000},
                {"1.5", 100000}};
  auto* field = find<QLineEdit>("maxKilobytes");
  for (const auto& c : limits) {
    // Every row starts from 100000, so that refused input can be told from input that sets no
    // limit. Without this, "abc" would follow the 0 left by the row before it. The spaces around "
    // 90 " are dropped, and 90 times 1000 gives 90000.
    controller().setMaxBytes(100000);
    replaceText(*field, QString::fromUtf8(c.typed));
    EXPECT_EQ(state().options.maxBytes, c.bytes) << c.typed;
    EXPECT_EQ(storedInt("resize.maxBytes"), c.bytes) << c.typed;
  }
}

// The folder comes from the system's folder dialog: shortened on screen, whole in its tooltip, named
// in the info text, until the button beside it sends outputs next to the originals again.
TEST_F(OutputOptionsTest, AChosenFolderIsShownStoredAndCanBeLeftAgain) {
  startHome(R"({"resize.optionsOpen": 1})");
  // The long folder name makes the path too wide for its label, which the check for the ellipsis
  // further down relies on.
  const fs::path chosen = images() / "a rather long folder name for the outputs of this test" / "small ones";
  fs::create_directories(chosen);
  auto* path = find<mornel::ElidedLabel>("folderPath");
  EXPECT_EQ(path->shownText(), "Next to the originals");
  EXPECT_FALSE(find<QToolButton>("folderResetButton")->isVisible());

  bool answered = false;
  QTimer poll;
  // The timer has to run before the button is clicked: the answer is expected as soon as click()
  // returns, so the dialog must be found and accepted while that call is still running.
  QObject::connect(&poll, &QTimer::timeout, [&] {
    for (QWidget* top : QApplication::topLevelWidgets())
      if (auto* dialog = qobject_cast<QFileDialog*>(top); dialog != nullptr && dialog->isVisible()) {
        EXPECT_EQ(dialog->fileMode(), QFileDialog::Directory);
        dialog->setDirectory(qs(chosen.string()));
        // QFileDialog makes accept() protected, while in QDialog it is public. The cast only gets
        // past the access rule; the call is virtual and still runs the file dialog's own version.
        static_cast<QDialog*>(dialog)->accept();
        answered = true;
        // Stopping here keeps a later tick from accepting the same dialog twice.
        poll.stop();
      }
  });
  poll.start(20);
  find<QPushButton>("chooseFolderButton")->click();
  // Without an answer no folder was chosen, and all checks below would fail for that one reason,
  // so the test ends here.
  ASSERT_TRUE(answered);

  EXPECT_EQ(state().options.outputFolder.path, chosen.string());
  EXPECT_EQ(storedString("resize.outputDir"), chosen.string());
  EXPECT_EQ(path->text(), qs(chosen.string()));
  EXPECT_EQ(path->toolTip(), qs(chosen.string()));
  EXPECT_TRUE(path->shownText().contains(QStringLiteral("\u2026"))) << path->shownText().toStdString();
  // Measured in the label's own font, the shortened text has to fit the width that the label
  // really has.
  EXPECT_LE(path->fontMetrics().horizontalAdvance(path->shownText()), path->width());
  // The info text names just the last part of the path, not the whole of it.
  EXPECT_NE(info().indexOf("into the folder \u201csmall ones\u201d"), -1) << info().toStdString();

  auto* reset = find<QToolButton>("folderResetButton");
  ASSERT_TRUE(reset->isVisible());
  EXPECT_EQ(reset->toolTip(), "Back to next to the originals");
  // Leaving the folder stores an empty string, and the info text is again the same as after a
  // start without settings.
  reset->click();
  EXPECT_EQ(state().options.outputFolder.path, "");
  EXPECT_EQ(storedString("resize.outputDir"), "");
  EXPECT_EQ(path->shownText(), "Next to the originals");
  EXPECT_EQ(info().toStdString(), AppStringsEn.infoText());
}

// A file whose output would be larger is kept: its row says so beside the tick, in the muted colour.
TEST_F(OutputOptionsTest, AFileKeptAsLargerShowsTheNoteTheTickAndTheMutedColour) {
  // Quality 100 at nearly the same size is set against a source saved at quality 40, so the output
  // comes out larger than the source.
  startHome(R"({"resize.optionsOpen": 1, "resize.quality": 100, "resize.width": 190})");
  imaging::Image noisy;
  noisy.frames.push_back(imaging::Frame::allocate(200, 150, imaging::PixelFormat::Rgb8));
  auto& pixels = noisy.frames.front().pixels;
  // The values rise by 7 and wrap at 256, so byte 37 is 259 - 256 = 3. Such busy content leaves
  // the encoder little to save.
  for (std::size_t i = 0; i < pixels.size(); ++i) pixels[i] = static_cast<std::uint8_t>(i * 7);
  const std::string path = (images() / "tight.jpg").string();
  testing_support::writeBytes(path, imaging::encodeJpeg(noisy, 40));
  home()->panel()->addPaths({path});
  // The option has to be on before the batch starts, as it is what makes the larger output be
  // dropped.
  find<QCheckBox>("skipLarger")->click();
  find<QPushButton>("resizeButton")->click();
  ASSERT_TRUE(waitUntil([&] { return state().phase == ResizerPhase::idle; }));

  const ResizeOutcome& outcome = *state().outcomes.find(path);
  // An assertion, because the row's note, icon and tone below belong to this kind of outcome
  // alone.
  ASSERT_EQ(outcome.kind, OutcomeKind::larger);
  // The look is read from the model, so the row is checked as data and not as painted pixels. Row
  // 0 is the one file added.
  const RowLook look =
      find<QListView>("resultsList")->model()->index(0, 0).data(ResultsModel::lookRole).value<RowLook>();
  EXPECT_TRUE(look.subtitle.contains(QStringLiteral("kept \u2014 the new file would be larger")))
      << look.subtitle.toStdString();
  EXPECT_EQ(look.icon, RowIcon::processed);
  EXPECT_EQ(look.tone, TextTone::muted);
  // The height follows from the width: 150 * 190 / 200 = 142.5, rounded to 143. No file may be
  // left under that name.
  EXPECT_FALSE(fs::exists(images() / "tight_190x143.jpg"));
}

}  // namespace
}  // namespace photo_scaler::views_testing
