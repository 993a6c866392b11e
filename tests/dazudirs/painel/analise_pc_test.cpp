// The computer analysis on real folders: only names, sizes and times, no
// file opened, no link followed, bounded walks; and the collected text.
#include "dazudirs/analise_pc.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <glib.h>
#include <gtest/gtest.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "core/automacoes/automacoes.hpp"
#include "core/registro_da_tarefa/tarefa.hpp"
#include "dazudirs/registros.hpp"

namespace {

namespace fs = std::filesystem;
using Relogio = std::chrono::system_clock;
using zerezi::AnaliseDoPc;

constexpr std::time_t kMomento = 1709634030; // 2024-03-05T10:20:30 UTC

class AnaliseDoPcTest : public ::testing::Test {
protected:
  void SetUp() override {
    setenv("TZ", "UTC", 1);
    tzset();
    gchar* p = g_dir_make_tmp("analise-XXXXXX", nullptr);
    ASSERT_NE(p, nullptr);
    raiz_ = p;
    g_free(p);
  }
  void TearDown() override {
    // rm walks deep trees folder by folder, as remove_all does not.
    const std::string comando = "chmod -R u+rwx '" + raiz_.string() + "' 2>/dev/null; rm -rf '" + raiz_.string() + "'";
    EXPECT_EQ(std::system(comando.c_str()), 0);
  }

  fs::path arquivo(const fs::path& relativo, std::size_t bytes = 0, std::time_t quando = kMomento) {
    const fs::path p = raiz_ / relativo;
    fs::create_directories(p.parent_path());
    std::ofstream(p) << std::string(bytes, 'x');
    const timespec tempos[2] = {{quando, 0}, {quando, 0}};
    utimensat(AT_FDCWD, p.c_str(), tempos, 0);
    return p;
  }

  // Walks on another thread: a walk that opened the FIFO would hang there.
  std::vector<std::string> listarSemTravar(const fs::path& pasta,
                                           std::optional<Relogio::time_point> desde = std::nullopt) {
    auto f = std::async(std::launch::async, [pasta, desde] { return AnaliseDoPc::_listar(pasta.string(), desde); });
    if (f.wait_for(std::chrono::seconds(20)) != std::future_status::ready) {
      ADD_FAILURE() << "the walk blocked: it opened a file";
      std::abort();
    }
    return f.get();
  }

  fs::path raiz_;
};

TEST_F(AnaliseDoPcTest, ListaNomesTamanhosEHorasSemAbrirArquivoNemSeguirLink) {
  const fs::path pasta = raiz_ / "liberada";
  arquivo("liberada/sub/relatorio.final.pdf", 5);
  arquivo("liberada/sem_extensao", 0);
  arquivo("liberada/.oculto", 2);
  // Unreadable: listing it must not need to open it.
  fs::permissions(arquivo("liberada/tranca.bin", 3), fs::perms::none);
  ASSERT_EQ(mkfifo((pasta / "fila").c_str(), 0600), 0);
  arquivo("fora/segredo.txt", 9);
  arquivo("fora/outro.txt", 9);
  fs::create_directory_symlink(raiz_ / "fora", pasta / "atalho");
  fs::create_symlink(raiz_ / "fora/segredo.txt", pasta / "link.txt");
  fs::create_symlink(raiz_ / "nao-existe", pasta / "quebrado");

  auto linhas = listarSemTravar(pasta);
  std::sort(linhas.begin(), linhas.end());
  const std::vector<std::string> esperadas = {
      ".oculto ·  · 2 bytes · 2024-03-05T10:20:30",
      "relatorio.final.pdf · .pdf · 5 bytes · 2024-03-05T10:20:30",
      "sem_extensao ·  · 0 bytes · 2024-03-05T10:20:30",
      "tranca.bin · .bin · 3 bytes · 2024-03-05T10:20:30",
  };
  EXPECT_EQ(linhas, esperadas);
}

TEST_F(AnaliseDoPcTest, ParaDepoisDeMilEDuzentasEntradasContandoAsPastas) {
  // A chain of folders walks in one order: under the listed folder, 1,189
  // folders, then the leaf's first 11 files are entries 1,190 to 1,200.
  // Made folder by folder from the one above: the whole path is long.
  int fd = open(raiz_.c_str(), O_RDONLY | O_DIRECTORY);
  ASSERT_GE(fd, 0);
  ASSERT_EQ(mkdirat(fd, "a", 0700), 0);
  const int topo = openat(fd, "a", O_RDONLY | O_DIRECTORY);
  close(fd);
  fd = topo;
  for (int i = 1; i < 1190; ++i) {
    ASSERT_EQ(mkdirat(fd, "a", 0700), 0);
    const int filho = openat(fd, "a", O_RDONLY | O_DIRECTORY);
    close(fd);
    fd = filho;
    ASSERT_GE(fd, 0);
  }
  for (int i = 0; i < 20; ++i) close(openat(fd, ("f" + std::to_string(i)).c_str(), O_CREAT | O_WRONLY, 0600));
  close(fd);
  EXPECT_EQ(listarSemTravar(raiz_ / "a").size(), 11u);
}

TEST_F(AnaliseDoPcTest, NoMaximoTrezentasLinhasPorPasta) {
  for (int i = 0; i < 400; ++i) arquivo("muitos/" + std::to_string(i) + ".txt");
  EXPECT_EQ(listarSemTravar(raiz_ / "muitos").size(), AnaliseDoPc::kLinhasPorPasta);
}

TEST_F(AnaliseDoPcTest, DesdeContaOArquivoDoLimiteENaoOUmSegundoMaisVelho) {
  const std::time_t limite = kMomento;
  arquivo("baixados/no_limite.zip", 1, limite);
  arquivo("baixados/antes.zip", 1, limite - 1);
  arquivo("baixados/depois.zip", 1, limite + 60);
  auto linhas = listarSemTravar(raiz_ / "baixados", Relogio::from_time_t(limite));
  std::sort(linhas.begin(), linhas.end());
  ASSERT_EQ(linhas.size(), 2u);
  EXPECT_EQ(linhas[0].rfind("depois.zip", 0), 0u);
  EXPECT_EQ(linhas[1].rfind("no_limite.zip", 0), 0u);
}

TEST_F(AnaliseDoPcTest, PastaQueNaoExisteNaoDaLinhasNemFalha) {
  EXPECT_TRUE(AnaliseDoPc::_listar((raiz_ / "sumiu").string()).empty());
}

TEST_F(AnaliseDoPcTest, SubpastaIlegivelFalhaAListagem) {
  arquivo("fechada/dentro/x.txt");
  fs::permissions(raiz_ / "fechada/dentro", fs::perms::none);
  if (access((raiz_ / "fechada/dentro").c_str(), R_OK) == 0) GTEST_SKIP() << "running as a user that reads anything";
  EXPECT_THROW(AnaliseDoPc::_listar((raiz_ / "fechada").string()), std::runtime_error);
  fs::permissions(raiz_ / "fechada/dentro", fs::perms::owner_all);
}

// ---- the collected text ----

zerezi::Dazudir dazudir() {
  zerezi::Dazudir d;
  d.id = "dz1";
  d.nome = "Lia";
  d.objetivos = {{.id = "o1", .texto = "Organizar fotos", .feito = false},
                 {.id = "o2", .texto = "Já feito", .feito = true}};
  zerezi::AtividadeDaDazudir erro;
  erro.titulo = "Backup semanal";
  erro.estado = "erro";
  zerezi::AtividadeDaDazudir ok;
  ok.titulo = "Resumo";
  d.atividade = {ok, erro};
  return d;
}

// Sources that fail the test when the collection reaches them.
zerezi::FontesDaAnalise fontesProibidas() {
  zerezi::FontesDaAnalise f;
  f.tarefas = []() -> std::vector<zerezi::Tarefa> { throw std::logic_error("tarefas consultadas"); };
  f.donoDaConversa = [](std::string) -> base::Tarefa<std::optional<std::string>> {
    throw std::logic_error("banco consultado");
  };
  f.contaLocal = []() -> std::string { throw std::logic_error("conta consultada"); };
  f.automacoes = []() -> std::vector<zerezi::Automacao> { throw std::logic_error("automações consultadas"); };
  f.historico = [](int) -> base::Tarefa<nlohmann::json> { throw std::logic_error("navegador consultado"); };
  f.pastaDeDownloads = []() -> std::optional<std::string> { throw std::logic_error("downloads consultados"); };
  return f;
}

std::string coletar(zerezi::FontesDaAnalise fontes, zerezi::EscopoDaAnalise escopo,
                    std::vector<std::string> pastas = {}) {
  AnaliseDoPc analise(std::move(fontes));
  return base::rodar(analise.coletar(escopo, dazudir(), std::move(pastas)));
}

TEST_F(AnaliseDoPcTest, SoOEmailEhOTituloEOParagrafoSemConsultarNada) {
  const std::string texto = coletar(fontesProibidas(), {.email = true});
  EXPECT_EQ(texto, "Análise do computador\n\nSe houver Gmail conectado, procure nos últimos 14 dias e-mails sem "
                   "resposta e promessas de envio como “vou enviar” ou “segue em anexo” sem anexo. Peça autorização "
                   "se precisar; nenhum e-mail foi lido nesta coleta.");
}

TEST_F(AnaliseDoPcTest, PastasJuntasDaoTrezentasLinhasEPastaAusenteSoOTitulo) {
  for (int i = 0; i < 250; ++i) {
    arquivo("um/" + std::to_string(i) + ".a");
    arquivo("dois/" + std::to_string(i) + ".b");
  }
  const std::string texto = coletar(fontesProibidas(), {.pastas = true},
                                    {(raiz_ / "sumida").string(), (raiz_ / "um").string(), (raiz_ / "dois").string()});
  const std::string cabeca =
      "Análise do computador\n\nPastas liberadas para a Dazudir (somente metadados, máximo 300 arquivos):\n";
  ASSERT_EQ(texto.rfind(cabeca, 0), 0u) << texto.substr(0, 200);
  int a = 0, b = 0;
  for (std::size_t i = texto.find(" · .a · "); i != std::string::npos; i = texto.find(" · .a · ", i + 1)) ++a;
  for (std::size_t i = texto.find(" · .b · "); i != std::string::npos; i = texto.find(" · .b · ", i + 1)) ++b;
  EXPECT_EQ(a, 250);
  EXPECT_EQ(b, 50);

  EXPECT_EQ(coletar(fontesProibidas(), {.pastas = true}, {(raiz_ / "sumida").string()}),
            "Análise do computador\n\nPastas liberadas para a Dazudir (somente metadados, máximo 300 arquivos):\n");
}

TEST_F(AnaliseDoPcTest, FalhaDeQualquerParteFalhaAColetaInteira) {
  struct Caso {
    const char* nome;
    zerezi::EscopoDaAnalise escopo;
    std::function<void(zerezi::FontesDaAnalise&)> preparar;
  };
  const Caso casos[] = {
      {"sem pasta de downloads",
       {.downloads = true, .email = true},
       [](auto& f) { f.pastaDeDownloads = [] { return std::optional<std::string>(); }; }},
      {"navegador recusa",
       {.email = true, .navegador = true},
       [](auto& f) {
         f.historico = [](int) -> base::Tarefa<nlohmann::json> {
           throw std::runtime_error("history_permission_required");
         };
       }},
      {"sem ponte do navegador", {.navegador = true}, [](auto& f) { f.historico = nullptr; }},
  };
  for (const auto& c : casos) {
    auto fontes = fontesProibidas();
    c.preparar(fontes);
    EXPECT_THROW(coletar(std::move(fontes), c.escopo), std::exception) << c.nome;
  }
}

TEST_F(AnaliseDoPcTest, DownloadsDaSemanaESitesDoNavegador) {
  const std::time_t agora = kMomento;
  arquivo("Downloads/novo.pdf", 4, agora - 3600);
  arquivo("Downloads/velho.pdf", 4, agora - 8 * 86400);
  auto fontes = fontesProibidas();
  fontes.agora = [agora] { return Relogio::from_time_t(agora); };
  fontes.pastaDeDownloads = [this] { return std::optional<std::string>((raiz_ / "Downloads").string()); };
  int diasPedidos = 0;
  fontes.historico = [&diasPedidos](int dias) -> base::Tarefa<nlohmann::json> {
    diasPedidos = dias;
    nlohmann::json h = nlohmann::json::array();
    for (int i = 0; i < 350; ++i)
      h.push_back({{"titulo", "Página " + std::to_string(i)}, {"dominio", "ex.org"}, {"hora", 1700000000 + i}});
    co_return h;
  };
  const std::string texto = coletar(std::move(fontes), {.downloads = true, .navegador = true});
  EXPECT_NE(texto.find("Downloads dos últimos 7 dias (somente metadados):\nnovo.pdf · .pdf · 4 bytes · "),
            std::string::npos);
  EXPECT_EQ(texto.find("velho.pdf"), std::string::npos);
  EXPECT_EQ(diasPedidos, 7);
  EXPECT_NE(texto.find("\n\nSites visitados (extensão do navegador):\nPágina 0 · ex.org · 1700000000\n"),
            std::string::npos);
  EXPECT_NE(texto.find("Página 299 · "), std::string::npos);
  EXPECT_EQ(texto.find("Página 300 · "), std::string::npos);
}

zerezi::Tarefa tarefa(std::string id, std::string titulo, zerezi::EstadoTarefa estado, std::string conversa) {
  zerezi::Tarefa t;
  t.id = std::move(id);
  t.titulo = std::move(titulo);
  t.estado = estado;
  t.conversaId = std::move(conversa);
  return t;
}

TEST_F(AnaliseDoPcTest, PendenciasNaOrdemEDaContaDesteComputador) {
  auto fontes = fontesProibidas();
  fontes.contaLocal = [] { return std::string("ana"); };
  fontes.tarefas = [] {
    return std::vector<zerezi::Tarefa>{tarefa("t1", "Build quebrado", zerezi::EstadoTarefa::falhou, "c-ana"),
                                       tarefa("t2", "Ainda rodando", zerezi::EstadoTarefa::rodando, "c-ana"),
                                       tarefa("t3", "De outra conta", zerezi::EstadoTarefa::falhou, "c-bia"),
                                       tarefa("t4", "Conversa apagada", zerezi::EstadoTarefa::falhou, "c-sumiu")};
  };
  fontes.donoDaConversa = [](std::string id) -> base::Tarefa<std::optional<std::string>> {
    if (id == "c-ana") co_return std::string(" Ana ");
    if (id == "c-bia") co_return std::string("bia");
    co_return std::nullopt;
  };
  fontes.automacoes = [] {
    zerezi::Automacao falhou, ok, outra;
    falhou.titulo = "Rotina que falhou";
    falhou.dazudirId = "dz1";
    falhou.ultimoEstado = "falhou";
    ok.titulo = "Rotina em dia";
    ok.dazudirId = "dz1";
    ok.ultimoEstado = "terminou";
    outra.titulo = "De outra Dazudir";
    outra.dazudirId = "dz2";
    outra.ultimoEstado = "erro";
    return std::vector<zerezi::Automacao>{falhou, ok, outra};
  };
  EXPECT_EQ(coletar(std::move(fontes), {.tarefas = true}),
            "Análise do computador\n\nTarefas pendentes:\nOrganizar fotos\nRotina que falhou\nBackup semanal\n"
            "Build quebrado");
}

TEST_F(AnaliseDoPcTest, TrocaDeContaDuranteAsTarefasFalhaAColeta) {
  auto fontes = fontesProibidas();
  auto conta = std::make_shared<std::string>("ana");
  fontes.contaLocal = [conta] { return *conta; };
  fontes.tarefas = [] {
    return std::vector<zerezi::Tarefa>{tarefa("t1", "Falhou", zerezi::EstadoTarefa::falhou, "c1")};
  };
  fontes.donoDaConversa = [conta](std::string) -> base::Tarefa<std::optional<std::string>> {
    *conta = "bia"; // someone else signs in while the database answers
    co_return std::string("ana");
  };
  fontes.automacoes = [] { return std::vector<zerezi::Automacao>{}; };
  try {
    coletar(std::move(fontes), {.tarefas = true});
    ADD_FAILURE() << "collected across an account change";
  } catch (const std::runtime_error& e) {
    EXPECT_STREQ(e.what(), "analysis_account_changed");
  }
}

} // namespace
