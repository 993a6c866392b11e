#include "app/estado/familias/duplicadas.hpp"

#include <glib.h>

#include <algorithm>
#include <cstdlib>
#include <limits>

#include "app/desktop/relato_automatico.hpp"
#include "app/estado/familias/lista_de_conversas.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/sincronizacao/conversas/duplicadas_juncao.hpp"
#include "base/cancelamento.hpp"
#include "base/texto.hpp"
#include "data/banco/db.hpp"
#include "data/log_local.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "rede/llm_exception.hpp"
#include "sync/zi_vidu.hpp"

namespace zerezi {
namespace {

constexpr std::int64_t kJanelaDoConteudo = 600000; // 10 min
constexpr std::int64_t kJanelaDaGuarda = 2592000000; // 30 days
constexpr int kConsultasDeVinculo = 30;
constexpr int kEsperasDaJuncao = 60;

const Message* primeiraMensagemDaPessoa(const std::vector<Message>& mensagens) {
  for (const auto& m : mensagens) {
    if (m.role == "user" && !m.text().empty()) return &m;
  }
  return nullptr;
}

bool perto(std::int64_t a, std::int64_t b) { return std::llabs(a - b) <= kJanelaDoConteudo; }

} // namespace

struct DuplicadasDaConta::Internos {
  // Waiting joins end with the state and never resume after it.
  base::EscopoDeTarefas esperas;
};

DuplicadasDaConta::DuplicadasDaConta() : internos_(std::make_unique<Internos>()) {}
DuplicadasDaConta::~DuplicadasDaConta() = default;

base::Tarefa<int> DuplicadasDaConta::conferirDuplicadas(ZiVidu cliente) {
  auto& s = app();
  const bool faxina = !nucleo(s).store.faxinaDuplicadasFeita();
  const std::string caminho = faxina ? "faxina" : "guarda";
  const std::int64_t desde =
      faxina ? std::numeric_limits<std::int64_t>::min() : NucleoDoEstado::nowMs() - kJanelaDaGuarda;
  const std::string dono = sincronizacaoDaConta(s).contaDasConversas();

  auto leitura = nucleo(s).db.listPendentesDeVinculo(dono, desde);
  std::vector<Conversation> pendentes = co_await std::move(leitura);
  int juntadas = 0;
  int consultas = 0;
  for (const auto& p : pendentes) {
    if (motorDeTurnos(s)._conversaOcupada(p.id()) || !podeSerGemeaPendente(p, dono)) continue;
    auto leituraDeP = nucleo(s).db.listMessages(p.id());
    std::vector<Message> mensagens = co_await std::move(leituraDeP);
    const Message* primeira = primeiraMensagemDaPessoa(mensagens);
    if (!primeira) continue;
    const std::int64_t quando = primeira->createdAt;
    const std::string fala = primeira->text();

    if (consultas < kConsultasDeVinculo) {
      ++consultas;
      std::optional<std::string> idRemoto;
      try {
        auto pedido = cliente.vinculoConfirmado(p.id());
        idRemoto = co_await std::move(pedido);
      } catch (const base::TarefaCancelada&) {
        throw;
      } catch (...) {
        // No answer: the content check still runs.
        LogLocal::instance().registrarFalha("vinculo_confirmado_falhou");
      }
      if (idRemoto && !idRemoto->empty()) {
        auto busca = nucleo(s).db.byRemoteId(*idRemoto);
        std::optional<Conversation> ligada = co_await std::move(busca);
        if (ligada && ligada->id() != p.id()) {
          auto juncao = _juntarDuplicadas(p, *ligada, caminho, "vinculo");
          auto ficou = co_await std::move(juncao);
          if (ficou) ++juntadas;
          continue;
        }
      }
    }

    auto vizinhas = nucleo(s).db.listVinculadasEntre(dono, quando - kJanelaDoConteudo, quando + kJanelaDoConteudo);
    std::vector<Conversation> ligadas = co_await std::move(vizinhas);
    std::vector<Conversation> iguais;
    for (const auto& c : ligadas) {
      if (c.id() == p.id() || motorDeTurnos(s)._conversaOcupada(c.id())) continue;
      auto leituraDeC = nucleo(s).db.listMessages(c.id());
      std::vector<Message> dela = co_await std::move(leituraDeC);
      if (!mesmasFalas(primeiraFalaDaPessoa(dela), fala)) continue;
      const Message* primeiraDela = primeiraMensagemDaPessoa(dela);
      if ((primeiraDela && perto(primeiraDela->createdAt, quando)) || perto(c.createdAt, quando)) iguais.push_back(c);
    }
    // Several look-alikes: no way to tell which one is the twin.
    if (iguais.size() != 1) continue;
    auto juncao = _juntarDuplicadas(p, iguais.front(), caminho, "conteudo");
    auto ficou = co_await std::move(juncao);
    if (ficou) ++juntadas;
  }

  if (faxina) {
    auto marca = nucleo(s).store.setFaxinaDuplicadasFeita();
    co_await std::move(marca);
    if (juntadas > 0)
      RelatoAutomatico::contar(resumoDaJuncao("faxina", "atualizacao", juntadas), "", "faxina", "conversa_duplicada");
  }
  co_return juntadas;
}

base::Tarefa<std::optional<Conversation>> DuplicadasDaConta::_juntarDuplicadas(Conversation a, Conversation b,
                                                                                std::string caminho,
                                                                                std::string criterio) {
  auto& s = app();
  if (a.id() == b.id()) co_return std::nullopt;
  if (motorDeTurnos(s)._conversaOcupada(a.id()) || motorDeTurnos(s)._conversaOcupada(b.id())) {
    _juntarQuandoLivre(a.id(), b.id(), caminho, criterio);
    co_return std::nullopt;
  }
  QuemFica par = quemFica(a, b);
  Conversation fica = std::move(par.fica);
  const Conversation sai = std::move(par.sai);
  const bool residuo = ehResiduoDeDazudirAntiga(a, b);

  auto leituraDeFica = nucleo(s).db.listMessages(fica.id());
  std::vector<Message> daQueFica = co_await std::move(leituraDeFica);
  auto leituraDeSai = nucleo(s).db.listMessages(sai.id());
  std::vector<Message> daQueSai = co_await std::move(leituraDeSai);
  std::vector<Message> juntas = juntarHistoricos(fica.id(), daQueSai, daQueFica);

  const std::string remotoDeFica = base::aparar(fica.remoteId.value_or(""));
  const std::string remotoDeSai = base::aparar(sai.remoteId.value_or(""));
  if (!remotoDeFica.empty()) fica.remoteId = remotoDeFica;
  else if (!remotoDeSai.empty()) fica.remoteId = remotoDeSai;
  else fica.remoteId.reset();
  fica.revision = std::max(fica.revision, sai.revision);
  fica.pinned = fica.pinned || sai.pinned;
  if (fica.projeto.empty()) fica.projeto = sai.projeto;
  if (base::aparar(fica.title).empty()) fica.title = sai.title;
  fica.updatedAt = std::max(fica.updatedAt, sai.updatedAt);
  if (fica.remoteId) fica.syncState = "synced";

  auto escrita = nucleo(s).db.juntarConversas(fica, sai.id(), std::move(juntas));
  co_await std::move(escrita);

  juncoesFeitas.push_back({caminho, criterio});
  g_debug("[sync] duplicada juntada (%s/%s%s)", caminho.c_str(), criterio.c_str(),
          residuo ? "/dazudir-antiga" : "");
  if (caminho != "faxina" && nucleo(s).store.faxinaDuplicadasFeita() && !residuo) {
    ++juncoesRelatadas;
    RelatoAutomatico::contar(resumoDaJuncao(caminho, criterio, 1), "", caminho, "conversa_duplicada");
  }
  if (nucleo(s).current && (nucleo(s).current->id() == sai.id() || nucleo(s).current->id() == fica.id())) {
    OpcoesDeAbertura quieta;
    quieta.notify = false;
    auto abertura = operacoesDaBiblioteca(s).openConversation(fica.id(), quieta);
    co_await std::move(abertura);
  }
  auto lista = listaDeConversas(s).refreshConversations();
  co_await std::move(lista);
  co_return fica;
}

void DuplicadasDaConta::_juntarQuandoLivre(std::string idA, std::string idB, std::string caminho,
                                           std::string criterio) {
  std::string chave = idA < idB ? idA + "|" + idB : idB + "|" + idA;
  if (!_juncoesAdiadas.insert(chave).second) return;
  auto espera = _esperarEJuntar(std::move(chave), std::move(idA), std::move(idB), std::move(caminho),
                                std::move(criterio));
  internos_->esperas.disparar(std::move(espera), "[sync] junção adiada");
}

base::Tarefa<void> DuplicadasDaConta::_esperarEJuntar(std::string chave, std::string idA, std::string idB,
                                                      std::string caminho, std::string criterio) {
  auto& s = app();
  try {
    for (int i = 0; i < kEsperasDaJuncao; ++i) {
      co_await base::esperar(esperaDaJuncaoAdiada);
      if (!motorDeTurnos(s)._conversaOcupada(idA) && !motorDeTurnos(s)._conversaOcupada(idB)) break;
    }
    auto leituraDeA = nucleo(s).db.getConversation(idA);
    std::optional<Conversation> a = co_await std::move(leituraDeA);
    auto leituraDeB = nucleo(s).db.getConversation(idB);
    std::optional<Conversation> b = co_await std::move(leituraDeB);
    if (a && b) {
      auto juncao = _juntarDuplicadas(*a, *b, caminho, criterio);
      co_await std::move(juncao);
    }
  } catch (const base::TarefaCancelada&) {
    _juncoesAdiadas.erase(chave);
    throw;
  } catch (...) {
    g_debug("[sync] junção adiada falhou: %s", textoDaFalha(std::current_exception()).c_str());
  }
  _juncoesAdiadas.erase(chave);
}

} // namespace zerezi
