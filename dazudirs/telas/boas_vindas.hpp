#pragma once
// The welcome card of a companion conversation without messages.
#include <functional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct Dazudir;

// "dazudir-boas-vindas": the waving mascot, a greeting and four starters;
// a starter hands its translated opening (trailing blank kept) to
// `aoEscolher`, which puts it into the compose box.
GtkWidget* BoasVindasDaDazudir(const Dazudir& dazudir, std::function<void(std::string)> aoEscolher);

} // namespace zerezi
