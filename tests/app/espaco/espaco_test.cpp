// The workspace merge with the account's copy: folders, projects, marks,
// folder order, and when the merged result is written back.
#include <gtest/gtest.h>

#include <chrono>

#include <nlohmann/json.hpp>

#include "app/estado/familias/espaco_da_conta.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "base/fluxo.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/app/operacoes/apoio.hpp"

namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using zerezi::Conversation;
using zerezi::OndeMora;
using zerezi::Projeto;
using zerezi::Projetos;

class EspacoTest : public teste::ComServico {
protected:
  void SetUp() override {
    ComServico::SetUp();
    Projetos::instance().usar(*store);
  }

  // The account's copy as GET answers it; every PUT is answered {}.
  void contaCom(const json& copia, std::chrono::milliseconds atraso = 0ms) {
    servico.responder("GET", "/zu/espaco", fakes::RespostaDoServico{200, copia.dump(), {}, atraso});
    servico.responder("PUT", "/zu/espaco", responde(200, json::object()));
  }

  std::vector<json> escritas() const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == "PUT" && p.caminho == "/zu/espaco") r.push_back(json::parse(p.corpo));
    return r;
  }

  void sincronizar() { base::rodar(espacoDaConta(*estado).sincronizarEspaco()); }

  Conversation conversa(const std::string& projeto, std::int64_t segundos, bool zu = false) {
    auto c = gravarConversaComMensagem("c", segundos * 1000, projeto);
    c.zu = zu;
    base::rodar(db->upsertConversation(c));
    return c;
  }
  Conversation ler(const Conversation& c) { return *base::rodar(db->getConversation(c.id())); }

  static Projeto local(const std::string& nome, const std::string& caminho, const std::string& dono) {
    Projeto p;
    p.nome = nome;
    p.caminho = caminho;
    p.dono = dono;
    return p;
  }
  const Projeto* recente(const std::string& nome) const {
    for (const auto& p : Projetos::instance().recentes)
      if (p.nome == nome) return &p;
    return nullptr;
  }
};

TEST_F(EspacoTest, WithoutAnAccountNothingIsAsked) {
  sincronizar();
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(EspacoTest, AFolderDeletedElsewhereReturnsOnlyWhenCreatedHereAfterTheDeletion) {
  entrarNaConta();
  base::rodar(store->setPastas({"velha", "nova", "empate"}));
  base::rodar(store->setPastasEm({{"velha", 90}, {"nova", 101}, {"empate", 100}}));
  contaCom({{"revisao", 4},
            {"pastas", {"  ", "doServidor"}},
            {"pastas_em", {{"doServidor", 50}, {"nova", 20}}},
            {"pastas_apagadas", {{"velha", 100}, {"nova", 100}, {"empate", 100}}}});
  sincronizar();

  EXPECT_EQ(store->pastas(), (std::vector<std::string>{"doServidor", "nova"}));
  EXPECT_EQ(store->pastasEm(), (std::map<std::string, std::int64_t>{
                                   {"velha", 90}, {"nova", 101}, {"empate", 100}, {"doServidor", 50}}));
  EXPECT_EQ(store->pastasApagadas().at("nova"), 100);
  auto e = escritas();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_EQ(e[0]["pastas"], json({"doServidor", "nova"}));
  EXPECT_EQ(e[0]["pastas_em"]["nova"], 101);
  EXPECT_EQ(e[0]["pastas_apagadas"]["nova"], 100);
}

TEST_F(EspacoTest, ACopyWithoutRevisionIsWrittenBackAndAnEqualOneIsNot) {
  entrarNaConta();
  // The account keeps what was written and answers it with a revision.
  auto guardado = std::make_shared<json>(json::object());
  servico.responder("GET", "/zu/espaco", [guardado](const fakes::PedidoAoServico&) {
    return fakes::RespostaDoServico{200, guardado->dump()};
  });
  servico.responder("PUT", "/zu/espaco", [guardado](const fakes::PedidoAoServico& p) {
    *guardado = json::parse(p.corpo);
    (*guardado)["revisao"] = 1;
    return fakes::RespostaDoServico{200, "{}"};
  });
  base::rodar(store->setPastas({"P"}));
  base::rodar(store->setPastasEm({{"P", 5}}));
  sincronizar();
  auto e = escritas();
  ASSERT_EQ(e.size(), 1u);
  EXPECT_FALSE(e[0].contains("chats")) << "no local conversations";
  EXPECT_FALSE(e[0].contains("ordem_pastas")) << "no local order time";
  EXPECT_FALSE(e[0].contains("ordem_pastas_em"));

  const auto antes = servico.pedidos().size();
  sincronizar();
  ASSERT_EQ(servico.pedidos().size(), antes + 1);
  EXPECT_EQ(servico.pedidos().back().metodo, "GET");
}

TEST_F(EspacoTest, MarksMergeByTimeAndAZuMarkIsNeverDropped) {
  entrarNaConta();
  struct Caso {
    const char* nome;
    std::string projeto;
    std::int64_t em;
    bool zu;
    std::optional<json> doServidor;
    std::string projetoDepois;
    bool zuDepois;
    bool codigoDepois;
  };
  const std::vector<Caso> casos = {
      {"moved elsewhere later", "A", 100, false, json{{"pasta", "B"}, {"em", 200}}, "B", false, true},
      {"moved elsewhere earlier", "A", 300, false, json{{"pasta", "B"}, {"em", 200}}, "A", false, true},
      {"same time, only here in a folder", "A", 200, false, json{{"pasta", ""}, {"em", 200}}, "A", false, true},
      {"zu here, server newer", "A", 100, true, json{{"pasta", "A"}, {"em", 200}, {"codigo", true}}, "A", true, false},
      {"zu on the server, here newer", "", 100, false, json{{"pasta", ""}, {"em", 50}, {"zu", true}}, "", true, false},
      {"a project outside zu, no server mark", "P", 100, false, std::nullopt, "P", false, true},
  };
  json chats = json::object();
  std::vector<Conversation> locais;
  for (const auto& c : casos) {
    locais.push_back(conversa(c.projeto, c.em, c.zu));
    if (c.doServidor) chats[locais.back().id()] = *c.doServidor;
  }
  contaCom({{"revisao", 2}, {"chats", chats}});
  sincronizar();

  auto e = escritas();
  ASSERT_EQ(e.size(), 1u);
  for (std::size_t i = 0; i < casos.size(); ++i) {
    SCOPED_TRACE(casos[i].nome);
    auto c = ler(locais[i]);
    EXPECT_EQ(c.projeto, casos[i].projetoDepois);
    EXPECT_EQ(c.zu, casos[i].zuDepois);
    EXPECT_EQ(c.codigo, casos[i].codigoDepois);
    EXPECT_EQ(c.updatedAt, locais[i].updatedAt);
    const auto& m = e[0]["chats"][c.id()];
    EXPECT_EQ(m["pasta"], casos[i].projetoDepois);
    EXPECT_EQ(m.value("zu", false), casos[i].zuDepois);
    EXPECT_EQ(m.value("codigo", false), casos[i].codigoDepois);
    EXPECT_EQ(espacoDaConta(*estado).conversasZuDoEspaco.count(c.id()) > 0, casos[i].zuDepois);
    if (casos[i].projetoDepois.empty()) {
      EXPECT_FALSE(projetosDasConversas(*estado).projetosDoEspaco.count(c.id()));
    } else {
      EXPECT_EQ(projetosDasConversas(*estado).projetosDoEspaco[c.id()], casos[i].projetoDepois);
      EXPECT_TRUE(projetosDasConversas(*estado).nomesDoEspaco.count(casos[i].projetoDepois));
    }
  }
  // The earlier move sends the local mark back, with its own time.
  EXPECT_EQ(e[0]["chats"][locais[1].id()]["em"], 300);
}

TEST_F(EspacoTest, AConversationWithAServerIdIsMarkedUnderThatId) {
  entrarNaConta();
  auto c = gravarConversaComMensagem("r", 1000);
  c.remoteId = "srv-7";
  base::rodar(db->upsertConversation(c));
  contaCom({{"revisao", 1}, {"chats", {{"srv-7", {{"pasta", "Trabalho"}, {"em", 999999}}}}}});
  sincronizar();
  EXPECT_EQ(ler(c).projeto, "Trabalho");
  EXPECT_EQ(projetosDasConversas(*estado).projetosDoEspaco["srv-7"], "Trabalho");
}

TEST_F(EspacoTest, ProjectsFollowTheirOwnerAndPlace) {
  entrarNaConta();
  const auto& aqui = Projetos::esteAparelho();
  Projeto ssh;
  ssh.nome = "servidor";
  ssh.onde = OndeMora::ssh;
  ssh.host = "h.example";
  ssh.usuario = "ana";
  ssh.caminho = "/srv/app";
  auto legado = local("legado", "/home/ana/legado", "");
  legado.pastaEstado = zerezi::EstadoDaPasta{1000, std::nullopt};
  auto deOutro = local("deOutro", "/home/ana/x", "outro-pc");
  auto verificar = local("verificar", "/home/ana/v", "outro-pc");
  verificar.pastaEstado = zerezi::EstadoDaPasta{1000, std::nullopt};
  auto meu = local("meu", "/home/ana/meu", aqui);
  auto windows = local("windows", "C:\\obra", "");
  Projetos::instance().recentes = {ssh, legado, deOutro, verificar, meu, windows, local("morto", "/m", aqui)};
  base::rodar(store->setProjetosEm({{"deOutro", 10}, {"morto", 50}, {"windows", 10}}));

  auto sshNoServidor = ssh;
  sshNoServidor.host = "outro.example";
  auto deOutroNoServidor = local("deOutro", "/home/ana/movido", "outro-pc");
  auto verificadoNoServidor = verificar;
  verificadoNoServidor.pastaEstado = zerezi::EstadoDaPasta{5000, 4000};
  auto meuNoServidor = local("meu", "/outro/caminho", aqui);
  auto windowsNoServidor = local("windows", "D:\\novo", "");
  contaCom({{"revisao", 9},
            {"projetos",
             {sshNoServidor.toSyncJson(), deOutroNoServidor.toSyncJson(), verificadoNoServidor.toSyncJson(),
              meuNoServidor.toSyncJson(), windowsNoServidor.toSyncJson(), local("novo", "/n", "pc3").toSyncJson(),
              local("morto", "/m", aqui).toSyncJson(), "não é objeto"}},
            {"projetos_em", {{"deOutro", 20}, {"windows", 20}}},
            {"projetos_apagados", {{"morto", 100}}}});
  sincronizar();

  ASSERT_TRUE(recente("servidor"));
  EXPECT_EQ(recente("servidor")->host, "h.example") << "an SSH project here is never replaced";
  ASSERT_TRUE(recente("legado"));
  EXPECT_EQ(recente("legado")->dono, aqui) << "a legacy local project is stamped with this device";
  EXPECT_EQ(recente("deOutro")->caminho, "/home/ana/movido") << "same owner, later on the server";
  ASSERT_TRUE(recente("verificar")->pastaEstado);
  EXPECT_EQ(recente("verificar")->pastaEstado->verificadaEm, 5000);
  EXPECT_EQ(recente("verificar")->pastaEstado->ausenteDesde, 4000);
  EXPECT_EQ(recente("meu")->caminho, "/home/ana/meu") << "this device's project stays";
  EXPECT_EQ(recente("windows")->caminho, "D:\\novo") << "an ownerless Windows path is not this device's";
  ASSERT_TRUE(recente("novo"));
  EXPECT_FALSE(recente("morto"));

  auto e = escritas();
  ASSERT_EQ(e.size(), 1u);
  std::map<std::string, json> enviados;
  for (const auto& p : e[0]["projetos"]) enviados[p["nome"]] = p;
  EXPECT_EQ(enviados.size(), 7u);
  EXPECT_EQ(enviados["legado"]["dono"], aqui);
  EXPECT_EQ(enviados["servidor"]["host"], "h.example");
  EXPECT_EQ(e[0]["projetos_apagados"]["morto"], 100);
}

TEST_F(EspacoTest, ANewerServerFolderOrderIsTakenAndAnOlderOneIsNot) {
  entrarNaConta();
  base::rodar(store->setOrdemPastas({"a", "b"}));
  base::rodar(store->setOrdemPastasEm(10));
  contaCom({{"revisao", 3}, {"ordem_pastas", {"b", "a"}}, {"ordem_pastas_em", 20}});
  sincronizar();
  EXPECT_EQ(store->ordemPastas(), (std::vector<std::string>{"b", "a"}));
  EXPECT_EQ(store->ordemPastasEm(), 20);
  ASSERT_EQ(escritas().size(), 1u);
  EXPECT_EQ(escritas()[0]["ordem_pastas"], json({"b", "a"}));

  servico.esquecerPedidos();
  contaCom({{"revisao", 4}, {"ordem_pastas", {"c"}}, {"ordem_pastas_em", 15}});
  sincronizar();
  EXPECT_EQ(store->ordemPastas(), (std::vector<std::string>{"b", "a"}));
}

TEST_F(EspacoTest, AFailedFetchStoresNothingAndDoesNotReachTheCaller) {
  entrarNaConta();
  base::rodar(store->setPastas({"P"}));
  servico.responder("GET", "/zu/espaco", responde(500, {{"error", {{"message", "fora"}}}}));
  EXPECT_NO_THROW(sincronizar());
  EXPECT_TRUE(escritas().empty());
  EXPECT_EQ(store->pastas(), std::vector<std::string>{"P"});
}

TEST_F(EspacoTest, ThreeRequestsDuringARunMakeOneMoreRun) {
  entrarNaConta();
  contaCom({{"revisao", 1}}, 50ms);
  base::EscopoDeTarefas escopo;
  for (int i = 0; i < 3; ++i) escopo.disparar(espacoDaConta(*estado).sincronizarEspaco(), "espaço");
  sincronizar();
  while (escopo.emAndamento() > 0) base::rodar([]() -> base::Tarefa<void> { co_await base::esperar(5ms); }());
  int gets = 0;
  for (const auto& p : servico.pedidos()) gets += p.metodo == "GET";
  EXPECT_EQ(gets, 2);
}

} // namespace
