// The shared-chat service's side that follows the team inbox: roles, links,
// sharings stopped or taken back, and guests' rooms that left the inbox.
#include "equipe/chat_compartilhado.hpp"

#include <algorithm>
#include <chrono>
#include <exception>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "data/log_local.hpp"
#include "equipe/caixa_da_equipe.hpp"
#include "equipe/equipe_api.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {

namespace chat_compartilhado_caixa_detalhe {

using namespace std::chrono_literals;

constexpr std::size_t kTarefasAoMesmoTempo = 8;
constexpr std::size_t kVerificacoesAoMesmoTempo = 2;
constexpr std::size_t kRecuperacoesAoMesmoTempo = 2;
constexpr std::size_t kAusentesPorVez = 2;
constexpr std::int64_t kIntervaloDoAcessoMs = 30'000;
constexpr std::int64_t kIntervaloDaSalaMs = 20'000;
constexpr std::int64_t kIntervaloDoAvisoMs = 60'000;
constexpr std::int64_t kVinculoNovoMs = 120'000;

std::string chaveDe(const ChatCompartilhado& chat, std::string_view prefixo, std::string_view sala) {
  std::string r(prefixo);
  r += chat.chaveDaConta();
  r += ':';
  r += std::to_string(chat.geracaoDaConta());
  r += ':';
  r += sala;
  return r;
}

// Takes a key out of its set however the work ends, the frame destroyed included.
class MarcaEmCurso {
public:
  MarcaEmCurso(std::set<std::string>& conjunto, std::string chave) : conjunto_(conjunto), chave_(std::move(chave)) {
    conjunto_.insert(chave_);
  }
  ~MarcaEmCurso() { conjunto_.erase(chave_); }
  MarcaEmCurso(const MarcaEmCurso&) = delete;
  MarcaEmCurso& operator=(const MarcaEmCurso&) = delete;

private:
  std::set<std::string>& conjunto_;
  std::string chave_;
};

// Whether the key was tried less than `intervalo` ago; a key never tried
// counts as tried long ago.
bool tentadaHaPouco(const ChatCompartilhado& chat, const std::string& chave, std::int64_t agora,
                    std::int64_t intervalo) {
  auto it = chat.ultimasTentativas.find(chave);
  return it != chat.ultimasTentativas.end() && agora - it->second < intervalo;
}

bool ehBool(const nlohmann::json& mapa, const char* chave, bool valor) {
  if (!mapa.is_object()) return false;
  auto it = mapa.find(chave);
  return it != mapa.end() && it->is_boolean() && it->get<bool>() == valor;
}

// The whole room, as reopenings and end recoveries read it.
base::Tarefa<nlohmann::json> salaInteira(std::string sala, std::string limite) {
  auto pedido = EquipeApi::pedir("GET", caminhoCodificado({"sala", sala}), nullptr,
                                 Consulta{{"desde", "0"}, {"espera", "0"}, {"limite", std::move(limite)}});
  co_return co_await std::move(pedido);
}

bool ehConvidada(ChatCompartilhado& chat, const std::string& sala) {
  auto& papeis = chat._convidadas();
  auto it = papeis.find(sala);
  return it != papeis.end() && it->second;
}

bool ehDona(ChatCompartilhado& chat, const std::string& sala) {
  auto& papeis = chat._convidadas();
  auto it = papeis.find(sala);
  return it != papeis.end() && !it->second;
}

template <typename T> base::Tarefa<void> semValor(base::Tarefa<T> tarefa) { co_await std::move(tarefa); }

// One inbox task, run on a later turn of the loop and only while the account
// it was asked under is still the one signed in.
base::Tarefa<void> rodarTarefa(ChatCompartilhado& chat, std::string chaveCompleta, std::string conta,
                               std::int64_t geracao, std::function<base::Tarefa<void>()> tarefa) {
  struct Soltar {
    ChatCompartilhado& chat;
    std::string chave;
    ~Soltar() { chat.tarefasDaCaixa.erase(chave); }
  } soltar{chat, chaveCompleta};
  co_await base::esperar(0ms);
  auto mesmaConta = [&] { return chat.chaveDaConta() == conta && chat.geracaoDaConta() == geracao; };
  if (!mesmaConta()) co_return;
  try {
    auto t = tarefa();
    co_await std::move(t);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    if (!mesmaConta()) co_return;
    const auto agora = chat.agoraMs();
    // A failing watcher fails again at every inbox change: one line a minute says enough.
    if (chat.ultimoAvisoDeFalha != 0 && agora - chat.ultimoAvisoDeFalha < kIntervaloDoAvisoMs) co_return;
    chat.ultimoAvisoDeFalha = agora;
    LogLocal::instance().registrar("chat_compartilhado_watcher_falhou", NivelDoLog::aviso);
  }
}

// Access checks of the absent rooms side by side; ends when all have, with
// the first failure if one failed.
base::Tarefa<void> verificarAusentes(ChatCompartilhado& chat, std::vector<std::string> salas) {
  struct Juntas {
    std::size_t faltam = 0;
    std::exception_ptr falha;
    base::Sinal fim;
  };
  auto juntas = std::make_shared<Juntas>();
  juntas->faltam = salas.size();
  auto uma = [](ChatCompartilhado& c, std::string sala, std::shared_ptr<Juntas> j) -> base::Tarefa<void> {
    try {
      auto t = c._verificarRevogacao(std::move(sala));
      co_await std::move(t);
    } catch (...) {
      if (!j->falha) j->falha = std::current_exception();
    }
    if (--j->faltam == 0) j->fim.disparar();
  };
  base::EscopoDeTarefas escopo;
  for (auto& sala : salas) escopo.disparar(uma(chat, std::move(sala), juntas), "verificar sala ausente");
  if (juntas->faltam > 0) co_await juntas->fim.esperar();
  if (juntas->falha) std::rethrow_exception(juntas->falha);
}

} // namespace chat_compartilhado_caixa_detalhe

namespace chcx = chat_compartilhado_caixa_detalhe;

void ChatCompartilhado::_aoMudarCaixa() {
  const auto& caixa = CaixaDaEquipe::instance();
  const std::vector<std::string> idsLocais =
      ganchos_.idsDasConversas ? ganchos_.idsDasConversas() : std::vector<std::string>{};
  auto temLocal = [&](const std::string& id) {
    return std::find(idsLocais.begin(), idsLocais.end(), id) != idsLocais.end();
  };
  bool mudou = false;

  for (const auto& conversa : caixa.conversas()) {
    if (conversa.tipo() != "ia") continue;
    const std::string sala = conversa.id();
    if (sala.empty()) continue;
    if (_registrarPapel(sala, conversa.json())) mudou = true;
    const std::string origem = conversa.origem();

    if (conversa.compartilhamentoAtivo()) {
      if (_privadas().count(sala)) {
        _acompanharTarefaDaCaixa("reabrir:" + sala, [this, sala] { return _confirmarReabertura(sala); });
      } else if (!origem.empty()) {
        auto it = origens.find(origem);
        if (it == origens.end() || it->second != sala) {
          _vincular(origem, sala);
          mudou = true;
        }
      }
      continue;
    }

    const bool vinculada =
        std::any_of(origens.begin(), origens.end(), [&](const auto& o) { return o.second == sala; }) ||
        temLocal("sala_" + sala) || (!origem.empty() && temLocal(origem));
    if (_privadas().count(sala)) continue;
    if (chcx::ehDona(*this, sala) && vinculada) {
      if (_finsPendentes().insert(sala).second) mudou = true;
      _acompanharTarefaDaCaixa("fim:" + sala, [this, sala] { return chcx::semValor(_recuperarFim(sala)); });
    }
  }

  if (caixa.carregada()) {
    std::set<std::string> naCaixa;
    for (const auto& conversa : caixa.conversas()) naCaixa.insert(conversa.id());

    std::vector<std::string> ausentes;
    for (const auto& id : idsLocais) {
      if (!id.starts_with("sala_")) continue;
      std::string sala = id.substr(5);
      if (sala.empty() || naCaixa.count(sala) || !chcx::ehConvidada(*this, sala)) continue;
      ausentes.push_back(std::move(sala));
      if (ausentes.size() == chcx::kAusentesPorVez) break;
    }
    if (!ausentes.empty()) {
      _acompanharTarefaDaCaixa("verificar-ausentes",
                               [this, ausentes] { return chcx::verificarAusentes(*this, ausentes); });
    }

    // A link made a moment ago may name a room the inbox has not shown yet.
    const auto agora = agoraMs();
    for (const auto& conversaId : std::vector<std::string>(ordemDasOrigens)) {
      auto it = origens.find(conversaId);
      if (it == origens.end() || naCaixa.count(it->second)) continue;
      auto em = vinculadaEm.find(it->second);
      if (em != vinculadaEm.end() && agora - em->second < chcx::kVinculoNovoMs) continue;
      _desvincular(conversaId);
      mudou = true;
    }
  }

  for (const auto& sala : std::set<std::string>(_finsPendentes())) {
    _acompanharTarefaDaCaixa("fim:" + sala, [this, sala] { return chcx::semValor(_recuperarFim(sala)); });
  }

  if (mudou) {
    tarefas_->disparar(_guardar(), "guardar os vínculos do chat compartilhado");
    notifyListeners();
  }
}

void ChatCompartilhado::_acompanharTarefaDaCaixa(const std::string& chave, std::function<base::Tarefa<void>()> tarefa) {
  const std::string conta = chaveDaConta();
  const std::int64_t geracao = geracaoDaConta();
  std::string completa = conta + ":" + std::to_string(geracao) + ":" + chave;
  if (tarefasDaCaixa.count(completa) || tarefasDaCaixa.size() >= chcx::kTarefasAoMesmoTempo) return;
  tarefasDaCaixa.insert(completa);
  tarefas_->disparar(chcx::rodarTarefa(*this, std::move(completa), conta, geracao, std::move(tarefa)),
                     "tarefa da caixa da equipe");
}

base::Tarefa<void> ChatCompartilhado::_verificarRevogacao(std::string sala) {
  const std::string chave = chcx::chaveDe(*this, "acesso:", sala);
  if (verificacoesEmCurso.count(chave) || verificacoesEmCurso.size() >= chcx::kVerificacoesAoMesmoTempo) co_return;
  const auto agora = agoraMs();
  if (chcx::tentadaHaPouco(*this, chave, agora, chcx::kIntervaloDoAcessoMs)) co_return;
  ultimasTentativas[chave] = agora;
  chcx::MarcaEmCurso marca(verificacoesEmCurso, chave);
  const std::string conta = chaveDaConta();
  const std::int64_t geracao = geracaoDaConta();

  bool perdeu = false;
  try {
    auto pedido = chcx::salaInteira(sala, "1");
    co_await std::move(pedido);
  } catch (const LlmException& e) {
    const bool mesmaConta = conta == chaveDaConta() && geracao == geracaoDaConta();
    const bool recusada = e.status() && (*e.status() == 403 || *e.status() == 404);
    perdeu = mesmaConta && recusada && chcx::ehConvidada(*this, sala);
  } catch (...) {}
  if (!perdeu) co_return;
  auto t = _perdeuAcesso(sala);
  co_await std::move(t);
}

base::Tarefa<void> ChatCompartilhado::_confirmarReabertura(std::string sala) {
  const std::string chave = chcx::chaveDe(*this, "reabrir:", sala);
  const Contexto contexto = capturar(sala);
  if (verificacoesEmCurso.count(chave) || verificacoesEmCurso.size() >= chcx::kVerificacoesAoMesmoTempo) co_return;
  const auto agora = agoraMs();
  if (chcx::tentadaHaPouco(*this, chave, agora, chcx::kIntervaloDaSalaMs)) co_return;
  ultimasTentativas[chave] = agora;
  chcx::MarcaEmCurso marca(verificacoesEmCurso, chave);

  try {
    auto pedido = chcx::salaInteira(sala, "2000");
    nlohmann::json resposta = co_await std::move(pedido);
    if (!mesmoContexto(contexto, sala)) co_return;
    // An incomplete list would take the room back with holes in it.
    if (!chcx::ehBool(resposta, "completo", true)) co_return;
    if (!chcx::ehBool(resposta.value("sala", nlohmann::json()), "compartilhamento_ativo", true)) co_return;
    auto aplicacao = aplicar(sala, std::move(resposta));
    co_await std::move(aplicacao);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {}
}

base::Tarefa<bool> ChatCompartilhado::_recuperarFim(std::string sala, bool agora) {
  const std::string chave = chcx::chaveDe(*this, "fim:", sala);
  const Contexto contexto = capturar(sala);
  if (recuperacoesEmCurso.count(chave) || recuperacoesEmCurso.size() >= chcx::kRecuperacoesAoMesmoTempo)
    co_return false;
  const auto instante = agoraMs();
  if (!agora && chcx::tentadaHaPouco(*this, chave, instante, chcx::kIntervaloDaSalaMs)) co_return false;
  ultimasTentativas[chave] = instante;
  chcx::MarcaEmCurso marca(recuperacoesEmCurso, chave);

  try {
    auto pedido = chcx::salaInteira(sala, "2000");
    nlohmann::json resposta = co_await std::move(pedido);
    if (!mesmoContexto(contexto, sala)) co_return false;
    if (!chcx::ehBool(resposta, "completo", true)) co_return false;
    if (!chcx::ehBool(resposta.value("sala", nlohmann::json()), "compartilhamento_ativo", false)) co_return false;
    if (!resposta.contains("mensagens") || !resposta["mensagens"].is_array()) co_return false;
    auto aplicacao = aplicar(sala, std::move(resposta));
    co_await std::move(aplicacao);
    if (!mesmoContexto(contexto, sala)) co_return false;
    co_return _privadas().count(sala) && !_finsPendentes().count(sala);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {}
  co_return false;
}

base::Tarefa<bool> ChatCompartilhado::confirmarFimDoCompartilhamento(std::string sala, nlohmann::json resposta) {
  // Syncs of the room begun before the stop must not write the shared state back.
  _novaEpocaDaSala(sala);
  const nlohmann::json mapa = resposta.is_object() ? resposta.value("sala", nlohmann::json()) : nlohmann::json();
  if (!mapa.is_object()) {
    auto perda = _perdeuAcesso(sala);
    co_await std::move(perda);
    co_return true;
  }
  _registrarPapel(sala, mapa);
  const std::string conta = chaveDaConta();
  const std::int64_t geracao = geracaoDaConta();
  _finsPendentes().insert(sala);
  salas[sala].sala = mapa;
  notifyListeners();
  if (ganchos_.notificarApp) ganchos_.notificarApp();
  auto gravacao = _guardar();
  co_await std::move(gravacao);
  if (conta != chaveDaConta() || geracao != geracaoDaConta()) co_return false;
  auto recuperacao = _recuperarFim(sala, true);
  co_return co_await std::move(recuperacao);
}

} // namespace zerezi
