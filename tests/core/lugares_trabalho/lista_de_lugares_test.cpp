#include "core/lugares_trabalho/lista_de_lugares.hpp"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "core/projetos/diario_de_conexoes.hpp"
#include "core/terminal/terminal.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/conversation.hpp"
#include "tests/comum/estado_teste.hpp"

namespace zerezi {
namespace {

using nlohmann::json;

Projeto sshEm(std::string nome, std::string usuario, std::string host, int porta = 22) {
  Projeto p;
  p.nome = std::move(nome);
  p.onde = OndeMora::ssh;
  p.usuario = std::move(usuario);
  p.host = std::move(host);
  p.porta = porta;
  p.caminho = "/srv";
  return p;
}

Projeto localEm(std::string nome, std::string caminho, std::string dono) {
  Projeto p;
  p.nome = std::move(nome);
  p.caminho = std::move(caminho);
  p.dono = std::move(dono);
  return p;
}

Conversation conversa(std::string id, std::string projeto, std::int64_t atualizada) {
  Conversation c(std::move(id), "", "prov", "modelo", "t", 1, atualizada);
  c.projeto = std::move(projeto);
  return c;
}

// The list over the real registry, terminals and journal of a fresh state.
class ListaDeLugaresTest : public teste::EstadoTeste {
protected:
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    reg().usar(*store);
    DiarioDeConexoes::instance().configurar([] { return std::string("conta"); }, nullptr, nullptr);
  }
  void TearDown() override {
    base::rodar(Terminais::instance().fecharTodos());
    DiarioDeConexoes::instance().configurar(nullptr, nullptr, nullptr);
    teste::EstadoTeste::TearDown();
  }
  static Projetos& reg() { return Projetos::instance(); }

  FontesDosLugares fontes() {
    FontesDosLugares f;
    f.projetos = &reg();
    f.store = store.get();
    f.conversas = &conversas;
    f.terminais = &Terminais::instance();
    f.diario = &DiarioDeConexoes::instance();
    f.nomeDoAparelho = Projetos::esteAparelho();
    f.missoes = missoes;
    f.salas = salas;
    f.estadoDosPcs = estadoDosPcs;
    f.sessoes = &sessoes;
    return f;
  }
  std::vector<LugarDeTrabalho> montar() {
    lista = std::make_unique<ListaDeLugares>(fontes());
    return lista->lugares();
  }
  static const LugarDeTrabalho* achar(const std::vector<LugarDeTrabalho>& l, const std::string& titulo) {
    for (const auto& x : l)
      if (x.titulo == titulo) return &x;
    return nullptr;
  }
  std::vector<Conversation> conversas;
  std::vector<MissaoNoLugar> missoes;
  std::vector<SalaNoPcCompartilhado> salas;
  std::map<std::string, EstadoDoLugar> estadoDosPcs;
  json sessoes = json::object();
  std::unique_ptr<ListaDeLugares> lista;
};

TEST_F(ListaDeLugaresTest, RegistryProjectsAppearOnceUnlessDeletedSinceTheirLastCataloguing) {
  auto recente = localEm("app", "/a", Projetos::esteAparelho());
  recente.apelido = "  App recente ";
  reg().recentes = {recente, localEm("apagado", "/b", Projetos::esteAparelho()), localEm("voltou", "/c", Projetos::esteAparelho())};
  reg().conhecidos = {{"app", localEm("app", "/a", Projetos::esteAparelho())}, {"so-conhecido", localEm("so-conhecido", "/d", "")}};
  base::rodar(store->setProjetosApagados({{"apagado", 100}, {"voltou", 100}}));
  base::rodar(store->setProjetosEm({{"apagado", 100}, {"voltou", 200}}));

  const auto l = montar();
  std::vector<std::string> titulos;
  for (const auto& x : l) titulos.push_back(x.titulo);
  EXPECT_EQ(titulos, (std::vector<std::string>{"App recente", "voltou", "so-conhecido"}));
  EXPECT_EQ(l[0].id, "projeto:" + recente.identidadeNoCatalogo());
  EXPECT_EQ(lista->projetosDoLugar().at(l[0].id).apelido, recente.apelido);
  EXPECT_EQ(l[1].ultimaAtividade, 200000); // catalogued at 200 s
  EXPECT_EQ(l[0].dono, "Este computador");
  EXPECT_EQ(l[2].dono, "Este aparelho");
  for (const auto& x : l) {
    EXPECT_EQ(x.tipo, TipoDeLugar::projeto) << x.titulo;
    EXPECT_EQ(x.estado, EstadoDoLugar::desconhecido) << x.titulo;
    EXPECT_FALSE(x.desde) << x.titulo;
  }
}

TEST_F(ListaDeLugaresTest, SshStateFollowsTheTerminalThenTheCloudSession) {
  // A connected terminal is covered against a real server (lugares_ssh_test).
  auto falhou = sshEm("falhou", "bob", "h2", 2222);
  auto parado = sshEm("parado", "bob", "h3");
  auto nuvemSemSessao = sshEm("nuvem-sem", "bob", "n1");
  auto nuvemLigada = sshEm("nuvem-ligada", "bob", "n2");
  auto nuvemConectando = sshEm("nuvem-conectando", "bob", "n3");
  auto nuvemComErro = sshEm("nuvem-erro", "bob", "n4", 2200);
  for (auto* p : {&nuvemSemSessao, &nuvemLigada, &nuvemConectando, &nuvemComErro}) p->dono = "zerezi";
  reg().recentes = {falhou, parado, nuvemSemSessao, nuvemLigada, nuvemConectando, nuvemComErro};
  auto sessao = [](const Projeto& p, json extra) {
    json s = {{"conexao_id", "c-" + p.nome}, {"host", " " + p.host + " "}, {"usuario", p.usuario}, {"porta", p.porta}};
    s.update(extra);
    return s;
  };
  // By vault reference, by name and by endpoint: each key is looked up.
  sessoes[nuvemLigada.referenciaCofreSsh()] = sessao(nuvemLigada, {{"estado", "ligada"}});
  sessoes[nuvemConectando.nome] = sessao(nuvemConectando, {{"estado", "conectando"}});
  sessoes["endpoint:bob@n4:2200"] = sessao(nuvemComErro, {{"estado", "desligada"}, {"erro", "sem cota"}});
  base::rodar(store->writeSshLastConnection("h3", 22, "bob", 5000));
  DiarioDeConexoes::instance().anotar({ListaDeLugares::destino(falhou), EventoDeConexao::erro, 7000,
                                       FalhaDeConexao::rede, {}, {}},
                                      "conta");
  DiarioDeConexoes::instance().anotar({ListaDeLugares::destino(nuvemLigada), EventoDeConexao::conectou, 8000, {}, {}, {}},
                                      "conta");
  auto& t = Terminais::instance().de("c2");
  t.servidor = Servidor{falhou.nome, falhou.host, falhou.porta, falhou.usuario, std::nullopt};
  t.registrarFalha("Conexão recusada", TipoDaFalhaSsh::passageira);
  EXPECT_EQ(ListaDeLugares(fontes()).terminalDe(falhou), &t);

  const auto l = montar();
  struct Caso {
    const char* titulo;
    EstadoDoLugar estado;
    const char* detalhe;
  } casos[] = {
      {"falhou", EstadoDoLugar::erro, "bob@h2:2222"},
      {"parado", EstadoDoLugar::desconectado, "bob@h3"},
      {"nuvem-sem", EstadoDoLugar::desconhecido, "bob@n1"},
      {"nuvem-ligada", EstadoDoLugar::conectado, "bob@n2"},
      {"nuvem-conectando", EstadoDoLugar::conectando, "bob@n3"},
      {"nuvem-erro", EstadoDoLugar::erro, "bob@n4:2200"},
  };
  for (const auto& c : casos) {
    const auto* x = achar(l, c.titulo);
    ASSERT_TRUE(x) << c.titulo;
    EXPECT_EQ(x->tipo, TipoDeLugar::ssh) << c.titulo;
    EXPECT_EQ(x->estado, c.estado) << c.titulo;
    EXPECT_EQ(x->detalhe, c.detalhe) << c.titulo;
  }
  // Since when: the journal for an ordinary server, nothing for a cloud one;
  // the stored last connection only counts as activity.
  EXPECT_EQ(achar(l, "falhou")->desde, 7000);
  EXPECT_EQ(achar(l, "falhou")->ultimaAtividade, 7000);
  EXPECT_FALSE(achar(l, "parado")->desde);
  EXPECT_EQ(achar(l, "parado")->ultimaAtividade, 5000);
  EXPECT_FALSE(achar(l, "nuvem-ligada")->desde);
  EXPECT_EQ(achar(l, "nuvem-ligada")->ultimaAtividade, 8000);
  EXPECT_EQ(achar(l, "nuvem-ligada")->dono, "Nuvem do Zerezi");
  EXPECT_EQ(lista->sessaoDe(nuvemLigada), &sessoes[nuvemLigada.referenciaCofreSsh()]);
}

TEST_F(ListaDeLugaresTest, ACloudReferenceHeldByAnotherDestinationGivesNoSession) {
  auto p = sshEm("nuvem", "bob", "n1");
  p.dono = "zerezi";
  reg().recentes = {p};
  sessoes["nuvem"] = {{"conexao_id", "x"}, {"host", "outro"}, {"usuario", "bob"}, {"porta", 22}, {"estado", "ligada"}};
  sessoes["endpoint:bob@n1:22"] = {{"conexao_id", "y"}, {"host", "n1"}, {"usuario", "bob"}, {"porta", 22}, {"estado", "ligada"}};
  const auto l = montar();
  EXPECT_TRUE(lista->referenciaAmbigua(p));
  EXPECT_EQ(lista->sessaoDe(p), nullptr);
  EXPECT_EQ(l.at(0).estado, EstadoDoLugar::desconhecido);
}

TEST_F(ListaDeLugaresTest, ConversationsAndMissionsCountOnlyForAProjectWithAUniqueName) {
  auto app = localEm("app", "/a", Projetos::esteAparelho());
  reg().recentes = {app, localEm("dup", "/d1", Projetos::esteAparelho()), localEm("dup", "/d2", Projetos::esteAparelho())};
  conversas = {conversa("c1", "app", 300), conversa("c2", "app", 900), conversa("c3", "dup", 50),
               conversa("c4", "Notas", 70), conversa("c5", "", 10)};
  missoes = {{"c1", app.identidadeEstavel()}, {"c2", "legado:app"}, {"c2", ""}, {"c1", "outro"},
             {"c3", ""},  {"c4", ""},                        {"c9", ""}};
  base::rodar(store->setPastas({"Notas", "app", "Vazia"}));

  const auto l = montar();
  ASSERT_EQ(l.size(), 5u);
  EXPECT_EQ(l[0].conversas, 2);
  EXPECT_EQ(l[0].tarefas, 3);
  EXPECT_EQ(l[0].ultimaAtividade, 900);
  ASSERT_EQ(lista->chatsDe(app).size(), 2u);
  EXPECT_EQ(lista->chatsDe(app).front()->id(), "c2");
  for (int i : {1, 2}) {
    EXPECT_EQ(l[i].titulo, "dup");
    EXPECT_EQ(l[i].conversas, 0);
    EXPECT_EQ(l[i].tarefas, 0);
  }
  // Folders: none for the project's name; the others with their conversations.
  EXPECT_EQ(l[3].id, "pasta:Notas");
  EXPECT_EQ(l[3].tipo, TipoDeLugar::pasta);
  EXPECT_EQ(l[3].detalhe, "Pasta de conversas");
  EXPECT_EQ(l[3].conversas, 1);
  EXPECT_EQ(l[3].tarefas, 1);
  EXPECT_EQ(l[3].ultimaAtividade, 70);
  EXPECT_EQ(l[3].dono, "");
  EXPECT_EQ(l[4].id, "pasta:Vazia");
  EXPECT_FALSE(l[4].ultimaAtividade);
  EXPECT_EQ(lista->pastasDoLugar().at("pasta:Notas"), "Notas");
}

TEST_F(ListaDeLugaresTest, TeamComputersAndOtherDevicesFoldersAreShared) {
  reg().recentes = {localEm("do-outro", "/x", "notebook-da-ana"), localEm("windows", "C:\\proj", ""),
                    localEm("aqui", "/y", "")};
  Projeto rede;
  rede.nome = "na-rede";
  rede.onde = OndeMora::rede;
  rede.caminho = "/compartilhada";
  rede.dono = "desktop-do-rui";
  reg().recentes.push_back(rede);
  const std::string a(32, 'a');
  const std::string b(32, 'b');
  const std::string c(32, 'c');
  salas = {{a, "sala 1", "e1", "pc1", "Ana", 100}, {b, "sala 2", "e2", "pc9", "Rui", 0}, {c, "sala 3", "e1", "pc1", "Ana", 400}};
  estadoDosPcs["equipe-pc:e1:pc1"] = EstadoDoLugar::conectado;

  const auto l = montar();
  ASSERT_EQ(l.size(), 6u);
  EXPECT_EQ(l[0].tipo, TipoDeLugar::compartilhada);
  EXPECT_EQ(l[0].dono, "notebook-da-ana");
  EXPECT_EQ(l[1].tipo, TipoDeLugar::compartilhada); // a path this platform cannot use
  EXPECT_EQ(l[2].tipo, TipoDeLugar::projeto);
  EXPECT_EQ(l[3].tipo, TipoDeLugar::compartilhada);
  EXPECT_EQ(l[3].detalhe, "/compartilhada");
  EXPECT_EQ(l[4].id, "equipe-pc:e1:pc1");
  EXPECT_EQ(l[4].titulo, "PC de Ana");
  EXPECT_EQ(l[4].detalhe, "IA compartilhada pela equipe");
  EXPECT_EQ(l[4].conversas, 2);
  EXPECT_EQ(l[4].ultimaAtividade, 400000);
  EXPECT_EQ(l[4].estado, EstadoDoLugar::conectado);
  EXPECT_EQ(l[4].dono, "Ana");
  EXPECT_EQ(l[5].id, "equipe-pc:e2:pc9");
  EXPECT_EQ(l[5].estado, EstadoDoLugar::desconhecido);
  EXPECT_FALSE(l[5].ultimaAtividade);
}

} // namespace
} // namespace zerezi
