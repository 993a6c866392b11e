#pragma once
// The page bound of a PDF read from its text, before anything renders it.
#include <optional>
#include <string_view>

namespace zerezi {

// The longest side of the largest inline MediaBox or CropBox times the
// largest user unit (at least 1), in PDF units; none for a document whose
// sizes a text scan cannot bound (encrypted, object streams, escaped
// names, boxes or units given by reference, empty boxes) or above 144,000.
std::optional<double> maiorCaixaPdf(std::string_view bytes);

} // namespace zerezi
