// The generated-video card and the video player, under a display, with the
// poll timer driven by the test and the jobs on the fake account service.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <optional>

#include <nlohmann/json.hpp>

#include "app/estado/familias/provedores.hpp"
#include "app/estado/nucleo/familia.hpp"
#include "base/fluxo.hpp"
#include "data/banco/db.hpp"
#include "data/preferencias/store.hpp"
#include "data/registros/content_part.hpp"
#include "data/registros/conversation.hpp"
#include "data/registros/message.hpp"
#include "data/registros/provider_profile.hpp"
#include "tests/comum/estado_teste.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/videos_falsos.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/mensagem/message_view.hpp"
#include "ui/mensagem/video/player_de_video.hpp"
#include "ui/mensagem/video/video_gerado.hpp"

namespace fs = std::filesystem;
using namespace zerezi;
using namespace std::chrono_literals;
using fakes::RespostaDoServico;
using teste::achar;
using Json = nlohmann::ordered_json;

namespace {

const std::string kId = "00112233445566778899aabbccddeeff";
const std::string kNuvem = "ffeeddccbbaa99887766554433221100";

struct CartaoTest : teste::EstadoTeste {
  static void SetUpTestSuite() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }
  void SetUp() override {
    EstadoTeste::SetUp();
    const char* h = std::getenv("HOME");
    homeAntigo = h ? std::optional<std::string>(h) : std::nullopt;
    fs::create_directories(fs::path(raiz_) / "casa");
    g_setenv("HOME", (fs::path(raiz_) / "casa").c_str(), TRUE);
    ProviderProfile casa("conta-zerezi");
    casa.baseUrl = servico.endereco();
    casa.presetId = "zerezi";
    provedoresEMotores(*estado).providers.push_back(casa);
    base::rodar(store->writeKey(casa.id(), "chave"));
    conversa = gravarConversa("vídeos", 1).id();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  }
  void TearDown() override {
    gtk_widget_destroy(janela);
    teste::girar(20ms);
    if (homeAntigo) g_setenv("HOME", homeAntigo->c_str(), TRUE);
    else g_unsetenv("HOME");
    EstadoTeste::TearDown();
  }

  Message mensagemCom(Json info, std::optional<std::string> caminho = std::nullopt) {
    info["id"] = kId;
    Message m("m1", conversa, "assistant", {ContentPart::text("aqui"), ContentPart::videoGerado(info, caminho)}, 1, 1);
    base::rodar(db->upsertMessage(m));
    return m;
  }
  GtkWidget* montar(const Message& m, OpcoesDoCartaoDoVideo opcoes = {}) {
    opcoes.relogioManual = true;
    opcoes.reprodutor.abrir = [this](std::string c) -> base::Tarefa<void> {
      abertos.push_back(c);
      co_return;
    };
    if (cartao) gtk_widget_destroy(cartao);
    auto parte = std::find_if(m.parts.begin(), m.parts.end(), [](const ContentPart& p) { return p.type() == "video_gerado"; });
    cartao = CartaoDoVideo(*estado, m, *parte, std::move(opcoes));
    gtk_container_add(GTK_CONTAINER(janela), cartao);
    gtk_widget_show_all(janela);
    return cartao;
  }
  std::string texto(const std::string& nome) {
    GtkWidget* w = achar(cartao, nome);
    return w ? teste::textoDe(w) : std::string("<" + nome + " ausente>");
  }
  bool ha(const std::string& nome) { return achar(cartao, nome) != nullptr; }
  bool esperarPedidos(std::size_t n) {
    return teste::esperarAte([&] { return servico.pedidos().size() >= n; }) &&
           (teste::girar(30ms), servico.pedidos().size() == n);
  }
  Message gravada() { return base::rodar(db->listMessages(conversa)).at(0); }
  void clicar(const std::string& nome) {
    GtkWidget* b = achar(cartao, nome);
    ASSERT_TRUE(b) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  fakes::ServicoDeConta servico;
  fakes::VideosFalsos videos{servico};
  std::optional<std::string> homeAntigo;
  std::string conversa;
  GtkWidget* janela = nullptr;
  GtkWidget* cartao = nullptr;
  std::vector<std::string> abertos;
};

TEST_F(CartaoTest, ARunningJobIsPolledPerTickThenDownloadedRecordedAndPlayed) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "fila"}, {"posicao", 3}}, "MP4", "WEBP");
  montar(mensagemCom({{"estado", "fila"}}));
  ASSERT_TRUE(esperarPedidos(1)) << "one status request at once";
  EXPECT_EQ(texto("video-titulo-da-fase"), "3º na fila");
  EXPECT_EQ(texto("video-dica"), "A placa faz um vídeo por vez.");
  EXPECT_TRUE(ha("video-sendo-criado"));
  EXPECT_TRUE(texto("video-detalhes").starts_with("5 s · 480p · 0:0")) << texto("video-detalhes");
  ASSERT_TRUE(ha("video-" + kId));

  videos.registro(kId) = {{"id", kId}, {"estado", "gerando"}, {"fase", "gerando"}, {"progresso", 42.4}};
  ASSERT_TRUE(tiqueDoCartaoDoVideo(cartao));
  ASSERT_TRUE(esperarPedidos(2));
  EXPECT_EQ(texto("video-titulo-da-fase"), "Gerando o vídeo");
  EXPECT_EQ(texto("video-progresso"), "42%");
  EXPECT_EQ(gravada().parts.back().infoDoVideo().value("estado", ""), "fila") << "a running job is not written";

  videos.registro(kId) = {{"id", kId}, {"estado", "pronto"}, {"fase", "pronto"}, {"sensivel", false}};
  ASSERT_TRUE(tiqueDoCartaoDoVideo(cartao));
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-reprodutor"); }));
  EXPECT_TRUE(ha("video-baixar"));
  EXPECT_FALSE(ha("video-compartilhar")) << "no sharing without a way to share";
  EXPECT_FALSE(tiqueDoCartaoDoVideo(cartao)) << "polling stops once the file is here";

  ASSERT_TRUE(teste::esperarAte([&] { return gravada().parts.size() == 3; }));
  const Message m = gravada();
  const std::string local = (fs::path(raiz_) / "casa/.zerezi/biblioteca/videos/gerados" / (kId + ".mp4")).string();
  EXPECT_EQ(m.parts[1].path(), local);
  EXPECT_EQ(m.parts[1].infoDoVideo().value("estado", ""), "pronto");
  EXPECT_EQ(m.parts[2].type(), "doc");
  EXPECT_EQ(m.parts[2].nome(), "video-gerado-00112233.mp4");
  EXPECT_EQ(m.parts[2].mime(), "video/mp4");
  EXPECT_EQ(m.parts[2].tamanho(), 3);

  servico.esquecerPedidos();
  clicar("video-abrir");
  teste::girar(30ms);
  EXPECT_EQ(abertos, std::vector<std::string>{local});

  // Built anew from the recorded message: played at once, nothing asked.
  montar(m);
  teste::girar(50ms);
  EXPECT_TRUE(ha("video-reprodutor"));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(CartaoTest, AReadyJobWithACloudIdIsDownloadedWithoutAStatusRequest) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "pronto"}});
  videos.arquivoNaBiblioteca(kNuvem, "DA-NUVEM");
  montar(mensagemCom({{"estado", "pronto"}, {"cloud_id", kNuvem}}));
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-reprodutor"); }));
  EXPECT_EQ(videos.pedidosEm("/zu/video/" + kId + "/arquivo"), 1);
  EXPECT_EQ(videos.pedidosEm("/zu/library/files/" + kNuvem), 1);
  for (const auto& p : servico.pedidos()) EXPECT_NE(p.caminho, "/zu/video/" + kId);
}

TEST_F(CartaoTest, AFailedDownloadSaysSoAndTheNextTickTriesAgain) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "pronto"}});
  montar(mensagemCom({{"estado", "gerando"}}));
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-erro"); }));
  EXPECT_EQ(texto("video-erro"), "Não consegui baixar o vídeo agora.");
  EXPECT_TRUE(ha("video-sendo-criado"));
  EXPECT_TRUE(tiqueDoCartaoDoVideo(cartao)) << "without cloud_id the timer keeps going";
}

TEST_F(CartaoTest, ExpiryOn404StopsPollingWithoutWritingWhileA500ChangesNothing) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "gerando"}});
  videos.responderEstado(kId, RespostaDoServico{500, R"({"error":"quebrou"})"});
  montar(mensagemCom({{"estado", "gerando"}, {"fase", "gerando"}, {"progresso", 10}}));
  ASSERT_TRUE(esperarPedidos(1));
  EXPECT_TRUE(ha("video-sendo-criado"));
  EXPECT_FALSE(ha("video-erro")) << "a failure reply of the status is silent";

  videos.responderEstado(kId, RespostaDoServico{404, R"({"error":{"message":"sumiu"}})"});
  ASSERT_TRUE(tiqueDoCartaoDoVideo(cartao));
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-parado"); }));
  EXPECT_EQ(teste::textoDe(achar(cartao, "video-titulo-da-fase")), "Vídeo expirado");
  EXPECT_FALSE(ha("video-tentar-de-novo"));
  EXPECT_FALSE(tiqueDoCartaoDoVideo(cartao));
  EXPECT_EQ(gravada().parts.back().infoDoVideo().value("estado", ""), "gerando");
}

TEST_F(CartaoTest, CancelThenRetryGoesBackToBeingMadeAndPollingResumes) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "gerando"}});
  montar(mensagemCom({{"estado", "gerando"}}));
  ASSERT_TRUE(esperarPedidos(1));
  clicar("video-cancelar");
  clicar("video-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return videos.pedidosEm("/zu/video/" + kId + "/cancelar") == 2; }))
      << "two taps, two requests";
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-parado"); }));
  EXPECT_FALSE(tiqueDoCartaoDoVideo(cartao));
  ASSERT_TRUE(teste::esperarAte([&] { return gravada().parts.back().infoDoVideo().value("estado", "") == "cancelado"; }));

  clicar("video-tentar-de-novo");
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-sendo-criado"); }));
  EXPECT_TRUE(teste::esperarAte([&] { return tiqueDoCartaoDoVideo(cartao); }));
}

TEST_F(CartaoTest, ActionFailuresShowTheirText) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "gerando"}});
  servico.responder("POST", "/zu/video/" + kId + "/cancelar", RespostaDoServico{409, R"({"error":"já acabou"})"});
  montar(mensagemCom({{"estado", "gerando"}}));
  clicar("video-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return ha("video-erro"); }));
  EXPECT_EQ(texto("video-erro"), "já acabou");
  // A status reply that brings nothing new leaves the refusal in view.
  const int consultas = videos.pedidosEm("/zu/video/" + kId);
  ASSERT_TRUE(teste::esperarAte([&] {
    tiqueDoCartaoDoVideo(cartao);
    return videos.pedidosEm("/zu/video/" + kId) > consultas + 1;
  }));
  teste::girar(50ms);
  EXPECT_EQ(texto("video-erro"), "já acabou");

  servico.responder("POST", "/zu/video/" + kId + "/cancelar", RespostaDoServico{200, "isto não é json"});
  clicar("video-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return texto("video-erro") == "Sem conexão com o servidor. Tente de novo."; }));
}

TEST_F(CartaoTest, StoppedFramesOfferARetryOnlyWhenTheJobAllowsIt) {
  struct Caso {
    Json info;
    std::string titulo;
    bool repete;
  };
  const Caso casos[] = {
      {{{"estado", "erro"}, {"erro", "sem memória"}, {"tentar_de_novo", true}}, "O vídeo não saiu", true},
      {{{"estado", "erro"}, {"tentar_de_novo", false}}, "O vídeo não saiu", false},
      {{{"estado", "cancelado"}}, "Vídeo cancelado", true},
      {{{"estado", "expirado"}}, "Vídeo expirado", false},
  };
  for (const auto& c : casos) {
    montar(mensagemCom(c.info));
    ASSERT_TRUE(ha("video-parado")) << c.info.dump();
    EXPECT_EQ(teste::textoDe(achar(cartao, "video-titulo-da-fase")), c.titulo);
    EXPECT_EQ(ha("video-tentar-de-novo"), c.repete) << c.info.dump();
    EXPECT_FALSE(tiqueDoCartaoDoVideo(cartao));
  }
  EXPECT_EQ(texto("video-erro-do-servidor"), "<video-erro-do-servidor ausente>");
  montar(mensagemCom(casos[0].info));
  EXPECT_EQ(texto("video-erro-do-servidor"), "sem memória");
  teste::girar(30ms);
  EXPECT_TRUE(servico.pedidos().empty()) << "a finished job is never asked about";
}

TEST_F(CartaoTest, NoRequestAndNoChangeAfterTheCardIsGone) {
  videos.trabalho(kId, {{"id", kId}, {"estado", "gerando"}});
  videos.responderEstado(kId, RespostaDoServico{200, Json({{"id", kId}, {"estado", "pronto"}}).dump(), {}, 200ms});
  montar(mensagemCom({{"estado", "gerando"}}));
  ASSERT_TRUE(esperarPedidos(1));
  gtk_widget_destroy(cartao);
  cartao = nullptr;
  teste::girar(400ms);
  EXPECT_EQ(servico.pedidos().size(), 1u) << "the late reply starts no download";
  EXPECT_EQ(gravada().parts.back().infoDoVideo().value("estado", ""), "gerando");
}

TEST_F(CartaoTest, AnIdTheServiceDidNotMakeIsShownAndNeverSent) {
  Json info = {{"id", "../../x"}, {"estado", "fila"}};
  Message m("m1", conversa, "assistant", {ContentPart::videoGerado(info)}, 1, 1);
  montar(m);
  teste::girar(50ms);
  EXPECT_EQ(texto("video-erro"), "Este vídeo tem um identificador inválido.");
  EXPECT_FALSE(tiqueDoCartaoDoVideo(cartao));
  EXPECT_TRUE(servico.pedidos().empty());
}

TEST_F(CartaoTest, TheProgressPanelShowsPercentBarAndTheElapsedTime) {
  const auto ha100Horas = static_cast<double>(g_get_real_time() / G_USEC_PER_SEC - 360000);
  struct Caso {
    double progresso;
    std::string percentagem;
    double barra;
  };
  const Caso casos[] = {{42.4, "42%", 0.424}, {150, "150%", 1.0}};
  for (const auto& c : casos) {
    Json info = {{"estado", "gerando"}, {"fase", "gerando"}, {"progresso", c.progresso}, {"criado", ha100Horas},
                 {"duracao", 8.4}, {"resolucao", "720p"}};
    videos.trabalho(kId, info);
    montar(mensagemCom(info));
    EXPECT_EQ(texto("video-progresso"), c.percentagem);
    EXPECT_EQ(texto("video-detalhes"), "8 s · 720p · 5999:59");
    // Found anew each time: a status reply rebuilds the card.
    EXPECT_TRUE(teste::esperarAte(
        [&] {
          GtkWidget* barra = achar(cartao, "video-barra");
          return barra && std::abs(gtk_progress_bar_get_fraction(GTK_PROGRESS_BAR(barra)) - c.barra) < 1e-6;
        },
        3000ms))
        << c.progresso;
  }
  videos.trabalho(kId, {{"estado", "fila"}, {"fase", "esperando_placa"}, {"info", "ocupada"}});
  montar(mensagemCom({{"estado", "fila"}, {"fase", "esperando_placa"}, {"info", "ocupada"}}));
  EXPECT_EQ(texto("video-dica"), "A placa está ocupada com outra tarefa.");
  EXPECT_EQ(texto("video-volta"), "Ela volta para o seu vídeo sozinha.");
  EXPECT_FALSE(ha("video-progresso"));
}

TEST_F(CartaoTest, WidthFollowsTheFormat) {
  const std::pair<const char*, int> casos[] = {{"9:16", 230}, {"1:1", 300}, {"16:9", 380}, {"4:3", 380}};
  videos.trabalho(kId, {{"id", kId}, {"estado", "fila"}});
  for (const auto& [formato, largura] : casos) {
    montar(mensagemCom({{"estado", "fila"}, {"formato", formato}}));
    int w = 0;
    gtk_widget_get_size_request(cartao, &w, nullptr);
    EXPECT_EQ(w, largura) << formato;
  }
}

TEST_F(CartaoTest, TheMessageViewShowsTheJobsCardAndOnlyOtherVideoDocuments) {
  const std::string copia = (fs::path(raiz_) / "video-gerado-00112233.mp4").string();
  const std::string outro = (fs::path(raiz_) / "baixado.mp4").string();
  auto doc = [](const std::string& caminho, const std::string& nome) {
    ContentPart::Campos d;
    d.type = "doc";
    d.path = caminho;
    d.mime = "video/mp4";
    d.nome = nome;
    return ContentPart(std::move(d));
  };
  Json info = {{"id", kId}, {"estado", "expirado"}};
  Message m("m1", conversa, "assistant",
            {ContentPart::text("pronto"), ContentPart::videoGerado(info), doc(copia, "video-gerado-00112233.mp4"),
             doc(outro, "baixado.mp4")},
            1, 1);
  EntradasDaMensagem e;
  e.message = &m;
  GtkWidget* vista = MessageView(*estado, e);
  gtk_container_add(GTK_CONTAINER(janela), vista);
  gtk_widget_show_all(janela);
  GtkWidget* caixa = achar(vista, "cartao-video-" + kId);
  ASSERT_TRUE(caixa);
  EXPECT_TRUE(achar(caixa, "video-" + kId));
  EXPECT_TRUE(achar(vista, "video-doc-" + outro));
  EXPECT_FALSE(achar(vista, "video-doc-" + copia)) << "the job's own copy is shown by its card";
}

GdkEvent* toque(GtkWidget* alvo) {
  GdkEvent* ev = gdk_event_new(GDK_BUTTON_PRESS);
  ev->button.button = GDK_BUTTON_PRIMARY;
  ev->button.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(alvo)));
  return ev;
}

TEST_F(CartaoTest, ASensitiveVideoOpensOnlyAfterItIsRevealed) {
  const std::string caminho = (fs::path(raiz_) / "v.mp4").string();
  std::ofstream(caminho) << "v";
  OpcoesDoReprodutor o;
  o.abrir = [this](std::string c) -> base::Tarefa<void> {
    abertos.push_back(c);
    co_return;
  };
  GtkWidget* reprodutor = ReprodutorDoVideo(caminho, 16.0 / 9.0, true, o);
  gtk_container_add(GTK_CONTAINER(janela), reprodutor);
  gtk_widget_show_all(janela);
  teste::girar(50ms);
  GtkWidget* area = achar(reprodutor, "video-tocar");
  ASSERT_TRUE(area);
  ASSERT_TRUE(achar(reprodutor, "video-revelar"));
  gboolean tratado = FALSE;
  GdkEvent* ev = toque(area);
  g_signal_emit_by_name(area, "button-press-event", ev, &tratado);
  teste::girar(30ms);
  EXPECT_TRUE(abertos.empty()) << "the blurred area does not open the video";

  gtk_button_clicked(GTK_BUTTON(achar(reprodutor, "video-revelar")));
  EXPECT_FALSE(achar(reprodutor, "video-revelar"));
  g_signal_emit_by_name(area, "button-press-event", ev, &tratado);
  teste::girar(30ms);
  EXPECT_EQ(abertos, std::vector<std::string>{caminho});
  gdk_event_free(ev);
  EXPECT_EQ(capaDoVideo("/a/b.mp4"), "/a/b.webp");
}

TEST(PintorDoVideoTest, DotsAndHolesFollowTheCanvas) {
  EXPECT_TRUE(desenhoDoVideoSendoCriado(100, 0, 0).pontos.empty());
  EXPECT_TRUE(desenhoDoVideoSendoCriado(100, 0, 0).furos.empty());
  EXPECT_TRUE(desenhoDoVideoSendoCriado(0, 50, 0).furos.empty());

  auto baixo = desenhoDoVideoSendoCriado(48, 39, 0);
  EXPECT_TRUE(baixo.pontos.empty()) << "23 is not below 39 - 16";
  ASSERT_EQ(baixo.furos.size(), 4u);
  EXPECT_EQ(baixo.furos[0].x, 6);
  EXPECT_EQ(baixo.furos[0].y, 4);
  EXPECT_EQ(baixo.furos[2].y, 27);

  auto uma = desenhoDoVideoSendoCriado(30, 40, 0);
  ASSERT_EQ(uma.pontos.size(), 2u) << "x = 7 and 21; 35 is past the width";
  for (const auto& p : uma.pontos) EXPECT_EQ(p.y, 23);

  // The holes slide left with t, one period per cycle.
  auto meio = desenhoDoVideoSendoCriado(48, 39, 0.5);
  EXPECT_EQ(meio.furos[0].x, -12 + 6);
  // A dot where the wave peaks is at its largest.
  for (const auto& p : desenhoDoVideoSendoCriado(200, 100, 0.25).pontos) {
    EXPECT_GE(p.raio, 0.7);
    EXPECT_LE(p.raio, 3.1 + 1e-9);
    EXPECT_NEAR(p.opacidade, (p.raio - 0.7) / 2.4 * 0.28 + 0.08, 1e-9);
  }
}

} // namespace
