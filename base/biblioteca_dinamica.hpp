#pragma once
// A library opened at run time, on first use: its functions looked up by name.
#include <dlfcn.h>

#include <optional>
#include <string>

namespace base {

// The folder of the library (or program) that holds `endereco`, where the
// bundle keeps the plug-ins beside it; none when the loader cannot say.
inline std::optional<std::string> pastaDaBibliotecaDe(const void* endereco) {
  Dl_info info{};
  if (!dladdr(endereco, &info) || !info.dli_fname) return std::nullopt;
  const std::string arquivo = info.dli_fname;
  const auto barra = arquivo.rfind('/');
  if (barra == std::string::npos) return std::string(".");
  return barra == 0 ? std::string("/") : arquivo.substr(0, barra);
}

template <typename F>
bool resolverSimbolo(void* biblioteca, const char* nome, F& destino) {
  destino = reinterpret_cast<F>(dlsym(biblioteca, nome));
  return destino != nullptr;
}

} // namespace base
