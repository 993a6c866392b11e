// What the manifest's unit and the app's version name beside the reading:
// the updater's state, used only where it fetches from the host, and the
// settings, used only for this device's id. The target reads bytes and
// reaches neither.
#include <cstdlib>

#include "app/desktop/updater.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

Updater& Updater::instance() { std::abort(); }
Store& Store::instance() { std::abort(); }
std::string Store::idAparelho() const { std::abort(); }

} // namespace zerezi
