#pragma once
// A library opened at run time, on first use: its functions looked up by name.
#include <dlfcn.h>

namespace base {

template <typename F>
bool resolverSimbolo(void* biblioteca, const char* nome, F& destino) {
  destino = reinterpret_cast<F>(dlsym(biblioteca, nome));
  return destino != nullptr;
}

} // namespace base
