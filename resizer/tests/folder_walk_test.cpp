/*
 * Builds real folder trees in temporary folders and checks how a walk sorts what it finds into
 * images, outputs of earlier runs and folders it could not read. The FolderWalkTree fixture lays
 * out one tree before each of its tests; expectations are paths relative to the tree's root, so
 * they do not depend on where it lies. The last test closes the loop with the converter: it writes
 * outputs with ResizeOps and requires the walk to find exactly those again.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "imaging/encode.h"
#include "imaging/image.h"
#include "logic/conversion.h"
#include "logic/folder_walk.h"
#include "logic/output_file.h"
#include "testing/testdata.h"

namespace photo_scaler {
namespace {

namespace fs = std::filesystem;
using testing_support::TempDir;
using testing_support::writeBytes;

// Gives the bytes of a one-frame picture in the asked format. The pixel values do not matter here;
// the width and height do, since the walk holds them against the size in an output's name.
std::vector<std::uint8_t> encoded(imaging::OutputFormat format, int width, int height) {
  imaging::Image image;
  image.frames.push_back(imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8));
  return imaging::encode(image, {format, 90});
}

// The format is given apart from the path, so that a name and its content can disagree, as with
// anim_8x4.gif holding PNG data.
void writeImage(const fs::path& path, imaging::OutputFormat format, int width, int height) {
  fs::create_directories(path.parent_path());
  writeBytes(path, encoded(format, width, height));
}

void writeText(const fs::path& path) {
  fs::create_directories(path.parent_path());
  writeBytes(path, {'h', 'i'});
}

// Paths below the tree's root, with "/" between components, for readable expectations.
std::vector<std::string> relative(const std::vector<std::string>& paths, const fs::path& root) {
  std::vector<std::string> result;
  // Purely lexical: it works for paths that do not exist and leaves a link such as sub-link in the
  // path unresolved.
  for (const std::string& path : paths) result.push_back(fs::path(path).lexically_relative(root).generic_string());
  return result;
}

// One tree with every kind of entry the walk must tell apart.
class FolderWalkTree : public ::testing::Test {
 protected:
  void SetUp() override {
    using imaging::OutputFormat;
    const fs::path& root = dir_.path();
    writeImage(root / "b.jpg", OutputFormat::Jpeg, 100, 50);
    writeImage(root / "b_40x20.jpg", OutputFormat::Jpeg, 40, 20);      // an output beside its original
    writeImage(root / "b_40x20 (2).jpg", OutputFormat::Jpeg, 40, 20);  // the next run's output
    writeImage(root / "b_40x21.jpg", OutputFormat::Jpeg, 40, 20);      // header says otherwise
    writeImage(root / "b_40x20 (1).jpg", OutputFormat::Jpeg, 40, 20);  // no counter of ours is 1
    writeImage(root / "b_040x20.jpg", OutputFormat::Jpeg, 40, 20);     // nor has a leading zero
    writeImage(root / "Elephants_3840x2160.jpg", OutputFormat::Jpeg, 3840, 2160);  // no Elephants.*
    writeImage(root / "C.PNG", OutputFormat::Png, 30, 30);
    writeImage(root / "C_20x20.png", OutputFormat::Png, 20, 20);
    writeText(root / "anim.gif");
    writeImage(root / "anim_8x4.gif", OutputFormat::Png, 8, 4);  // our outputs of a GIF hold PNG data
    writeImage(root / "photo.JPEG", OutputFormat::Jpeg, 10, 10);
    writeText(root / "notes.txt");
    writeText(root / "noextension");
    writeImage(root / "sub" / "d.webp", OutputFormat::WebP, 20, 10);
    writeImage(root / "sub" / "d_10x5.webp", OutputFormat::WebP, 10, 5);
    writeImage(root / "sub" / "d_10x5.bmp", OutputFormat::Bmp, 10, 5);  // beside d.webp, a BMP output
    writeText(root / "sub" / "deeper" / "scan.Tif");  // the walk goes by name, not content
    writeImage(root / "out" / "b_40x20.jpg", OutputFormat::Jpeg, 40, 20);
    writeText(root / "readme.jpg.txt");
    // The loop leads back to the root, so a walk that followed folder links would meet the same
    // files again under ever longer paths. The link to b.jpg counts as an image of its own, the
    // dangling one as nothing.
    fs::create_directory_symlink(root, root / "sub" / "loop");
    fs::create_directory_symlink(root / "sub", root / "sub-link");
    fs::create_symlink(root / "b.jpg", root / "link.jpg");
    fs::create_symlink(root / "gone.jpg", root / "dangling.jpg");
  }

  TempDir dir_;
};

TEST_F(FolderWalkTree, WalksInPathOrderAndTellsOurOutputsApart) {
  // The order goes by character code: capitals before small letters, and a space before a dot, so
  // "b_40x20 (2).jpg" comes before "b_40x20.jpg". Nothing here sorts the result, so the walk must
  // return this order itself.
  const std::vector<std::string> everyImage = {
      "C.PNG",           "C_20x20.png",     "Elephants_3840x2160.jpg", "anim.gif",         "anim_8x4.gif",
      "b.jpg",           "b_040x20.jpg",    "b_40x20 (1).jpg",         "b_40x20 (2).jpg",  "b_40x20.jpg",
      "b_40x21.jpg",     "link.jpg",        "out/b_40x20.jpg",         "photo.JPEG",       "sub/d.webp",
      "sub/d_10x5.bmp",  "sub/d_10x5.webp", "sub/deeper/scan.Tif",
  };
  // out/b_40x20.jpg is not in this list: no b.* lies beside it, so by itself it is an image like
  // the others.
  const std::vector<std::string> ours = {"C_20x20.png", "anim_8x4.gif", "b_40x20 (2).jpg", "b_40x20.jpg",
                                         "sub/d_10x5.bmp", "sub/d_10x5.webp"};
  // Takes the list by value because it erases from it; what remains keeps its order.
  const auto without = [](std::vector<std::string> all, const std::vector<std::string>& removed) {
    std::erase_if(all, [&](const std::string& path) { return std::ranges::find(removed, path) != removed.end(); });
    return all;
  };

  const std::string outputFolder = utf8FromPath(dir_ / "out");
  const struct {
    const char* name;
    WalkOptions options;
    std::vector<std::string> images;
    std::vector<std::string> earlierOutputs;
  } cases[] = {
      {"skipping outputs", {}, without(everyImage, ours), ours},
      {"including outputs", {EarlierOutputs::include, ""}, everyImage, {}},
      {"with an output folder inside",
       {EarlierOutputs::skip, outputFolder},
       without(everyImage, [&] {
         // What lies in the output folder is passed over without a word: out/b_40x20.jpg leaves
         // the images but does not join the earlier outputs.
         std::vector<std::string> removed = ours;
         removed.push_back("out/b_40x20.jpg");
         return removed;
       }()),
       ours},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    const FolderWalk walk = walkFolder(utf8FromPath(dir_.path()), c.options);
    EXPECT_EQ(relative(walk.images, dir_.path()), c.images);
    EXPECT_EQ(relative(walk.earlierOutputs, dir_.path()), c.earlierOutputs);
    EXPECT_TRUE(walk.unreadableFolders.empty());
  }
}

TEST_F(FolderWalkTree, MixedListKeepsFilesAndWalksFoldersInTheGivenOrder) {
  // gone.jpg does not exist and notes.txt is no image by its name. Both must still come through,
  // as must b_40x20.jpg, because a file named in the list is not judged here.
  const std::string missing = utf8FromPath(dir_ / "gone.jpg");
  const std::string text = utf8FromPath(dir_ / "notes.txt");
  const std::vector<std::string> paths = {text, utf8FromPath(dir_ / "sub"), missing,
                                          utf8FromPath(dir_ / "b_40x20.jpg"), utf8FromPath(dir_ / "sub-link")};
  const FolderWalk walk = expandPaths(paths);
  // A link named on purpose is followed; only links met inside a walk are not.
  EXPECT_EQ(relative(walk.images, dir_.path()),
            (std::vector<std::string>{"notes.txt", "sub/d.webp", "sub/deeper/scan.Tif", "gone.jpg", "b_40x20.jpg",
                                      "sub-link/d.webp", "sub-link/deeper/scan.Tif"}));
  EXPECT_EQ(relative(walk.earlierOutputs, dir_.path()),
            (std::vector<std::string>{"sub/d_10x5.bmp", "sub/d_10x5.webp", "sub-link/d_10x5.bmp",
                                      "sub-link/d_10x5.webp"}));
}

TEST(FolderWalk, WhatIsNoReadableFolderIsReportedNotThrown) {
  TempDir dir;
  writeText(dir / "file.jpg");
  // A missing path and a plain file end alike: no exception, no images, and one entry with the
  // path as given and a reason.
  for (const fs::path& path : {dir / "missing", dir / "file.jpg"}) {
    const FolderWalk walk = walkFolder(utf8FromPath(path));
    EXPECT_TRUE(walk.images.empty());
    ASSERT_EQ(walk.unreadableFolders.size(), 1u);
    EXPECT_EQ(walk.unreadableFolders[0].path, utf8FromPath(path));
    EXPECT_FALSE(walk.unreadableFolders[0].reason.empty());
  }
}

TEST(FolderWalk, AnUnreadableSubFolderIsReportedAndTheWalkGoesOn) {
  TempDir dir;
  writeText(dir / "a" / "one.jpg");
  writeText(dir / "locked" / "hidden.jpg");
  writeText(dir / "z" / "two.jpg");
  // With no permissions left the folder is still seen in its parent but cannot be listed.
  fs::permissions(dir / "locked", fs::perms::none);
  std::error_code error;
  // Permissions do not bind root, so the test tries the folder itself first and skips when it
  // opens. The permissions go back before leaving, so that the folder can be emptied and removed.
  if (fs::directory_iterator(dir / "locked", error); !error) {
    fs::permissions(dir / "locked", fs::perms::owner_all);
    GTEST_SKIP() << "this user reads folders without permission (root?)";
  }
  const FolderWalk walk = walkFolder(utf8FromPath(dir.path()));
  // Put back before the checks, since a failed ASSERT leaves the test at once.
  fs::permissions(dir / "locked", fs::perms::owner_all);
  EXPECT_EQ(relative(walk.images, dir.path()), (std::vector<std::string>{"a/one.jpg", "z/two.jpg"}));
  ASSERT_EQ(walk.unreadableFolders.size(), 1u);
  EXPECT_EQ(walk.unreadableFolders[0].path, utf8FromPath(dir / "locked"));
}

// What the batch writes is what the walk passes over: run twice over every format we write, and
// the walk still finds only the originals.
TEST(FolderWalk, OutputsOfRealRunsAreSkipped) {
  using imaging::OutputFormat;
  TempDir dir;
  const struct {
    const char* name;
    OutputFormat format;
  } originals[] = {
      {"a.jpg", OutputFormat::Jpeg},  {"b.PNG", OutputFormat::Png},    {"c.webp", OutputFormat::WebP},
      {"d.bmp", OutputFormat::Bmp},   {"e.gif", OutputFormat::Png},    {"f.jpeg.jpe", OutputFormat::Jpeg},
      {"g.heic", OutputFormat::Heic}, {"h.avif", OutputFormat::Avif},
  };
  std::vector<std::string> originalPaths;
  for (const auto& original : originals) {
    writeImage(dir / original.name, original.format, 64, 48);
    originalPaths.push_back(utf8FromPath(dir / original.name));
  }
  std::vector<std::string> written;
  // Each original gives two outputs of 32x24, such as "a_32x24.jpg" and then "a_32x24 (2).jpg", so
  // names with a counter are covered too.
  for (int run = 0; run < 2; ++run)
    for (const std::string& path : originalPaths) {
      const ResizeOutcome outcome = ResizeOps::_resizeOne(path, ResizeOptions{.mode = ResizeMode::width, .width = 32});
      ASSERT_TRUE(outcome.resized()) << path << ": " << outcome.message;
      written.push_back(*outcome.outputPath);
    }
  // The list is in run order, with second outputs behind all the first ones, so it and the walk's
  // list are both sorted before they are compared.
  std::sort(written.begin(), written.end());

  const FolderWalk walk = walkFolder(utf8FromPath(dir.path()));
  // The table names the originals in path order, so this compares the order as well as the
  // content.
  EXPECT_EQ(walk.images, originalPaths);
  std::vector<std::string> skipped = walk.earlierOutputs;
  std::sort(skipped.begin(), skipped.end());
  EXPECT_EQ(skipped, written);
}

}  // namespace
}  // namespace photo_scaler
