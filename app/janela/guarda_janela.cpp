#include "app/janela/guarda_janela.hpp"

#include <glib.h>

#include <cmath>
#include <exception>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/geometria_janela_desktop.hpp"
#include "base/fluxo.hpp"
#include "data/preferencias/store.hpp"

namespace zerezi {

namespace {

std::unique_ptr<_GuardaJanela>& guardaInstalada() {
  static std::unique_ptr<_GuardaJanela> g;
  return g;
}

bool tamanhoAceitavel(double v) { return std::isfinite(v) && v > 0 && v < 20000; }

double numeroDe(const nlohmann::json& mapa, const char* chave) {
  const auto& v = mapa.at(chave);
  if (!v.is_number()) throw std::invalid_argument(std::string("janela: ") + chave + " não é número");
  return v.get<double>();
}

// Applies the saved geometry; any failure leaves the window as it is.
base::Tarefa<void> aplicarGeometria(Store& store, const OpcoesDaGuardaJanela& opcoes, GerenciadorDeJanelas& janela) {
  std::optional<std::string> salvo = store.janela();
  if (!salvo) co_return;
  nlohmann::json mapa = nlohmann::json::parse(*salvo);
  if (!mapa.is_object()) co_return;
  if (auto it = mapa.find("max"); it != mapa.end() && it->is_boolean() && it->get<bool>()) {
    co_await janela.maximizar();
    co_return;
  }
  double largura = numeroDe(mapa, "l");
  double altura = numeroDe(mapa, "a");
  Retangulo atual = co_await janela.limites();
  if (!tamanhoAceitavel(largura) || !tamanhoAceitavel(altura)) co_return;

  std::vector<Tela> telas = co_await janela.telas(opcoes.prazoDasTelas);
  std::vector<Retangulo> areas;
  for (const auto& t : telas) {
    areas.push_back(t.areaVisivel.value_or(t.area));
  }
  double x = mapa.contains("x") ? numeroDe(mapa, "x") : atual.x;
  double y = mapa.contains("y") ? numeroDe(mapa, "y") : atual.y;
  Retangulo limitado = limitarJanelaRestaurada(Retangulo{x, y, largura, altura}, areas, atual);
  co_await janela.definirLimites(limitado);
}

} // namespace

_GuardaJanela::_GuardaJanela(GerenciadorDeJanelas& janela, Store& store, std::chrono::milliseconds atraso)
    : janela_(janela), store_(store), atraso_(atraso) {
  ouvinte_ = janela_.adicionarOuvinte([this](EventoDaJanela e) { aoEvento(e); });
}

_GuardaJanela::~_GuardaJanela() {
  janela_.removerOuvinte(ouvinte_);
  if (relogio_) g_source_remove(relogio_);
}

void _GuardaJanela::aoEvento(EventoDaJanela evento) {
  switch (evento) {
    case EventoDaJanela::maximizou:
    case EventoDaJanela::restaurou:
    case EventoDaJanela::moveu:
    case EventoDaJanela::redimensionou:
      break;
    default:
      return;
  }
  if (relogio_) g_source_remove(relogio_);
  relogio_ = g_timeout_add(
      static_cast<guint>(atraso_.count()),
      [](gpointer d) -> gboolean {
        auto* g = static_cast<_GuardaJanela*>(d);
        g->relogio_ = 0;
        g->escopo_.disparar(g->gravar(), "guardar a geometria da janela");
        return G_SOURCE_REMOVE;
      },
      this);
}

base::Tarefa<void> _GuardaJanela::gravar() {
  std::string valor;
  try {
    if (co_await janela_.estaMaximizada()) {
      valor = nlohmann::json{{"max", true}}.dump();
    } else {
      Retangulo r = co_await janela_.limites();
      valor = nlohmann::json{{"max", false}, {"l", r.largura}, {"a", r.altura}, {"x", r.x}, {"y", r.y}}.dump();
    }
    co_await store_.setJanela(valor);
  } catch (const std::exception& e) {
    // The setting keeps its previous value.
    g_debug("[janela] geometria não guardada: %s", e.what());
    co_return;
  }
  if (aoGravar) aoGravar(valor);
}

base::Tarefa<void> _restaurarJanela() { co_await _restaurarJanela(nucleo(NucleoDoEstado::instance()).store); }

base::Tarefa<void> _restaurarJanela(Store& store, OpcoesDaGuardaJanela opcoes, GerenciadorDeJanelas& janela) {
  try {
    co_await aplicarGeometria(store, opcoes, janela);
  } catch (const std::exception& e) {
    g_debug("[janela] geometria não restaurada: %s", e.what());
  }
  guardaInstalada() = std::make_unique<_GuardaJanela>(janela, store, opcoes.atraso);
}

_GuardaJanela* guardaDaJanela() { return guardaInstalada().get(); }
void soltarGuardaDaJanela() { guardaInstalada().reset(); }

} // namespace zerezi
