#include <set>

#include "core/tarefas/tarefas.hpp"
#include "tests/core/pasta_rede/apoio_servidor_de_pasta.hpp"

using namespace zerezi;
using teste::ServidorDePastaTeste;
namespace fs = std::filesystem;

namespace {

class Referencias : public ServidorDePastaTeste {
protected:
  void SetUp() override {
    ServidorDePastaTeste::SetUp();
    fs::create_directories(em("proj/src"));
    for (const char* f : {"proj/src/a.txt", "proj/.env", "proj/id_rsa", "proj/cert.pem", "proj/leia.md"})
      escrever(f, "conteudo");
    fs::create_symlink(em("proj/leia.md"), em("proj/atalho.md"));
    fs::create_directory_symlink(fora, em("proj-fora"));
    chave = pareado();
  }
  // The failure text of a reference operation, or "ok".
  template <typename T>
  std::string falha(base::Tarefa<T> operacao) {
    try {
      base::rodar(std::move(operacao));
      return "ok";
    } catch (const ErroDeReferencia& e) {
      return e.what();
    }
  }
  std::string chave;
};

TEST_F(Referencias, ALeituraRecusaNomesDeSegredoLinksParaForaEExcessos) {
  auto& s = servidor();
  const std::string proj = em("proj");
  struct Caso {
    std::string arquivo, raizRef;
    std::int64_t limite;
    const char* esperado;
  };
  escrever("proj/dez.txt", std::string(10, 'x'));
  const Caso casos[] = {
      {em("proj/.env"), proj, 100, "reference_outside_project"},
      {em("proj/id_rsa"), proj, 100, "reference_outside_project"},
      {em("proj/cert.pem"), proj, 100, "reference_outside_project"},
      {em("proj/src/a.txt"), em("proj/src/../.."), 100, "ok"},
      {em("proj/src/a.txt"), em("proj/src"), 100, "ok"},
      {em("proj/leia.md"), em("proj/src"), 100, "reference_outside_project"},
      {em("proj-fora/segredo.txt"), em("proj-fora"), 100, "reference_outside_project"},
      {em("proj/src/a.txt"), em("../fora"), 100, "reference_outside_project"},
      {em("proj/src"), proj, 100, "reference_too_large"},
      {em("proj/dez.txt"), proj, 10, "ok"},
      {em("proj/dez.txt"), proj, 9, "reference_too_large"},
  };
  for (const auto& c : casos)
    EXPECT_EQ(falha(s.lerReferenciaLimitada(c.arquivo, c.raizRef, c.limite)), c.esperado)
        << c.arquivo << " em " << c.raizRef << " até " << c.limite;
  EXPECT_EQ(base::rodar(s.lerReferenciaLimitada(em("proj/atalho.md"), proj, 100)),
            std::vector<std::uint8_t>({'c', 'o', 'n', 't', 'e', 'u', 'd', 'o'}));
}

TEST_F(Referencias, ALeituraPercebeOArquivoQueMudouNoMeio) {
  servidor().depoisDeLerReferencia = [](const std::string& arquivo) { teste::escreverArquivo(arquivo, "maior agora"); };
  EXPECT_EQ(falha(servidor().lerReferenciaLimitada(em("proj/src/a.txt"), em("proj"), 100)), "reference_changed");
  servidor().depoisDeLerReferencia = [this](const std::string&) {
    fs::rename(em("proj/src"), em("proj/src2"));
    fs::create_directory_symlink(em("proj/src2"), em("proj/src"));
  };
  EXPECT_EQ(falha(servidor().lerReferenciaLimitada(em("proj/src/a.txt"), em("proj"), 100)), "reference_changed");
}

TEST_F(Referencias, AListagemDeixaDeForaLinksESegredosEParaNoLimite) {
  for (int i = 0; i < 12; ++i) escrever("muitos/" + std::to_string(i) + ".txt", "12345");
  auto itens = base::rodar(servidor().listarReferenciaLimitada(em("muitos"), em("muitos"), 7));
  EXPECT_EQ(itens.size(), 7u);
  for (const auto& i : itens) {
    EXPECT_EQ(i.tamanho, 5);
    EXPECT_EQ(i.caminho, servidor().raiz() + "/muitos/" + i.nome);
  }

  std::set<std::string> nomes;
  for (const auto& i : base::rodar(servidor().listarReferenciaLimitada(em("proj"), em("proj"), 400)))
    nomes.insert(i.nome);
  EXPECT_EQ(nomes, (std::set<std::string>{"src", "leia.md"}));
  EXPECT_EQ(falha(servidor().listarReferenciaLimitada(em("proj-fora"), em("proj-fora"), 10)),
            "reference_outside_project");
  fs::create_directories(em("proj/node_modules/x"));
  EXPECT_EQ(falha(servidor().listarReferenciaLimitada(em("proj/node_modules"), em("proj"), 10)),
            "reference_outside_project");
}

TEST_F(Referencias, NoFioOsLimitesSaoConferidosEAsRespostasMarcadas) {
  struct Caso {
    std::string consulta;
    int status;
  };
  const std::string ref = q(em("proj"));
  const Caso casos[] = {
      {"/listar?c=proj&reference_max_items=0&reference_root=" + ref, 400},
      {"/listar?c=proj&reference_max_items=401&reference_root=" + ref, 400},
      {"/listar?c=proj&reference_max_items=dez&reference_root=" + ref, 400},
      {"/listar?c=proj&reference_max_items=10", 400},
      {"/listar?c=proj&reference_max_items=10&reference_root=", 400},
      {"/ler?c=proj/leia.md&reference_max=0&reference_root=" + ref, 400},
      {"/ler?c=proj/leia.md&reference_max=409601&reference_root=" + ref, 400},
      {"/ler?c=proj/leia.md&reference_max=100", 400},
      {"/ler?c=proj/.env&reference_max=100&reference_root=" + ref, 500},
      {"/ler?c=proj/leia.md&reference_max=409600&reference_root=" + ref, 200},
      {"/listar?c=proj&reference_max_items=400&reference_root=" + ref, 200},
      {"/listar?c=../fora&reference_max_items=400&reference_root=" + ref, 403},
  };
  for (const auto& c : casos) EXPECT_EQ(pedir("GET", c.consulta, chave).status, c.status) << c.consulta;

  gchar* hash = g_compute_checksum_for_string(G_CHECKSUM_SHA256, em("proj").c_str(), -1);
  auto l = pedir("GET", "/ler?c=proj/leia.md&reference_max=100&reference_root=" + ref, chave);
  EXPECT_EQ(l.corpo, "conteudo");
  EXPECT_EQ(l.cabecalhos["content-type"], "application/octet-stream");
  EXPECT_EQ(l.cabecalhos["x-zerezi-reference-checked"], "1");
  EXPECT_EQ(l.cabecalhos["x-zerezi-reference-root"], hash);
  auto lista = pedir("GET", "/listar?c=proj&reference_max_items=400&reference_root=" + ref, chave);
  EXPECT_EQ(lista.cabecalhos["x-zerezi-reference-root"], hash);
  EXPECT_EQ(lista.json().at("itens").size(), 2u);
  g_free(hash);
  // The plain forms carry no marks.
  EXPECT_EQ(pedir("GET", "/ler?c=proj/leia.md", chave).cabecalhos.count("x-zerezi-reference-checked"), 0u);
}

// ---- task snapshot ----

class RetratoDasTarefas : public ServidorDePastaTeste {
protected:
  void SetUp() override {
    ServidorDePastaTeste::SetUp();
    base::rodar(Store::instance().setContaLocal("pessoa@exemplo.com"));
    base::rodar(Store::instance().setCompartilharMetricasCodigo(true));
    fs::create_directories(em("app"));
    guardadas_ = Tarefas::instance().lista;
    Tarefas::instance().lista.clear();
    chave = pareado();
  }
  void TearDown() override {
    Tarefas::instance().lista = guardadas_;
    base::rodar(Store::instance().setCompartilharMetricasCodigo(false));
    ServidorDePastaTeste::TearDown();
  }
  Tarefa tarefa(const std::string& id, const std::string& pasta, EstadoTarefa estado = EstadoTarefa::rodando) {
    Tarefa t;
    t.id = id;
    t.pasta = pasta;
    t.estado = estado;
    t.dono = Store::instance().chaveDoDonoDasTarefas();
    return t;
  }
  nlohmann::json retrato() {
    auto r = pedir("GET", "/tarefas-recursos", chave);
    EXPECT_EQ(r.status, 200);
    EXPECT_EQ(r.cabecalhos["cache-control"], "no-store");
    return r.json();
  }
  std::vector<std::string> estados(const nlohmann::json& j) {
    std::vector<std::string> r;
    for (const auto& t : j.at("tasks")) r.push_back(t.at("state"));
    return r;
  }
  const nlohmann::json desligado{{"metricsEnabled", false}, {"tasks", nlohmann::json::array()}};
  std::vector<Tarefa> guardadas_;
  std::string chave;
};

TEST_F(RetratoDasTarefas, SoTarefasDeComandoDaPastaEAteQuatro) {
  auto& lista = Tarefas::instance().lista;
  lista.push_back(tarefa("terminada", em("app"), EstadoTarefa::terminou));
  for (int i = 0; i < 5; ++i) lista.push_back(tarefa("r" + std::to_string(i), em("app")));
  auto remota = tarefa("remota", em("app"));
  remota.remoto = true;
  auto agente = tarefa("agente", em("app"));
  agente.agente = true;
  auto deOutraConta = tarefa("outra", em("app"));
  deOutraConta.dono = "alguem-mais";
  lista.insert(lista.begin(), {remota, agente, deOutraConta, tarefa("fora", fora), tarefa("sem-pasta", "")});
  fs::create_directory_symlink(fora, em("link-fora"));
  lista.insert(lista.begin(), tarefa("pelo-link", em("link-fora")));

  auto j = retrato();
  EXPECT_EQ(j.at("metricsEnabled"), true);
  EXPECT_EQ(estados(j), (std::vector<std::string>(4, "rodando")));

  lista.clear();
  lista.push_back(tarefa("pausada", em("app"), EstadoTarefa::pausada));
  lista.push_back(tarefa("falhou", em("app"), EstadoTarefa::falhou));
  lista.push_back(tarefa("rodando", em("app")));
  EXPECT_EQ(estados(retrato()), (std::vector<std::string>{"rodando", "pausada", "falhou"}));

  lista.push_back(tarefa("agora-fora", fora));
  lista.back().pasta = em("app/../../fora");
  EXPECT_EQ(retrato().at("tasks").size(), 3u);
}

TEST_F(RetratoDasTarefas, AmostrasEMissaoNoFormatoDoPainelPareado) {
  auto t = tarefa("t1", em("app"));
  t.conversaId = "conversa-1";
  Tarefas::instance().lista.push_back(t);
  Tarefas::instance().visivel = [](const std::string& id) { return id == "conversa-1"; };
  servidor().amostrasDaTarefa = [](const std::string& id) {
    std::vector<AmostraDeRecursosDaTarefa> r;
    if (id != "t1") return r;
    for (int i = 0; i < 7; ++i) {
      AmostraDeRecursosDaTarefa a;
      a.em = 1000 + i;
      a.cpuPc = 10.5;
      a.memoriaTarefaMb = i == 3 ? -1.0 : 200.0;
      a.discoLivreMb = i == 0 ? std::numeric_limits<double>::infinity() : 50.0;
      r.push_back(a);
    }
    return r;
  };
  servidor().missaoDaConversa = [](const std::string& conversa) -> std::optional<MissaoDaTarefa> {
    if (conversa != "conversa-1") return std::nullopt;
    MissaoDaTarefa m;
    m.estado = "rodando";
    m.ciclo = 3;
    m.concluidas = 2;
    m.total = 5;
    m.custoCentavos = 120;
    for (int i = 0; i < 35; ++i) m.marcos.push_back({100 + i, i, i % 2 == 0});
    return m;
  };
  auto j = retrato();
  ASSERT_EQ(j.at("tasks").size(), 1u);
  const auto& e = j["tasks"][0];
  ASSERT_EQ(e.at("resources").size(), 3u); // positions 0, 3 and 6
  EXPECT_EQ(e["resources"][0], (nlohmann::json{{"at", 1000}, {"cpuPc", 10.5}, {"memoryTaskMb", 200.0}}));
  EXPECT_EQ(e["resources"][1], (nlohmann::json{{"at", 1003}, {"cpuPc", 10.5}, {"freeDiskMb", 50.0}}));
  EXPECT_EQ(e.at("missionState"), "rodando");
  EXPECT_EQ(e.at("cycle"), 3);
  EXPECT_EQ(e.at("completed"), 2);
  EXPECT_EQ(e.at("total"), 5);
  EXPECT_EQ(e.at("costCentavos"), 120);
  ASSERT_EQ(e.at("timeline").size(), 30u);
  EXPECT_EQ(e["timeline"][0], (nlohmann::json{{"at", 105}, {"cycle", 5}, {"checkpoint", false}}));
  EXPECT_EQ(e["timeline"][29].at("at"), 134);

  // A conversation the account does not see tells nothing of its mission.
  Tarefas::instance().visivel = [](const std::string&) { return false; };
  EXPECT_FALSE(retrato()["tasks"][0].contains("missionState"));
  Tarefas::instance().visivel = nullptr;
}

TEST_F(RetratoDasTarefas, DesligadoSemAAjusteOuComOutraConta) {
  Tarefas::instance().lista.push_back(tarefa("t", em("app")));
  ASSERT_EQ(retrato().at("tasks").size(), 1u);
  base::rodar(Store::instance().setCompartilharMetricasCodigo(false));
  EXPECT_EQ(retrato(), desligado);
  base::rodar(Store::instance().setCompartilharMetricasCodigo(true));
  base::rodar(Store::instance().setContaLocal("outra@exemplo.com"));
  EXPECT_EQ(retrato(), desligado);
  EXPECT_EQ(pedir("POST", "/tarefas-recursos", chave).status, 405);
  EXPECT_EQ(pedir("POST", "/tarefas-recursos", chave).cabecalhos["cache-control"], "no-store");
}

} // namespace
