#include "novidades/novidades.hpp"

#include <glib.h>

#include <stdexcept>

#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "novidades/i18n.hpp"
#include "textos/idioma.hpp"

#ifndef ZEREZI_NOVIDADES_URL
#define ZEREZI_NOVIDADES_URL "https://zerezi.ai/novidades/novidades.json"
#endif

namespace zerezi {

namespace {

using namespace std::chrono_literals;

constexpr auto kEsperaDaAbertura = 1200ms;

bool& feitas() {
  static bool f = false;
  return f;
}

NovidadesDoZerezi::Telas& telas() {
  static NovidadesDoZerezi::Telas t;
  return t;
}

ArmazemDePreferencias& preferenciasDoProcesso() {
  Store& s = Store::instance();
  if (!s.pronto()) throw std::runtime_error("configurações ainda não abertas");
  return s.preferencias();
}

} // namespace

void NovidadesDoZerezi::instalarTelas(Telas t) { telas() = std::move(t); }

const FonteNovidades& NovidadesDoZerezi::fonte() {
  static const FonteNovidades f = [] {
    const char* v = g_getenv("ZEREZI_NOVIDADES_URL");
    return FonteNovidades{.asset = "novidades/history.json",
                          .url = v && *v ? v : ZEREZI_NOVIDADES_URL,
                          .limite = 4000ms,
                          .buscar = buscarNovidadesNaRede,
                          .preferencias = preferenciasDoProcesso};
  }();
  return f;
}

bool NovidadesDoZerezi::emTeste() {
  static const bool t = g_strcmp0(g_getenv("ZEREZI_EM_TESTE"), "true") == 0;
  return t;
}

std::string NovidadesDoZerezi::lingua() { return linguaNovidades(Idioma::atual()); }

TemaNovidades NovidadesDoZerezi::tema() { return TemaNovidades{.destaque = std::string("@theme_selected_bg_color")}; }

void NovidadesDoZerezi::abrir() {
  if (telas().abrir) telas().abrir();
}

void NovidadesDoZerezi::definirBoasVindasFeitas(bool f) { feitas() = f; }
bool NovidadesDoZerezi::boasVindasFeitas() { return feitas(); }

base::Tarefa<void> NovidadesDoZerezi::conferirNaAbertura(std::function<bool()> montada) {
  static bool conferida = false;
  if (conferida || emTeste()) co_return;
  // Before the wait: a page rebuilt meanwhile asks for nothing.
  conferida = true;
  auto verificacao = conferir(std::move(montada));
  co_await std::move(verificacao);
}

base::Tarefa<void> NovidadesDoZerezi::conferir(std::function<bool()> montada) {
  co_await base::esperar(kEsperaDaAbertura);
  // Without the screens nothing could be shown: nothing is fetched or decided.
  if ((montada && !montada()) || !telas().mostrar) co_return;
  const std::string versao = registry::versaoDoApp();
  if (versao == "0.0.0") co_return;
  auto verificacao = verificarNovidades({.montada = std::move(montada),
                                         .aoVerTodas = [] { NovidadesDoZerezi::abrir(); },
                                         .fonte = &fonte(),
                                         .lingua = lingua(),
                                         .mostrar = telas().mostrar,
                                         .jaConfigurado = boasVindasFeitas(),
                                         .versao = versao});
  co_await std::move(verificacao);
}

} // namespace zerezi
