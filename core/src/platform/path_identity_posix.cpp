/*
 * Returns the bytes unchanged, with no normalisation of separators or dots.
 */
#include "platform/path_identity.h"

namespace mornel {

std::string pathIdentity(std::string_view path) { return std::string(path); }

}  // namespace mornel
