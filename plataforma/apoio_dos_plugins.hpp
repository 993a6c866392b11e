#pragma once
// Small helpers shared by the platform plug-ins: reading call arguments and
// keeping a plug-in's state on the engine view.
#include <gtk/gtk.h>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "motor/valor.hpp"

namespace plataforma::apoio {

// Keeps `estado` on the view under `chave`, released with it.
template <typename T>
T* anexarAVista(GtkWidget* vista, const std::string& chave, std::unique_ptr<T> estado) {
  T* p = estado.release();
  g_object_set_data_full(G_OBJECT(vista), chave.c_str(), p, [](gpointer d) { delete static_cast<T*>(d); });
  return p;
}

inline std::optional<double> numero(const motor::Valor& mapa, const char* chave) {
  const motor::Valor* v = mapa.em(chave);
  if (!v || !v->eNumero()) return std::nullopt;
  return v->numero();
}

inline std::optional<std::int64_t> inteiro(const motor::Valor& mapa, const char* chave) {
  const motor::Valor* v = mapa.em(chave);
  if (!v || !v->eInteiro()) return std::nullopt;
  return v->inteiro();
}

inline std::optional<std::string> texto(const motor::Valor& mapa, const char* chave) {
  const motor::Valor* v = mapa.em(chave);
  if (!v || !v->eTexto()) return std::nullopt;
  return v->texto();
}

inline std::optional<bool> booleano(const motor::Valor& mapa, const char* chave) {
  const motor::Valor* v = mapa.em(chave);
  if (!v || !v->eBooleano()) return std::nullopt;
  return v->booleano();
}

inline motor::Valor retangulo(double x, double y, double largura, double altura) {
  return motor::Mapa{{"x", x}, {"y", y}, {"largura", largura}, {"altura", altura}};
}

} // namespace plataforma::apoio
