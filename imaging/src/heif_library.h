#pragma once

#include <memory>
#include <new>

#include <libheif/heif.h>

// Owners of what libheif allocates, shared by the HEIF/AVIF decoder and encoders.
namespace imaging::heif {

struct ContextDeleter {
  void operator()(heif_context* context) const { heif_context_free(context); }
};
struct HandleDeleter {
  void operator()(const heif_image_handle* handle) const { heif_image_handle_release(handle); }
};
struct ImageDeleter {
  void operator()(const heif_image* image) const { heif_image_release(image); }
};
struct EncoderDeleter {
  void operator()(heif_encoder* encoder) const { heif_encoder_release(encoder); }
};
struct DecodingOptionsDeleter {
  void operator()(heif_decoding_options* options) const { heif_decoding_options_free(options); }
};
struct EncodingOptionsDeleter {
  void operator()(heif_encoding_options* options) const { heif_encoding_options_free(options); }
};

using Context = std::unique_ptr<heif_context, ContextDeleter>;
using Handle = std::unique_ptr<const heif_image_handle, HandleDeleter>;
using Picture = std::unique_ptr<heif_image, ImageDeleter>;
using Encoder = std::unique_ptr<heif_encoder, EncoderDeleter>;
using DecodingOptions = std::unique_ptr<heif_decoding_options, DecodingOptionsDeleter>;
using EncodingOptions = std::unique_ptr<heif_encoding_options, EncodingOptionsDeleter>;

// libheif registers its codecs on first use, which is not safe when two threads start at once;
// one initialisation for the process, never undone, avoids that.
inline void initialiseOnce() {
  static const heif_error initialised = heif_init(nullptr);
  (void)initialised;
}

// A fresh context; bad_alloc when libheif cannot make one.
inline Context newContext() {
  initialiseOnce();
  Context context(heif_context_alloc());
  if (!context) throw std::bad_alloc();
  return context;
}

}  // namespace imaging::heif
