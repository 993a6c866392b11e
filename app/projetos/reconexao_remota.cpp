// The open conversation's SSH project reconnects by itself, with growing
// pauses, until it is up, the failure cannot be fixed by waiting, or the
// person leaves the conversation.
#include <cstdio>
#include <exception>

#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/projetos_remotos.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"

namespace zerezi {

namespace {

using namespace std::chrono_literals;

void depurarReligador(const std::string& linha) { std::fprintf(stderr, "%s\n", linha.c_str()); }

// Queue stops a reconnection may undo.
bool paradaPorConexao(const ParadaDaFila& p) {
  return p.motivo == MotivoDaParada::falhou || p.motivo == MotivoDaParada::reaberta;
}

const Projeto* projetoSshRecente(const std::string& nome) {
  for (const auto& p : Projetos::instance().recentes)
    if (p.onde == OndeMora::ssh && p.nome == nome) return &p;
  return nullptr;
}

} // namespace

std::chrono::milliseconds ProjetosRemotos::esperaParaReligar(int tentativa) {
  static constexpr std::chrono::milliseconds kPausas[] = {2s, 5s, 10s, 20s, 30s};
  if (tentativa < 1) tentativa = 1;
  if (tentativa <= 5) return kPausas[tentativa - 1];
  return 60s;
}

void ProjetosRemotos::conectarEReligar(std::string conversaId, std::string projeto) {
  _tarefasDosProjetos.disparar(conectarEReligarAgora(std::move(conversaId), std::move(projeto)),
                               "conectar o projeto da conversa");
}

base::Tarefa<bool> ProjetosRemotos::_conectarParaOReligador(std::string conversaId, std::string projeto,
                                                           OpcoesDaConexaoRemota opcoes) {
  bool ok = false;
  try {
    auto conexao = conectarProjetoRemoto(conversaId, projeto, opcoes);
    ok = co_await std::move(conexao);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    depurarReligador(std::string("[religador] ") + e.what());
  }
  if (ok) {
    _pararReligador();
    _retomarFilaDepoisDeReligar(conversaId);
    nucleo(app()).notifyListeners();
  }
  co_return ok;
}

base::Tarefa<void> ProjetosRemotos::conectarEReligarAgora(std::string conversaId, std::string projeto) {
  auto tentativa = _conectarParaOReligador(conversaId, projeto, {});
  if (co_await std::move(tentativa)) co_return;
  _agendarReligacao(std::move(conversaId), std::move(projeto));
}

void ProjetosRemotos::_agendarReligacao(std::string conversaId, std::string projeto) {
  auto& s = app();
  const Terminal* terminal = Terminais::instance().existente(conversaId);
  const auto tipo = terminal ? terminal->tipoDaFalha : std::nullopt;
  const bool aberta = nucleo(s).current && nucleo(s).current->id() == conversaId;
  // Credential and identity failures need the person, not a pause.
  const bool semConserto = tipo == TipoDaFalhaSsh::credencial || tipo == TipoDaFalhaSsh::identidade;
  if (!aberta || !projetoSshRecente(projeto) || semConserto) {
    _pararReligador();
    nucleo(s).notifyListeners();
    return;
  }
  if (_relogioDoReligador) _relogioDoReligador->cancelar();
  sincronizacaoDaConta(s).religadorDe = conversaId;
  _projetoDoReligador = projeto;
  ++_tentativasDoReligador;
  const auto pausa = _esperaDoReligador ? _esperaDoReligador(_tentativasDoReligador)
                                        : esperaParaReligar(_tentativasDoReligador);
  base::Cancelamento relogio;
  _relogioDoReligador = relogio;
  auto quandoVencer = [](ProjetosRemotos* self, base::Cancelamento relogio, std::chrono::milliseconds pausa,
                         std::string conversaId, std::string projeto) -> base::Tarefa<void> {
    try {
      co_await base::esperar(pausa, relogio);
    } catch (const base::TarefaCancelada&) {
      co_return;
    }
    if (relogio.cancelado()) co_return;
    auto tentativa = self->_tentarReligar(std::move(conversaId), std::move(projeto));
    co_await std::move(tentativa);
  };
  _tarefasDosProjetos.disparar(quandoVencer(this, relogio, pausa, std::move(conversaId), std::move(projeto)),
                               "religar o projeto remoto");
  nucleo(s).notifyListeners();
}

base::Tarefa<void> ProjetosRemotos::_tentarReligar(std::string conversaId, std::string projeto) {
  auto& s = app();
  if (!nucleo(s).current || nucleo(s).current->id() != conversaId ||
      sincronizacaoDaConta(s).religadorDe != conversaId) {
    _pararReligador();
    nucleo(s).notifyListeners();
    co_return;
  }
  if (const Terminal* t = Terminais::instance().existente(conversaId); t && t->conectado()) {
    _pararReligador();
    nucleo(s).notifyListeners();
    co_return;
  }
  auto tentativa = _conectarParaOReligador(conversaId, projeto, OpcoesDaConexaoRemota{.forcar = true});
  if (co_await std::move(tentativa)) co_return;
  // Left the conversation or started another loop meanwhile: this one ends.
  if (sincronizacaoDaConta(s).religadorDe != conversaId) co_return;
  _agendarReligacao(std::move(conversaId), std::move(projeto));
}

void ProjetosRemotos::_pararReligador() {
  if (_relogioDoReligador) _relogioDoReligador->cancelar();
  _relogioDoReligador.reset();
  _tentativasDoReligador = 0;
  sincronizacaoDaConta(app()).religadorDe.reset();
  _projetoDoReligador.clear();
}

void ProjetosRemotos::_retomarFilaDepoisDeReligar(const std::string& conversaId) {
  auto& s = app();
  if (filasDoEstado(s).filaDe(conversaId).empty()) return;
  auto it = filasDoEstado(s).paradas.find(conversaId);
  if (it == filasDoEstado(s).paradas.end() || !paradaPorConexao(it->second)) return;
  depurarReligador("[religador] servidor voltou; a fila de " + conversaId + " continua");
  base::disparar(filasDoEstado(s).retomarFilaEm(conversaId), "retomar a fila depois de religar");
}

std::string ProjetosRemotos::avisoDoReligador() const {
  const auto& s = app();
  if (!_relogioDoReligador || !nucleo(s).current || nucleo(s).current->id() != sincronizacaoDaConta(s).religadorDe)
    return {};
  const Projeto* p = projetoSshRecente(_projetoDoReligador);
  if (!p) return {};
  return std::string(t("Reconectando sozinho com")) + " " + p->usuario + "@" + p->host + "…";
}

} // namespace zerezi
