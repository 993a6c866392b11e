// The application module's entry, called by the engine inside the host.
#include "inicio/arranque.hpp"
#include "motor/entrada.hpp"

extern "C" __attribute__((visibility("default"))) void zerezi_app_core_main(motor::Aplicativo* app) {
  zerezi::arranque::principal(app);
}
