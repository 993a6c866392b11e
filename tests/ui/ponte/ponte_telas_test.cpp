// The bridge's screens: the computer's phone card against a real bridge
// object, its pairing dialog's QR code read back by an independent reader,
// and the phone page's list, pairing, refresh and forgetting against a
// scripted source, with the camera reader both without a camera and reading
// a real picture through GStreamer.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include <unistd.h>

#include <nlohmann/json.hpp>

#include "base/sinal.hpp"
#include "base/tarefa.hpp"
#include "equipe/equipe_estado.hpp"
#include "ia_local/ponte/ponte_pc.hpp"
#include "ia_local/ponte/ponte_protocolo.hpp"
#include "tests/ui/ajustes/janela_dos_ajustes.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"
#include "ui/ia_local_page/cartao_usar_no_celular.hpp"
#include "ui/ponte/ia_do_meu_pc_page.hpp"
#include "ui/ponte/leitor_do_qr_da_ponte.hpp"
#include "ui/vista/dispositivos_de_camera.hpp"

namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;
namespace cartao = zerezi::cartao_usar_no_celular;
using zerezi::EstadoDoPc;
using zerezi::PcPareado;

constexpr const char* kFotos = "ZEREZI_FOTOS_DA_PONTE";

// The whole suite shares the machine: a bridge coming up can take a while.
bool esperar(const std::function<bool()>& pronto) { return teste::esperarAte(pronto, 30s); }

std::int64_t agoraMs() {
  return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
      .count();
}

// An invite text of a real invite's length and alphabet.
const std::string kConviteDeExemplo =
    "zereziponte:1:eyJ2IjoxLCJwYyI6IjRmSzl4UTJtTjdwTDNzVnciLCJuIjoiRGVza3RvcCBkYSBBbmEiLCJrIjoiWFdSMEgzRm5UQ1h3c3o"
    "tOV9fMkRTUU5XQlpGY1B2eUR2d3BiQ2FsZElYZyIsInMiOiJSVnNHaDZOc2ZKX2k3bUUtVnI0bk1RIiwiZSI6WyIxOTIuMTY4LjEuMjA6"
    "NDc4MTUiXSwieCI6MTc2NzE3MzAwMDAwMH0";

// Reads every QR code of a PNG with zbarimg; none when the tool is missing.
std::optional<std::string> lerComZbar(const fs::path& png) {
  const std::string cmd = "zbarimg --quiet --raw -Sdisable -Sqrcode.enable '" + png.string() + "' 2>/dev/null";
  FILE* f = popen(cmd.c_str(), "r");
  if (!f) return std::nullopt;
  std::string saida;
  char buf[4096];
  while (std::size_t n = fread(buf, 1, sizeof buf, f)) saida.append(buf, n);
  const int fim = pclose(f);
  if (WEXITSTATUS(fim) == 127) return std::nullopt;
  while (!saida.empty() && (saida.back() == '\n' || saida.back() == '\r')) saida.pop_back();
  return saida;
}

bool temZbarimg() { return std::system("command -v zbarimg >/dev/null 2>&1") == 0; }

// Draws `texto` as the dialog does, at `lado` pixels, into `png`.
bool qrEmPng(const std::string& texto, int lado, const fs::path& png) {
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, lado, lado);
  cairo_t* cr = cairo_create(s);
  const bool ok = cartao::desenharQr(cr, texto, lado);
  cairo_destroy(cr);
  cairo_surface_write_to_png(s, png.c_str());
  cairo_surface_destroy(s);
  return ok;
}

fs::path pastaTemporaria(const std::string& nome) {
  fs::path p = fs::temp_directory_path() / ("ponte-telas-" + nome + "-" + std::to_string(::getpid()));
  fs::remove_all(p);
  fs::create_directories(p);
  return p;
}

// ---- pure pieces ----

TEST(LinhasDaPonte, CadaCondicaoDaSuaLinha) {
  using E = cartao::EntradasDasLinhas;
  const std::string l1 = "Ligue a IA local acima para os aparelhos usarem.";
  const std::string l2 = "Na sua conta: os aparelhos pareados podem ligar a IA local.";
  const std::string l3 = "Na rede de casa: pronto";
  const std::string l4 = "Fora de casa: pronto, pela sua conta (cifrado ponta a ponta)";
  const std::string l5 = "Para usar fora de casa, entre na sua conta Zerezi neste PC.";
  const std::string l6 = "Fora de casa: conectando…";
  struct Caso {
    const char* como;
    E e;
    std::vector<std::string> linhas;
  };
  const Caso casos[] = {
      {"all off", E{}, {}},
      {"switch on, local AI off, bridge down", E{.usarNoCelular = true}, {l1}},
      {"remote control keeps it up in the account, relay connecting",
       E{.usarNoCelular = true, .ativa = true, .comConta = true},
       {l1, l2, l6}},
      {"remote control without an account", E{.usarNoCelular = true, .ativa = true}, {l1, l2, l5}},
      {"home and relay ready",
       E{.usarNoCelular = true, .iaLigada = true, .ativa = true, .naRede = true, .comConta = true, .comPorta = true,
         .conectado = true},
       {l3, l4}},
      {"home ready, relay connecting",
       E{.usarNoCelular = true, .iaLigada = true, .ativa = true, .naRede = true, .comConta = true, .comPorta = true},
       {l3, l6}},
      // A stale port or relay flag says nothing while the bridge is down.
      {"down with stale flags", E{.usarNoCelular = false, .iaLigada = true, .comPorta = true, .conectado = true}, {}},
  };
  for (const auto& c : casos) EXPECT_EQ(cartao::linhasDeEstado(c.e), c.linhas) << c.como;
}

TEST(LinhasDaPonte, QuandoFoiVisto) {
  const std::int64_t agora = 1'767'000'000'000;
  struct Caso {
    std::int64_t visto;
    const char* texto;
  };
  const Caso casos[] = {
      {0, "nunca"},
      {-5, "nunca"},
      {agora + 120'000, "agora"}, // a clock ahead of ours
      {agora - 59'999, "agora"},
      {agora - 90'000, "há 1 min"},
      {agora - 3'599'999, "há 59 min"},
      {agora - 3'600'000, "há 1 h"},
      {agora - 25 * 3'600'000LL, "há 1 dias"},
      {agora - 10 * 86'400'000LL, "há 10 dias"},
  };
  for (const auto& c : casos) EXPECT_EQ(cartao::quando(c.visto, agora), c.texto) << c.visto;
}

TEST(LinhasDaPonte, ContagemDoConvite) {
  const std::int64_t agora = 1'767'000'000'000;
  struct Caso {
    std::int64_t resta;
    bool vencido;
    const char* tempo;
  };
  const Caso casos[] = {
      {300'000, false, "5:00"}, {299'400, false, "4:59"}, {61'900, false, "1:01"}, {1'000, false, "0:01"},
      {999, true, ""},          {500, true, ""},          {-10'000, true, ""},     {10'000'000, false, "99:40"},
  };
  for (const auto& c : casos) {
    const auto r = cartao::contagem(agora + c.resta, agora);
    EXPECT_EQ(r.vencido, c.vencido) << c.resta;
    EXPECT_EQ(r.tempo, c.tempo) << c.resta;
  }
}

TEST(LeitorDaPonte, SoAceitaOCodigoDaPonte) {
  using zerezi::leitor_do_qr_da_ponte::codigoDaPonte;
  EXPECT_EQ(codigoDaPonte({}), std::nullopt);
  EXPECT_EQ(codigoDaPonte({"https://zerezi.example/x", "zereziponte:2:abc", "", "zereziponte:1"}), std::nullopt);
  EXPECT_EQ(codigoDaPonte({"https://zerezi.example/x", "zereziponte:1:abc", "zereziponte:1:def"}),
            "zereziponte:1:abc");
  // Spaces around it are kept for the pairing, which trims.
  EXPECT_EQ(codigoDaPonte({"  zereziponte:1:abc\n"}), "  zereziponte:1:abc\n");
}

TEST(LeitorDaPonte, PrimeiraCamera) {
  const fs::path p = pastaTemporaria("cameras");
  EXPECT_EQ(zerezi::camera_gst::primeiraCamera(p.string()), std::nullopt);
  EXPECT_EQ(zerezi::camera_gst::primeiraCamera((p / "nao-existe").string()), std::nullopt);
  std::ofstream(p / "video2") << "";
  std::ofstream(p / "video0") << "";
  std::ofstream(p / "audio0") << "";
  EXPECT_EQ(zerezi::camera_gst::primeiraCamera(p.string()), (p / "video0").string());
  fs::remove_all(p);
}

TEST(QrDaPonte, OLeitorIndependenteLeOTextoDesenhado) {
  if (!temZbarimg()) GTEST_SKIP() << "zbarimg is not installed";
  const fs::path p = pastaTemporaria("qr");
  // A short text, a real invite and one near what level L holds in 8-bit mode at version 10.
  const std::vector<std::string> textos{"zereziponte:1:x", kConviteDeExemplo, kConviteDeExemplo + kConviteDeExemplo};
  for (const auto& texto : textos) {
    ASSERT_TRUE(qrEmPng(texto, 260, p / "qr.png")) << texto.size();
    EXPECT_EQ(lerComZbar(p / "qr.png"), texto) << texto.size();
  }
  EXPECT_FALSE(qrEmPng("", 260, p / "vazio.png"));
  EXPECT_FALSE(qrEmPng(std::string(4000, 'a'), 260, p / "grande.png")) << "beyond what a symbol holds";
  fs::remove_all(p);
}

// ---- the computer's card ----

struct CartaoDaPonteTest : teste::JanelaDosAjustes {
  fs::path pasta;
  std::unique_ptr<zerezi::PonteDoPc> ponte;
  GtkWidget* cartao = nullptr;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    pasta = pastaTemporaria("pc");
    zerezi::EquipeEstado::instance().definirEquipes({});
  }
  void TearDown() override {
    if (cartao) gtk_widget_destroy(cartao);
    cartao = nullptr;
    fechar();
    ponte.reset();
    zerezi::EquipeEstado::instance().definirEquipes({});
    fs::remove_all(pasta);
    JanelaDosAjustes::TearDown();
  }
  void carregar(const nlohmann::ordered_json& arquivo = {}) {
    if (!arquivo.is_null()) std::ofstream(pasta / "ponte.json") << arquivo.dump();
    ponte = std::make_unique<zerezi::PonteDoPc>([](bool) -> base::Tarefa<void> { co_return; },
                                                []() -> base::Tarefa<zerezi::JsonDaPonte> { co_return zerezi::JsonDaPonte::object(); },
                                                [] { return zerezi::MotorParaPonte{"desligado", std::nullopt, "", ""}; });
    base::rodar(ponte->carregar(pasta.string()));
  }
  void mostrar(bool iaLigada) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 720, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    cartao = zerezi::CartaoUsarNoCelular(*ponte, iaLigada);
    g_object_add_weak_pointer(G_OBJECT(cartao), reinterpret_cast<gpointer*>(&cartao));
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(rolagem), cartao);
    gtk_widget_show_all(rolagem);
    pilha->empilhar(rolagem);
    teste::girar(60ms);
  }
  // The switches stay insensitive while a change is applied; on a loaded
  // machine that outlasts a spin of the loop.
  void alternar(const std::string& nome) {
    GtkWidget* s = nullptr;
    ASSERT_TRUE(esperar([&] { return (s = w(nome)) != nullptr && gtk_widget_get_sensitive(s); })) << nome;
    gtk_switch_set_active(GTK_SWITCH(s), !gtk_switch_get_active(GTK_SWITCH(s)));
    teste::esvaziar();
  }
  bool ligada(const std::string& nome) {
    GtkWidget* s = w(nome);
    return s && gtk_switch_get_active(GTK_SWITCH(s));
  }
};

TEST_F(CartaoDaPonteTest, AsChavesChamamAPonteEOCartaoSegueOEstado) {
  carregar();
  mostrar(/*iaLigada=*/false);
  ASSERT_NE(w("ia-local-usar-no-celular"), nullptr);
  EXPECT_FALSE(ligada("ponte-usar-no-celular"));
  // Off: no pairing, no devices, no remote control, no state line.
  EXPECT_EQ(w("ponte-parear"), nullptr);
  EXPECT_EQ(w("ponte-controle-remoto"), nullptr);
  EXPECT_EQ(w("ponte-aparelhos-vazio"), nullptr);
  EXPECT_TRUE(teste::todos(cartao, [](GtkWidget* x) {
                return std::string(gtk_widget_get_name(x)).rfind("ponte-linha-", 0) == 0;
              }).empty());

  alternar("ponte-usar-no-celular");
  EXPECT_TRUE(ponte->usarNoCelular());
  ASSERT_TRUE(esperar([&] { return w("ponte-parear") != nullptr && w("ponte-ocupado") == nullptr; }));
  EXPECT_TRUE(ligada("ponte-usar-no-celular"));
  EXPECT_TRUE(gtk_widget_get_sensitive(w("ponte-usar-no-celular"))) << "busy flag left set";
  EXPECT_EQ(w("ponte-ocupado"), nullptr);
  EXPECT_NE(w("ponte-linha-Ligue a IA local acima para os aparelhos usarem."), nullptr);
  EXPECT_EQ(gtk_widget_get_sensitive(w("ponte-parear")), ponte->ativa()) << "pairing needs the bridge up";
  EXPECT_NE(w("ponte-aparelhos-vazio"), nullptr);

  EXPECT_FALSE(ligada("ponte-controle-remoto"));
  alternar("ponte-controle-remoto");
  EXPECT_TRUE(esperar([&] { return ponte->controleRemoto() && ligada("ponte-controle-remoto"); }));
  alternar("ponte-controle-remoto");
  EXPECT_TRUE(esperar([&] { return !ponte->controleRemoto(); }));

  alternar("ponte-usar-no-celular");
  EXPECT_TRUE(esperar([&] { return !ponte->usarNoCelular(); }));
  EXPECT_TRUE(esperar([&] { return w("ponte-parear") == nullptr; }));
  EXPECT_TRUE(teste::controlesMalNomeados(cartao).empty());
}

TEST_F(CartaoDaPonteTest, EquipesLigamEDesligamEAvisamQueNaoSaoCifradas) {
  carregar();
  zerezi::EquipeEstado::instance().definirEquipes({{"eq-1", "Time Azul"}, {"eq-2", "Time Verde"}});
  mostrar(/*iaLigada=*/true);
  // Teams show only while the main switch is on.
  EXPECT_EQ(w("ponte-equipe-eq-1"), nullptr);
  alternar("ponte-usar-no-celular");
  ASSERT_TRUE(esperar([&] { return w("ponte-equipe-eq-1") != nullptr; }));
  ASSERT_NE(w("ponte-equipe-eq-2"), nullptr);
  GtkWidget* aviso = w("ponte-equipes-sem-cifra");
  ASSERT_NE(aviso, nullptr);
  EXPECT_EQ(teste::textoDe(aviso), "Pedidos da equipe passam pela conta sem criptografia de ponta a ponta.");
  EXPECT_EQ(w("ponte-linha-Ligue a IA local acima para os aparelhos usarem."), nullptr) << "local AI is on";

  alternar("ponte-equipe-eq-2");
  EXPECT_TRUE(esperar([&] { return ponte->equipes() == std::set<std::string>{"eq-2"}; }));
  EXPECT_TRUE(esperar([&] { return ligada("ponte-equipe-eq-2"); }));
  EXPECT_FALSE(ligada("ponte-equipe-eq-1"));
  alternar("ponte-equipe-eq-1");
  alternar("ponte-equipe-eq-2");
  EXPECT_TRUE(esperar([&] { return ponte->equipes() == std::set<std::string>{"eq-1"}; }));
  teste::fotografar(janela, kFotos, "shot-cartao.png");
}

TEST_F(CartaoDaPonteTest, AparelhosPareadosComVistoEEstrada) {
  // The store as the bridge keeps it: one device seen at home, one never.
  unsigned char k[32];
  for (int i = 0; i < 32; ++i) k[i] = static_cast<unsigned char>(i * 7 + 1);
  gchar* b = g_base64_encode(k, sizeof k);
  std::string chave = b;
  g_free(b);
  for (char& c : chave) c = c == '+' ? '-' : c == '/' ? '_' : c;
  while (!chave.empty() && chave.back() == '=') chave.pop_back();
  const std::int64_t agora = agoraMs();
  nlohmann::ordered_json arquivo{{"usarNoCelular", true},
                                 {"controleRemoto", false},
                                 {"pc", "AAAAAAAAAAAAAAAA"},
                                 {"k", chave},
                                 {"aparelhos",
                                  {{{"id", "ap-1"}, {"nome", "Celular da Ana"}, {"pub", chave}, {"criado", agora - 86'400'000},
                                    {"visto", agora - 90'000}, {"via", "casa"}},
                                   {{"id", "ap-2"}, {"nome", "Tablet"}, {"pub", chave}, {"criado", agora}, {"visto", 0}, {"via", ""}}}},
                                 {"equipes", nlohmann::ordered_json::array()}};
  carregar(arquivo);
  ASSERT_EQ(ponte->aparelhos().size(), 2u);
  mostrar(/*iaLigada=*/true);
  ASSERT_NE(w("ponte-aparelho-ap-1"), nullptr);
  EXPECT_EQ(teste::textoDe(w("ponte-visto-ap-1")), "visto há 1 min · na rede de casa");
  EXPECT_EQ(teste::textoDe(w("ponte-visto-ap-2")), "visto nunca");

  // Cancelling asks again next time and keeps the device.
  gtk_button_clicked(GTK_BUTTON(w("ponte-revogar-ap-2")));
  ASSERT_TRUE(esperar([] { return teste::janelaChamada("ponte-revogar-confirmar-dialogo") != nullptr; }));
  GtkWidget* d = teste::janelaChamada("ponte-revogar-confirmar-dialogo");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ponte-revogar-confirmar-cancelar")));
  teste::esvaziar();
  EXPECT_EQ(ponte->aparelhos().size(), 2u);

  gtk_button_clicked(GTK_BUTTON(w("ponte-revogar-ap-2")));
  ASSERT_TRUE(esperar([] { return teste::janelaChamada("ponte-revogar-confirmar-dialogo") != nullptr; }));
  d = teste::janelaChamada("ponte-revogar-confirmar-dialogo");
  gtk_button_clicked(GTK_BUTTON(teste::achar(d, "ponte-revogar-confirmar")));
  ASSERT_TRUE(esperar([&] { return ponte->aparelhos().size() == 1; }));
  ASSERT_TRUE(esperar([&] { return w("ponte-aparelho-ap-2") == nullptr; }));
  EXPECT_NE(w("ponte-aparelho-ap-1"), nullptr);
}

// ---- the pairing dialog ----

struct DialogoDoQrTest : CartaoDaPonteTest {
  GtkWidget* abrir(std::int64_t restaMs, int* fechou) {
    zerezi::ConviteDaPonte c;
    c.pc = "AAAAAAAAAAAAAAAA";
    c.n = "Desktop";
    c.k = std::string(32, '\x01');
    c.s = std::string(16, '\x02');
    c.e = {"192.168.1.20:47815"};
    c.x = agoraMs() + restaMs;
    convite = c;
    GtkWidget* d = cartao::abrirDialogoDoQr(janela, *ponte, c, [fechou] { ++*fechou; });
    teste::girar(100ms);
    return d;
  }
  zerezi::ConviteDaPonte convite;
};

TEST_F(DialogoDoQrTest, OQrDesenhadoEOTextoDoConvite) {
  carregar();
  mostrar(true);
  int fechou = 0;
  GtkWidget* d = abrir(61'900, &fechou);
  ASSERT_EQ(teste::janelaChamada("ponte-dialogo-qr"), d);
  EXPECT_EQ(teste::textoDe(teste::achar(d, "ponte-validade")), "Vale por 1:01 e uma vez só.");
  GtkWidget* copiar = teste::achar(d, "ponte-copiar-codigo");
  ASSERT_NE(copiar, nullptr);
  EXPECT_TRUE(gtk_widget_get_visible(copiar));
  GtkWidget* qr = teste::achar(d, "ponte-qr");
  ASSERT_NE(qr, nullptr);
  EXPECT_EQ(gtk_widget_get_allocated_width(qr), 260);
  EXPECT_EQ(gtk_widget_get_allocated_height(qr), 260);
  teste::fotografar(d, kFotos, "shot-dialogo.png");

  const std::string texto = convite.paraQr();
  EXPECT_FALSE(texto.empty());
  if (!temZbarimg()) {
    gtk_widget_destroy(d);
    teste::esvaziar();
    EXPECT_EQ(fechou, 1);
    GTEST_SKIP() << "zbarimg is not installed";
  }
  // The widget's own drawing, saved and read back.
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_RGB24, 260, 260);
  cairo_t* cr = cairo_create(s);
  gtk_widget_draw(qr, cr);
  cairo_destroy(cr);
  const fs::path png = pasta / "dialogo.png";
  cairo_surface_write_to_png(s, png.c_str());
  cairo_surface_destroy(s);
  EXPECT_EQ(lerComZbar(png), texto);

  gtk_button_clicked(GTK_BUTTON(copiar));
  teste::esvaziar();
  gchar* colado = gtk_clipboard_wait_for_text(gtk_clipboard_get(GDK_SELECTION_CLIPBOARD));
  ASSERT_NE(colado, nullptr);
  EXPECT_EQ(std::string(colado), texto);
  g_free(colado);
  EXPECT_EQ(fechou, 0) << "copying keeps the dialog";
  gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_CLOSE);
  teste::esvaziar();
  EXPECT_EQ(fechou, 1);
  EXPECT_EQ(teste::janelaChamada("ponte-dialogo-qr"), nullptr);
}

TEST_F(DialogoDoQrTest, VencidoSoFecha) {
  carregar();
  mostrar(true);
  int fechou = 0;
  GtkWidget* d = abrir(500, &fechou);
  EXPECT_EQ(teste::achar(d, "ponte-qr"), nullptr);
  GtkWidget* venceu = teste::achar(d, "ponte-qr-venceu");
  ASSERT_NE(venceu, nullptr);
  EXPECT_EQ(teste::textoDe(venceu), "Este QR venceu.");
  EXPECT_EQ(teste::textoDe(teste::achar(d, "ponte-validade")), "Feche e gere outro.");
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(d, "ponte-copiar-codigo")));
  // Closing the window as a person would still tells the card.
  gtk_window_close(GTK_WINDOW(d));
  teste::esvaziar();
  EXPECT_EQ(fechou, 1);
}

// ---- the phone page ----

class FonteDeTeste final : public zerezi::FonteDoIaDoMeuPc {
public:
  base::Ouvivel ouvivel;
  std::vector<PcPareado> lista;
  std::map<std::string, EstadoDoPc> estados;
  std::map<std::string, std::string> motores, modelos;
  int atualizacoes = 0;
  std::vector<std::string> pareados, esquecidos;
  std::vector<std::pair<std::string, bool>> nuvens;
  std::shared_ptr<base::Sinal> portaoDaAtualizacao, portaoDoPareamento;
  std::optional<std::string> falhaDaAtualizacao, falhaDoPareamento;

  base::Ouvivel& mudancas() override { return ouvivel; }
  std::vector<PcPareado> pcs() const override { return lista; }
  EstadoDoPc estadoDe(const std::string& pc) const override {
    auto it = estados.find(pc);
    return it == estados.end() ? EstadoDoPc::procurando : it->second;
  }
  std::string motorDe(const std::string& pc) const override { return motores.count(pc) ? motores.at(pc) : ""; }
  std::string modeloDe(const std::string& pc) const override { return modelos.count(pc) ? modelos.at(pc) : ""; }
  base::Tarefa<void> atualizar() override {
    ++atualizacoes;
    if (auto p = portaoDaAtualizacao) co_await p->esperar();
    if (falhaDaAtualizacao) throw std::runtime_error(*falhaDaAtualizacao);
  }
  base::Tarefa<PcPareado> parear(std::string texto) override {
    pareados.push_back(texto);
    if (auto p = portaoDoPareamento) co_await p->esperar();
    if (falhaDoPareamento) throw std::runtime_error(*falhaDoPareamento);
    PcPareado pc;
    pc.pc = "pc-novo";
    pc.nome = "Notebook";
    lista.push_back(pc);
    ouvivel.notifyListeners();
    co_return pc;
  }
  std::string explicarErro(std::exception_ptr e) const override {
    try {
      std::rethrow_exception(e);
    } catch (const std::exception& x) {
      return std::string("explicado: ") + x.what();
    }
  }
  base::Tarefa<void> esquecer(std::string pc) override {
    esquecidos.push_back(pc);
    std::erase_if(lista, [&](const PcPareado& p) { return p.pc == pc; });
    ouvivel.notifyListeners();
    co_return;
  }
  base::Tarefa<void> definirNuvemSeSumir(std::string pc, bool valor) override {
    nuvens.emplace_back(pc, valor);
    for (auto& p : lista)
      if (p.pc == pc) p.nuvem = valor;
    ouvivel.notifyListeners();
    co_return;
  }
};

struct PaginaDoCelularTest : teste::JanelaDosAjustes {
  FonteDeTeste* fonte = nullptr;
  fs::path semCameras;

  void SetUp() override {
    JanelaDosAjustes::SetUp();
    semCameras = pastaTemporaria("sem-cameras");
  }
  void TearDown() override {
    fechar();
    fs::remove_all(semCameras);
    JanelaDosAjustes::TearDown();
  }
  void abrirPagina(std::unique_ptr<FonteDeTeste> f, zerezi::OpcoesDoLeitor leitor = {}) {
    fonte = f.get();
    if (leitor.pastaDosDispositivos == "/dev" && leitor.fonte.empty()) leitor.pastaDosDispositivos = semCameras.string();
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_default_size(GTK_WINDOW(janela), 900, 900);
    pilha = std::make_unique<zerezi::PilhaDePaginas>();
    gtk_container_add(GTK_CONTAINER(janela), pilha->widget());
    zerezi::Navegador::definirRaiz(pilha.get());
    gtk_widget_show_all(janela);
    pilha->empilhar(gtk_label_new("antes"));
    pagina = zerezi::IaDoMeuPcPage(*estado, false, std::move(f), std::move(leitor));
    pilha->empilhar(pagina);
    teste::esvaziar();
  }
  // The text of the label `nome`, or of the labels inside it (a chip).
  std::string texto(const std::string& nome) {
    GtkWidget* x = w(nome);
    if (!x) return "<none>";
    if (GTK_IS_LABEL(x)) return teste::textoDe(x);
    std::string junto;
    for (GtkWidget* r : teste::todos(x, [](GtkWidget* c) { return GTK_IS_LABEL(c); })) junto += teste::textoDe(r);
    return junto;
  }
  bool sensivel(const std::string& nome) {
    GtkWidget* x = w(nome);
    return x && gtk_widget_get_sensitive(x);
  }
  // Types `codigo` in the paste dialog and answers with `botao`.
  void colar(const std::string& codigo, const std::string& botao) {
    gtk_button_clicked(GTK_BUTTON(w("ponte-colar")));
    ASSERT_TRUE(esperar([] { return teste::janelaChamada("ponte-colar-dialogo") != nullptr; }));
    GtkWidget* d = teste::janelaChamada("ponte-colar-dialogo");
    GtkWidget* campo = teste::achar(d, "ponte-colar-campo");
    ASSERT_NE(campo, nullptr);
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(campo)), codigo.c_str(), -1);
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, botao)));
    teste::esvaziar();
  }
};

std::unique_ptr<FonteDeTeste> comDoisPcs() {
  auto f = std::make_unique<FonteDeTeste>();
  PcPareado a;
  a.pc = "pc-a";
  a.nome = "Desktop da Ana";
  PcPareado b;
  b.pc = "pc-b";
  b.nome = "Servidor";
  b.nuvem = true;
  f->lista = {a, b};
  f->estados = {{"pc-a", EstadoDoPc::casa}, {"pc-b", EstadoDoPc::nuvem}};
  f->motores = {{"pc-a", "ligado"}};
  f->modelos = {{"pc-a", "Qwen3 8B Instruct"}};
  return f;
}

TEST_F(PaginaDoCelularTest, SemPcs) {
  abrirPagina(std::make_unique<FonteDeTeste>());
  EXPECT_EQ(fonte->atualizacoes, 1) << "opening refreshes once";
  EXPECT_NE(w("ponte-celular-lista"), nullptr);
  EXPECT_NE(w("ponte-celular-vazio"), nullptr);
  EXPECT_EQ(texto("ponte-pcs-pareados"), "0 PCs pareados");
  EXPECT_EQ(w("ia-local-contar-uso-linha"), nullptr);
  EXPECT_EQ(w("ponte-erro"), nullptr);
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
  teste::fotografar(janela, kFotos, "shot-pagina-vazia.png");
}

TEST_F(PaginaDoCelularTest, EstadoDeCadaPc) {
  struct Caso {
    EstadoDoPc estado;
    const char* motor;
    const char* linha;
  };
  const Caso casos[] = {
      {EstadoDoPc::casa, "", "Na rede de casa, mas a IA local do PC está desligada"},
      {EstadoDoPc::casa, "desligado", "Na rede de casa, mas a IA local do PC está desligada"},
      {EstadoDoPc::nuvem, "ligando", "Pela internet, mas a IA local do PC está desligada"},
      {EstadoDoPc::casa, "ligado", "Online · na rede de casa"},
      {EstadoDoPc::nuvem, "ligado", "Online · pela internet (cifrado)"},
      {EstadoDoPc::offline, "ligado", "Offline: o PC pode estar dormindo ou desligado"},
      {EstadoDoPc::revogado, "", "Acesso revogado no PC. Pareie de novo."},
      {EstadoDoPc::procurando, "ligado", "Procurando o PC…"},
  };
  auto f = comDoisPcs();
  FonteDeTeste* fonte = f.get();
  abrirPagina(std::move(f));
  EXPECT_EQ(texto("ponte-pcs-pareados"), "2 PCs pareados");
  EXPECT_EQ(w("ponte-celular-vazio"), nullptr);
  EXPECT_NE(w("ia-local-contar-uso-linha"), nullptr);
  EXPECT_NE(w("ponte-modelo-pc-a"), nullptr);
  EXPECT_EQ(w("ponte-modelo-pc-b"), nullptr) << "no model known yet";
  teste::fotografar(janela, kFotos, "shot-pagina.png");
  for (const auto& c : casos) {
    fonte->estados["pc-b"] = c.estado;
    fonte->motores["pc-b"] = c.motor;
    fonte->ouvivel.notifyListeners();
    teste::esvaziar();
    EXPECT_EQ(texto("ponte-estado-pc-b"), c.linha) << c.motor;
  }
  EXPECT_TRUE(teste::controlesMalNomeados(pagina).empty());
}

TEST_F(PaginaDoCelularTest, PareiaPeloCodigoColado) {
  auto f = std::make_unique<FonteDeTeste>();
  f->portaoDoPareamento = std::make_shared<base::Sinal>();
  auto portao = f->portaoDoPareamento;
  abrirPagina(std::move(f));

  // Only spaces, or a cancel, start nothing.
  colar("   \n ", "ponte-colar-ok");
  colar("zereziponte:1:abc", "ponte-colar-cancelar");
  EXPECT_TRUE(fonte->pareados.empty());

  colar(" zereziponte:1:abc\n", "ponte-colar-ok");
  ASSERT_EQ(fonte->pareados, (std::vector<std::string>{" zereziponte:1:abc\n"})) << "passed on as typed";
  // A second code cannot be sent while one pairs.
  EXPECT_FALSE(sensivel("ponte-colar"));
  EXPECT_FALSE(sensivel("ponte-ler-qr"));
  EXPECT_NE(w("ponte-pareando"), nullptr);
  portao->disparar();
  ASSERT_TRUE(esperar([&] { return sensivel("ponte-colar"); }));
  EXPECT_TRUE(sensivel("ponte-ler-qr"));
  EXPECT_NE(w("ponte-pc-pc-novo"), nullptr);
  EXPECT_EQ(texto("ponte-pcs-pareados"), "1 PCs pareados");
  EXPECT_EQ(w("ponte-erro"), nullptr);
}

TEST_F(PaginaDoCelularTest, FalhasViramUmaLinhaDeErro) {
  auto f = std::make_unique<FonteDeTeste>();
  f->falhaDaAtualizacao = "sem rede";
  abrirPagina(std::move(f));
  EXPECT_EQ(texto("ponte-erro"), "explicado: sem rede");

  fonte->falhaDoPareamento = "convite vencido";
  colar("zereziponte:1:abc", "ponte-colar-ok");
  EXPECT_EQ(texto("ponte-erro"), "explicado: convite vencido");
  // A blank paste leaves the error as it is.
  colar("  ", "ponte-colar-ok");
  EXPECT_EQ(texto("ponte-erro"), "explicado: convite vencido");

  // The refresh is closed while it runs; its success clears the error.
  fonte->falhaDaAtualizacao.reset();
  fonte->portaoDaAtualizacao = std::make_shared<base::Sinal>();
  auto portao = fonte->portaoDaAtualizacao;
  gtk_button_clicked(GTK_BUTTON(w("ponte-atualizar")));
  teste::esvaziar();
  EXPECT_EQ(fonte->atualizacoes, 2);
  EXPECT_FALSE(sensivel("ponte-atualizar"));
  EXPECT_NE(w("ponte-atualizando"), nullptr);
  EXPECT_TRUE(sensivel("ponte-colar")) << "a pairing may start during a refresh";
  portao->disparar();
  ASSERT_TRUE(esperar([&] { return sensivel("ponte-atualizar"); }));
  EXPECT_EQ(w("ponte-atualizando"), nullptr);
  EXPECT_EQ(w("ponte-erro"), nullptr);
}

TEST_F(PaginaDoCelularTest, EsquecerPedeConfirmacaoENuvemMuda) {
  abrirPagina(comDoisPcs());
  GtkWidget* nuvem = w("ponte-nuvem-pc-a");
  ASSERT_NE(nuvem, nullptr);
  EXPECT_FALSE(gtk_switch_get_active(GTK_SWITCH(nuvem)));
  EXPECT_TRUE(gtk_switch_get_active(GTK_SWITCH(w("ponte-nuvem-pc-b"))));
  gtk_switch_set_active(GTK_SWITCH(nuvem), TRUE);
  teste::esvaziar();
  EXPECT_EQ(fonte->nuvens, (std::vector<std::pair<std::string, bool>>{{"pc-a", true}}));

  for (const char* resposta : {"ponte-esquecer-dialogo-cancelar", "ponte-esquecer-confirmar"}) {
    gtk_button_clicked(GTK_BUTTON(w("ponte-esquecer-pc-b")));
    ASSERT_TRUE(esperar([] { return teste::janelaChamada("ponte-esquecer-dialogo") != nullptr; }));
    GtkWidget* d = teste::janelaChamada("ponte-esquecer-dialogo");
    gtk_button_clicked(GTK_BUTTON(teste::achar(d, resposta)));
    teste::esvaziar();
    if (std::string(resposta) == "ponte-esquecer-dialogo-cancelar") {
      EXPECT_TRUE(fonte->esquecidos.empty());
      EXPECT_NE(w("ponte-pc-pc-b"), nullptr);
    }
  }
  EXPECT_EQ(fonte->esquecidos, (std::vector<std::string>{"pc-b"}));
  EXPECT_EQ(w("ponte-pc-pc-b"), nullptr);
  EXPECT_NE(w("ponte-pc-pc-a"), nullptr);
}

TEST_F(PaginaDoCelularTest, SemCameraOLeitorDizEVoltarNaoPareia) {
  abrirPagina(std::make_unique<FonteDeTeste>());
  gtk_button_clicked(GTK_BUTTON(w("ponte-ler-qr")));
  ASSERT_TRUE(esperar([&] { return w("ponte-leitor-sem-camera") != nullptr; }));
  EXPECT_EQ(texto("ponte-leitor-sem-camera"), "Não consegui abrir a câmera. Verifique a permissão do aplicativo.");
  teste::fotografar(janela, kFotos, "shot-leitor-sem-camera.png");
  GtkWidget* leitor = w("ponte-leitor");
  ASSERT_NE(leitor, nullptr);
  gtk_button_clicked(GTK_BUTTON(teste::achar(leitor, "pagina-voltar")));
  teste::esvaziar();
  EXPECT_EQ(w("ponte-leitor"), nullptr);
  EXPECT_TRUE(fonte->pareados.empty());
  EXPECT_EQ(w("ponte-erro"), nullptr) << "no camera is not a pairing failure";
}

TEST_F(PaginaDoCelularTest, OLeitorLeUmQrDeVerdadeEPareia) {
  const fs::path png = semCameras / "convite.png";
  const std::string codigo = " " + kConviteDeExemplo;
  ASSERT_TRUE(qrEmPng(codigo, 400, png));
  zerezi::OpcoesDoLeitor o;
  o.fonte = "filesrc location=" + png.string() + " ! pngdec ! imagefreeze";
  abrirPagina(std::make_unique<FonteDeTeste>(), o);
  gtk_button_clicked(GTK_BUTTON(w("ponte-ler-qr")));
  ASSERT_TRUE(teste::esperarAte([&] { return !fonte->pareados.empty(); }, 20000ms))
      << (w("ponte-leitor-sem-camera") ? "the pipeline did not start" : "no code was read");
  EXPECT_EQ(fonte->pareados, (std::vector<std::string>{codigo})) << "read once, passed on untrimmed";
  EXPECT_TRUE(esperar([&] { return w("ponte-leitor") == nullptr; }));
  EXPECT_TRUE(esperar([&] { return w("ponte-pc-pc-novo") != nullptr; }));
}

TEST_F(PaginaDoCelularTest, AbertaPelosAjustes) {
  zerezi::instalarPaginaDoIaDoMeuPc();
  abrir("provedores", 1200);
  ASSERT_NE(w("ajustes-ia-do-meu-pc"), nullptr) << "the settings list the page";
  clicar("ajustes-ia-do-meu-pc");
  EXPECT_TRUE(esperar([&] { return w("ponte-celular-page") != nullptr; }));
}

} // namespace
