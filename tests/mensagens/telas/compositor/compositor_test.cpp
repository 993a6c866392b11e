// The composer of an inbox conversation on a real store and the fake account
// service: replies, the kept draft, notes with mentions, files, voice notes
// read back by ffprobe, and approved templates outside the 24-hour window.
#include <gtest/gtest.h>
#include <gtk/gtk.h>

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <ctime>
#include <fstream>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/janela/selecao_de_arquivos.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/tarefa.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_api.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/telas/compositor_da_conversa.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"
#include "textos/idioma.hpp"

namespace compositor_teste {
namespace {

using nlohmann::json;
using zerezi::t;


using teste::agora;

std::vector<std::string> arquivosEm(const std::string& pasta) {
  std::vector<std::string> r;
  if (DIR* d = opendir(pasta.c_str())) {
    while (dirent* e = readdir(d))
      if (std::string n = e->d_name; n != "." && n != "..") r.push_back(pasta + "/" + n);
    closedir(d);
  }
  return r;
}

std::string executar(const std::string& comando) {
  std::string r;
  if (FILE* f = popen(comando.c_str(), "r")) {
    char buf[4096];
    while (std::size_t n = fread(buf, 1, sizeof buf, f)) r.append(buf, n);
    pclose(f);
  }
  return r;
}

class Compositor : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "compositor"; }
  json contasDaCaixa() const override {
    return json::array({{{"id", "whatsapp:1"}, {"canal", "whatsapp"}, {"papel", "dono"}, {"compartilhada", true}}});
  }
  std::pair<int, int> tamanhoDaJanela() const override { return {900, 600}; }

  void SetUp() override {
    CaixaNaTela::SetUp();
    vista = std::make_unique<teste::VistaDeTeste>(false);
    zerezi::SelecaoDeArquivos::instance().usarMensageiro(vista->mensageiroDoApp());
    sobre = gtk_overlay_new();
    tela = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_container_add(GTK_CONTAINER(sobre), tela);
    gtk_container_add(GTK_CONTAINER(janela), sobre);
    gtk_widget_show_all(janela);
  }

  void antesDeFecharAJanela() override { desmontar(); }
  void depoisDeFecharAJanela() override {
    vista.reset();
    zerezi::fonteDaGravacao() = "pulsesrc";
  }

  // A conversation whose customer last wrote `ha` seconds ago.
  void guardarConversa(const std::string& id, std::int64_t ha, const std::string& rascunho = {},
                       std::optional<json> sugestaoIa = std::nullopt) {
    zerezi::ConversaMsg c;
    c.contaId = "whatsapp:1";
    c.id = id;
    c.ultimoEm = agora() - ha;
    c.ultimaEntradaEm = agora() - ha;
    c.ultimaEntradaId = "m1";
    c.nomePerfil = "Ana Cliente";
    c.rascunho = rascunho;
    if (sugestaoIa) c.sugestaoIa = std::make_shared<const nlohmann::json>(*sugestaoIa);
    base::rodar(banco()->gravarConversa(c));
    zerezi::MensagemMsg m;
    m.contaId = "whatsapp:1";
    m.conversaId = id;
    m.id = "m1";
    m.ts = agora() - ha;
    m.texto = "tem em azul?";
    m.origem = "webhook";
    base::rodar(banco()->gravarMensagem(std::move(m), "u1"));
  }

  // The composer of a conversation as the view gives it: a local controller,
  // the context with the last read, and the view's rebuild.
  void montar(const std::string& conversa) {
    desmontar();
    zerezi::OpcoesControleLocal o;
    o.fonteDaConta = &nucleo(*estado);
    controle = std::make_shared<zerezi::ControleConversaLocal>(zerezi::ControleConversaLocal::AcaoNotificacoes{},
                                                                "whatsapp:1", conversa, o);
    ctx = std::make_shared<zerezi::ContextoConversaMensagens>();
    ctx->controle = controle.get();
    ctx->caixaId = "whatsapp:1";
    ctx->conversaId = conversa;
    ctx->tela = tela;
    reler();
    compositor = zerezi::CompositorDaConversa(ctx);
    ctx->refazer = [this] { zerezi::atualizarCompositor(compositor); };
    gtk_box_pack_end(GTK_BOX(tela), compositor, FALSE, FALSE, 0);
    gtk_widget_show(compositor);
    ASSERT_TRUE(teste::esperarAte([&] { return gtk_widget_get_mapped(compositor); }));
  }

  void reler() {
    auto l = base::rodar(controle->ler(80));
    ASSERT_TRUE(l.has_value());
    ctx->conversa = l->conversa;
    ctx->mensagens = l->mensagens;
  }

  void desmontar() {
    if (compositor) {
      zerezi::encerrarCompositor(compositor);
      gtk_widget_destroy(compositor);
      compositor = nullptr;
    }
    if (ctx) *ctx->viva = false;
    teste::esvaziar();
    if (controle) controle->dispose();
    controle.reset();
    ctx.reset();
  }


  std::string textoDoCampo() const {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("mensagens-campo")));
    GtkTextIter a, z;
    gtk_text_buffer_get_bounds(b, &a, &z);
    gchar* s = gtk_text_buffer_get_text(b, &a, &z, FALSE);
    std::string r = s;
    g_free(s);
    return r;
  }
  // As typing does: the buffer's own change.
  void digitar(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("mensagens-campo"))), texto.c_str(), -1);
  }
  void clicar(const std::string& nome) {
    GtkWidget* b = w(nome);
    ASSERT_TRUE(b) << nome;
    ASSERT_TRUE(gtk_widget_is_sensitive(b)) << nome;
    gtk_button_clicked(GTK_BUTTON(b));
  }

  // The inbox requests whose path ends with `fim`, in order.
  std::vector<fakes::PedidoAoServico> pedidosEm(const std::string& fim) const {
    std::vector<fakes::PedidoAoServico> r;
    for (const auto& p : servico.pedidos())
      if (p.caminho.starts_with("/zu/mensagens") && p.caminho.ends_with(fim)) r.push_back(p);
    return r;
  }

  std::string pastaTemporaria() const {
    const std::string p = pastaDoApp() + "/compositor";
    g_mkdir_with_parents(p.c_str(), 0700);
    return p;
  }

  // "Anexar" opens the desktop's chooser; the file is chosen there.
  void escolherUm(const std::string& caminho) {
    clicar("mensagens-anexar");
    GtkWidget* dialogo = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      GList* janelas = gtk_window_list_toplevels();
      for (GList* l = janelas; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data)))
          dialogo = GTK_WIDGET(l->data);
      g_list_free(janelas);
      return dialogo != nullptr;
    }));
    EXPECT_TRUE(gtk_file_chooser_get_select_multiple(GTK_FILE_CHOOSER(dialogo)));
    auto escolhidos = [&] {
      GSList* l = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(dialogo));
      const guint n = g_slist_length(l);
      g_slist_free_full(l, g_free);
      return n;
    };
    EXPECT_TRUE(gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(dialogo), caminho.c_str()));
    ASSERT_TRUE(teste::esperarAte([&] { return escolhidos() == 1; }));
    gtk_dialog_response(GTK_DIALOG(dialogo), GTK_RESPONSE_ACCEPT);
  }
  // The send button, whichever its case, takes presses again.
  bool semEnvioEmCurso() const {
    GtkWidget* b = w("mensagens-enviar");
    if (!b) b = w("mensagens-microfone");
    return b && gtk_widget_is_sensitive(b);
  }

  GtkWidget* sobre = nullptr;
  GtkWidget* tela = nullptr;
  GtkWidget* compositor = nullptr;
  std::shared_ptr<zerezi::ControleConversaLocal> controle;
  std::shared_ptr<zerezi::ContextoConversaMensagens> ctx;
  std::unique_ptr<teste::VistaDeTeste> vista;
};

TEST_F(Compositor, ATrimmedReplyGoesWithItsQuoteAndTheDraftIsKeptAndRestored) {
  guardarConversa("c1", 600);
  montar("c1");
  EXPECT_TRUE(visivel("mensagens-campo"));
  EXPECT_FALSE(visivel("mensagens-fora-da-janela"));
  EXPECT_TRUE(visivel("mensagens-microfone")) << "nothing to send on a channel that takes audio";
  EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());

  // Only spaces: nothing leaves and the field keeps them.
  digitar("   ");
  EXPECT_TRUE(visivel("mensagens-microfone")) << "blank text is nothing to send";
  EXPECT_EQ(textoDoCampo(), "   ");

  ASSERT_FALSE(ctx->mensagens.empty());
  ctx->respondendo = ctx->mensagens.back();
  ctx->refazer();
  ASSERT_TRUE(visivel("mensagens-citando"));
  EXPECT_EQ(teste::textoDe(w("mensagens-citando-texto")), "tem em azul?");

  digitar("  Chega amanhã  ");
  ASSERT_TRUE(visivel("mensagens-enviar")) << "text on a channel with audio still sends";
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/texto").size() == 1; }));
  const json corpo = json::parse(pedidosEm("/conversa/c1/texto")[0].corpo);
  EXPECT_EQ(corpo.value("texto", ""), "Chega amanhã");
  EXPECT_EQ(corpo.value("responde_a", ""), "m1");
  ASSERT_TRUE(teste::esperarAte([&] { return !visivel("mensagens-citando"); }));
  EXPECT_EQ(textoDoCampo(), "");
  EXPECT_FALSE(ctx->respondendo.has_value());

  // A refused send gives the text back, and the quote stays.
  ctx->respondendo = ctx->mensagens.back();
  ctx->refazer();
  servico.falharNasMensagens(500, R"({"erro":"falhou"})", 1, "/conversa/c1/texto");
  digitar("Segunda tentativa");
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoCampo() == "Segunda tentativa"; }));
  EXPECT_TRUE(visivel("mensagens-citando"));
  EXPECT_EQ(pedidosEm("/conversa/c1/texto").size(), 2u) << "tried once, never again by itself";
  ASSERT_TRUE(teste::esperarAte([&] { return semEnvioEmCurso(); }));

  // What is written while a send runs stays after the text that came back.
  servico.falharNasMensagens(500, R"({"erro":"falhou"})", 1, "/conversa/c1/texto");
  servico.reterRespostas("POST", "/zu/mensagens/conta/whatsapp:1/conversa/c1/texto");
  digitar("Terceira");
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return servico.respostasRetidas() == 1; }));
  EXPECT_FALSE(gtk_widget_is_sensitive(w("mensagens-microfone") ? w("mensagens-microfone") : w("mensagens-enviar")))
      << "one send at a time";
  digitar("nova linha");
  servico.soltarRespostas();
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoCampo() == "Terceira\nnova linha"; })) << textoDoCampo();
  ASSERT_TRUE(teste::esperarAte([&] { return semEnvioEmCurso(); }));

  // The draft is stored a moment after the last key, and a new composer of
  // the conversation starts from it.
  digitar("rascunho guardado");
  ASSERT_TRUE(teste::esperarAte([&] { return ctx->conversa && ctx->conversa->rascunho == "rascunho guardado"; }));
  auto guardada = base::rodar(banco()->conversa("whatsapp:1", "c1"));
  ASSERT_TRUE(guardada.has_value());
  EXPECT_EQ(guardada->rascunho, "rascunho guardado");
  montar("c1");
  EXPECT_EQ(textoDoCampo(), "rascunho guardado");

  // Enter sends; Shift+Enter is a new line.
  auto tecla = [&](guint mods) {
    GdkEvent* ev = gdk_event_new(GDK_KEY_PRESS);
    ev->key.window = GDK_WINDOW(g_object_ref(gtk_widget_get_window(w("mensagens-campo"))));
    ev->key.keyval = GDK_KEY_Return;
    ev->key.state = mods;
    gdk_event_set_device(ev, gdk_seat_get_keyboard(gdk_display_get_default_seat(gdk_display_get_default())));
    gtk_widget_event(w("mensagens-campo"), ev);
    gdk_event_free(ev);
  };
  zerezi::focarCompositor(compositor);
  EXPECT_TRUE(gtk_widget_is_focus(w("mensagens-campo")));
  tecla(GDK_SHIFT_MASK);
  EXPECT_EQ(textoDoCampo(), "rascunho guardado\n");
  const auto antes = pedidosEm("/conversa/c1/texto").size();
  tecla(0);
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/texto").size() == antes + 1; }));
  EXPECT_EQ(json::parse(pedidosEm("/conversa/c1/texto").back().corpo).value("texto", ""), "rascunho guardado");
  ASSERT_TRUE(teste::esperarAte([&] { return textoDoCampo().empty() && semEnvioEmCurso(); }));

  // Text typed and not yet saved is never replaced by a reload.
  digitar("ainda digitando");
  ctx->conversa->rascunho = "de outra janela";
  zerezi::atualizarCompositor(compositor);
  EXPECT_EQ(textoDoCampo(), "ainda digitando");
}

TEST_F(Compositor, AReadBegunBeforeTheLastDraftSaveNeverBringsAnOlderDraftBack) {
  guardarConversa("c1", 600);
  montar("c1");
  digitar("   ");
  ASSERT_TRUE(teste::esperarAte([&] { return ctx->conversa && ctx->conversa->rascunho == "   "; }));
  // A read taken now carries the blank draft; it lands only after the send.
  const std::int64_t antes = g_get_monotonic_time();
  auto velha = base::rodar(controle->ler(80));
  ASSERT_TRUE(velha.has_value() && velha->conversa);
  digitar("Segue a nota.");
  ASSERT_TRUE(teste::esperarAte([&] { return ctx->conversa->rascunho == "Segue a nota."; }));
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/texto").size() == 1; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    auto g = base::rodar(banco()->conversa("whatsapp:1", "c1"));
    return textoDoCampo().empty() && semEnvioEmCurso() && g && g->rascunho.empty();
  }));
  ctx->conversa = velha->conversa;
  ctx->leituraIniciadaEm = antes;
  zerezi::atualizarCompositor(compositor);
  EXPECT_EQ(textoDoCampo(), "");
  // A newer read brings what another window wrote.
  base::rodar(controle->guardarRascunho("da outra janela", ""));
  ctx->leituraIniciadaEm = g_get_monotonic_time();
  auto nova = base::rodar(controle->ler(80));
  ASSERT_TRUE(nova.has_value() && nova->conversa);
  ctx->conversa = nova->conversa;
  zerezi::atualizarCompositor(compositor);
  EXPECT_EQ(textoDoCampo(), "da outra janela");
}

TEST_F(Compositor, ANoteGoesToTheTeamWithThePeopleStillMentionedInIt) {
  guardarConversa("c1", 600);
  const std::string pessoas = R"({"pessoas":[{"id":"p1","nome":"Bia"},{"id":"p2","nome":"Caio"}]})";
  servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas", fakes::RespostaDoServico{200, pessoas});
  servico.responder("GET", "/zu/mensagens/atendimento/conta/whatsapp:1", fakes::RespostaDoServico{200, "{}"});
  servico.responder("POST", "/zu/mensagens/atendimento/conta/whatsapp:1/conversa/c1/nota",
                    fakes::RespostaDoServico{200, R"({"ok":true})"});
  montar("c1");
  ctx->modoNota = true;
  ctx->refazer();
  ASSERT_TRUE(visivel("mensagens-modo-nota"));
  EXPECT_EQ(teste::textoDe(w("mensagens-campo-dica")), "Nota para a equipe");
  EXPECT_FALSE(visivel("mensagens-anexar"));
  EXPECT_FALSE(visivel("mensagens-sugerir"));
  EXPECT_TRUE(visivel("mensagens-enviar")) << "a note is never a voice note";

  auto mencionar = [&](const std::string& id) {
    clicar("mensagens-mencionar");
    ASSERT_TRUE(teste::esperarAte([&] { return teste::acharNasJanelas("mensagens-mencionar-" + id) != nullptr; }));
    gtk_button_clicked(GTK_BUTTON(teste::acharNasJanelas("mensagens-mencionar-" + id)));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::acharNasJanelas("mensagens-mencionar-" + id) == nullptr; }));
  };
  digitar("veja ");
  mencionar("p1");
  EXPECT_EQ(textoDoCampo(), "veja @Bia ");
  mencionar("p2");
  // Caio's mention is deleted again before sending.
  digitar("veja @Bia por favor");
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/nota").size() == 1; }));
  const json corpo = json::parse(pedidosEm("/conversa/c1/nota")[0].corpo);
  EXPECT_EQ(corpo.value("texto", ""), "veja @Bia por favor");
  EXPECT_EQ(corpo.value("mencoes", json::array()), json::array({"p1"}));
  ASSERT_TRUE(teste::esperarAte([&] { return !ctx->modoNota && textoDoCampo().empty(); }));
  EXPECT_FALSE(visivel("mensagens-modo-nota"));
  EXPECT_TRUE(pedidosEm("/conversa/c1/texto").empty()) << "a note never goes to the contact";
}

TEST_F(Compositor, PickedFilesAreHeldToTheLimitAndGoOneByOneWithTheCaptionOnTheFirst) {
  guardarConversa("c1", 600);
  montar("c1");
  const std::string pasta = pastaTemporaria();
  auto escrever = [&](const std::string& nome, std::size_t n) {
    std::ofstream(pasta + "/" + nome, std::ios::binary) << std::string(n, 'x');
    return pasta + "/" + nome;
  };
  const std::vector<std::string> escolhidos = {escrever("exato.bin", 16'777'216), escrever("grande.bin", 16'777'217),
                                               escrever("um.txt", 10), escrever("dois.PDF", 20)};
  // GTK's own dialog takes one file chosen by the program; picks add up.
  escolherUm(escolhidos[0]);
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-0") != nullptr; }));
  // The file one byte over is refused with its notice; the others wait.
  escolherUm(escolhidos[1]);
  ASSERT_TRUE(teste::esperarAte([&] { return avisou(t("O anexo passa de 16 MB, o limite da Meta.")); }));
  escolherUm(escolhidos[2]);
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-1") != nullptr; }));
  escolherUm(escolhidos[3]);
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-2") != nullptr; }));
  EXPECT_FALSE(w("mensagens-anexo-3"));
  std::vector<std::string> nomes;
  for (int i = 0; i < 3; ++i)
    nomes.push_back(teste::textoDe(teste::achar(w("mensagens-anexo-" + std::to_string(i)), "mensagens-anexo-nome")));
  EXPECT_EQ(nomes, (std::vector<std::string>{"exato.bin", "um.txt", "dois.PDF"})) << "exactly 16 MiB is accepted";
  EXPECT_TRUE(visivel("mensagens-enviar")) << "pending files send";

  // The big one leaves the queue by its cross; the other two go in order.
  gtk_button_clicked(GTK_BUTTON(teste::achar(w("mensagens-anexo-0"), "mensagens-anexo-remover")));
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-2") == nullptr; }));
  digitar("  segue  ");
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/anexo").size() == 2; }));
  ASSERT_TRUE(teste::esperarAte([&] { return !visivel("mensagens-previa-anexos"); }));
  const auto envios = pedidosEm("/conversa/c1/anexo");
  const json primeiro = json::parse(envios[0].corpo), segundo = json::parse(envios[1].corpo);
  EXPECT_EQ(primeiro.value("nome", ""), "um.txt");
  EXPECT_EQ(primeiro.value("legenda", ""), "segue");
  EXPECT_EQ(segundo.value("nome", ""), "dois.PDF");
  EXPECT_EQ(segundo.value("tipo", ""), "application/pdf") << "typed by its extension in any case";
  EXPECT_EQ(segundo.value("legenda", "?"), "");
  EXPECT_FALSE(primeiro.value("voz", false));
  EXPECT_EQ(textoDoCampo(), "");

  // A failing file stops the queue: it and the later ones stay, the caption too.
  escolherUm(escolhidos[2]);
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-0") != nullptr; }));
  escolherUm(escolhidos[3]);
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-1") != nullptr; }));
  servico.falharNasMensagens(500, R"({"erro":"falhou"})", 1, "/conversa/c1/anexo");
  digitar("legenda");
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/anexo").size() == 3; }));
  ASSERT_TRUE(teste::esperarAte([&] { return semEnvioEmCurso(); }));
  teste::esvaziar();
  EXPECT_EQ(pedidosEm("/conversa/c1/anexo").size(), 3u);
  EXPECT_TRUE(w("mensagens-anexo-1"));
  EXPECT_EQ(textoDoCampo(), "legenda");
}

TEST_F(Compositor, AVoiceNoteIsAacLcSixteenKilohertzMonoAndNoRecordingOutlivesItsNote) {
  zerezi::fonteDaGravacao() = "audiotestsrc is-live=true wave=sine";
  guardarConversa("c1", 600);
  montar("c1");
  const std::string pasta = zerezi::pastaDasGravacoes();
  ASSERT_FALSE(pasta.empty());
  struct stat st {};
  ASSERT_EQ(stat(pasta.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u) << "only this user may enter";
  const std::string base = pasta.substr(0, pasta.rfind('/'));
  ASSERT_EQ(stat(base.c_str(), &st), 0);
  EXPECT_EQ(st.st_mode & 0777, 0700u);
  EXPECT_TRUE(pasta.starts_with(base + "/p" + std::to_string(getpid()) + "-"));

  // Recording until the file holds some sound, then sent.
  auto gravarAteTerSom = [&] {
    clicar("mensagens-microfone");
    ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-gravando"); }));
    EXPECT_FALSE(visivel("mensagens-campo"));
    EXPECT_EQ(std::string(gtk_widget_get_tooltip_text(w("mensagens-microfone"))), t("Enviar áudio"));
    // Two seconds of sound: well above the smallest note that is sent.
    ASSERT_TRUE(teste::esperarAte([&] {
      const std::string tempo = teste::textoDe(w("mensagens-gravando-tempo"));
      return arquivosEm(pasta).size() == 1 && !tempo.ends_with(" 0:00") && !tempo.ends_with(" 0:01");
    }));
  };
  gravarAteTerSom();
  EXPECT_TRUE(teste::textoDe(w("mensagens-gravando-tempo")).starts_with(std::string(t("Gravando")) + " 0:0"));
  clicar("mensagens-microfone");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/anexo").size() == 1; }));
  const json corpo = json::parse(pedidosEm("/conversa/c1/anexo")[0].corpo);
  EXPECT_EQ(corpo.value("nome", ""), "audio.m4a");
  EXPECT_EQ(corpo.value("tipo", ""), "audio/mp4");
  EXPECT_TRUE(corpo.value("voz", false));
  gsize n = 0;
  guchar* bytes = g_base64_decode(corpo.value("dados", "").c_str(), &n);
  const std::string recebido = pastaTemporaria() + "/recebido.m4a";
  std::ofstream(recebido, std::ios::binary).write(reinterpret_cast<const char*>(bytes), static_cast<std::streamsize>(n));
  g_free(bytes);
  const json sondado = json::parse(
      executar("ffprobe -v error -select_streams a:0 -show_streams -of json '" + recebido + "'"), nullptr, false);
  ASSERT_TRUE(sondado.is_object() && sondado.contains("streams") && sondado["streams"].size() == 1u)
      << sondado.dump();
  const json& fluxo = sondado["streams"][0];
  EXPECT_EQ(fluxo.value("codec_name", ""), "aac");
  EXPECT_EQ(fluxo.value("profile", ""), "LC");
  EXPECT_EQ(fluxo.value("sample_rate", ""), "16000");
  EXPECT_EQ(fluxo.value("channels", 0), 1);
  EXPECT_TRUE(teste::esperarAte([&] { return arquivosEm(pasta).empty(); })) << "deleted once sent";
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-campo"); }));

  // Cancelled: nothing goes and nothing stays.
  gravarAteTerSom();
  clicar("mensagens-gravando-cancelar");
  ASSERT_TRUE(teste::esperarAte([&] { return !visivel("mensagens-gravando") && arquivosEm(pasta).empty(); }));
  teste::esvaziar();
  EXPECT_EQ(pedidosEm("/conversa/c1/anexo").size(), 1u);

  // A send that fails deletes the file all the same.
  gravarAteTerSom();
  servico.falharNasMensagens(500, R"({"erro":"falhou"})", 1, "/conversa/c1/anexo");
  clicar("mensagens-microfone");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/anexo").size() == 2; }));
  EXPECT_TRUE(teste::esperarAte([&] { return arquivosEm(pasta).empty(); }));

  // The view closing mid-recording.
  gravarAteTerSom();
  desmontar();
  EXPECT_TRUE(teste::esperarAte([&] { return arquivosEm(pasta).empty(); }));

  // Signing out mid-recording.
  montar("c1");
  gravarAteTerSom();
  conta.clear();
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return arquivosEm(pasta).empty(); }));
  EXPECT_FALSE(visivel("mensagens-gravando"));
  teste::esvaziar();
  EXPECT_EQ(pedidosEm("/conversa/c1/anexo").size(), 2u);
}

TEST_F(Compositor, LeftoverRecordingsOfEndedProcessesAreClearedAndLiveOnesKept) {
  const std::string nossa = zerezi::pastaDasGravacoes();
  ASSERT_FALSE(nossa.empty());
  const std::string base = nossa.substr(0, nossa.rfind('/'));
  // A pid above the kernel's limit never runs.
  const std::string velha = base + "/p999999999-abcdef";
  ASSERT_TRUE(mkdir(velha.c_str(), 0700) == 0 || errno == EEXIST);
  std::ofstream(velha + "/mensagem-1.m4a") << "x";
  std::ofstream(base + "/solto.m4a") << "x";
  std::ofstream(nossa + "/mensagem-2.m4a") << "x";
  zerezi::limparGravacoesAntigas();
  EXPECT_NE(access(velha.c_str(), F_OK), 0);
  EXPECT_NE(access((base + "/solto.m4a").c_str(), F_OK), 0);
  EXPECT_EQ(access((nossa + "/mensagem-2.m4a").c_str(), F_OK), 0) << "this process still runs";
  zerezi::apagarGravacao(nossa + "/mensagem-2.m4a");
  EXPECT_TRUE(arquivosEm(nossa).empty());
  // Nothing outside the folder is deleted by that name.
  const std::string fora = pastaTemporaria() + "/fora.m4a";
  std::ofstream(fora) << "x";
  zerezi::apagarGravacao(fora);
  zerezi::apagarGravacao(nossa + "/../" + nossa.substr(nossa.rfind('/') + 1) + "/x");
  EXPECT_EQ(access(fora.c_str(), F_OK), 0);
}

TEST_F(Compositor, OutsideTheWindowOnlyAnApprovedTemplateGoesWithEveryFieldFilled) {
  guardarConversa("c1", 2 * 86400);
  servico.modelosNasMensagens(
      "whatsapp:1",
      json::array({{{"nome", "pedido"}, {"idioma", "pt_BR"}, {"texto", "Olá {{1}}, pedido {{ 2 }} saiu."},
                    {"variaveis", 2}, {"suportado", true}, {"status", "APPROVED"}},
                   {{"nome", "promo"}, {"idioma", "pt_BR"}, {"texto", "Veja {{1}}"}, {"variaveis", 1},
                    {"suportado", false}, {"status", "APPROVED"}}})
          .dump());
  montar("c1");
  ASSERT_TRUE(visivel("mensagens-fora-da-janela"));
  EXPECT_FALSE(visivel("mensagens-campo"));
  EXPECT_TRUE(visivel("mensagens-nota-interna")) << "a shared account may still write a note";
  EXPECT_EQ(teste::textoDe(w("mensagens-janela-texto")),
            t("Já passaram 24 horas desde a última mensagem deste contato. Pela regra da Meta, agora só dá para "
              "enviar um modelo aprovado."));

  clicar("mensagens-enviar-modelo");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = teste::janelaChamada("mensagens-painel-modelos");
    return p && teste::achar(p, "mensagens-modelo-pedido");
  }));
  GtkWidget* painel = teste::janelaChamada("mensagens-painel-modelos");
  auto no = [&](const std::string& nome) { return teste::achar(painel, nome); };
  EXPECT_FALSE(gtk_widget_is_sensitive(no("mensagens-modelo-promo"))) << "a variable image or link cannot go";
  EXPECT_EQ(teste::textoDe(no("mensagens-modelo-titulo")), t("Modelos aprovados"));
  gtk_button_clicked(GTK_BUTTON(no("mensagens-modelo-pedido")));
  ASSERT_TRUE(no("mensagens-modelo-var-1"));
  EXPECT_FALSE(no("mensagens-modelo-var-2"));
  EXPECT_EQ(teste::textoDe(no("mensagens-modelo-titulo")), "pedido");
  gtk_entry_set_text(GTK_ENTRY(no("mensagens-modelo-var-0")), "  Ana  ");
  gtk_entry_set_text(GTK_ENTRY(no("mensagens-modelo-var-1")), "   ");
  EXPECT_EQ(teste::textoDe(no("mensagens-modelo-previa")), "Olá Ana, pedido {{2}} saiu.");

  gtk_button_clicked(GTK_BUTTON(no("mensagens-modelo-enviar")));
  ASSERT_TRUE(teste::esperarAte([&] { return avisou(t("Preencha todos os campos do modelo.")); }));
  teste::esvaziar();
  EXPECT_TRUE(pedidosEm("/conversa/c1/modelo").empty());

  gtk_entry_set_text(GTK_ENTRY(no("mensagens-modelo-var-1")), " 42 ");
  EXPECT_EQ(teste::textoDe(no("mensagens-modelo-previa")), "Olá Ana, pedido 42 saiu.");
  gtk_button_clicked(GTK_BUTTON(no("mensagens-modelo-enviar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/modelo").size() == 1; }));
  const json corpo = json::parse(pedidosEm("/conversa/c1/modelo")[0].corpo);
  EXPECT_EQ(corpo.value("nome", ""), "pedido");
  EXPECT_EQ(corpo.value("variaveis", json::array()), json::array({"Ana", "42"}));
  EXPECT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("mensagens-painel-modelos") == nullptr; }))
      << "the sheet closes with the send";

  // Note mode opens the composer even with the window closed.
  clicar("mensagens-nota-interna");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-campo") && visivel("mensagens-modo-nota"); }));
  EXPECT_FALSE(visivel("mensagens-fora-da-janela"));
  clicar("mensagens-cancelar-nota");
  EXPECT_TRUE(visivel("mensagens-fora-da-janela"));
}

TEST_F(Compositor, ATemplateSendTheServiceRefusesBringsBackAFreshList) {
  guardarConversa("c1", 2 * 86400);
  servico.modelosNasMensagens("whatsapp:1", json::array({{{"nome", "oi"}, {"idioma", "pt_BR"}, {"texto", "Oi!"},
                                                          {"variaveis", 0}, {"suportado", true},
                                                          {"status", "APPROVED"}}})
                                                .dump());
  montar("c1");
  clicar("mensagens-enviar-modelo");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = teste::janelaChamada("mensagens-painel-modelos");
    return p && teste::achar(p, "mensagens-modelo-oi");
  }));
  GtkWidget* painel = teste::janelaChamada("mensagens-painel-modelos");
  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "mensagens-modelo-oi")));
  EXPECT_FALSE(teste::achar(painel, "mensagens-modelo-var-0")) << "no variables, no fields";
  const auto listasAntes = pedidosEm("/modelos").size();
  servico.falharNasMensagens(500, R"({"erro":"falhou"})", 1, "/conversa/c1/modelo");
  gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "mensagens-modelo-enviar")));
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/modelos").size() == listasAntes + 1; }));
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* lista = teste::achar(painel, "mensagens-modelo-lista");
    return lista && gtk_widget_get_visible(lista) && teste::achar(painel, "mensagens-modelo-oi");
  }));
  EXPECT_FALSE(gtk_widget_get_visible(teste::achar(painel, "mensagens-modelo-formulario")));
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "mensagens-modelo-titulo")), t("Modelos aprovados"));
  const json corpo = json::parse(pedidosEm("/conversa/c1/modelo")[0].corpo);
  EXPECT_EQ(corpo.value("variaveis", json{nullptr}), json::array());
  gtk_widget_destroy(painel);
}

TEST_F(Compositor, WithoutAnyTemplateTheSheetSaysWhereToMakeOne) {
  guardarConversa("c1", 2 * 86400);
  servico.modelosNasMensagens("whatsapp:1", "[]");
  montar("c1");
  clicar("mensagens-enviar-modelo");
  ASSERT_TRUE(teste::esperarAte([&] {
    GtkWidget* p = teste::janelaChamada("mensagens-painel-modelos");
    GtkWidget* a = p ? teste::achar(p, "mensagens-modelo-aviso") : nullptr;
    return a && gtk_widget_get_visible(a);
  }));
  GtkWidget* painel = teste::janelaChamada("mensagens-painel-modelos");
  EXPECT_EQ(teste::textoDe(teste::achar(painel, "mensagens-modelo-aviso")),
            t("Nenhum modelo aprovado nesta conta. Crie e aprove modelos no Gerenciador do WhatsApp da Meta."));
  // The session ends: the sheet keeps nothing of the account.
  conta.clear();
  nucleo(*estado).notifyListeners();
  ASSERT_TRUE(teste::esperarAte([&] { return teste::achar(painel, "mensagens-folha-modelos") == nullptr; }));
  gtk_widget_destroy(painel);
}

TEST_F(Compositor, TheAiDraftAndTheSuggestionsFillTheFieldAndTheDraftsAgentTravelsWithTheSend) {
  guardarConversa("c1", 600, {}, json{{"texto", "Temos em azul, sim!"}, {"agente", "ag-7"}});
  servico.responder("POST", "/zu/mensagens/ia/sugerir",
                    fakes::RespostaDoServico{200, R"({"sugestoes":["Oi! Posso ajudar?","Chega amanhã."]})"});
  montar("c1");
  ASSERT_TRUE(visivel("mensagens-rascunho-ia"));
  EXPECT_EQ(teste::textoDe(w("mensagens-rascunho-titulo")), std::string(t("Rascunho de")) + " " + t("Atendente IA"))
      << "a draft without the agent's name";
  EXPECT_EQ(teste::textoDe(w("mensagens-rascunho-texto")), "Temos em azul, sim!");
  ctx->modoNota = true;
  ctx->refazer();
  EXPECT_FALSE(visivel("mensagens-rascunho-ia")) << "not in note mode";
  ctx->modoNota = false;
  ctx->refazer();

  // Taken into the field over what was there; the store forgets the draft.
  digitar("texto antigo");
  clicar("mensagens-rascunho-usar");
  EXPECT_EQ(textoDoCampo(), "Temos em azul, sim!");
  ASSERT_TRUE(teste::esperarAte([&] {
    auto c = base::rodar(banco()->conversa("whatsapp:1", "c1"));
    return c && !c->sugestaoIa;
  }));
  reler();
  zerezi::atualizarCompositor(compositor);
  EXPECT_FALSE(visivel("mensagens-rascunho-ia"));

  // Suggestions replace each other and a tap puts one in the field.
  clicar("mensagens-sugerir");
  ASSERT_TRUE(teste::esperarAte([&] { return visivel("mensagens-sugestao-1"); }));
  EXPECT_EQ(pedidosEm("/ia/sugerir").size(), 1u);
  servico.responder("POST", "/zu/mensagens/ia/sugerir", fakes::RespostaDoServico{200, R"({"sugestoes":["Só esta."]})"});
  clicar("mensagens-sugerir");
  ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-sugestao-1") == nullptr && visivel("mensagens-sugestao-0"); }));
  gtk_button_clicked(GTK_BUTTON(w("mensagens-sugestao-0")));
  EXPECT_EQ(textoDoCampo(), "Só esta.");
  ctx->modoNota = true;
  ctx->refazer();
  EXPECT_FALSE(visivel("mensagens-sugestoes"));
  ctx->modoNota = false;
  ctx->refazer();
  EXPECT_TRUE(visivel("mensagens-sugestoes")) << "kept in memory meanwhile";

  // The agent's id goes with the next send whatever the text became, then
  // the suggestions are gone.
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/texto").size() == 1; }));
  const json corpo = json::parse(pedidosEm("/conversa/c1/texto")[0].corpo);
  EXPECT_EQ(corpo.value("texto", ""), "Só esta.");
  EXPECT_EQ(corpo.value("sugestao", ""), "ag-7");
  EXPECT_FALSE(visivel("mensagens-sugestoes"));
  ASSERT_TRUE(teste::esperarAte([&] { return semEnvioEmCurso(); }));
  digitar("de novo");
  clicar("mensagens-enviar");
  ASSERT_TRUE(teste::esperarAte([&] { return pedidosEm("/conversa/c1/texto").size() == 2; }));
  EXPECT_FALSE(json::parse(pedidosEm("/conversa/c1/texto")[1].corpo).contains("sugestao"));
}

TEST_F(Compositor, AnEmojiReplacesTheSelectionOrGoesAtTheCursor) {
  guardarConversa("c1", 600);
  montar("c1");
  GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("mensagens-campo")));
  auto escolher = [&](int i) {
    clicar("mensagens-emoji");
    const std::string nome = "mensagens-emoji-" + std::to_string(i);
    ASSERT_TRUE(teste::esperarAte([&] { return teste::acharNasJanelas(nome) != nullptr; }));
    gtk_button_clicked(GTK_BUTTON(teste::acharNasJanelas(nome)));
    ASSERT_TRUE(teste::esperarAte([&] { return teste::acharNasJanelas(nome) == nullptr; }));
  };
  digitar("ab");
  GtkTextIter a, z;
  gtk_text_buffer_get_iter_at_offset(b, &a, 0);
  gtk_text_buffer_get_iter_at_offset(b, &z, 1);
  gtk_text_buffer_select_range(b, &a, &z);
  escolher(9);
  EXPECT_EQ(textoDoCampo(), "\u2764\uFE0Fb");
  GtkTextIter cursor;
  gtk_text_buffer_get_iter_at_mark(b, &cursor, gtk_text_buffer_get_insert(b));
  EXPECT_EQ(gtk_text_iter_get_offset(&cursor), 2) << "right after the emoji";
  escolher(0);
  EXPECT_EQ(textoDoCampo(), "\u2764\uFE0F\U0001F600b");
  EXPECT_TRUE(visivel("mensagens-enviar"));
}

TEST_F(Compositor, ADraftChangedInAnotherWindowIsNeverOverwrittenAndTheEditorKeepsItsText) {
  guardarConversa("c1", 600, "o de antes");
  montar("c1");
  EXPECT_EQ(textoDoCampo(), "o de antes");
  // Another window stores its own draft meanwhile.
  base::rodar(banco()->guardarRascunho("whatsapp:1", "c1", "da outra janela"));
  digitar("o meu texto");
  ASSERT_TRUE(teste::esperarAte(
      [&] { return avisou(t("O rascunho mudou em outra janela. Seu texto continua neste editor.")); }));
  EXPECT_EQ(textoDoCampo(), "o meu texto");
  auto guardada = base::rodar(banco()->conversa("whatsapp:1", "c1"));
  ASSERT_TRUE(guardada.has_value());
  EXPECT_EQ(guardada->rascunho, "da outra janela");
  // A reload does not take the stored draft over text the person has not saved.
  reler();
  zerezi::atualizarCompositor(compositor);
  EXPECT_EQ(textoDoCampo(), "o meu texto");
}

TEST_F(Compositor, ASourceThatCannotRecordSaysSoAndLeavesNothing) {
  zerezi::fonteDaGravacao() = "fonteinexistentedeaudio";
  guardarConversa("c1", 600);
  montar("c1");
  clicar("mensagens-microfone");
  ASSERT_TRUE(teste::esperarAte([&] { return avisou(t("Não consegui gravar o áudio neste aparelho.")); }));
  EXPECT_FALSE(visivel("mensagens-gravando"));
  EXPECT_TRUE(visivel("mensagens-campo"));
  EXPECT_TRUE(arquivosEm(zerezi::pastaDasGravacoes()).empty());
}

} // namespace
} // namespace compositor_teste
