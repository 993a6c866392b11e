// The answer's task card undoes its turn through the application: the
// process's vault puts the files back, the person is asked about a file they
// changed after the turn, and the stored answer records the outcome.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>

#include <nlohmann/json.hpp>

#include "app/estado/familias/trabalho_em_segundo_plano.hpp"
#include "base/tarefa.hpp"
#include "core/checkpoints/checkpoints.hpp"
#include "core/memoria_projeto/estado_das_sanfonas.hpp"
#include "core/projetos/cache_sftp_da_conversa.hpp"
#include "core/projetos/projetos.hpp"
#include "core/terminal/terminal.hpp"
#include "data/banco/db.hpp"
#include "data/registros/message.hpp"
#include "data/registros/tarefa/execucao_da_tarefa.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/sftp_em_memoria.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/message_view.hpp"

using namespace zerezi;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

namespace {

std::string conteudoDe(const std::string& p) {
  std::ifstream f(p, std::ios::binary);
  std::stringstream s;
  s << f.rdbuf();
  return s.str();
}
void escreverEm(const std::string& p, const std::string& t) { std::ofstream(p, std::ios::binary) << t; }
Bytes bytesDoCartao(const std::string& t) { return Bytes(t.begin(), t.end()); }

// The cache closes the channel it was given; the files stay with the server.
class CanalDoCartao : public ClienteSftp {
public:
  explicit CanalDoCartao(teste::SftpEmMemoria& s) : s_(s) {}
  base::Tarefa<AtributosSftp> atributosSemSeguir(std::string c) override { return s_.atributosSemSeguir(c); }
  base::Tarefa<std::vector<std::uint8_t>> ler(std::string c, std::size_t m) override { return s_.ler(c, m); }
  base::Tarefa<std::vector<EntradaSftp>> listar(std::string c) override { return s_.listar(c); }
  base::Tarefa<void> gravar(std::string c, std::vector<std::uint8_t> b, std::optional<int> m) override {
    return s_.gravar(c, std::move(b), m);
  }
  base::Tarefa<void> remover(std::string c) override { return s_.remover(c); }
  base::Tarefa<void> criarExclusivo(std::string c, std::vector<std::uint8_t> b, std::optional<int> m) override {
    return s_.criarExclusivo(c, std::move(b), m);
  }
  base::Tarefa<void> renomear(std::string de, std::string para) override { return s_.renomear(de, para); }
  base::Tarefa<void> criarPasta(std::string c) override { return s_.criarPasta(c); }
  void fechar() override {}

private:
  teste::SftpEmMemoria& s_;
};

class SshDoCartao : public ClienteSsh {
public:
  bool aberto() const override { return true; }
  base::Tarefa<std::string> executar(std::string) override { co_return ""; }
  void fechar() override {}
};

struct DesfazerPelaMensagem : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    teste::EstadoTeste::SetUp();
    EstadoDasSanfonas::instance().limpar();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* sobreposicao = gtk_overlay_new();
    caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobreposicao), caixa);
    gtk_container_add(GTK_CONTAINER(janela), sobreposicao);
    gtk_widget_show_all(janela);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(10ms);
    teste::EstadoTeste::TearDown();
  }
  void clicar(GtkWidget* raiz, const std::string& nome) {
    GtkWidget* b = teste::achar(raiz, nome);
    ASSERT_NE(b, nullptr) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
    teste::girar(2ms);
  }
  GtkWidget* janela = nullptr;
  GtkWidget* caixa = nullptr;
};

TEST_F(DesfazerPelaMensagem, TheCardAsksAboutAChangedFileAndStoresTheOutcome) {
  const std::string pasta = raiz_ + "/projeto";
  fs::create_directories(pasta);
  const std::string a = pasta + "/a.txt", b = pasta + "/b.txt";
  escreverEm(a, "a antes\n");
  escreverEm(b, "b antes\n");
  std::optional<CheckpointDoTurno> turno;
  for (const auto& c : {a, b}) {
    const std::string velho = conteudoDe(c), novo = "da IA\n";
    turno = base::rodar(Checkpoints::instance().guardarAntes(turno, Bytes(velho.begin(), velho.end()), c, true, "a1"));
    escreverEm(c, novo);
    Checkpoints::instance().guardarDepois(*turno, c, Bytes(novo.begin(), novo.end()));
  }
  escreverEm(a, "a da pessoa\n");

  auto conversa = gravarConversa("Conversa", 1000);
  Message m("a1", conversa.id(), "assistant", {ContentPart::text("Feito.")}, 1000, 2000);
  m.status = "completed";
  m.execucao = ExecucaoDaTarefa::fromJson(
      nlohmann::ordered_json{{"etapa", "concluida"}, {"pedido", "mude"}, {"checkpoint", turno->toJson()}}.dump());
  base::rodar(db->upsertMessage(m));

  EntradasDaMensagem e;
  e.message = &m;
  GtkWidget* v = MessageView(*estado, e);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  teste::girar(5ms);
  GtkWidget* cartao = teste::achar(v, "cartao-tarefa-slim");
  ASSERT_NE(cartao, nullptr);
  clicar(cartao, "cartao-tarefa-cabecalho");
  clicar(cartao, "desfazer-turno");
  GtkWidget* confirmar = teste::janelaChamada("confirmar-desfazer");
  ASSERT_NE(confirmar, nullptr);
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);

  GtkWidget* pergunta = nullptr;
  ASSERT_TRUE(teste::esperarAte(
      [&] {
        pergunta = teste::janelaChamada("conflitos-do-desfazer");
        return pergunta && gtk_widget_get_visible(pergunta);
      },
      2s));
  // Asked, not yet answered: the answer already says why nothing moved.
  auto gravada = [&] { return base::rodar(db->listMessages(conversa.id())).front().execucao->toJson(); };
  EXPECT_EQ(gravada()["etapa"], "bloqueada");
  EXPECT_EQ(conteudoDe(b), "da IA\n");

  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(teste::achar(pergunta, "restaurar:" + a)), TRUE);
  gtk_dialog_response(GTK_DIALOG(pergunta), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return gravada()["etapa"] == "desfeita"; }, 2s));
  EXPECT_EQ(conteudoDe(a), "a antes\n");
  EXPECT_EQ(conteudoDe(b), "b antes\n");
  EXPECT_EQ(gravada()["evidencias"], (nlohmann::ordered_json{"2 arquivo(s) restaurado(s) pela pessoa."}));
}

TEST_F(DesfazerPelaMensagem, TheCardUndoesATurnOnAnSshHostThroughTheConversationsChannel) {
  teste::SftpEmMemoria servidor;
  servidor.arquivos["/srv/proj/a.txt"] = {bytesDoCartao("da IA\n"), 0755};
  servidor.arquivos["/srv/proj/novo.txt"] = {bytesDoCartao("novo\n"), 0644};
  std::optional<CheckpointDoTurno> turno =
      base::rodar(Checkpoints::instance().guardarAntes(std::nullopt, bytesDoCartao("a antes\n"), "/srv/proj/a.txt",
                                                        true, "a1", {.modoAntesPosix = 0755}));
  Checkpoints::instance().guardarDepois(*turno, "/srv/proj/a.txt", bytesDoCartao("da IA\n"));
  turno = base::rodar(Checkpoints::instance().guardarAntes(turno, {}, "/srv/proj/novo.txt", false, "a1"));
  Checkpoints::instance().guardarDepois(*turno, "/srv/proj/novo.txt", bytesDoCartao("novo\n"));

  Projeto ssh;
  ssh.nome = "remoto";
  ssh.caminho = "/srv/proj";
  ssh.onde = OndeMora::ssh;
  ssh.host = "h";
  ssh.usuario = "u";
  Projetos::instance().atual = ssh;
  auto conversa = gravarConversa("Conversa", 1000, "remoto");
  CacheSftpDaConversa::instance().abrirCanal = [&](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
    co_return std::make_unique<CanalDoCartao>(servidor);
  };
  Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
    co_return std::make_unique<SshDoCartao>();
  });
  base::rodar(Terminais::instance().de(conversa.id()).conectar(Servidor{"dev", "h", 22, "u", std::nullopt}));
  struct Limpar {
    std::string conversa;
    ~Limpar() {
      base::rodar(CacheSftpDaConversa::instance().invalidar(conversa));
      CacheSftpDaConversa::instance().abrirCanal = nullptr;
      base::rodar(Terminais::instance().fecharTodos());
      Terminal::definirAbridor(nullptr);
      Projetos::instance().atual.reset();
    }
  } limpar{conversa.id()};

  Message m("a1", conversa.id(), "assistant", {ContentPart::text("Feito.")}, 1000, 2000);
  m.status = "completed";
  m.execucao = ExecucaoDaTarefa::fromJson(
      nlohmann::ordered_json{{"etapa", "concluida"}, {"pedido", "mude"}, {"checkpoint", turno->toJson()}}.dump());
  base::rodar(db->upsertMessage(m));
  EntradasDaMensagem e;
  e.message = &m;
  GtkWidget* v = MessageView(*estado, e);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  teste::girar(5ms);
  GtkWidget* cartao = teste::achar(v, "cartao-tarefa-slim");
  ASSERT_NE(cartao, nullptr);
  clicar(cartao, "cartao-tarefa-cabecalho");
  clicar(cartao, "desfazer-turno");
  GtkWidget* confirmar = teste::janelaChamada("confirmar-desfazer");
  ASSERT_NE(confirmar, nullptr);
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);

  auto gravada = [&] { return base::rodar(db->listMessages(conversa.id())).front().execucao->toJson(); };
  ASSERT_TRUE(teste::esperarAte([&] { return gravada()["etapa"] == "desfeita"; }, 2s)) << gravada().dump();
  EXPECT_EQ(servidor.arquivos.at("/srv/proj/a.txt").bytes, bytesDoCartao("a antes\n"));
  EXPECT_EQ(servidor.arquivos.at("/srv/proj/a.txt").modo, 0755);
  EXPECT_FALSE(servidor.arquivos.contains("/srv/proj/novo.txt"));
}

// Twenty numbered lines; the turn changes the second and the seventeenth.
std::string vinteLinhasDoCartao(const std::string& segunda, const std::string& decimaSetima) {
  std::string r;
  for (int i = 1; i <= 20; ++i)
    r += i == 2 ? segunda : i == 17 ? decimaSetima : "linha " + std::to_string(i) + "\n";
  return r;
}

TEST_F(DesfazerPelaMensagem, TheEditsCardsReviewUndoesOneHunkOnAnSshHostThroughTheConversationsChannel) {
  const std::string antes = vinteLinhasDoCartao("linha 2\n", "linha 17\n");
  const std::string daIa = vinteLinhasDoCartao("segunda da IA\n", "décima sétima da IA\n");
  teste::SftpEmMemoria servidor;
  servidor.arquivos["/srv/proj/notas.txt"] = {bytesDoCartao(daIa), 0750};
  std::optional<CheckpointDoTurno> turno =
      base::rodar(Checkpoints::instance().guardarAntes(std::nullopt, bytesDoCartao(antes), "/srv/proj/notas.txt", true,
                                                        "a1", {.modoAntesPosix = 0750}));
  Checkpoints::instance().guardarDepois(*turno, "/srv/proj/notas.txt", bytesDoCartao(daIa));

  Projeto ssh;
  ssh.nome = "remoto";
  ssh.caminho = "/srv/proj";
  ssh.onde = OndeMora::ssh;
  ssh.host = "h";
  ssh.usuario = "u";
  Projetos::instance().atual = ssh;
  auto conversa = gravarConversa("Conversa", 1000, "remoto");
  CacheSftpDaConversa::instance().abrirCanal = [&](ClienteSsh&) -> base::Tarefa<std::unique_ptr<ClienteSftp>> {
    co_return std::make_unique<CanalDoCartao>(servidor);
  };
  Terminal::definirAbridor([](PedidoDeConexaoSsh) -> base::Tarefa<std::unique_ptr<ClienteSsh>> {
    co_return std::make_unique<SshDoCartao>();
  });
  base::rodar(Terminais::instance().de(conversa.id()).conectar(Servidor{"dev", "h", 22, "u", std::nullopt}));
  struct Limpar {
    std::string conversa;
    ~Limpar() {
      base::rodar(CacheSftpDaConversa::instance().invalidar(conversa));
      CacheSftpDaConversa::instance().abrirCanal = nullptr;
      base::rodar(Terminais::instance().fecharTodos());
      Terminal::definirAbridor(nullptr);
      Projetos::instance().atual.reset();
    }
  } limpar{conversa.id()};

  Message m("a1", conversa.id(), "assistant", {ContentPart::text("Reescrevi as notas.")}, 1000, 2000);
  m.status = "completed";
  AcaoDaIa::Campos c;
  c.ferramenta = "escrever_arquivo";
  c.rotulo = "escrever_arquivo notas.txt";
  c.detalhe = "/srv/proj/notas.txt";
  c.diferenca = "+2 -2";
  c.ok = true;
  m.acoes = {AcaoDaIa(c)};
  m.execucao = ExecucaoDaTarefa::fromJson(
      nlohmann::ordered_json{{"etapa", "concluida"}, {"pedido", "mude"}, {"checkpoint", turno->toJson()}}.dump());
  base::rodar(db->upsertMessage(m));
  EntradasDaMensagem e;
  e.message = &m;
  GtkWidget* v = MessageView(*estado, e);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  teste::girar(5ms);
  GtkWidget* cartao = teste::achar(v, "cartao-de-edicoes");
  ASSERT_NE(cartao, nullptr);
  clicar(cartao, "revisar-edicoes");
  GtkWidget* dialogo = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (dialogo = teste::janelaChamada("revisao-de-codigo")) != nullptr; }, 2s));
  GtkWidget* rejeitar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (rejeitar = teste::achar(dialogo, "rejeitar-trecho-16")) != nullptr; }, 2s))
      << "the host file is reviewed over the channel";
  gtk_button_clicked(GTK_BUTTON(rejeitar));
  GtkWidget* confirmar = nullptr;
  ASSERT_TRUE(teste::esperarAte([&] { return (confirmar = teste::janelaChamada("confirmar-revisao")) != nullptr; }, 2s));
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);
  const Bytes esperado = bytesDoCartao(vinteLinhasDoCartao("segunda da IA\n", "linha 17\n"));
  ASSERT_TRUE(teste::esperarAte([&] { return servidor.arquivos.at("/srv/proj/notas.txt").bytes == esperado; }, 2s));
  EXPECT_EQ(servidor.arquivos.at("/srv/proj/notas.txt").modo, 0750);
  ASSERT_TRUE(teste::esperarAte([&] {
    return teste::achar(dialogo, "rejeitar-trecho-1") != nullptr && teste::achar(dialogo, "rejeitar-trecho-16") == nullptr;
  }, 2s));
  gtk_button_clicked(GTK_BUTTON(teste::achar(dialogo, "fechar-revisao")));
  ASSERT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("revisao-de-codigo") == nullptr; }, 2s));
}

TEST_F(DesfazerPelaMensagem, AnInterruptedTaskCanBeContinuedOrGivenUpFromItsCard) {
  // Not a coding chat any more: the continue button asks the application,
  // which refuses and says why; cancelling stores the choice.
  auto conversa = gravarConversa("Conversa", 1000);
  Message u("u1", conversa.id(), "user", {ContentPart::text("Corrija")}, 900, 900);
  base::rodar(db->upsertMessage(u));
  Message m("a1", conversa.id(), "assistant", {ContentPart::text("Parei.")}, 1000, 2000);
  m.status = "blocked";
  m.parentId = "u1";
  m.execucao = ExecucaoDaTarefa::fromJson(
      R"({"etapa":"interrompida","pedido":"Corrija","retomada_disponivel":true,"ponto_seguro":"Nenhuma ferramenta."})");
  base::rodar(db->upsertMessage(m));

  EntradasDaMensagem e;
  e.message = &m;
  GtkWidget* v = MessageView(*estado, e);
  gtk_box_pack_start(GTK_BOX(caixa), v, FALSE, FALSE, 0);
  teste::girar(5ms);
  GtkWidget* cartao = teste::achar(v, "cartao-tarefa-slim");
  ASSERT_NE(cartao, nullptr);
  clicar(cartao, "cartao-tarefa-cabecalho");
  clicar(cartao, "continuar-com-seguranca");
  auto& trabalho = trabalhoEmSegundoPlano(*estado);
  ASSERT_TRUE(teste::esperarAte([&] { return trabalho.recusaDaRetomada(conversa.id()).has_value(); }, 2s));
  EXPECT_EQ(trabalho.recusaDaRetomada(conversa.id())->motivo, "A conversa desta tarefa não está mais no modo Code.");
  auto gravada = [&] { return base::rodar(db->listMessages(conversa.id())).back().execucao->toJson(); };
  EXPECT_EQ(gravada()["etapa"], "interrompida");

  clicar(cartao, "cancelar-retomada");
  GtkWidget* confirmar = teste::janelaChamada("confirmar-cancelamento");
  ASSERT_NE(confirmar, nullptr);
  gtk_dialog_response(GTK_DIALOG(confirmar), GTK_RESPONSE_ACCEPT);
  ASSERT_TRUE(teste::esperarAte([&] { return gravada()["etapa"] == "cancelada"; }, 2s));
  EXPECT_FALSE(gravada().value("retomada_disponivel", false));
}

} // namespace
