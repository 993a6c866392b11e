// What keeps conversations of the local provider working: the route check
// before each turn, the engine and account watchers, and the completion of a
// setup suggestion once its model is here.
#include <algorithm>
#include <stdexcept>

#include <glib.h>
#include <nlohmann/json.hpp>

#include "ia_local/ia_local.hpp"
#include "ia_local/ia_local_interno.hpp"
#include "llm/entorno/fallback_de_motor.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

base::Tarefa<void> IaLocal::_religarUmaVez() {
  std::shared_ptr<Interno::Religamento> r = d_->religando;
  if (!r) {
    r = std::make_shared<Interno::Religamento>();
    d_->religando = r;
    auto religar = [](IaLocal* self, std::shared_ptr<Interno::Religamento> r) -> base::Tarefa<void> {
      try {
        co_await self->ligarMotor();
      } catch (...) {
        r->erro = std::current_exception();
      }
      if (self->d_->religando == r) self->d_->religando.reset();
      r->pronto.disparar();
    };
    d_->escopo->disparar(religar(this, r), "religar o motor da IA local");
  }
  co_await r->pronto.esperar();
  if (r->erro) std::rethrow_exception(r->erro);
}

base::Tarefa<std::optional<RotaDeMotor>> IaLocal::_desvioNaGeracao(ProviderProfile provedor, std::string modelo) {
  if (provedor.id() != kProvedor) co_return std::nullopt;
  const auto limite = std::chrono::steady_clock::now() + prazoDaEsperaDoMotor;
  const auto esperarLigando = [this, limite]() -> base::Tarefa<void> {
    while (motor().estado() == EstadoDoMotor::ligando && std::chrono::steady_clock::now() < limite)
      co_await base::esperar(passoDaEsperaDoMotor);
  };
  auto esperar = esperarLigando();
  co_await std::move(esperar);

  if (motor().estado() == EstadoDoMotor::ligado) {
    const auto local = _perfilLocal();
    if (!local || local->baseUrl == provedor.baseUrl) co_return std::nullopt;
    // A restart took another port: the turn follows the updated profile.
    co_return RotaDeMotor(*local, local->model);
  }

  if (config_.ativo && motor().estado() != EstadoDoMotor::ligando) {
    try {
      co_await _religarUmaVez();
      // A newer start (another model chosen meanwhile) may still be on its way.
      auto esperarDeNovo = esperarLigando();
      co_await std::move(esperarDeNovo);
      if (motor().estado() == EstadoDoMotor::ligado)
        if (auto local = _perfilLocal()) co_return RotaDeMotor(*local, local->model);
    } catch (const std::exception& e) {
      g_debug("[ia-local] religar para o turno: %s", e.what());
    }
  }

  if (config_.nuvemQuandoNaoAguentar)
    if (auto nuvem = _provedorDaNuvem()) co_return RotaDeMotor(*nuvem, nuvem->model);

  std::string recusa =
      config_.ativo ? t("O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.") : t("A IA local está desligada. Escolha outro modelo no topo da conversa.");
  co_return RotaDeMotor(std::move(provedor), std::move(modelo), std::move(recusa));
}

void IaLocal::_motorTalvezCaiu() {
  const EstadoDoMotor antes = d_->ultimoEstadoDoMotor;
  const EstadoDoMotor agora = motor().estado();
  d_->ultimoEstadoDoMotor = agora;
  // Only a running engine that breaks; a start that fails says so itself.
  if (antes != EstadoDoMotor::ligado || agora != EstadoDoMotor::erro || !config_.ativo) return;
  const std::string aviso = config_.nuvemQuandoNaoAguentar && _provedorDaNuvem()
                                ? t("O motor da IA local parou — continuando no Zerezi enquanto ele não volta.")
                                : t("O motor da IA local parou. Religue a IA local ou escolha outro modelo no topo da conversa.");
  if (!ganchos.conversasDoProvedor || !ganchos.avisarNoMotor) return;
  for (const auto& c : ganchos.conversasDoProvedor(kProvedor)) ganchos.avisarNoMotor(c, aviso);
  if (ganchos.notificar) ganchos.notificar();
}

void IaLocal::_contaTalvezMudou() {
  std::optional<std::string> conta = ganchos.contaAtual ? ganchos.contaAtual() : std::nullopt;
  if (conta == d_->contaVista) return;
  d_->contaVista = std::move(conta);
  if (ponte().ativa() || (ponte().usarNoCelular() && config_.ativo)) ponte().sincronizar(config_.ativo);
}

base::Tarefa<void> IaLocal::aplicarSugestao(SugestaoLocal sugestao) {
  ++geracaoDaSugestao;
  const bool aqui = jaBaixado(sugestao.modelo).has_value();
  const ModeloParaBaixar modelo = sugestao.modelo;
  sugestaoPendente = SugestaoPendente{config_.modeloAtivo, config_.contexto, config_.preferirCuda, std::move(sugestao)};
  avisoDaSugestao_.clear();
  notifyListeners();
  // A model not here yet completes the suggestion when its download ends.
  if (aqui) co_await _concluirSugestao();
  else baixar(modelo);
}

base::Tarefa<void> IaLocal::_concluirSugestao() {
  if (!sugestaoPendente) co_return;
  const SugestaoPendente s = std::move(*sugestaoPendente);
  sugestaoPendente.reset();
  const std::uint64_t geracao = geracaoDaSugestao;
  const auto mudou = [this, &s] {
    return config_.modeloAtivo != s.modeloAtivo || config_.contexto != s.contexto ||
           config_.preferirCuda != s.preferirCuda;
  };
  const std::string configMudou = t("A configuração mudou. A sugestão não foi aplicada.");
  if (mudou()) {
    avisoDaSugestao_ = configMudou;
    notifyListeners();
    co_return;
  }

  bool falhou = false;
  try {
    co_await analisar();
    if (geracao != geracaoDaSugestao || mudou()) {
      avisoDaSugestao_ = configMudou;
      notifyListeners();
      co_return;
    }
    const auto perfil = perfilParaPlanejar();
    const auto modelo = jaBaixado(s.sugestao.modelo);
    std::optional<EspecificacaoDoModelo> especificacao;
    if (modelo) especificacao = especificacaoDe(*modelo);
    std::optional<Veredito> v;
    if (perfil && especificacao) v = avaliarCabimento(*especificacao, *perfil, s.sugestao.contexto);

    std::int64_t naRam = 0;
    if (v) {
      if (perfil->appleSilicon) naRam = v->bytesNecessarios;
      else if (v->camadasNaGpu > 0)
        naRam = std::clamp<std::int64_t>(v->bytesNecessarios - v->orcamentoGpu, 0, v->bytesNecessarios);
      else naRam = v->bytesNecessarios;
    }
    double permitido = 0;
    if (perfil)
      permitido = s.sugestao.intencao == IntencaoLocal::agente ? static_cast<double>(perfil->ramLivre) * 0.65
                                                               : static_cast<double>(perfil->ramLivre);

    const bool aplica = modelo && v && v->selo != Selo::naoCabe &&
                        (!especificacao->contextoMaximo || *especificacao->contextoMaximo >= s.sugestao.contexto) &&
                        static_cast<double>(naRam) <= permitido &&
                        (s.sugestao.intencao != IntencaoLocal::agente || v->selo == Selo::liso);
    if (aplica) {
      config_.contexto = s.sugestao.contexto;
      config_.preferirCuda = s.sugestao.motor == "CUDA";
      co_await usar(*modelo);
      avisoDaSugestao_ = t("Sugestão aplicada.");
    } else {
      avisoDaSugestao_ = t("O hardware mudou. Confira a sugestão atualizada.");
    }
  } catch (const std::exception& e) {
    g_debug("[ia-local] sugestão: %s", e.what());
    falhou = true;
  }
  if (falhou) avisoDaSugestao_ = t("Não foi possível aplicar a sugestão.");
  notifyListeners();
}

base::Tarefa<void> IaLocal::_downloadConcluido(Download download) {
  co_await atualizarModelosNoPc();
  if (sugestaoPendente && sugestaoPendente->sugestao.modelo.id == download.modelo.id) co_await _concluirSugestao();
}

} // namespace zerezi
