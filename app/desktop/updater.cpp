#include "app/desktop/updater.hpp"

namespace zerezi {

Updater& Updater::instance() {
  static Updater u;
  return u;
}

} // namespace zerezi
