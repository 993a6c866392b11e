// Message bubbles on screen over a real inbox store and the fake account
// service: who each message shows as, its menu, hidden content, and its
// media — a picture decoded, a PDF's first page as cover, a voice note
// played by the real player, and received files opened through the
// desktop's opener, which refuses programs, scripts and launchers.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <cairo-pdf.h>
#include <glib/gstdio.h>
#include <sys/stat.h>

#include <chrono>
#include <cmath>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "core/documentos/guarda_de_abertura.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/telas/balao_de_mensagem.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/midia_do_balao.hpp"
#include "tests/comum/abridor_do_sistema.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "tests/ui/menus/janela_de_menus.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "ui/vista/texto_da_vista.hpp"
#include "textos/idioma.hpp"
#include "ui/conversa_entre_pessoas/conversa_entre_pessoas.hpp"

namespace balao_na_tela_teste {
namespace {

using nlohmann::json;
using namespace std::chrono_literals;
namespace fs = std::filesystem;

// The desktop's opener reads its handlers once per process: a PDF handler of
// the test's own, that writes down the file it was given, is in place before
// anything asks.
teste::AbridorDoSistema& abridor() {
  static teste::AbridorDoSistema a("balao-abridor", {"application/pdf"}, "%f");
  return a;
}
const bool abridorPronto = (abridor(), true);

using teste::agora;

void palavra(std::string& o, std::uint32_t v, int bytes) {
  for (int i = 0; i < bytes; ++i) o.push_back(static_cast<char>((v >> (8 * i)) & 0xff));
}

// A mono 16-bit WAV of a tone.
std::string wav(double segundos) {
  const std::uint32_t taxa = 8000, amostras = std::uint32_t(taxa * segundos);
  std::string o = "RIFF";
  palavra(o, 36 + amostras * 2, 4);
  o += "WAVEfmt ";
  palavra(o, 16, 4);
  palavra(o, 1, 2);
  palavra(o, 1, 2);
  palavra(o, taxa, 4);
  palavra(o, taxa * 2, 4);
  palavra(o, 2, 2);
  palavra(o, 16, 2);
  o += "data";
  palavra(o, amostras * 2, 4);
  for (std::uint32_t i = 0; i < amostras; ++i)
    palavra(o, static_cast<std::uint16_t>(static_cast<std::int16_t>(8000 * std::sin(i * 0.3))), 2);
  return o;
}

cairo_status_t juntar(void* d, const unsigned char* dados, unsigned int n) {
  static_cast<std::string*>(d)->append(reinterpret_cast<const char*>(dados), n);
  return CAIRO_STATUS_SUCCESS;
}

std::string pdf() {
  std::string bytes;
  cairo_surface_t* s = cairo_pdf_surface_create_for_stream(juntar, &bytes, 300, 400);
  cairo_t* cr = cairo_create(s);
  cairo_set_source_rgb(cr, 0.1, 0.4, 0.8);
  cairo_rectangle(cr, 20, 20, 200, 100);
  cairo_fill(cr);
  cairo_show_page(cr);
  cairo_destroy(cr);
  cairo_surface_finish(s);
  cairo_surface_destroy(s);
  return bytes;
}

std::string png(int largura, int altura) {
  GdkPixbuf* p = gdk_pixbuf_new(GDK_COLORSPACE_RGB, FALSE, 8, largura, altura);
  gdk_pixbuf_fill(p, 0x3366ccff);
  gchar* b = nullptr;
  gsize n = 0;
  gdk_pixbuf_save_to_buffer(p, &b, &n, "png", nullptr, nullptr);
  std::string r(b, n);
  g_free(b);
  g_object_unref(p);
  return r;
}

std::string lerArquivo(const std::string& caminho) {
  std::ifstream e(caminho, std::ios::binary);
  std::stringstream s;
  s << e.rdbuf();
  return s.str();
}

GtkWidget* menuAbertoPeloTeclado(GtkWidget* balao) {
  GtkWidget* toque = teste::achar(balao, "conversa-balao-acoes");
  if (!toque) return nullptr;
  return teste::menuAbertoPor(balao, [toque] {
    gboolean tratado = FALSE;
    g_signal_emit_by_name(toque, "popup-menu", &tratado);
  }, 5000);
}

std::vector<std::string> rotulosDoMenu(GtkWidget* menu) {
  std::vector<std::string> r;
  for (GtkWidget* item : teste::filhosDe(menu)) {
    for (GtkWidget* l : teste::todos(item, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) {
      const std::string t = teste::textoDe(l);
      if (!t.empty()) {
        r.push_back(t);
        break;
      }
    }
  }
  return r;
}

class BalaoNaTela : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "b"; }

  void SetUp() override {
    CaixaNaTela::SetUp();
    zerezi::estadoDaMidiaDoBalao() = estado.get();
    zerezi::saidaDeAudioDaMidia() = "fakesink";

    zerezi::ConversaMsg c;
    c.contaId = "whatsapp:1";
    c.id = "c1";
    c.ultimoEm = agora();
    c.nomePerfil = "Ana Cliente";
    base::rodar(banco()->gravarConversa(c));

    zerezi::OpcoesControleLocal o;
    o.fonteDaConta = &zerezi::nucleo(*estado);
    controle = std::make_unique<zerezi::ControleConversaLocal>(zerezi::ControleConversaLocal::AcaoNotificacoes{},
                                                               "whatsapp:1", "c1", o);
    contexto = std::make_shared<zerezi::ContextoConversaMensagens>();
    contexto->controle = controle.get();
    contexto->caixaId = "whatsapp:1";
    contexto->conversaId = "c1";

    vista = std::make_unique<teste::VistaDeTeste>(false);
    GtkWidget* sobre = gtk_overlay_new(); // notices go to the overlay around it
    coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 4);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_container_add(GTK_CONTAINER(rolagem), coluna);
    gtk_container_add(GTK_CONTAINER(sobre), rolagem);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    contexto->tela = coluna;
    gtk_widget_show_all(janela);
  }

  void depoisDeFecharAJanela() override {
    if (controle) controle->dispose();
    controle.reset();
    vista.reset();
    zerezi::estadoDaMidiaDoBalao() = nullptr;
    zerezi::saidaDeAudioDaMidia().clear();
  }

  // A customer's message with a medium the service holds.
  zerezi::MensagemMsg comMidia(const std::string& id, const std::string& tipo, const std::string& mime,
                               const std::string& nome, const std::string& bytes) {
    zerezi::MensagemMsg m;
    m.contaId = "whatsapp:1";
    m.conversaId = "c1";
    m.id = id;
    m.ts = agora() - 60;
    m.origem = "webhook";
    m.tipo = tipo;
    m.midiaId = "midia-" + id;
    m.midiaMime = mime;
    m.midiaNome = nome;
    m.midiaTamanho = std::int64_t(bytes.size());
    servico.midiaNasMensagens("whatsapp:1", m.midiaId, bytes);
    auto guardada = m;
    base::rodar(banco()->gravarMensagem(std::move(guardada), conta));
    return m;
  }

  GtkWidget* mostrar(const zerezi::MensagemMsg& m, zerezi::AcoesDoBalao acoes = {}, bool fixada = false,
                     std::optional<zerezi::MensagemMsg> citada = std::nullopt) {
    zerezi::DadosDoBalao d;
    d.mensagem = m;
    d.citada = std::move(citada);
    d.nomeDaConversa = "Ana Cliente";
    d.fixada = fixada;
    GtkWidget* b = zerezi::BalaoDeMensagem(contexto, std::move(d), std::move(acoes));
    gtk_box_pack_start(GTK_BOX(coluna), b, FALSE, FALSE, 0);
    gtk_widget_show_all(coluna);
    return b;
  }

  void sair() {
    conta.clear();
    zerezi::nucleo(*estado).notifyListeners();
  }

  std::unique_ptr<zerezi::ControleConversaLocal> controle;
  std::shared_ptr<zerezi::ContextoConversaMensagens> contexto;
  std::unique_ptr<teste::VistaDeTeste> vista;
  GtkWidget* coluna = nullptr;
};

zerezi::MensagemMsg mensagem(const std::string& id, const std::string& autor, const std::string& texto) {
  zerezi::MensagemMsg m;
  m.contaId = "whatsapp:1";
  m.conversaId = "c1";
  m.id = id;
  m.ts = agora();
  m.autorTipo = autor;
  m.minha = autor != "visitante";
  m.texto = texto;
  return m;
}

TEST_F(BalaoNaTela, EachAuthorShowsItsSideNameAndTimeRow) {
  ASSERT_TRUE(controle->atual());
  auto cliente = mensagem("m1", "visitante", "tem em azul?");
  auto ia = mensagem("m2", "ia", "Temos sim!");
  ia.status = "read";
  auto colega = mensagem("m3", "humano", "Separei um para você");
  colega.porId = "p2";
  colega.porNome = "Bia";
  colega.status = "uncertain";
  auto eu = mensagem("m4", "humano", "Pode vir buscar");
  eu.porId = controle->alvo().contaZerezi;
  eu.porNome = "Caio";
  eu.origem = "eco";
  auto local = mensagem("m5", "visitante", "Rua das Flores, 10");
  local.tipo = "location";
  local.respondeA = "m-antiga";
  auto mencao = mensagem("m6", "visitante", "");
  mencao.tipo = "story_mencao";
  auto figurinha = mensagem("m7", "visitante", "");
  figurinha.tipo = "sticker";
  for (const auto* m : {&cliente, &ia, &colega, &eu, &local, &mencao, &figurinha}) mostrar(*m);
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});

  struct Caso {
    const char* id;
    const char* autor; // "" when no author line
    bool tique;
  } casos[] = {{"m1", "", false}, {"m2", "IA ✦", true}, {"m3", "Bia", true}, {"m4", "", true}, {"m5", "", false}};
  for (const auto& c : casos) {
    GtkWidget* b = w(std::string("msg-") + c.id);
    ASSERT_TRUE(b) << c.id;
    GtkWidget* autor = teste::achar(b, "conversa-autor");
    EXPECT_EQ(autor ? teste::textoDe(autor) : "", c.autor) << c.id;
    EXPECT_EQ(teste::achar(b, "msg-tique") != nullptr, c.tique) << c.id;
  }
  EXPECT_TRUE(teste::achar(w("msg-m2"), "avatar-da-ia"));
  EXPECT_FALSE(teste::achar(w("msg-m3"), "avatar-da-ia"));
  auto textosDe = [](GtkWidget* raiz) {
    std::vector<std::string> r;
    for (GtkWidget* l : teste::todos(raiz, [](GtkWidget* x) { return GTK_IS_LABEL(x); })) r.push_back(teste::textoDe(l));
    return r;
  };
  auto tem = [&](GtkWidget* raiz, const std::string& t) {
    const auto ts = textosDe(raiz);
    return std::find(ts.begin(), ts.end(), t) != ts.end();
  };
  EXPECT_TRUE(tem(w("msg-rodape-m2"), "🤖 IA"));
  EXPECT_TRUE(tem(w("msg-rodape-m4"), "pelo celular"));
  EXPECT_FALSE(tem(w("msg-rodape-m1"), "pelo celular"));
  EXPECT_EQ(teste::textoDe(teste::achar(w("msg-rodape-m1"), "msg-hora")), zerezi::horaCurtaDe(cliente.ts));

  // The quoted block of a message not loaded, the location's pin, the labels.
  EXPECT_TRUE(tem(w("citada-m5"), "Mensagem citada"));
  EXPECT_TRUE(teste::esperarAte([&] {
    return zerezi::gtk::textoDaVista(teste::achar(w("msg-m5"), "conversa-texto")) == "📍 Rua das Flores, 10";
  }));
  EXPECT_EQ(teste::textoDe(w("mensagens-rotulo-story_mencao")), "Mencionou você no story");
  EXPECT_FALSE(teste::achar(w("msg-m6"), "msg-sem-previa"));
  EXPECT_EQ(teste::textoDe(teste::achar(w("msg-m7"), "msg-sem-previa")), "Mensagem que o Zerezi ainda não mostra");
}

TEST_F(BalaoNaTela, ANoteIsACardWithoutTicksOrMenu) {
  auto nota = mensagem("n1", "humano", "cliente VIP");
  nota.interna = true;
  zerezi::AcoesDoBalao acoes;
  acoes.responder = [] {};
  GtkWidget* card = mostrar(nota, acoes);
  EXPECT_STREQ(gtk_widget_get_name(card), "nota-n1");
  EXPECT_EQ(teste::textoDe(teste::achar(card, "nota-titulo")), "Nota interna · Você");
  EXPECT_EQ(teste::textoDe(teste::achar(card, "nota-texto")), "cliente VIP");
  EXPECT_FALSE(teste::achar(card, "msg-tique"));
  EXPECT_FALSE(teste::achar(card, "conversa-balao-acoes")) << "a note has no menu";
}

TEST_F(BalaoNaTela, TheMenuRunsTheChosenActionAndCopiesTheRawText) {
  int fixou = 0, respondeu = 0;
  std::optional<zerezi::largura::Ponto> reagiuEm;
  zerezi::AcoesDoBalao acoes;
  acoes.fixar = [&] { ++fixou; };
  acoes.responder = [&] { ++respondeu; };
  acoes.reagir = [] { ADD_FAILURE() << "the point-taking reaction comes first"; };
  acoes.reagirNoPonto = [&](zerezi::largura::Ponto p) { reagiuEm = p; };
  GtkWidget* b = mostrar(mensagem("m1", "visitante", "*tem* em azul?"), acoes, true);
  EXPECT_TRUE(teste::achar(b, "msg-fixada")) << "the pinned message shows the pin in its time row";

  GtkWidget* menu = menuAbertoPeloTeclado(b);
  ASSERT_TRUE(menu);
  EXPECT_EQ(rotulosDoMenu(menu), (std::vector<std::string>{"Desafixar neste aparelho", "Reagir", "Responder", "Copiar"}));
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::filhosDe(menu)[3], TRUE);
  GtkClipboard* c = gtk_widget_get_clipboard(b, GDK_SELECTION_CLIPBOARD);
  ASSERT_TRUE(teste::esperarAte([&] {
    gchar* t = gtk_clipboard_wait_for_text(c);
    const bool ok = t && std::string(t) == "*tem* em azul?";
    g_free(t);
    return ok;
  }));

  menu = menuAbertoPeloTeclado(b);
  ASSERT_TRUE(menu);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::filhosDe(menu)[1], TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return reagiuEm.has_value(); }));
  EXPECT_EQ(fixou + respondeu, 0);

  menu = menuAbertoPeloTeclado(b);
  ASSERT_TRUE(menu);
  gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), teste::filhosDe(menu)[0], TRUE);
  ASSERT_TRUE(teste::esperarAte([&] { return fixou == 1; }));
}

TEST_F(BalaoNaTela, HiddenContentShowsOnlyOnRequestAndIsNeverCopied) {
  auto m = mensagem("m1", "visitante", "texto impróprio");
  m.ocultada = true;
  GtkWidget* b = mostrar(m);
  GtkWidget* texto = w("ocultada-texto-m1");
  GtkWidget* ver = w("ocultada-ver-m1");
  ASSERT_TRUE(texto && ver);
  EXPECT_FALSE(gtk_widget_get_visible(texto));
  EXPECT_FALSE(teste::achar(b, "conversa-texto"));
  gtk_button_clicked(GTK_BUTTON(ver));
  EXPECT_TRUE(gtk_widget_get_visible(texto));
  EXPECT_EQ(teste::textoDe(ver), "Ocultar");
  gtk_button_clicked(GTK_BUTTON(ver));
  EXPECT_FALSE(gtk_widget_get_visible(texto));
  EXPECT_EQ(teste::textoDe(ver), "Ver mensagem");

  // No action and nothing to copy: the menu never opens.
  gboolean tratado = FALSE;
  g_signal_emit_by_name(w("conversa-balao-acoes"), "popup-menu", &tratado);
  teste::girar(300ms);
  EXPECT_FALSE(teste::menuDe(b));
}

TEST_F(BalaoNaTela, APictureDecodesAndAPdfGetsItsFirstPageAsCover) {
  mostrar(comMidia("f1", "image", "image/png", "foto.png", png(1600, 1200)));
  mostrar(comMidia("d1", "document", "application/pdf", "contrato.pdf", pdf()));
  mostrar(comMidia("q1", "image", "image/png", "quebrada.png", "isto não é uma imagem"));
  ASSERT_TRUE(teste::esperarAte([&] { return w("midia-imagem-midia-f1") != nullptr; }, 30s));
  GtkWidget* quadro = gtk_bin_get_child(GTK_BIN(w("midia-imagem-midia-f1")));
  int largura = 0, altura = 0;
  gtk_widget_get_size_request(quadro, &largura, &altura);
  EXPECT_EQ(largura, 260);
  EXPECT_EQ(altura, 195) << "scaled to the bubble's width, its shape kept";

  // Drawn again (a rebuilt thread), the picture shows at once, without a wait.
  zerezi::MensagemMsg denovo = comMidia("f1", "image", "image/png", "foto.png", png(1600, 1200));
  GtkWidget* segundo = zerezi::MidiaDoBalao(controle.get(), denovo, *controle->conta());
  g_object_ref_sink(segundo);
  GtkWidget* dentro = gtk_bin_get_child(GTK_BIN(segundo));
  EXPECT_TRUE(dentro && std::string(gtk_widget_get_name(dentro)) == "midia-imagem-midia-f1");
  gtk_widget_destroy(segundo);
  g_object_unref(segundo);

  ASSERT_TRUE(teste::esperarAte([&] { return w("midia-capa") != nullptr; }, 30s));
  EXPECT_EQ(gdk_pixbuf_get_height(gtk_image_get_pixbuf(GTK_IMAGE(w("midia-capa")))), 120);
  EXPECT_EQ(teste::textoDe(teste::achar(w("midia-midia-d1"), "midia-titulo")), "contrato.pdf");

  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(w("midia-balao-q1"), "midia-erro") != nullptr; }, 30s));
  EXPECT_EQ(teste::textoDe(teste::achar(w("midia-balao-q1"), "midia-erro")), "Não foi possível mostrar esta imagem.");
  EXPECT_EQ(teste::controlesMalNomeados(janela), std::vector<std::string>{});

  // A tap on the picture opens the media viewer over the window, at it.
  gtk_button_clicked(GTK_BUTTON(w("midia-imagem-midia-f1")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("visualizador-midia") != nullptr; }, 30s));

  // Signing out drops the media at once.
  sair();
  ASSERT_TRUE(teste::esperarAte([&] { return !w("midia-imagem-midia-f1") && !w("midia-capa"); }));
  EXPECT_FALSE(gtk_bin_get_child(GTK_BIN(w("midia-balao-f1"))));
}

TEST_F(BalaoNaTela, AVoiceNotePlaysPausesResumesAndStopsWhenTheSessionEnds) {
  mostrar(comMidia("a1", "audio", "audio/wav", "", wav(3)));
  GtkWidget* cartao = w("midia-midia-a1");
  ASSERT_TRUE(cartao);
  EXPECT_EQ(teste::textoDe(teste::achar(cartao, "midia-titulo")), "Áudio");
  EXPECT_FALSE(w("midia-busca-midia-a1")) << "no slider before the player knows the length";
  gtk_button_clicked(GTK_BUTTON(cartao));
  auto icone = [&] {
    GtkWidget* i = w("midia-icone");
    const gchar* nome = nullptr;
    if (i) gtk_image_get_icon_name(GTK_IMAGE(i), &nome, nullptr);
    return std::string(nome ? nome : "");
  };
  ASSERT_TRUE(teste::esperarAte([&] { return icone() == "media-playback-pause-symbolic"; }, 30s));
  ASSERT_TRUE(teste::esperarAte([&] { return w("midia-busca-midia-a1") != nullptr; }, 30s));
  const auto pedidosDaMidia = [&] {
    int n = 0;
    for (const auto& p : servico.pedidos())
      if (p.caminho.find("/midia") != std::string::npos) ++n;
    return n;
  };
  EXPECT_EQ(pedidosDaMidia(), 1);

  gtk_button_clicked(GTK_BUTTON(w("midia-midia-a1")));
  ASSERT_TRUE(teste::esperarAte([&] { return icone() == "media-playback-start-symbolic"; }, 30s));
  gtk_button_clicked(GTK_BUTTON(w("midia-midia-a1")));
  ASSERT_TRUE(teste::esperarAte([&] { return icone() == "media-playback-pause-symbolic"; }, 30s));
  EXPECT_EQ(pedidosDaMidia(), 1) << "resuming fetches nothing again";

  sair();
  ASSERT_TRUE(teste::esperarAte([&] { return !w("midia-midia-a1"); }));
  EXPECT_FALSE(gtk_bin_get_child(GTK_BIN(w("midia-balao-a1"))));
}

TEST_F(BalaoNaTela, OpeningAReceivedFileRefusesProgramsAndHandsADocumentToItsProgram) {
  struct Caso {
    const char* id;
    const char* nome;
    std::string bytes;
  } recusados[] = {
      {"x1", "atalho.desktop", "[Desktop Entry]\nType=Application\nExec=sh -c 'echo oi'\n"},
      {"x2", "limpar.sh", "#!/bin/sh\necho oi\n"},
      {"x3", "fatura.pdf", lerArquivo("/bin/true")},
  };
  std::map<std::string, zerezi::MensagemMsg> mensagens;
  for (const auto& c : recusados) {
    mensagens[c.id] = comMidia(c.id, "document", "application/octet-stream", c.nome, c.bytes);
    mostrar(mensagens[c.id]);
  }
  mostrar(comMidia("p1", "document", "application/pdf", "boleto.pdf", pdf()));

  auto abrirPeloMenu = [&](const std::string& id) -> bool {
    GtkWidget* raiz = w("midia-balao-" + id);
    if (!raiz) return false;
    GtkWidget* botao = w("midia-midia-" + id);
    GtkWidget* menu = teste::menuAbertoPor(gtk_bin_get_child(GTK_BIN(raiz)), [&] {
      gboolean tratado = FALSE;
      g_signal_emit_by_name(botao, "popup-menu", &tratado);
    }, 30000);
    if (!menu) return false;
    auto itens = teste::filhosDe(menu);
    if (itens.empty() || rotulosDoMenu(menu).front() != "Abrir") return false;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), itens.front(), TRUE);
    return true;
  };

  for (const auto& c : recusados) {
    ASSERT_TRUE(abrirPeloMenu(c.id)) << c.nome;
    // The copy the opener was handed: this user's alone, never executable.
    const auto arquivo = base::rodar(zerezi::arquivoDaMensagem(mensagens[c.id], controle.get()));
    ASSERT_TRUE(arquivo) << c.nome;
    struct stat st{};
    ASSERT_EQ(::stat(arquivo->c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u) << c.nome;
    const auto motivo = zerezi::abertura::porQueNaoAbrir(*arquivo);
    ASSERT_TRUE(motivo) << c.nome;
    EXPECT_TRUE(teste::esperarAte([&] { return teste::mostraAviso(janela, *motivo); }, 30s)) << c.nome << ": " << *motivo;
  }
  EXPECT_TRUE(abridor().abertos().empty());

  ASSERT_TRUE(abrirPeloMenu("p1"));
  ASSERT_TRUE(teste::esperarAte([&] { return !abridor().abertos().empty(); }, 30s));
  const std::string aberto = abridor().abertos().front();
  EXPECT_TRUE(aberto.ends_with("--boleto.pdf")) << aberto;
  EXPECT_EQ(lerArquivo(aberto).substr(0, 5), "%PDF-");

  // Nothing opens once the session is gone.
  sair();
  ASSERT_TRUE(teste::esperarAte([&] { return !gtk_bin_get_child(GTK_BIN(w("midia-balao-p1"))); }));
  EXPECT_FALSE(w("midia-midia-p1")) << "nothing left to ask a menu from";
}

// The person-to-person thread on its own: rows in order with the day and
// unread separators where they belong, the block flag handed to each item,
// the empty view, and following the newest message only from the bottom.
TEST(ConversaEntrePessoasNaTela, RowsSeparatorsBlocksAndFollowingTheNewest) {
  ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display";
  zerezi::Idioma::aplicar("pt");
  GDateTime* hoje = g_date_time_new_now_local();
  GDateTime* ontem = g_date_time_add_days(hoje, -1);
  auto em = [](GDateTime* dia, int hora, int minuto) {
    GDateTime* d = g_date_time_new_local(g_date_time_get_year(dia), g_date_time_get_month(dia),
                                         g_date_time_get_day_of_month(dia), hora, minuto, 0);
    const std::int64_t r = g_date_time_to_unix(d);
    g_date_time_unref(d);
    return r;
  };
  std::vector<zerezi::ItemDaConversa> itens{{"a", "p1", em(ontem, 10, 0), false, false},
                                            {"b", "p1", em(ontem, 10, 3), false, false},
                                            {"c", "p2", em(hoje, 0, 1), false, false},
                                            {"d", "p2", em(hoje, 0, 2), true, false}};
  g_date_time_unref(ontem);
  g_date_time_unref(hoje);
  std::vector<std::pair<std::size_t, bool>> pedidos;
  auto opcoes = [&](std::vector<zerezi::ItemDaConversa> is, int naoLidas) {
    zerezi::OpcoesDaConversaEntrePessoas o;
    o.itens = std::move(is);
    o.construirItem = [&pedidos](std::size_t i, bool inicia) {
      pedidos.emplace_back(i, inicia);
      GtkWidget* l = gtk_label_new("mensagem");
      gtk_widget_set_size_request(l, -1, 60);
      return l;
    };
    o.topo = gtk_button_new_with_label("Mensagens anteriores");
    gtk_widget_set_name(o.topo, "topo");
    o.vazio = gtk_label_new("vazio");
    gtk_widget_set_name(o.vazio, "vazio");
    o.primeiraNaoLida = "c";
    o.naoLidas = naoLidas;
    return o;
  };
  GtkWidget* janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
  gtk_window_set_default_size(GTK_WINDOW(janela), 500, 300);
  GtkWidget* vista = zerezi::ConversaEntrePessoas(opcoes(itens, 2));
  GtkWidget* sobre = gtk_overlay_new();
  gtk_container_add(GTK_CONTAINER(sobre), vista);
  GtkWidget* ultima = zerezi::BotaoDaUltimaMensagem(vista);
  gtk_overlay_add_overlay(GTK_OVERLAY(sobre), ultima);
  gtk_container_add(GTK_CONTAINER(janela), sobre);
  gtk_widget_show_all(janela);
  EXPECT_FALSE(gtk_widget_get_visible(ultima)) << "at the bottom there is nowhere to jump";

  EXPECT_EQ(pedidos, (std::vector<std::pair<std::size_t, bool>>{{0, true}, {1, false}, {2, true}, {3, true}}));
  auto dia = [&](const std::string& id) {
    GtkWidget* s = teste::achar(teste::achar(janela, "linha-" + id), "conversa-dia");
    return s ? teste::textoDe(s) : std::string("-");
  };
  EXPECT_EQ(dia("a"), "Ontem");
  EXPECT_EQ(dia("b"), "-");
  EXPECT_EQ(dia("c"), "Hoje");
  EXPECT_EQ(dia("d"), "-");
  EXPECT_EQ(teste::textoDe(teste::achar(teste::achar(janela, "linha-c"), "conversa-nao-lidas")), "2 mensagens não lidas");
  EXPECT_TRUE(teste::achar(janela, "topo"));
  EXPECT_FALSE(teste::achar(janela, "vazio"));

  // At the bottom, a new message keeps the newest in view.
  GtkAdjustment* a = gtk_scrolled_window_get_vadjustment(GTK_SCROLLED_WINDOW(vista));
  auto noFim = [a] {
    return gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) - gtk_adjustment_get_value(a) < 1;
  };
  ASSERT_TRUE(teste::esperarAte([&] { return gtk_adjustment_get_upper(a) > gtk_adjustment_get_page_size(a) && noFim(); }));
  auto mais = itens;
  for (int i = 0; i < 6; ++i) mais.push_back({"n" + std::to_string(i), "p2", itens.back().quando + i, false, false});
  zerezi::definirConversaEntrePessoas(vista, opcoes(mais, 0));
  EXPECT_FALSE(teste::achar(janela, "conversa-nao-lidas")) << "no marker without a count";
  // Six rows of 60 px more: far enough up that a person is no longer at the bottom.
  ASSERT_TRUE(teste::esperarAte([&] {
    return gtk_adjustment_get_upper(a) - gtk_adjustment_get_page_size(a) > 400 && noFim();
  }));

  // Scrolled up to read, the position stays when more arrive.
  gtk_adjustment_set_value(a, 0);
  mais.push_back({"n6", "p2", itens.back().quando + 10, false, false});
  zerezi::definirConversaEntrePessoas(vista, opcoes(mais, 0));
  teste::girar(std::chrono::milliseconds(200));
  EXPECT_TRUE(teste::achar(janela, "linha-n6"));
  EXPECT_EQ(gtk_adjustment_get_value(a), 0);
  // The jump button counts the others' messages that came meanwhile, not one's own.
  mais.push_back({"n7", "p1", itens.back().quando + 11, true, false});
  mais.push_back({"n8", "p2", itens.back().quando + 12, false, false});
  zerezi::definirConversaEntrePessoas(vista, opcoes(mais, 0));
  EXPECT_TRUE(gtk_widget_get_visible(ultima));
  EXPECT_EQ(teste::textoDe(teste::achar(ultima, "conversa-ultima-selo")), "2");
  gtk_button_clicked(GTK_BUTTON(ultima));
  ASSERT_TRUE(teste::esperarAte([&] { return noFim() && !gtk_widget_get_visible(ultima); }));

  // Nothing to show: the empty view, and no top control.
  zerezi::definirConversaEntrePessoas(vista, opcoes({}, 0));
  EXPECT_TRUE(teste::achar(janela, "vazio"));
  EXPECT_FALSE(teste::achar(janela, "topo"));
  gtk_widget_destroy(janela);
}

} // namespace
} // namespace balao_na_tela_teste
