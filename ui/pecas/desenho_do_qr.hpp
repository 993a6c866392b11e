#pragma once
// QR codes drawn with cairo through libqrencode, opened at first use.
#include <string>

typedef struct _cairo cairo_t;

namespace zerezi {

// Draws `texto` as a QR code (level L, the smallest version that holds it)
// filling a white square of `lado` from the origin, black modules with a
// white margin of `margem` around them; a negative `margem` leaves the
// four-module quiet zone. False, with nothing drawn, when the text cannot
// be encoded (the library missing, the text too long).
bool desenharQr(cairo_t* cr, const std::string& texto, double lado, double margem = -1);

// Whether `texto` fits in a QR symbol at level L.
bool cabeNumQr(const std::string& texto);

} // namespace zerezi
