#include "app/estado/nucleo/processo.hpp"

namespace zerezi::processo {

namespace {
motor::Aplicativo* g_app = nullptr;
bool g_secundaria = false;
bool g_boasVindas = false;
} // namespace

motor::Aplicativo* aplicativo() { return g_app; }
void definirAplicativo(motor::Aplicativo* app) { g_app = app; }
bool janelaSecundaria() { return g_secundaria; }
void definirJanelaSecundaria(bool v) { g_secundaria = v; }
bool boasVindasFeitas() { return g_boasVindas; }
void definirBoasVindasFeitas(bool v) { g_boasVindas = v; }

TemposDeArranque& tempos() {
  static TemposDeArranque t;
  return t;
}

} // namespace zerezi::processo
