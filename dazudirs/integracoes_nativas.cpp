// What the desktop and the other windows ask of the companions.
#include "dazudirs/integracoes_nativas.hpp"

#include <glib.h>

#include <nlohmann/json.hpp>

#include "dazudirs/alertas.hpp"
#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/mascote_desktop.hpp"
#include "dazudirs/presenca.hpp"
#include "dazudirs/registros.hpp"

namespace zerezi {

namespace inp {

const char* nomeDoTipo(TipoDeAlertaDaDazudir tipo) {
  switch (tipo) {
  case TipoDeAlertaDaDazudir::recomendacao: return "recomendacao";
  case TipoDeAlertaDaDazudir::lembrete: return "lembrete";
  case TipoDeAlertaDaDazudir::atencao: break;
  }
  return "atencao";
}

std::function<void(std::string)>& abridor() {
  static std::function<void(std::string)> f;
  return f;
}

void avisar(const std::exception& e) { g_debug("[dazudirs-nativas] %s", e.what()); }

// A step of the queue, started and not awaited: its failure goes to the debug
// console only, as every background failure of the companions.
void dispararPasso(base::Tarefa<void> passo, const char* oQue) {
  base::disparar(
      [](base::Tarefa<void> t) -> base::Tarefa<void> {
        try {
          co_await std::move(t);
        } catch (const std::exception& e) {
          avisar(e);
        }
      }(std::move(passo)),
      oQue);
}

} // namespace inp

void IntegracoesDasDazudirs::registrar(std::function<void(std::string)> abrirDazudir) {
  if (inp::abridor()) return;
  inp::abridor() = abrirDazudir ? abrirDazudir : [](std::string) {};
  LigacaoDoDesktop::instance().registrar(std::move(abrirDazudir));
}

bool IntegracoesDasDazudirs::abrir(const std::string& dazudirId) {
  if (!inp::abridor()) return false;
  inp::abridor()(dazudirId);
  return true;
}

LigacaoDoDesktop& LigacaoDoDesktop::instance() {
  static auto* l = new LigacaoDoDesktop(); // lives to the end of the process
  return *l;
}

LigacaoDoDesktop::LigacaoDoDesktop() : fila_(new FilaDePassos()) {}

void LigacaoDoDesktop::usar(Ganchos ganchos) { ganchos_ = std::move(ganchos); }

std::string LigacaoDoDesktop::conta() const { return ganchos_.contaAtual ? ganchos_.contaAtual() : std::string(); }

base::Tarefa<void> LigacaoDoDesktop::esvaziar() { co_await fila_->esvaziar(); }

void LigacaoDoDesktop::registrar(std::function<void(std::string)> abrirDazudir) {
  if (registrado_) return;
  registrado_ = true;
  emPrimeiroPlano_ = ganchos_.emPrimeiroPlano ? ganchos_.emPrimeiroPlano() : true;
  abrirDazudir_ = std::move(abrirDazudir);

  auto& mascote = MascoteDesktop::instance();
  mascote.aoAbrirDazudir = [this](std::string id) {
    if (abrirDazudir_) abrirDazudir_(std::move(id));
  };
  mascote.aoAbrirAlerta = [this](std::string dazudirId, std::string alertaId) {
    base::disparar(abrirAlerta(std::move(dazudirId), std::move(alertaId)), "abrir o alerta do mascote");
  };
  mascote.ganchos.alertaDoBalao = [this](const Dazudir& d) -> nlohmann::ordered_json {
    const std::string c = conta();
    if (!PresencaDasDazudirs::instance().ler(c, d.id).baloesDeAlerta) return nullptr;
    auto alerta = AlertasDaDazudir::instance().atual(c, d.id);
    if (!alerta) return nullptr;
    return {{"id", alerta->id()}, {"tipo", inp::nomeDoTipo(alerta->tipo)}};
  };
  mascote.ganchos.seguirMouse = [] { return DazudirsEstado::instance().seguirMouse; };
  mascote.ganchos.voltarParaConversa = [this](std::string dazudirId) -> base::Tarefa<void> {
    auto& estado = DazudirsEstado::instance();
    if (dazudirId.empty()) {
      auto escolhida = estado.escolhida();
      if (escolhida) dazudirId = escolhida->id;
    }
    const std::string c = conta();
    if (!dazudirId.empty()) {
      auto& presenca = PresencaDasDazudirs::instance();
      ConfiguracaoDePresenca::Troca troca;
      troca.modo = ModoDePresenca::conversa;
      auto definir = presenca.definir(c, dazudirId, presenca.ler(c, dazudirId).copyWith(troca));
      co_await std::move(definir);
    }
    DazudirsEstado::MudancaDePreferencias mudanca;
    mudanca.modoMascote = "app";
    auto preferencias = estado.preferencias(std::move(mudanca));
    co_await std::move(preferencias);
  };

  auto reler = [this] { ler(); };
  DazudirsEstado::instance().adicionarOuvinte(reler);
  PresencaDasDazudirs::instance().adicionarOuvinte(reler);
  AlertasDaDazudir::instance().adicionarOuvinte(reler);
  ler();
}

void LigacaoDoDesktop::cicloMudou(bool emPrimeiroPlano) {
  if (emPrimeiroPlano == emPrimeiroPlano_) return;
  emPrimeiroPlano_ = emPrimeiroPlano;
  if (registrado_) ler();
}

void LigacaoDoDesktop::acessibilidadeMudou() {
  if (registrado_) ler();
}

void LigacaoDoDesktop::ler() {
  const std::string c = conta();
  auto& estado = DazudirsEstado::instance();
  auto& presenca = PresencaDasDazudirs::instance();
  // A finished load notifies, which brings this back.
  for (const auto& d : estado.dazudirs) base::disparar(presenca.carregar(c, d.id), "presença da dazudir");

  std::optional<Dazudir> desktop;
  if (!c.empty() && estado.modoMascote != "desligado") {
    const auto escolhida = estado.escolhida();
    for (const auto& d : estado.dazudirs) {
      if (presenca.ler(c, d.id).modo != ModoDePresenca::sistema) continue;
      if (escolhida && d.id == escolhida->id) {
        desktop = d;
        break;
      }
      if (!desktop) desktop = d;
    }
  }

  const std::string chave = desktop ? c + ":" + desktop->id : std::string();
  if (chave != chaveAtual_) {
    // Leaving lets a watcher nobody else listens to sleep.
    if (vigia_) vigia_->removerOuvinte(ouvinteDaVigia_);
    vigia_ = nullptr;
    ouvinteDaVigia_ = 0;
    chaveAtual_ = chave;
    if (desktop) {
      vigia_ = &VigiaDoHumor::compartilhado(*desktop);
      ouvinteDaVigia_ = vigia_->adicionarOuvinte([this] { humorMudou(); });
    }
  }
  if (desktop && vigia_) enviar(vigia_->humor(), *desktop);

  const std::string modo = !desktop ? "desligado" : emPrimeiroPlano_ ? "desktop-interno" : "desktop";
  if (modo != modoAtual_) {
    modoAtual_ = modo;
    const bool ligado = modo == "desktop";
    auto passo = fila_->acrescentar([ligado]() -> base::Tarefa<void> {
      auto t = MascoteDesktop::instance().ligar(ligado);
      co_await std::move(t);
    });
    inp::dispararPasso(std::move(passo), "ligar o mascote do desktop");
  }
}

void LigacaoDoDesktop::humorMudou() {
  if (vigia_) enviar(vigia_->humor(), vigia_->dazudir());
}

void LigacaoDoDesktop::enviar(HumorDaDazudir humor, const Dazudir& dazudir) {
  const std::string c = conta();
  auto passo = fila_->acrescentar([this, c, humor, dazudir]() -> base::Tarefa<void> {
    if (c.empty() || conta() != c) co_return;
    if (PresencaDasDazudirs::instance().ler(c, dazudir.id).modo != ModoDePresenca::sistema) co_return;
    const bool reduzir = ganchos_.reduzirMovimento && ganchos_.reduzirMovimento();
    auto t = MascoteDesktop::instance().atualizar(humor, dazudir, reduzir);
    co_await std::move(t);
  });
  inp::dispararPasso(std::move(passo), "dados do mascote do desktop");
}

base::Tarefa<void> LigacaoDoDesktop::abrirAlerta(std::string dazudirId, std::string alertaId) {
  const std::string c = conta();
  auto alerta = AlertasDaDazudir::instance().atual(c, dazudirId);
  if (!alerta || alerta->id() != alertaId) co_return;
  if (!PresencaDasDazudirs::instance().ler(c, dazudirId).baloesDeAlerta) co_return;
  auto abrir = [this](std::string id) -> base::Tarefa<void> {
    if (abrirDazudir_) abrirDazudir_(std::move(id));
    co_return;
  };
  auto entrega = entregarAlertaDaDazudirSemContexto(*alerta, abrir);
  co_await std::move(entrega);
}

} // namespace zerezi
