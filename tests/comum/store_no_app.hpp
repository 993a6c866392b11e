#pragma once
// For a test of screens or application code that has no AppState of its
// own: the application's services read the given store for the guard's
// lifetime, as they read an AppState's, and no store after.
#include "app/ciclo_de_vida/boot_privado.hpp"

namespace teste {

class StoreNoApp {
public:
  explicit StoreNoApp(zerezi::Store& store) { zerezi::boot::entregarOStore(store); }
  ~StoreNoApp() { zerezi::boot::recolherOStore(); }
  StoreNoApp(const StoreNoApp&) = delete;
  StoreNoApp& operator=(const StoreNoApp&) = delete;
};

} // namespace teste
