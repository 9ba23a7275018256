#include "logic/models.h"

namespace photo_scaler {

std::string_view resizeModeName(ResizeMode mode) {
  switch (mode) {
    case ResizeMode::width:
      return "width";
    case ResizeMode::height:
      return "height";
    case ResizeMode::fit:
      return "fit";
    case ResizeMode::percent:
      return "percent";
  }
  return "width";
}

}  // namespace photo_scaler
