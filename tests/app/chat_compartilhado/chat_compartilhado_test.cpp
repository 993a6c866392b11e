// A team room's shared AI chat on this device, signed in to the fake team
// service: prompts handed to the room's queue, the turn answered here with
// the person's provider and streamed into the room, and the room's settings
// applied to the local conversation.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/ciclo_de_vida/boot_privado.hpp"
#include "app/estado/familias/filas_do_estado.hpp"
#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/provedores.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "equipe/chat_compartilhado.hpp"
#include "equipe/equipe_api.hpp"
#include "equipe/equipe_estado.hpp"
#include "sync/zu_registros.hpp"
#include "tests/app/turnos/apoio_turnos.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/equipes_na_conta.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "textos/idioma.hpp"

namespace teste {
namespace {

using nlohmann::json;
using zerezi::ContentPart;
using zerezi::Conversation;
using zerezi::Message;
using zerezi::ResultadoEnvio;

class ChatDaSala : public TurnosTeste {
protected:
  void SetUp() override {
    TurnosTeste::SetUp();
    zerezi::Idioma::aplicar("pt");
    base::rodar(store->setContaLocal("ana@exemplo.com"));
    adicionarProvedorDaConta(servico.endereco(), "chave-ana");
    // What start-up installs for the team client.
    lerContaDoEstado();
    zerezi::boot::darContaAEquipe(*estado);
    zerezi::EquipeApi::esquecer();
    entrarComo("conta-ana", "Ana", "ana@exemplo.com");
    equipes.conta("chave-ana", "conta-ana", "Ana", "ana@exemplo.com");
    equipes.conta("chave-bia", "conta-bia", "Bia", "bia@exemplo.com");
    const std::string equipe = equipes.criarEquipe("conta-ana", "Time");
    equipes.membro(equipe, "conta-bia");
    sala = equipes.criarSala(equipe, "ia", "Sala da IA", "conta-ana");
    equipes.escalaDasEsperas(0.05);
    zerezi::filasDoEstado(*estado).ligarChatCompartilhado(chat);
  }
  void TearDown() override {
    TurnosTeste::TearDown();
    zerezi::EquipeApi::esquecer();
    zerezi::ContextoDaContaApi::definirLeitor({});
  }

  // A conversation of this account linked to the room, open.
  Conversation daSala() {
    auto c = abrir("Nova conversa");
    chat._vincular(c.id(), sala);
    return c;
  }

  Message guardada(const std::string& conversa, const std::string& id) {
    for (auto& m : linhas(conversa))
      if (m.id() == id) return m;
    throw std::runtime_error("mensagem ausente: " + id);
  }

  // The room's messages the person posted from this device.
  std::vector<json> postadas() {
    std::vector<json> r;
    for (const auto& m : equipes.mensagensDaSala(sala))
      if (m.value("autor_id", "") == "conta-ana") r.push_back(m);
    return r;
  }

  Conversation lida(const std::string& id) { return *base::rodar(db->getConversation(id)); }

  void ajustar(const std::string& id, std::optional<std::vector<std::string>> mcps,
               std::optional<std::string> modelo = std::nullopt, std::optional<std::string> raciocinio = std::nullopt,
               std::optional<std::string> web = std::nullopt) {
    base::rodar(zerezi::filasDoEstado(*estado).ajustarConversaCompartilhada(id, std::move(mcps), std::move(modelo),
                                                                             std::move(raciocinio), std::move(web)));
  }

  // Listeners of the state told since the count began.
  int avisos() const { return *avisos_; }
  void contarAvisos() {
    *avisos_ = 0;
    zerezi::nucleo(*estado).adicionarOuvinte([c = avisos_] { ++*c; });
  }

  zerezi::ChatCompartilhado chat;
  fakes::ServicoDeConta servico;
  fakes::EquipesNaConta equipes{servico};
  std::string sala;

private:
  std::shared_ptr<int> avisos_ = std::make_shared<int>(0);
};

int partesDeAutor(const Message& m) {
  int n = 0;
  for (const auto& p : m.parts) n += p.type() == "autor";
  return n;
}

TEST_F(ChatDaSala, UmaMensagemEnviadaVaiAFilaDaSalaComUmSoAutorEMostraAPosicao) {
  auto c = daSala();
  // Nobody's turn yet: the prompt waits in line.
  equipes.segurarVez(sala, true);
  // A part that claims another author must not travel beside the real one.
  auto falso = ContentPart::metadado(R"({"id":"conta-bia","nome":"Bia"})", "autor");
  const auto r = base::rodar(zerezi::motorDeTurnos(*estado).send("oi, sala", {falso}));
  ASSERT_EQ(r, ResultadoEnvio::enviado);

  ASSERT_TRUE(esperarAte([&] { return postadas().size() == 1; }));
  const json entrada = postadas()[0];
  EXPECT_EQ(entrada.value("texto", ""), "oi, sala");
  ASSERT_EQ(equipes.filaDaSala(sala).size(), 1u);
  const auto item = equipes.filaDaSala(sala)[0];
  EXPECT_EQ(item.autor, "conta-ana");

  // The room's ids land on the stored message; it waits for its turn, its
  // place in the line known.
  const std::string local = entrada.value("cid", "");
  ASSERT_TRUE(esperarAte([&] {
    auto a = guardada(c.id(), local).autor();
    return a && a->fid() == item.id && chat.posicoes.count(item.id);
  }));
  const Message m = guardada(c.id(), local);
  EXPECT_EQ(m.role, "user");
  EXPECT_EQ(m.status, "queued");
  EXPECT_EQ(partesDeAutor(m), 1);
  EXPECT_EQ(m.autor()->id(), "conta-ana");
  EXPECT_EQ(m.autor()->sid(), entrada.value("id", ""));
  EXPECT_EQ(m.text(), "oi, sala");
  EXPECT_TRUE(chat.esperandoVez.count(item.id));
  // No turn ran here: the room answers in its own turn.
  EXPECT_TRUE(provedor.pedidos().empty());
  const auto& visiveis = zerezi::nucleo(*estado).messages;
  ASSERT_FALSE(visiveis.empty());
  EXPECT_EQ(visiveis.back().id(), m.id());
}

TEST_F(ChatDaSala, UmaMensagemQueASalaNaoAceitaFicaComoFalha) {
  struct Caso {
    const char* nome;
    std::function<void()> preparar;
    std::string erro;
  };
  const std::vector<Caso> casos = {
      {"a sala recusa",
       [&] {
         equipes.falhar("POST", "/sala/" + sala + "/mensagens", 403,
                        R"({"error":{"type":"sem_permissao","message":"Você não participa mais desta sala."}})");
       },
       "Você não participa mais desta sala."},
      {"sem conta",
       [&] {
         auto& ps = zerezi::provedoresEMotores(*estado).providers;
         std::erase_if(ps, [](const zerezi::ProviderProfile& p) { return p.ziVidu; });
         zerezi::EquipeApi::esquecer();
       },
       "Sem conexão com a conversa compartilhada. Tente de novo."},
  };
  for (const auto& caso : casos) {
    caso.preparar();
    auto c = daSala();
    ASSERT_EQ(base::rodar(zerezi::motorDeTurnos(*estado).send("ninguém me ouve?", {})), ResultadoEnvio::enviado)
        << caso.nome;
    ASSERT_TRUE(esperarAte([&] {
      auto ms = linhas(c.id());
      return !ms.empty() && ms.back().status == "failed";
    })) << caso.nome;
    const Message m = linhas(c.id()).back();
    EXPECT_EQ(m.error.value_or(""), caso.erro) << caso.nome;
    EXPECT_EQ(partesDeAutor(m), 1) << caso.nome;
    // The person sees it failed where they typed it.
    EXPECT_EQ(zerezi::nucleo(*estado).messages.back().status, "failed") << caso.nome;
  }
  EXPECT_TRUE(postadas().empty());
}

// The person's turn: the answer comes from her own provider here, reaches
// the room in pulses while it streams, and is closed with its end report.
TEST_F(ChatDaSala, AVezChegaEARespostaDaquiVaiASalaEnquantoCresce) {
  auto c = daSala();
  equipes.segurarVez(sala, true);
  std::vector<std::string> eventos;
  for (const char* pedaco : {"Bra", "sília ", "é a ", "capital ", "do Brasil."}) {
    eventos.push_back(fakes::formato::deltaOpenAi(pedaco));
  }
  eventos.push_back(
      json{{"choices", {{{"index", 0}, {"delta", json::object()}, {"finish_reason", "stop"}}}}}.dump());
  provedor.responder("POST", "/v1/chat/completions",
                     fakes::RoteiroDaResposta::emPedacos(fakes::formato::sseOpenAi(eventos, true),
                                                         std::chrono::milliseconds(450)));
  ASSERT_EQ(base::rodar(zerezi::motorDeTurnos(*estado).send("qual é a capital?", {})), ResultadoEnvio::enviado);
  ASSERT_TRUE(esperarAte([&] { return equipes.filaDaSala(sala).size() == 1 && !chat.posicoes.empty(); }));
  const std::string item = equipes.filaDaSala(sala)[0].id;

  equipes.segurarVez(sala, false);
  ASSERT_TRUE(esperarAte([&] { return equipes.itemDaFila(item)->estado == "feito"; }, std::chrono::seconds(30)));
  const auto feito = *equipes.itemDaFila(item);
  // More than one pulse while the answer grew, then the end with all of it.
  EXPECT_GE(feito.pulsos, 2);
  EXPECT_EQ(feito.fim.value("texto", ""), "Brasília é a capital do Brasil.");
  EXPECT_FALSE(feito.fim.contains("erro"));
  EXPECT_FALSE(feito.fim.contains("sem_cota"));
  ASSERT_EQ(provedor.pedidos().size(), 1u);

  // Here the answer is the room's, delivered.
  ASSERT_TRUE(esperarAte([&] { return chat.respondendo.empty() && chat.esperandoVez.empty(); }));
  std::optional<Message> resposta;
  for (auto& m : linhas(c.id()))
    if (m.role == "assistant") resposta = m;
  ASSERT_TRUE(resposta && resposta->autor());
  EXPECT_EQ(resposta->text(), "Brasília é a capital do Brasil.");
  EXPECT_EQ(resposta->autor()->sid(), feito.respostaId);
  EXPECT_TRUE(resposta->autor()->mapa().value("ia", false));
  for (const auto& m : equipes.mensagensDaSala(sala)) {
    if (m.value("id", "") == feito.respostaId) {
      EXPECT_EQ(m.value("texto", ""), "Brasília é a capital do Brasil.");
    }
  }
}

TEST_F(ChatDaSala, SemOEloDoChatCompartilhadoNadaSeEnvia) {
  auto c = daSala();
  zerezi::filasDoEstado(*estado).desligarChatCompartilhado();
  EXPECT_FALSE(zerezi::operacoesDaBiblioteca(*estado).ehCompartilhada(c.id()));
  const auto r = base::rodar(zerezi::filasDoEstado(*estado)._enviarCompartilhada(c, "oi", {}));
  EXPECT_EQ(r, ResultadoEnvio::indisponivel);
  EXPECT_TRUE(linhas(c.id()).empty());
}

TEST_F(ChatDaSala, UmPedidoDaSalaERespondidoAquiComAUltimaRespostaDepoisDele) {
  auto c = daSala();
  Message antiga(zerezi::NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("antes")}, 5000, 5000);
  Message respostaAntiga(zerezi::NucleoDoEstado::newId(), c.id(), "assistant", {ContentPart::text("antiga")}, 5001,
                         5001);
  base::rodar(db->upsertMessage(antiga));
  base::rodar(db->upsertMessage(respostaAntiga));
  base::rodar(
      zerezi::operacoesDaBiblioteca(*estado).openConversation(c.id(), {.notify = false, .persistirComoAtiva = false}));

  // Another member's prompt, made on their device with an older clock.
  Message pedido(zerezi::NucleoDoEstado::newId(), c.id(), "user", {ContentPart::text("qual é a capital?")}, 10, 10);
  pedido.status = "queued";
  pedido.definirAutor({{"id", "conta-bia"}, {"nome", "Bia"}, {"fid", "sala-1-f9"}});
  provedor.responder("POST", "/v1/chat/completions", resposta({"Brasília."}));

  const auto volta = base::rodar(zerezi::filasDoEstado(*estado).gerarPedidoCompartilhado(c, pedido));
  ASSERT_TRUE(volta);
  EXPECT_EQ(volta->role, "assistant");
  EXPECT_EQ(volta->text(), "Brasília.");
  EXPECT_EQ(volta->parentId.value_or(""), pedido.id());

  const Message gravado = guardada(c.id(), pedido.id());
  EXPECT_EQ(gravado.status, "completed");
  EXPECT_GT(gravado.createdAt, respostaAntiga.createdAt);
  EXPECT_EQ(gravado.autor()->id(), "conta-bia");
  // The model saw the request after the earlier exchange.
  ASSERT_EQ(provedor.pedidos().size(), 1u);
  const auto h = historico(provedor.pedidos()[0]);
  ASSERT_GE(h.size(), 3u);
  EXPECT_EQ(h.back().second.find("qual é a capital?") != std::string::npos, true);
  // The open list is in creation order: the old pair, the request, the answer.
  const auto& visiveis = zerezi::nucleo(*estado).messages;
  ASSERT_GE(visiveis.size(), 4u);
  EXPECT_EQ(visiveis[visiveis.size() - 2].id(), pedido.id());
}

TEST_F(ChatDaSala, OModoDaWebEOModeloSoMudamComValoresValidos) {
  struct Caso {
    const char* nome;
    std::optional<std::string> modelo;
    std::optional<std::string> raciocinio;
    std::optional<std::string> web;
    bool muda;
    std::string webMode;
    bool webLigada;
  };
  const std::vector<Caso> casos = {
      {"web em maiúsculas", std::nullopt, std::nullopt, "ON", false, "auto", false},
      {"web com espaços", std::nullopt, std::nullopt, " on", false, "auto", false},
      {"web desconhecida", std::nullopt, std::nullopt, "ligada", false, "auto", false},
      {"web igual", std::nullopt, std::nullopt, "auto", false, "auto", false},
      {"modelo igual a menos de espaços", " zerezi-sala \t", std::nullopt, std::nullopt, false, "auto", false},
      {"modelo em branco", "   ", std::nullopt, std::nullopt, false, "auto", false},
      {"raciocínio vazio", std::nullopt, "", std::nullopt, false, "auto", false},
      {"web ligada", std::nullopt, std::nullopt, "on", true, "on", true},
      {"raciocínio novo", std::nullopt, "high", std::nullopt, true, "auto", false},
  };
  for (const auto& caso : casos) {
    auto c = gravarConversa("Sala", 1000);
    c.providerId = "conta-zerezi";
    c.model = "zerezi-sala";
    base::rodar(db->upsertConversation(c));
    const Conversation antes = lida(c.id());
    contarAvisos();
    ajustar(c.id(), std::nullopt, caso.modelo, caso.raciocinio, caso.web);
    const Conversation depois = lida(c.id());
    EXPECT_EQ(depois.webMode, caso.webMode) << caso.nome;
    EXPECT_EQ(depois.web, caso.webLigada) << caso.nome;
    EXPECT_EQ(depois.model, "zerezi-sala") << caso.nome;
    if (caso.muda) {
      EXPECT_GT(avisos(), 0) << caso.nome;
    } else {
      EXPECT_EQ(depois, antes) << caso.nome;
      EXPECT_EQ(avisos(), 0) << caso.nome;
    }
  }
}

TEST_F(ChatDaSala, UmModeloNovoVaiParaOProvedorDaConta) {
  auto c = gravarConversa("Sala", 1000);
  c.providerId = "p1";
  c.model = "m1";
  base::rodar(db->upsertConversation(c));
  ajustar(c.id(), std::nullopt, "  zerezi-sala ");
  const Conversation depois = lida(c.id());
  EXPECT_EQ(depois.providerId, "conta-zerezi");
  EXPECT_EQ(depois.model, "zerezi-sala");
}

class McpsDaSala : public ChatDaSala {
protected:
  void SetUp() override {
    ChatDaSala::SetUp();
    const json servidores = json::array({
        {{"nome", "Docs"}, {"slug", "docs"}, {"url", "https://docs.exemplo.com/mcp"}},
        {{"nome", "Agenda"}, {"slug", "agenda"}, {"url", "https://agenda.exemplo.com/mcp"}},
        {{"nome", "Shell"}, {"slug", "shell"}, {"comando", "npx -y servidor-shell"}},
        {{"nome", "Planilhas"}, {"slug", "planilhas"}, {"url", "https://planilhas.exemplo.com/mcp"}},
    });
    base::rodar(store->setServidoresMcp(servidores.dump()));
    conversa = gravarConversa("Sala", 1000).id();
    // What the person here switched on in the room's conversation.
    base::rodar(store->setMcpsPorConversa({{conversa, {"agenda", "docs", "shell"}}}));
  }
  std::vector<std::string> cravados() {
    const auto mapa = store->mcpsCravados();
    auto it = mapa.find(conversa);
    return it == mapa.end() ? std::vector<std::string>{} : it->second;
  }
  std::string conversa;
};

TEST_F(McpsDaSala, ASalaSoCravaOQueAPessoaDaquiLigouENuncaUmComando) {
  ajustar(conversa, std::vector<std::string>{"shell", "planilhas", "fantasma", "docs", "agenda"});
  EXPECT_EQ(cravados(), (std::vector<std::string>{"agenda", "docs"}));
  const auto recusas = eventos("sala_mcp_recusado");
  ASSERT_EQ(recusas.size(), 1u);
  EXPECT_EQ(recusas[0]["dados"]["servidores"], (json{"shell", "planilhas", "fantasma"}));
  // Names only: nothing of where a server lives or what it runs.
  EXPECT_EQ(recusas[0].dump().find("npx"), std::string::npos);
  EXPECT_EQ(recusas[0].dump().find("exemplo.com"), std::string::npos);

  // Only a command server asked for: nothing is pinned.
  ajustar(conversa, std::vector<std::string>{"shell"});
  EXPECT_TRUE(cravados().empty());
}

TEST_F(McpsDaSala, OutraOrdemNaoMudaNadaEUmaListaVaziaLimpa) {
  ajustar(conversa, std::vector<std::string>{"docs", "agenda"});
  ASSERT_EQ(cravados(), (std::vector<std::string>{"agenda", "docs"}));
  contarAvisos();
  ajustar(conversa, std::vector<std::string>{"agenda", "docs"});
  EXPECT_EQ(avisos(), 0);
  // No list says nothing about the pins.
  ajustar(conversa, std::nullopt);
  EXPECT_EQ(cravados(), (std::vector<std::string>{"agenda", "docs"}));
  ajustar(conversa, std::vector<std::string>{});
  EXPECT_TRUE(cravados().empty());
  EXPECT_EQ(store->mcpsCravados().count(conversa), 0u);
  EXPECT_GT(avisos(), 0);
}

TEST_F(McpsDaSala, UmaConversaDeOutraContaLocalFicaComoEstava) {
  Conversation outra(zerezi::NucleoDoEstado::newId(), " Outra@Exemplo.com ", "p1", "m1", "Alheia", 1000, 1000);
  base::rodar(db->upsertConversation(outra));
  base::rodar(store->setMcpsPorConversa({{outra.id(), {"docs"}}}));
  const Conversation antes = lida(outra.id());
  contarAvisos();
  ajustar(outra.id(), std::vector<std::string>{"docs"}, "zerezi-sala", "high", "on");
  EXPECT_EQ(lida(outra.id()), antes);
  EXPECT_EQ(store->mcpsCravados().count(outra.id()), 0u);
  EXPECT_EQ(avisos(), 0);

  // The same account in another case and with blanks is this one.
  Conversation minha(zerezi::NucleoDoEstado::newId(), " ANA@exemplo.com", "p1", "m1", "Minha", 1000, 1000);
  base::rodar(db->upsertConversation(minha));
  ajustar(minha.id(), std::nullopt, std::nullopt, std::nullopt, "off");
  EXPECT_EQ(lida(minha.id()).webMode, "off");
}

} // namespace
} // namespace teste
