/*
 * Gives the home screen tests real effects to check: settings read back from storage, a paste
 * through the clipboard and image files made by the encoders.
 */
#include "home_fixture.h"

#include <QApplication>
#include <QClipboard>
#include <nlohmann/json.hpp>

#include "app/app_providers.h"
#include "services/settings.h"

namespace photo_scaler::views_testing {

// Flushes first, so that a write still under way has ended before the text is read. Text that is
// not JSON is discarded without an exception and, like a missing key or a number such as 5.0,
// gives nullopt.
std::optional<std::int64_t> HomeTest::storedInt(const std::string& key) {
  if (auto* store = dynamic_cast<mornel::JsonSettingsService*>(root().read(mornel::settingsServiceProvider).get()))
    store->flush();
  const auto stored = nlohmann::json::parse(storedSettingsText(), nullptr, false);
  if (!stored.is_object() || !stored.contains(key) || !stored[key].is_number_integer()) return std::nullopt;
  return stored[key].get<std::int64_t>();
}

void HomeTest::replaceText(QLineEdit& edit, const QString& text) {
  edit.setFocus();
  edit.selectAll();
  if (text.isEmpty()) {
    QTest::keyClick(&edit, Qt::Key_Backspace);
    return;
  }
  // This replaces whatever the clipboard held.
  QApplication::clipboard()->setText(text);
  QTest::keyClick(&edit, Qt::Key_V, Qt::ControlModifier);
}

std::string HomeTest::writeImage(const std::string& name, int width, int height) {
  imaging::Image image;
  image.frames.push_back(imaging::Frame::allocate(width, height, imaging::PixelFormat::Rgb8));
  // A gradient, so that the encoders have something to keep.
  auto& frame = image.frames.front();
  for (int y = 0; y < height; ++y)
    for (int x = 0; x < width; ++x) {
      std::uint8_t* pixel = frame.row(y) + 3 * static_cast<std::size_t>(x);
      // At width 100 the last column gets 99 * 255 / 100 = 252.
      pixel[0] = static_cast<std::uint8_t>(x * 255 / width);
      pixel[1] = static_cast<std::uint8_t>(y * 255 / height);
      pixel[2] = 128;
    }
  const fs::path path = images() / name;
  fs::create_directories(path.parent_path());
  const std::string extension = path.extension().string();
  // Only the exact extension .png gives a PNG; others, .PNG too, get JPEG data.
  testing_support::writeBytes(path, extension == ".png" ? imaging::encodePng(image) : imaging::encodeJpeg(image, 90));
  return path.string();
}

}  // namespace photo_scaler::views_testing
