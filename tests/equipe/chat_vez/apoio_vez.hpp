#pragma once
// A shared AI room on the stand-in team service, its local conversation in a
// real database, and the shared-chat service wired by hand: the signed-in
// person, her key, a turn engine played by a script and a clock the test
// moves. The queue item's routes (/fila/<item>/...) answer from the test's
// own script, so each case says what the service answers, in order.
#include <deque>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/equipe/chat_vez/relogio_da_sala.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste_vez {

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;

// How the turn engine answers a granted turn.
struct Roteiro {
  // The live reply grows to each text after each wait.
  std::vector<std::pair<std::int64_t, std::string>> passos;
  std::string status = "completed";
  std::string texto;
  std::optional<std::string> erro;
  bool lanca = false;         // the turn raises instead of answering
  bool semResposta = false;   // the turn ends without an assistant message
  bool saiDaConta = false;    // the person signs out before it ends
  std::int64_t tokens = 0;
};

class VezNaSala : public teste::EstadoTeste {
protected:
  void SetUp() override {
    EstadoTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    endereco = servico.endereco();
    equipes.conta("chave-ana", "u-ana", "Ana", "ana@exemplo.com");
    equipes.conta("chave-bia", "u-bia", "Bia", "bia@exemplo.com");
    equipe = equipes.criarEquipe("u-ana", "Time");
    equipes.membro(equipe, "u-bia");
    sala = equipes.criarSala(equipe, "ia", "Sala da IA", "u-ana");
    zerezi::ContextoDaContaApi::definirLeitor([this] {
      if (conta.empty()) return zerezi::ContaEmUso{};
      return zerezi::ContaEmUso{endereco, conta, "conta-zerezi"};
    });
    zerezi::EquipeApi::usarChave([this](std::string) { return chaveAgora(); });
    zerezi::EquipeApi::esquecer();
    atenderAFila();
    chat.usarRelogio(relogio.relogio());
    chat.usar(ganchos());
    conversa = gravarConversa("Sala da IA", 1000);
    chat._vincular(conversa.id(), sala);
    chat.adicionarOuvinte([this] {
      auto it = chat.posicoes.begin();
      if (it != chat.posicoes.end() && (posicoesVistas.empty() || posicoesVistas.back() != it->second))
        posicoesVistas.push_back(it->second);
    });
  }

  void TearDown() override {
    tarefas.reset();
    servico.soltarRespostas();
    chat.usar({});
    zerezi::EquipeApi::esquecer();
    zerezi::EquipeApi::usarChave({});
    zerezi::ContextoDaContaApi::definirLeitor({});
    EstadoTeste::TearDown();
  }

  zerezi::ChatCompartilhado::Ganchos ganchos() {
    zerezi::ChatCompartilhado::Ganchos g;
    g.db = db.get();
    g.store = store.get();
    g.pessoa = [this]() -> std::pair<std::string, std::string> {
      if (conta.empty()) return {};
      return {conta, conta == "u-ana" ? "Ana" : "Bia"};
    };
    g.email = [] { return std::string(); };
    g.contexto = [this] { return conta; };
    g.conversaAberta = []() -> std::optional<std::string> { return std::nullopt; };
    g.ouvirApp = [](std::function<void()>) -> std::function<void()> { return [] {}; };
    g.notificarApp = [this] { ++avisosDoApp; };
    g.idsDasConversas = [this] { return std::vector<std::string>{conversa.id()}; };
    g.recarregarConversaExterna = [this](std::string id) {
      recarregadas.push_back(id);
      return nada();
    };
    g.ajustesDaConversa = [](const Conversation&) {
      return json{{"mcps", json::array()}, {"web", "auto"}, {"thinking", ""}};
    };
    g.provedorDaConta = [this]() -> std::optional<zerezi::ChatCompartilhado::Ganchos::Provedor> {
      if (conta.empty()) return std::nullopt;
      return zerezi::ChatCompartilhado::Ganchos::Provedor{"conta-zerezi", endereco, "zerezi-1"};
    };
    g.provedorAtivo = g.provedorDaConta;
    g.chaveDe = [this](std::string) { return chaveAgora(); };
    g.respostaViva = [this](std::string) { return viva; };
    g.gerarPedido = [this](Conversation c, Message m) { return gerar(std::move(c), std::move(m)); };
    g.gravar = [this](Message m) { return gravar(std::move(m)); };
    return g;
  }

  // ---- the queue item's routes, answered from the case's script ----
  void atenderAFila() {
    servico.responderPorPrefixo("POST", "/zu/equipe/fila/", [this](const fakes::PedidoAoServico& p) {
      const std::string resto = p.caminho.substr(std::string("/zu/equipe/fila/").size());
      const auto barra = resto.rfind('/');
      const std::string item = resto.substr(0, barra);
      const std::string acao = resto.substr(barra + 1);
      const json corpo = p.corpo.empty() ? json::object() : json::parse(p.corpo);
      if (acao == "vez") {
        vezesPedidas.push_back(item);
        // The script is the first asking item's; any other is unknown.
        if (itemDoRoteiro.empty()) itemDoRoteiro = item;
        if (vezes.empty() || item != itemDoRoteiro) return fakes::RespostaDoServico{404, R"({"error":{"message":"Pedido não encontrado."}})"};
        auto r = vezes.front();
        vezes.pop_front();
        return r;
      }
      if (acao == "pulso") {
        pulsos.push_back({relogio.agora, corpo});
        return fakes::RespostaDoServico{200, "{}"};
      }
      if (acao == "fim") {
        fins.push_back(corpo);
        if (falhasDoFim > 0) {
          --falhasDoFim;
          return fakes::RespostaDoServico{502, R"({"error":{"message":"fora do ar"}})"};
        }
        return fakes::RespostaDoServico{200, "{}"};
      }
      return fakes::RespostaDoServico{404, "{}"};
    });
  }

  static fakes::RespostaDoServico naVez(json corpo) { return {200, corpo.dump()}; }

  // ---- the local conversation ----
  // A prompt of the signed-in person stored as the send path stores it.
  Message novoPedido(const std::string& texto, json autorExtra = json::object()) {
    const int n = ++pedidosFeitos;
    Message m("p-" + std::to_string(n), conversa.id(), "user", {ContentPart::text(texto)}, relogio.agora + n,
              relogio.agora);
    m.status = "queued";
    nlohmann::ordered_json autor = {{"id", conta}, {"nome", conta == "u-ana" ? "Ana" : "Bia"}};
    for (auto it = autorExtra.begin(); it != autorExtra.end(); ++it) autor[it.key()] = it.value();
    m.definirAutor(autor);
    base::rodar(db->upsertMessage(m));
    return m;
  }

  std::vector<Message> mensagens() { return base::rodar(db->listMessages(conversa.id())); }
  std::optional<Message> guardada(const std::string& id) {
    for (auto& m : mensagens())
      if (m.id() == id) return m;
    return std::nullopt;
  }

  // Requests that reached the service, by method and path.
  int pedidosA(const std::string& metodo, const std::string& caminho) const {
    int n = 0;
    for (const auto& p : servico.pedidos()) n += p.metodo == metodo && p.caminho == caminho;
    return n;
  }
  std::string caminhoDaSala(const std::string& fim = {}) const { return "/zu/equipe/sala/" + sala + fim; }

  // Starts a task owned by the fixture.
  void comecar(base::Tarefa<void> t) {
    if (!tarefas) tarefas.emplace();
    tarefas->disparar(std::move(t), "tarefa do teste");
  }
  bool terminou() const { return !tarefas || tarefas->emAndamento() == 0; }

  static base::Tarefa<void> nada() { co_return; }

  base::Tarefa<std::string> chaveAgora() {
    auto it = chaves.find(conta);
    co_return it == chaves.end() ? std::string() : it->second;
  }

  base::Tarefa<void> gravar(Message m) {
    gravadas.push_back(m);
    auto g = db->upsertMessage(std::move(m));
    co_await std::move(g);
  }

  // The turn engine's part: the prompt completed, the live reply growing,
  // the answer stored and handed back.
  base::Tarefa<std::optional<Message>> gerar(Conversation c, Message pedido) {
    ++turnos;
    pedido.status = "completed";
    auto g = db->upsertMessage(pedido);
    co_await std::move(g);
    const Roteiro r = roteiro;
    Message resposta("r-" + std::to_string(turnos), c.id(), "assistant", {}, relogio.agora + 100000, relogio.agora);
    resposta.model = "zerezi-1";
    resposta.status = "streaming";
    for (const auto& [espera, texto] : r.passos) {
      auto d = relogio.dormir(std::chrono::milliseconds(espera));
      co_await std::move(d);
      resposta.parts = {ContentPart::text(texto)};
      viva = resposta;
    }
    viva.reset();
    if (r.saiDaConta) conta.clear();
    if (r.lanca) throw std::runtime_error("o provedor caiu");
    if (r.semResposta) co_return std::nullopt;
    resposta.parts = {ContentPart::text(r.texto)};
    resposta.status = r.status;
    resposta.error = r.erro;
    resposta.tokensIn = r.tokens;
    auto guardar = db->upsertMessage(resposta);
    co_await std::move(guardar);
    co_return resposta;
  }

  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string endereco;
  std::string equipe;
  std::string sala;
  std::string conta = "u-ana";
  std::map<std::string, std::string> chaves{{"u-ana", "chave-ana"}, {"u-bia", "chave-bia"}};
  RelogioDaSala relogio;
  zerezi::ChatCompartilhado chat;
  Conversation conversa{"", "", "", "", "", 0, 0};

  // The script and what happened.
  std::deque<fakes::RespostaDoServico> vezes;
  std::string itemDoRoteiro;
  int falhasDoFim = 0;
  Roteiro roteiro;
  std::optional<Message> viva;
  std::vector<std::string> vezesPedidas;
  std::vector<std::pair<std::int64_t, json>> pulsos;
  std::vector<json> fins;
  std::vector<std::int64_t> posicoesVistas;
  std::vector<Message> gravadas;
  std::vector<std::string> recarregadas;
  int avisosDoApp = 0;
  int turnos = 0;
  int pedidosFeitos = 0;
  std::optional<base::EscopoDeTarefas> tarefas;
};

} // namespace teste_vez
