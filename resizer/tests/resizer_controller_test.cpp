/*
 * Drives the resizer's controller through its public calls and checks the published state, the
 * text of settings.json and the results of runs. A test calls start(), which builds a settings
 * service over a temporary folder and a container that hands that service and the event loop to
 * the controller. Calls are then made on the test's own thread, and finish() or runUntil() turns
 * the loop until asynchronous work has reported back. Restart tests flush the service, release the
 * container and the service, and call start() again over the same folder. Tests about the course
 * of a run pass their own runner instead of resizing pictures.
 */
#include "logic/resizer_controller.h"

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <memory>
#include <thread>

#include "app/app_providers.h"
#include "app/ui_executor_provider.h"
#include "di/resizer_provider.h"
#include "imaging/encode.h"
#include "services/settings.h"
#include "testing/testdata.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;
using Outcomes = std::vector<ResizeOutcome>;

// A controller as the program has it: a real settings file, a real batch, an event loop as UI thread.
class ResizerControllerTest : public testing::Test {
 protected:
  // With no settingsText the folder's file is left as it is, so a second start() in one test reads
  // what the first one stored. With a text, that text becomes the whole file.
  void start(std::optional<ResizeRunner> runner = std::nullopt, const char* settingsText = nullptr) {
    fs::create_directories(settingsFolder());
    if (settingsText != nullptr)
      testing_support::writeBytes(settingsFolder() / "settings.json", {settingsText, settingsText + strlen(settingsText)});
    // Built after the file is written, so that the given text is in place whenever the service
    // loads it.
    settings_ = std::make_shared<mornel::JsonSettingsService>(settingsFolder().string());
    // The container gets the same service object the fixture holds, which lets a test flush it or
    // read single keys beside the controller.
    std::vector<mornel::Override> overrides{mornel::settingsServiceProvider.overrideWithValue(settings_),
                                            mornel::uiExecutorProvider.overrideWithValue(&loop_)};
    // Without a runner the provider is not overridden, and apply() works on real files.
    if (runner) overrides.push_back(resizeRunnerProvider.overrideWithValue(*runner));
    root_ = std::make_unique<mornel::ProviderContainer>(std::move(overrides));
  }
  // The controller started again over a settings folder that holds only `settingsText`.
  void startAfresh(const char* settingsText) {
    // The container holds the service too, so both references must go before the folder is
    // removed; a service still alive could write old values over the new text.
    root_.reset();
    settings_.reset();
    fs::remove_all(settingsFolder());
    start(std::nullopt, settingsText);
  }
  fs::path settingsFolder() const { return dir_.path() / "settings"; }
  // The reference belongs to the current container. It must be fetched again after root_ has been
  // reset and start() called.
  ResizerController& controller() { return root_->notifier(resizerProvider); }
  // Returns a snapshot: a value kept in a variable does not follow later changes, so tests call
  // this again after each step.
  ResizerState state() { return root_->read(resizerProvider); }
  // The loop has to turn here because a run reports to the controller through the UI executor,
  // which is this loop. Waiting in get() alone would block the thread that has to do that work.
  RunCounts finish(const mornel::Future<RunCounts>& run) {
    EXPECT_TRUE(loop_.runUntil([&] { return run.ready(); }));
    return run.get();
  }
  // Flushes first, since a value that was set may not have reached the disk yet. Some tests call
  // this for the flush alone and ignore the text.
  std::string settingsFile() {
    settings_->flush();
    const auto bytes = testing_support::readBytes(settingsFolder() / "settings.json");
    return {bytes.begin(), bytes.end()};
  }
  // The name may contain folders, which are created as needed. The returned string is the form in
  // which tests pass the path on and look it up among the outcomes.
  std::string writePng(const std::string& name, int width, int height) {
    imaging::Image image;
    image.frames.push_back(imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8));
    const auto path = dir_.path() / name;
    fs::create_directories(path.parent_path());
    testing_support::writeBytes(path, imaging::encodePng(image));
    return path.string();
  }

  // Members are destroyed in reverse order, so the container goes first, then the service, the
  // loop and the folder. Keep this order: the container was given a pointer to the loop, and
  // closing it may still need the loop and the settings file.
  testing_support::TempDir dir_;
  mornel::EventLoop loop_;
  std::shared_ptr<mornel::JsonSettingsService> settings_;
  std::unique_ptr<mornel::ProviderContainer> root_;
};

TEST_F(ResizerControllerTest, WithoutSettingsStartsFromDefaults) {
  start();
  const ResizerState initial = state();
  EXPECT_TRUE(initial.files.empty());
  EXPECT_EQ(initial.options.mode, ResizeMode::width);
  EXPECT_EQ(initial.options.width, 1920);
  EXPECT_EQ(initial.options.height, 1080);
  EXPECT_EQ(initial.options.percent, 50);
  EXPECT_EQ(initial.options.jpgQuality, 90);
  EXPECT_TRUE(initial.outcomes.empty());
  EXPECT_EQ(initial.phase, ResizerPhase::idle);
}

TEST_F(ResizerControllerTest, RestoresStoredValuesAndFallsBackOnUnusableOnes) {
  // The file list is a JSON array stored as a string inside the JSON file, hence the escaped
  // quotes. Its element 5 is not a string and is skipped, while "a" and "b" around it are kept in
  // order.
  start(std::nullopt, R"({
  "resize.mode": "fit",
  "resize.files": "[\"a\",5,\"b\"]",
  "resize.width": 50000,
  "resize.height": 1080.0,
  "resize.percent": "75",
  "resize.quality": 41
})");
  const ResizerState restored = state();
  EXPECT_EQ(restored.options.mode, ResizeMode::fit);
  EXPECT_EQ(restored.files.paths(), (std::vector<std::string>{"a", "b"}));
  EXPECT_EQ(restored.options.width, 50000) << "stored numbers are not limited";
  EXPECT_EQ(restored.options.height, 1080) << "a real is not an integer: the default";
  EXPECT_EQ(restored.options.percent, 50) << "a digit string is not an integer: the default";
  EXPECT_EQ(restored.options.jpgQuality, 41);
}

TEST_F(ResizerControllerTest, StoredModeAndFileListAreReadStrictly) {
  // A list that does not parse, or parses to an object instead of an array, gives no files. The
  // mode beside it is judged on its own: "percent" is taken even though the list next to it is
  // unusable.
  const struct {
    const char* settings;
    ResizeMode mode;
    std::vector<std::string> files;
  } cases[] = {
      {R"({"resize.mode": "Fit", "resize.files": "not json"})", ResizeMode::width, {}},
      {R"({"resize.mode": "percent", "resize.files": "{\"a\": 1}"})", ResizeMode::percent, {}},
      {R"({"resize.mode": 3, "resize.files": ""})", ResizeMode::width, {}},
  };
  for (const auto& testCase : cases) {
    // Each case needs a fresh folder and controller; otherwise values from the case before would
    // hide a missing fallback.
    startAfresh(testCase.settings);
    EXPECT_EQ(state().options.mode, testCase.mode) << testCase.settings;
    EXPECT_EQ(state().files.paths(), testCase.files) << testCase.settings;
  }
}

// Values of another type, out of range or misspelt, as a hand edit or a newer version leaves them.
TEST_F(ResizerControllerTest, StoredOutputOptionsFallBackToTheDefaultsWhenDamaged) {
  // A colour needs the '#', six hex digits and string type; the digits may be in either case. A
  // switch is on only for the integer 1: 2, -1, "1", 1.0 and true all read as off. The last case
  // leaves resize.skipLarger out, which reads as off too.
  const struct {
    const char* settings;
    Rgb background;
    bool keepDates;
    bool skipLarger;
  } cases[] = {
      {R"({"resize.background": "#1a2B3c", "resize.keepDates": 1, "resize.skipLarger": 1})", {0x1a, 0x2b, 0x3c}, true,
       true},
      {R"({"resize.background": "#000000", "resize.keepDates": 0, "resize.skipLarger": 0})", {0, 0, 0}, false, false},
      {R"({"resize.background": "#12345", "resize.keepDates": 2, "resize.skipLarger": -1})", kWhite, false, false},
      {R"({"resize.background": "red", "resize.keepDates": "1", "resize.skipLarger": true})", kWhite, false, false},
      {R"({"resize.background": 1056816, "resize.keepDates": 1.0, "resize.skipLarger": null})", kWhite, false, false},
      {R"({"resize.background": "102030", "resize.keepDates": [1]})", kWhite, false, false},
  };
  for (const auto& testCase : cases) {
    startAfresh(testCase.settings);
    EXPECT_EQ(state().options.background, testCase.background) << testCase.settings;
    EXPECT_EQ(state().options.keepDates, testCase.keepDates) << testCase.settings;
    EXPECT_EQ(state().options.skipLarger, testCase.skipLarger) << testCase.settings;
  }
}

// The panel's output options: values of another type, unknown names and negative sizes, as a hand
// edit or another version leaves them, are the defaults a newcomer gets.
TEST_F(ResizerControllerTest, StoredFormatFolderLimitAndStripFallBackToTheDefaultsWhenDamaged) {
  // Each key falls back alone, so one damaged value does not cost the others. Format names must
  // match exactly: "webp" is taken, "WEBP" and ".jpg" are not. A limit of -5 or 1.5 becomes 0,
  // which stands for no limit. Keys missing from a case are expected at their defaults.
  const struct {
    const char* settings;
    std::optional<OutputFormat> format;
    std::string folder;
    std::int64_t maxBytes;
    bool strip;
    bool open;
  } cases[] = {
      {R"({"resize.format": "webp", "resize.outputDir": "/photos/small", "resize.maxBytes": 500000,
           "resize.stripMetadata": 1, "resize.optionsOpen": 1})",
       OutputFormat::WebP, "/photos/small", 500000, true, true},
      {R"({"resize.format": "avif", "resize.outputDir": "", "resize.maxBytes": 0, "resize.stripMetadata": 0,
           "resize.optionsOpen": 0})",
       OutputFormat::Avif, "", 0, false, false},
      {R"({"resize.format": "", "resize.maxBytes": -5, "resize.stripMetadata": 2, "resize.optionsOpen": -1})",
       std::nullopt, "", 0, false, false},
      {R"({"resize.format": "WEBP", "resize.outputDir": 7, "resize.maxBytes": "500000",
           "resize.stripMetadata": "1", "resize.optionsOpen": true})",
       std::nullopt, "", 0, false, false},
      {R"({"resize.format": ".jpg", "resize.outputDir": ["/a"], "resize.maxBytes": 1.5,
           "resize.stripMetadata": 1.0, "resize.optionsOpen": null})",
       std::nullopt, "", 0, false, false},
      {R"({"resize.format": 3, "resize.outputDir": null, "resize.maxBytes": null})", std::nullopt, "", 0, false, false},
  };
  for (const auto& testCase : cases) {
    startAfresh(testCase.settings);
    EXPECT_EQ(state().options.format, testCase.format) << testCase.settings;
    EXPECT_EQ(state().options.outputFolder.path, testCase.folder) << testCase.settings;
    EXPECT_EQ(state().options.maxBytes, testCase.maxBytes) << testCase.settings;
    EXPECT_EQ(state().options.stripMetadata, testCase.strip) << testCase.settings;
    EXPECT_EQ(state().optionsOpen, testCase.open) << testCase.settings;
  }
}

// What the panel's output options set is published, stored in the form the start reads back, and
// handed to the next run.
TEST_F(ResizerControllerTest, OutputOptionsAreStoredAndTakenByTheNextRun) {
  std::optional<ResizeOptions> taken;
  // This runner records the options and answers at once with one outcome per path. It touches no
  // disk, so a.jpg need not exist.
  start([&taken](std::vector<std::string> paths, ResizeOptions options, RunControl) {
    taken = options;
    mornel::Promise<Outcomes> done;
    Outcomes outcomes(paths.size());
    for (std::size_t i = 0; i < paths.size(); ++i) outcomes[i].path = paths[i];
    done.setValue(std::move(outcomes));
    return done.future();
  });
  controller().setFormat(OutputFormat::Heic);
  controller().setOutputFolder("/photos/small");
  controller().setStripMetadata(true);
  controller().setKeepDates(true);
  controller().setSkipLarger(true);
  // A negative limit is raised to 0 before it is published. The next call then replaces it, so the
  // file below holds resize.maxBytes once, with 250000.
  controller().setMaxBytes(-1);
  EXPECT_EQ(state().options.maxBytes, 0) << "no limit below zero";
  controller().setMaxBytes(250000);
  controller().setOptionsOpen(true).get();
  // Only keys that were set appear, in the order they were first set. Width or quality, never
  // touched here, are absent rather than written with their defaults.
  EXPECT_EQ(settingsFile(), R"({
  "resize.format": "heic",
  "resize.outputDir": "/photos/small",
  "resize.stripMetadata": 1,
  "resize.keepDates": 1,
  "resize.skipLarger": 1,
  "resize.maxBytes": 250000,
  "resize.optionsOpen": 1
})");
  // Files are added only after the comparison above, because adding them stores a resize.files key
  // as well.
  controller().addFiles({"a.jpg"});
  finish(controller().apply());
  ASSERT_TRUE(taken);
  // Comparing the whole struct also catches an option that the single checks below do not name.
  EXPECT_EQ(*taken, state().options);
  EXPECT_EQ(taken->format, OutputFormat::Heic);
  EXPECT_EQ(taken->outputFolder.path, "/photos/small");
  EXPECT_TRUE(taken->stripMetadata && taken->keepDates && taken->skipLarger);
  EXPECT_EQ(taken->maxBytes, 250000);

  // Back to the defaults, which read back as such at the next start.
  controller().setFormat(std::nullopt);
  // Keeping dates and skipping larger results are not switched back here. The date switch is
  // expected to be still on after the restart, which shows that the file was read and the defaults
  // were not simply taken.
  controller().setOutputFolder("");
  controller().setStripMetadata(false);
  controller().setMaxBytes(0);
  controller().setOptionsOpen(false).get();
  // The flush must come before the release and the new start, so that the new service finds the
  // latest values on disk.
  settings_->flush();
  root_.reset();
  settings_.reset();
  start();
  EXPECT_EQ(state().options.format, std::nullopt);
  EXPECT_EQ(state().options.outputFolder.path, "");
  EXPECT_FALSE(state().options.stripMetadata);
  EXPECT_EQ(state().options.maxBytes, 0);
  EXPECT_TRUE(state().options.keepDates);
  EXPECT_FALSE(state().optionsOpen);
}

TEST_F(ResizerControllerTest, SettersLimitTheValueAndStoreWhatTheStateHolds) {
  start();
  // Each value lies just or far outside its range and is moved to the nearest end: 50000 to 20000,
  // 0 to 1, 401 to 400, 39 to 40, and later 101 to 100. Setters limit in this way; reading the
  // file does not.
  controller().setWidth(50000);
  controller().setHeight(0);
  controller().setPercent(401);
  controller().setJpgQuality(39);
  EXPECT_EQ(state().options.width, 20000);
  EXPECT_EQ(state().options.height, 1);
  EXPECT_EQ(state().options.percent, 400);
  EXPECT_EQ(state().options.jpgQuality, 40);
  controller().setJpgQuality(101).get();
  controller().setMode(ResizeMode::percent).get();
  // The file holds the limited values, not the ones passed in. Quality was set twice, to 40 and
  // then 100, and stays at the place of its first write, before the mode.
  EXPECT_EQ(settingsFile(), R"({
  "resize.width": 20000,
  "resize.height": 1,
  "resize.percent": 400,
  "resize.quality": 100,
  "resize.mode": "percent"
})");
}

// Every option set through the controller lands in settings.json under the key, in the stored
// type and form that earlier versions wrote, so their files and ours read each other. Set back, a
// key keeps its place.
TEST_F(ResizerControllerTest, EveryOptionIsStoredInTheFormEarlierVersionsWrote) {
  // The options are set in a fixed order because the comparison covers the whole text and keys are
  // written in the order they were first set. Changing the order of these calls changes the
  // expected text.
  start();
  controller().setMode(ResizeMode::fit);
  controller().setWidth(50000);
  controller().setHeight(720);
  controller().setPercent(0);
  controller().setJpgQuality(85);
  controller().setFormat(OutputFormat::WebP);
  // The quotes test the escaping: each is written with a backslash before it, while the letter
  // outside ASCII stays as it is.
  controller().setOutputFolder("/photos/sm\u00e4ll \"q\"");
  controller().setMaxBytes(500000);
  controller().setStripMetadata(true);
  controller().setKeepDates(true);
  controller().setSkipLarger(true);
  controller().setNeverEnlarge(true);
  controller().setOptionsOpen(true).get();
  EXPECT_EQ(settingsFile(), "{\n"
                            "  \"resize.mode\": \"fit\",\n"
                            "  \"resize.width\": 20000,\n"
                            "  \"resize.height\": 720,\n"
                            "  \"resize.percent\": 1,\n"
                            "  \"resize.quality\": 85,\n"
                            "  \"resize.format\": \"webp\",\n"
                            "  \"resize.outputDir\": \"/photos/sm\u00e4ll \\\"q\\\"\",\n"
                            "  \"resize.maxBytes\": 500000,\n"
                            "  \"resize.stripMetadata\": 1,\n"
                            "  \"resize.keepDates\": 1,\n"
                            "  \"resize.skipLarger\": 1,\n"
                            "  \"resize.neverEnlarge\": 1,\n"
                            "  \"resize.optionsOpen\": 1\n"
                            "}");

  // Going back to a default does not erase the key. A switch is written as 0, and the limit of -7
  // as 0. Width, height, percent and quality are not set again and must keep both value and place.
  controller().setMode(ResizeMode::width);
  controller().setFormat(std::nullopt);
  controller().setOutputFolder("");
  controller().setMaxBytes(-7);
  controller().setStripMetadata(false);
  controller().setKeepDates(false);
  controller().setSkipLarger(false);
  controller().setNeverEnlarge(false);
  controller().setOptionsOpen(false).get();
  EXPECT_EQ(settingsFile(), "{\n"
                            "  \"resize.mode\": \"width\",\n"
                            "  \"resize.width\": 20000,\n"
                            "  \"resize.height\": 720,\n"
                            "  \"resize.percent\": 1,\n"
                            "  \"resize.quality\": 85,\n"
                            "  \"resize.format\": \"\",\n"
                            "  \"resize.outputDir\": \"\",\n"
                            "  \"resize.maxBytes\": 0,\n"
                            "  \"resize.stripMetadata\": 0,\n"
                            "  \"resize.keepDates\": 0,\n"
                            "  \"resize.skipLarger\": 0,\n"
                            "  \"resize.neverEnlarge\": 0,\n"
                            "  \"resize.optionsOpen\": 0\n"
                            "}");
}

// Each stored key read back from the values a hand edit, a damaged file or another version leaves:
// what is of its type and form is taken (numbers unlimited), anything else is the fallback.
TEST_F(ResizerControllerTest, EveryStoredKeyReadsBackOrFallsBack) {
  // Builds the expected options from the defaults plus the named changes. As whole structs are
  // compared, a case also checks that the options it does not name stayed at their defaults.
  const auto with = [](auto change) {
    ResizeOptions options;
    change(options);
    return options;
  };
  const struct {
    const char* settings;
    ResizeOptions expected;
  } cases[] = {
      {R"({"resize.mode": "percent", "resize.width": 640, "resize.height": 480, "resize.percent": 25,
           "resize.quality": 70, "resize.format": "avif", "resize.outputDir": "/out", "resize.maxBytes": 2000000,
           "resize.background": "#A0b1C2", "resize.stripMetadata": 1, "resize.keepDates": 1,
           "resize.skipLarger": 1, "resize.neverEnlarge": 1})",
       with([](ResizeOptions& o) {
         // Every value here differs from its default, so a key that is not read at all cannot pass
         // unnoticed.
         o.mode = ResizeMode::percent;
         o.width = 640;
         o.height = 480;
         o.percent = 25;
         o.jpgQuality = 70;
         o.format = OutputFormat::Avif;
         o.outputFolder.path = "/out";
         o.maxBytes = 2000000;
         o.background = {0xa0, 0xb1, 0xc2};
         o.stripMetadata = o.keepDates = o.skipLarger = o.neverEnlarge = true;
       })},
      // Out of range: numbers as stored, a negative limit none, a switch other than 1 off.
      {R"({"resize.width": 0, "resize.height": -3, "resize.percent": 100000, "resize.quality": 1000,
           "resize.maxBytes": -1, "resize.stripMetadata": 2, "resize.keepDates": -1,
           "resize.skipLarger": 9223372036854775807, "resize.neverEnlarge": 18446744073709551615})",
       with([](ResizeOptions& o) {
         // A width of 0 and a height of -3 could not come from the setters but are taken from the
         // file, so code using the options cannot rely on the setters' ranges. The limit and the
         // four switches are missing from this list because -1, 2 and the huge numbers all lead to
         // their defaults.
         o.width = 0;
         o.height = -3;
         o.percent = 100000;
         o.jpgQuality = 1000;
       })},
      // Another type: strings for numbers, numbers for strings, reals, booleans, null, containers.
      {R"({"resize.mode": 1, "resize.width": "640", "resize.height": 480.0, "resize.percent": true,
           "resize.quality": null, "resize.format": 2, "resize.outputDir": 7, "resize.maxBytes": "500K",
           "resize.background": 16777215, "resize.stripMetadata": "1", "resize.keepDates": true,
           "resize.skipLarger": 1.0, "resize.neverEnlarge": [1]})",
       ResizeOptions{}},
      {R"({"resize.mode": ["fit"], "resize.width": {"v": 1}, "resize.height": [480], "resize.format": null,
           "resize.outputDir": ["/a"], "resize.maxBytes": 1.5, "resize.background": null,
           "resize.stripMetadata": null, "resize.keepDates": {}, "resize.neverEnlarge": "yes"})",
       ResizeOptions{}},
      // Garbage in the right type: names in another case or spelling, colours not #rrggbb.
      {R"({"resize.mode": "Fit", "resize.format": "WEBP", "resize.background": "#12345g"})", ResizeOptions{}},
      {R"({"resize.mode": " fit", "resize.format": ".jpg", "resize.background": "#1234567"})", ResizeOptions{}},
      {R"({"resize.mode": "", "resize.format": "jpg", "resize.background": "red"})", ResizeOptions{}},
      // A number beyond int64 is no number it can hold.
      {R"({"resize.width": 9223372036854775808, "resize.maxBytes": 18446744073709551615})", ResizeOptions{}},
  };
  for (const auto& testCase : cases) {
    startAfresh(testCase.settings);
    EXPECT_EQ(state().options, testCase.expected) << testCase.settings;
  }
}

TEST_F(ResizerControllerTest, AddFilesDropsOnlyWhatTheFileSystemCallsTheSameFile) {
  start();
  // The result holds the number added and the number refused. The second x.jpg counts as neither,
  // so three paths give 2 and 0.
  EXPECT_EQ(controller().addFiles({"/p/x.jpg", "/p/y.jpg", "/p/x.jpg"}), (AddedFiles{2, 0}));
  // Here y.jpg is listed already and X.jpg differs from x.jpg in case only. The last path carries
  // quotes and a backslash to test the stored form.
  controller().addFiles({"/p/y.jpg", "/p/X.jpg", "/p/a \"q\"\\.png"});
#ifdef _WIN32
  // On Windows X.jpg and x.jpg count as one file, so the later spelling is dropped and the first
  // one stays.
  const std::vector<std::string> expected{"/p/x.jpg", "/p/y.jpg", "/p/a \"q\"\\.png"};
#else
  const std::vector<std::string> expected{"/p/x.jpg", "/p/y.jpg", "/p/X.jpg", "/p/a \"q\"\\.png"};
#endif
  EXPECT_EQ(state().files.paths(), expected);
  // Decoding the stored text must give back the listed paths exactly, whatever escaping was used.
  EXPECT_EQ(ResizerController::_decodeFiles(settings_->getString("resize.files")), expected);
  // Looks at the file itself: the array sits there as a string, so each quote around a path has a
  // backslash before it.
  EXPECT_NE(settingsFile().find(R"("resize.files": "[\"/p/x.jpg\",\"/p/y.jpg\",)"), std::string::npos);
}

TEST_F(ResizerControllerTest, StoredListComesBackByteForByteOrLeavesThePathOut) {
  start();
  // "caf\xe9.jpg" is Latin-1, not UTF-8; dropping the bad byte would name caf.jpg, which exists too.
  const std::string latin1 = writePng("caf\xe9.jpg", 4, 4);
  writePng("caf.jpg", 4, 4);
  // This name is valid UTF-8 but holds a quote, a backslash and a line break, each of which must
  // survive being stored and read.
  const std::string unicode = writePng("caf\xc3\xa9 \"\\\n.png", 4, 4);
  controller().addFiles({latin1, unicode});
  EXPECT_EQ(state().files.paths(), (std::vector<std::string>{latin1, unicode})) << "still listed for this run";

  // Called for its flush; without it the restart below could read an older file.
  settingsFile();
  root_.reset();
  settings_.reset();
  start();
  // A path that is not valid UTF-8 cannot be written to JSON unchanged. It is missing after the
  // restart, while the other path in the same list is kept.
  EXPECT_EQ(state().files.paths(), (std::vector<std::string>{unicode}));
}

// Paths of `length` bytes that differ in their leading digits.
std::vector<std::string> pathsOf(std::size_t count, std::size_t length, char filler = 'x') {
  std::vector<std::string> paths;
  paths.reserve(count);
  for (std::size_t i = 0; i < count; ++i) {
    // The slash after the number keeps the paths apart whatever the filler is: 1 and 12 give
    // "/p/1/" and "/p/12/".
    std::string path = "/p/" + std::to_string(i) + "/";
    // Leaves room for the four bytes of ".jpg": for a length of 200 the path is filled to 196 and
    // ends at 200. The length must exceed the prefix by at least those four bytes, or the number
    // would be cut off and paths could become equal.
    path.resize(length - 4, filler);
    paths.push_back(path + ".jpg");
  }
  return paths;
}

TEST_F(ResizerControllerTest, AFullListRefusesMoreAndLoadsWholeAtTheNextStart) {
  start();
  const std::vector<std::string> full = pathsOf(kMaxListedFiles, 200);
  EXPECT_EQ(controller().addFiles(full), (AddedFiles{kMaxListedFiles, 0}));
  // The path listed already is recognised as a duplicate even though the list is full, so it is
  // not counted as refused. Only the two new ones are, which gives 0 and 2.
  EXPECT_EQ(controller().addFiles({full[7], "/p/one more.jpg", "/p/and another.jpg"}), (AddedFiles{0, 2}));
  EXPECT_EQ(state().files.size(), kMaxListedFiles);

  settingsFile();
  root_.reset();
  settings_.reset();
  start();
  EXPECT_EQ(state().files.paths(), full);
}

TEST_F(ResizerControllerTest, PathsThatWouldOverfillTheSettingsFileAreRefused) {
  start();
  // Quotes and backslashes are escaped twice over: each of these paths takes about 128 KiB there.
  const std::vector<std::string> paths = pathsOf(600, 32 * 1024, '\\');
  // A backslash becomes two in the array and four in the file, so 32 KiB grows to about 128 KiB,
  // and 600 such paths would need about 75 MiB. The exact number that fits is left open; the test
  // asks only that some are refused and that no path goes uncounted.
  const AddedFiles added = controller().addFiles(paths);
  EXPECT_GT(added.refused, 0u);
  EXPECT_EQ(added.added + added.refused, paths.size());
  // The paths are nearly equal in size, so those that fit are the first ones, and the kept list
  // must be an unbroken start of the input.
  const std::vector<std::string> kept(paths.begin(), paths.begin() + static_cast<std::ptrdiff_t>(added.added));
  EXPECT_EQ(state().files.paths(), kept);
  // A new path of about the same length, so it is refused for lack of room and not dropped as a
  // duplicate.
  const std::string another = "/q" + paths.back();
  EXPECT_EQ(controller().addFiles({another}), (AddedFiles{0, 1}));

  settingsFile();
  root_.reset();
  settings_.reset();
  start();
  EXPECT_EQ(state().files.paths(), kept) << "the settings file was not taken for damaged";
}

TEST_F(ResizerControllerTest, ClearFilesEmptiesListAndOutcomesAndStoresAnEmptyList) {
  start();
  controller().addFiles({dir_.path().string() + "/gone.png"});
  // The file does not exist, but the run still records an outcome for it. That gives clearFiles()
  // something to remove.
  finish(controller().apply());
  ASSERT_EQ(state().outcomes.size(), 1u);
  controller().clearFiles();
  EXPECT_TRUE(state().files.empty());
  EXPECT_TRUE(state().outcomes.empty());
  // The key is overwritten with an empty array, so the old list cannot return at the next start.
  EXPECT_EQ(settings_->getString("resize.files"), "[]");
}

TEST_F(ResizerControllerTest, RemoveFilesTakesOutTheRowsWithTheirOutcomesAndStoresTheRest) {
  start();
  const std::string gone = (dir_.path() / "gone.png").string();
  // None of these files has to exist: a missing file gets an outcome too, which is what the checks
  // on outcomes below need.
  controller().addFiles({"/p/a.jpg", gone, "/p/c.jpg", "/p/d.jpg"});
  finish(controller().apply());
  ASSERT_NE(state().outcomes.find(gone), nullptr);

  // Positions in any order, repeated or past the end.
  EXPECT_EQ(controller().removeFiles({3, 1, 3, 99}), 2u);
  // Positions refer to the list before the call: 3 is d.jpg and 1 is gone.png. The repeated 3
  // counts once and 99 is ignored, hence 2. Removing row 1 does not shift what 3 means.
  EXPECT_EQ(state().files.paths(), (std::vector<std::string>{"/p/a.jpg", "/p/c.jpg"}));
  EXPECT_EQ(state().outcomes.find(gone), nullptr);
  EXPECT_NE(state().outcomes.find("/p/a.jpg"), nullptr);
  EXPECT_EQ(settings_->getString("resize.files"), R"(["/p/a.jpg","/p/c.jpg"])");
  // A removed file may come back, as a new one.
  EXPECT_EQ(controller().addFiles({"/p/d.jpg"}), (AddedFiles{1, 0}));
  // The returning file goes to the end of the list; its former place is not remembered.
  EXPECT_EQ(settings_->getString("resize.files"), R"(["/p/a.jpg","/p/c.jpg","/p/d.jpg"])");

  EXPECT_EQ(controller().removeFiles({}), 0u);
  EXPECT_EQ(controller().removeFiles({7}), 0u);
  EXPECT_EQ(state().files.size(), 3u);
}

TEST_F(ResizerControllerTest, RemoveFilesDoesNothingWhileARunIsBusy) {
  // The run stays busy until this promise is given a value, so the calls in between surely happen
  // during the run.
  mornel::Promise<Outcomes> held;
  start([&held](std::vector<std::string>, ResizeOptions, RunControl) { return held.future(); });
  controller().addFiles({"/p/a.jpg", "/p/b.jpg"});
  auto run = controller().apply();
  EXPECT_EQ(controller().removeFiles({0}), 0u);
  EXPECT_EQ(state().files.size(), 2u);
  // Even an empty set of outcomes ends the run; finish() then lets the controller go back to idle,
  // after which the same removal works.
  held.setValue({});
  finish(run);
  EXPECT_EQ(controller().removeFiles({0}), 1u);
}

TEST_F(ResizerControllerTest, DroppedFoldersAreWalkedAwayFromTheCallerAndAddedInTheOrderDropped) {
  start();
  const std::string a = writePng("first/a.png", 4, 4);
  const std::string b = writePng("first/sub/b.png", 4, 4);
  const std::string c = writePng("second/c.png", 4, 4);
  const std::string single = writePng("single.png", 4, 4);
  // The text file is passed over during the walk, so the first drop counts three: a.png, b.png and
  // single.png.
  testing_support::writeBytes(dir_.path() / "first" / "notes.txt", {'x'});

  auto first = controller().addDropped({(dir_.path() / "first").string(), single});
  // Started before the first walk has reported. Its c.png must still come after the whole first
  // drop, whichever walk ends sooner.
  auto second = controller().addDropped({(dir_.path() / "second").string(), a});
  EXPECT_TRUE(state().files.empty()) << "nothing is added before its walk ends";
  EXPECT_TRUE(loop_.runUntil([&] { return first.ready() && second.ready(); }));
  EXPECT_EQ(first.get(), (AddedFiles{3, 0}));
  EXPECT_EQ(second.get(), (AddedFiles{1, 0}));  // a.png is listed already
  EXPECT_EQ(state().files.paths(), (std::vector<std::string>{a, b, single, c}));

  // A missing path is kept as a named file is; the run will say it is missing.
  const std::string missing = (dir_.path() / "missing").string();
  auto third = controller().addDropped({missing});
  EXPECT_TRUE(loop_.runUntil([&] { return third.ready(); }));
  EXPECT_EQ(state().files.paths().back(), missing);
}

TEST_F(ResizerControllerTest, ClosingDuringAWalkWaitsForIt) {
  start();
  // Fifty files give the walk some work, so that it may still be going on when the container is
  // closed.
  for (int i = 0; i < 50; ++i) writePng("many/" + std::to_string(i) + ".png", 2, 2);
  auto added = controller().addDropped({(dir_.path() / "many").string()});
  root_.reset();
  // Runs what was left on the loop when the controller closed. The future must then be ready with
  // an error, so a caller is not left waiting.
  loop_.runPending();
  ASSERT_TRUE(added.ready());
  EXPECT_NE(added.error(), nullptr) << "a controller that is gone adds nothing";
}

TEST_F(ResizerControllerTest, RunOverMissingResizedAndFittingFilesCountsOneAndOne) {
  start();
  const std::string missing = (dir_.path() / "missing.png").string();
  // Fitting 400x300 into 200x200 halves it to 200x150, as the width needs the stronger reduction.
  // The 200x100 picture fits already and stays unchanged.
  const std::string large = writePng("large.png", 400, 300);
  const std::string small = writePng("small.png", 200, 100);
  controller().setMode(ResizeMode::fit);
  controller().setWidth(200);
  controller().setHeight(200);
  controller().addFiles({missing, large, small});

  auto run = controller().apply();
  // Checked before the loop has turned: apply() itself publishes the busy phase, so the controls
  // can react at once.
  EXPECT_EQ(state().phase, ResizerPhase::busy);
  // The counts are files resized and files failed. The missing file is the failure, and the
  // unchanged one belongs to neither, so three files give 1 and 1.
  EXPECT_EQ(finish(run), (RunCounts{1, 1}));

  const ResizerState after = state();
  EXPECT_EQ(after.phase, ResizerPhase::idle);
  ASSERT_EQ(after.outcomes.size(), 3u);
  EXPECT_EQ(after.outcomes.find(missing)->kind, OutcomeKind::missing);
  EXPECT_EQ(after.outcomes.find(large)->newWidth, 200);
  EXPECT_EQ(after.outcomes.find(large)->newHeight, 150);
  EXPECT_EQ(after.outcomes.find(small)->kind, OutcomeKind::unchanged);
  // The result is written beside the source with its size in the name, so the original is not
  // replaced.
  EXPECT_TRUE(fs::exists(dir_.path() / "large_200x150.png"));
  EXPECT_EQ(settingsFile(), "{\n  \"resize.mode\": \"fit\",\n  \"resize.width\": 200,\n  \"resize.height\": 200,\n"
                            "  \"resize.files\": \"[\\\"" + missing + "\\\",\\\"" + large + "\\\",\\\"" + small +
                                "\\\"]\"\n}");
}

TEST_F(ResizerControllerTest, ProgressCountsFinishedFilesOnTheUiThread) {
  start();
  controller().addFiles({writePng("a.png", 40, 20), writePng("b.png", 40, 20), writePng("c.png", 40, 20)});
  std::vector<RunProgress> seen;
  const auto ui = std::this_thread::get_id();
  // Listening catches states in between that a single read after the run would miss.
  auto subscription = root_->listen(resizerProvider, [&](const ResizerState& next) {
    EXPECT_EQ(std::this_thread::get_id(), ui);
    // The idle state that ends the run is left out, so the list holds progress only.
    if (next.phase == ResizerPhase::busy) seen.push_back(next.progress);
  });
  const auto run = controller().apply();
  EXPECT_EQ(state().progress, (RunProgress{0, 3}));
  finish(run);
  // The whole list is compared, so a skipped, repeated or backward step fails. The count reaches 3
  // of 3 while the phase is still busy, before the change to idle.
  EXPECT_EQ(seen, (std::vector<RunProgress>{{0, 3}, {1, 3}, {2, 3}, {3, 3}}));
  EXPECT_EQ(state().phase, ResizerPhase::idle);
}

TEST_F(ResizerControllerTest, OperationsFromAnotherThreadStopTheProgram) {
#ifdef NDEBUG
  GTEST_SKIP() << "the thread check is built into debug builds only";
#else
  // The threadsafe style starts the test program anew for the dying part instead of continuing in
  // a plain fork, which is unreliable when other threads may exist.
  GTEST_FLAG_SET(death_test_style, "threadsafe");
  start();
  // Fetched on this thread on purpose, so that the call on the controller is the only thing the
  // other thread does wrong.
  auto& resizer = controller();
  EXPECT_DEATH(std::thread([&] { resizer.addFiles({"a.png"}); }).join(), "addFiles called on a thread other than");
  EXPECT_DEATH(std::thread([&] { resizer.apply(); }).join(), "apply called on a thread other than");
#endif
}

TEST_F(ResizerControllerTest, SecondApplyDuringARunReturnsNothingAndOptionChangesAreKept) {
  start();
  const std::string image = writePng("photo.png", 400, 200);
  controller().setWidth(100);
  controller().addFiles({image});

  auto first = controller().apply();
  controller().setMode(ResizeMode::percent);
  auto second = controller().apply();
  // The refused call is ready without turning the loop and does not attach to the run under way.
  ASSERT_TRUE(second.ready());
  EXPECT_EQ(second.get(), RunCounts(0, 0));

  EXPECT_EQ(finish(first), RunCounts(1, 0));
  // The run began with a width of 100. Had it taken the later mode, the default 50 percent would
  // have made the picture 200 wide.
  EXPECT_EQ(state().outcomes.find(image)->newWidth, 100) << "the run keeps the options it started with";
  EXPECT_EQ(state().options.mode, ResizeMode::percent) << "the choice made during the run stays";
}

TEST_F(ResizerControllerTest, ApplyWithoutFilesDoesNothing) {
  start();
  auto run = controller().apply();
  // Nothing is handed to a runner, so the result is there at once and the phase never has to leave
  // idle.
  ASSERT_TRUE(run.ready());
  EXPECT_EQ(run.get(), RunCounts(0, 0));
  EXPECT_EQ(state().phase, ResizerPhase::idle);
}

TEST_F(ResizerControllerTest, RunThatFailsAsAWholeFailsEveryFileAndReturnsToIdle) {
  // Stands for a run that breaks before giving any outcome: the future carries an exception
  // instead of a list. The controller has to make an outcome for each path itself, with the
  // exception's text as message.
  start([](auto...) {
    mornel::Promise<Outcomes> failed;
    failed.setError(std::make_exception_ptr(std::runtime_error("cannot start a worker")));
    return failed.future();
  });
  controller().addFiles({"a.png", "b.png"});
  EXPECT_EQ(finish(controller().apply()), RunCounts(0, 2));
  EXPECT_EQ(state().phase, ResizerPhase::idle);
  ASSERT_EQ(state().outcomes.size(), 2u);
  EXPECT_EQ(state().outcomes.find("b.png")->kind, OutcomeKind::failed);
  EXPECT_EQ(state().outcomes.find("b.png")->message, "cannot start a worker");
}

TEST_F(ResizerControllerTest, ClosingDuringARunStopsTheWorkerAndWaitsForIt) {
  // Shared ownership, because the worker is detached and must not depend on a variable of the test
  // body.
  auto workerSawStop = std::make_shared<std::atomic<bool>>(false);
  start([workerSawStop](std::vector<std::string>, ResizeOptions, RunControl control) {
    mornel::Promise<Outcomes> promise;
    // The future has to be taken before the promise is moved into the thread.
    auto future = promise.future();
    std::thread([workerSawStop, control, promise = std::move(promise)]() mutable {
      while (!control.stop.stop_requested()) std::this_thread::yield();
      *workerSawStop = true;
      promise.setValue({});
    }).detach();
    return future;
  });
  controller().addFiles({"a.png"});
  auto run = controller().apply();
  // Must both ask the worker to stop and wait for its answer. Without the request the worker would
  // loop for ever; without the wait the check on the next line could come too early. The worker
  // sets the flag before it fulfils the promise, so whoever has seen the promise fulfilled also
  // sees the flag.
  root_.reset();
  EXPECT_TRUE(*workerSawStop);
  // The caller's future is settled by work on the loop, which has not turned since the container
  // closed.
  loop_.runPending();
  ASSERT_TRUE(run.ready());
  EXPECT_NE(run.error(), nullptr) << "a controller that is gone counts nothing";
}

}  // namespace
}  // namespace photo_scaler
