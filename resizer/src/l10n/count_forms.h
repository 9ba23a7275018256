#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// The grammatical forms of the texts that take a count. Each form is a text in which "{n}" stands for the
// count, written in plain decimal digits; a form may also spell the count out ("Resize 1 image").
namespace photo_scaler::l10n {

// The text with every "{n}" replaced by n. Languages without count forms use it directly.
std::string withCount(std::size_t n, std::string_view text);

// The singular for exactly one, the plural for every other count, zero included.
std::string oneOrOther(std::size_t n, std::string_view singular, std::string_view plural);

// French: the singular for zero and one.
std::string frenchOneOrOther(std::size_t n, std::string_view singular, std::string_view plural);

// Czech, Polish, Russian: one for 1, 21, 101 ... but not 11 or 111; few for 2-4, 22-24 ... but not 12-14;
// many for the rest, zero included.
std::string oneFewMany(std::size_t n, std::string_view one, std::string_view few, std::string_view many);

}  // namespace photo_scaler::l10n
