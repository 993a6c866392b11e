// A customer conversation's whole road, as a person walks it: open it, reply,
// write a note for the team, send a file and a voice note, send a template
// once the 24-hour window has closed, take over and hand back, then transfer
// and conclude a website chat. Once in the Messages page and once in a
// messages window whose controller crosses the real loopback link to the
// main process. Each step is checked at the service, in the store and on
// screen.
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <unistd.h>

#include <chrono>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/estado/app_state.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "app/janela/selecao_de_arquivos.hpp"
#include "base/tarefa.hpp"
#include "mensagens/atendente/atendente_estado.hpp"
#include "mensagens/controle/controle_conversa_local.hpp"
#include "mensagens/estado/banco_mensagens.hpp"
#include "mensagens/estado/mensagens_estado.hpp"
#include "mensagens/estado/registros_mensagens.hpp"
#include "mensagens/janela/controle_conversa_remoto.hpp"
#include "mensagens/ligacao/repasse_janela_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"
#include "mensagens/telas/conversa_mensagens.hpp"
#include "mensagens/telas/gravador_de_voz.hpp"
#include "mensagens/telas/mensagens_page.hpp"
#include "tests/comum/laco.hpp"
#include "tests/fakes/servico_de_conta.hpp"
#include "tests/mensagens/telas/apoio_telas.hpp"
#include "tests/plataforma/plugins/vista_de_teste.hpp"
#include "tests/ui/vista/widgets.hpp"

namespace estrada_da_conversa_teste {
namespace {

using namespace std::chrono_literals;
using nlohmann::json;
using teste::agora;

constexpr const char* kZap = "whatsapp:1";
constexpr const char* kSite = "site:w0123456789abcdef";

class EstradaDaConversa : public teste::CaixaNaTela {
protected:
  std::string prefixoDaConta() const override { return "estrada"; }
  std::pair<int, int> tamanhoDaJanela() const override { return {1100, 800}; }

  nlohmann::json contasDaCaixa() const override {
    return json::array({{{"id", kZap}, {"canal", "whatsapp"}, {"papel", "dono"}, {"compartilhada", true}},
                        {{"id", kSite}, {"canal", "site"}, {"papel", "responder"}}});
  }

  void prepararServico() override {
    desk = &servico.atenderAtendimentoNasMensagens();
    desk->transferencias =
        json{{"departamentos", {{{"id", "d1"}, {"nome", "Vendas"}}}}, {"pessoas", json::array()},
             {"agentes", json::array()}}
            .dump();
    servico.conversaNoAtendimento(kZap, "c1");
    servico.conversaNoAtendimento(kZap, "c2");
    servico.conversaNoAtendimento(kSite, "v1");
    servico.responder("GET", "/zu/mensagens/conta/whatsapp:1/pessoas",
                      fakes::RespostaDoServico{200, R"({"pessoas":[{"id":"p1","nome":"Bia"}]})"});
    servico.responder("GET", "/zu/mensagens/atendimento/conta/whatsapp:1", fakes::RespostaDoServico{200, "{}"});
    // The service answers a note with the note as the queue delivers it.
    const json nota = {{"t", "nota"},   {"conta", kZap},         {"conversa", "c1"}, {"id", "nota-1"},
                       {"ts", agora()}, {"texto", "cliente VIP"}, {"minha", true}};
    servico.responder("POST", "/zu/mensagens/conta/whatsapp:1/conversa/c1/nota",
                      fakes::RespostaDoServico{200, json{{"nota", nota}}.dump()});
    servico.modelosNasMensagens(kZap, json::array({{{"nome", "retorno"},
                                                     {"idioma", "pt_BR"},
                                                     {"texto", "Olá {{1}}, podemos continuar?"},
                                                     {"variaveis", 1},
                                                     {"suportado", true},
                                                     {"status", "APPROVED"}}})
                                          .dump());
  }

  void SetUp() override {
    CaixaNaTela::SetUp();
    base::rodar(zerezi::AtendenteEstado::instance().carregar());
    vista = std::make_unique<teste::VistaDeTeste>(false);
    zerezi::SelecaoDeArquivos::instance().usarMensageiro(vista->mensageiroDoApp());
    zerezi::fonteDaGravacao() = "audiotestsrc is-live=true wave=sine";
    sobre = gtk_overlay_new(); // the notices' place
    gtk_container_add(GTK_CONTAINER(janela), sobre);

    // c1: the customer wrote a minute ago; c2: two days ago; v1: a visitor of the own site.
    guardarConversa(kZap, "c1", "Ana Cliente", agora() - 60, "tem em azul?");
    guardarConversa(kZap, "c2", "Bruno Antigo", agora() - 2 * 86400, "obrigado");
    guardarConversa(kSite, "v1", "Visitante", agora() - 120, "quero falar com alguém");
  }

  void antesDeFecharAJanela() override {
    GList* ts = gtk_window_list_toplevels();
    for (GList* l = ts; l; l = l->next)
      if (GTK_IS_DIALOG(l->data)) gtk_widget_destroy(GTK_WIDGET(l->data));
    g_list_free(ts);
  }

  void depoisDeFecharAJanela() override {
    fecharLigacao();
    vista.reset();
    zerezi::fonteDaGravacao() = "pulsesrc";
    zerezi::AtendenteEstado::instance().limpar();
  }

  void guardarConversa(const std::string& caixaId, const std::string& id, const std::string& nome, std::int64_t ts,
                       const std::string& texto) {
    zerezi::ConversaMsg c;
    c.contaId = caixaId;
    c.id = id;
    c.ultimoEm = ts;
    c.ultimaEntradaEm = ts;
    c.ultimaEntradaId = id + "-m1";
    c.nomePerfil = nome;
    c.previa = texto;
    base::rodar(banco()->gravarConversa(c));
    zerezi::MensagemMsg m;
    m.contaId = caixaId;
    m.conversaId = id;
    m.id = id + "-m1";
    m.ts = ts;
    m.texto = texto;
    m.origem = caixaId == std::string(kSite) ? "site" : "webhook";
    base::rodar(banco()->gravarMensagem(std::move(m), "u1"));
  }

  // ---- the two ways in ----

  // The Messages page, its row activated as a click does.
  void abrirNaPagina(const std::string& caixaId, const std::string& conversa, const std::string& nome) {
    if (!pagina) {
      pagina = zerezi::MensagensPage(*estado);
      gtk_container_add(GTK_CONTAINER(sobre), pagina);
      gtk_widget_show_all(janela);
    }
    const std::string linha = "mensagens-conversa-" + caixaId + "-" + conversa;
    ASSERT_TRUE(teste::esperarAte([&] { return w(linha) != nullptr; }, 30s)) << linha;
    g_signal_emit_by_name(w("mensagens-lista"), "row-activated", w(linha));
    ASSERT_TRUE(teste::esperarAte([&] { return nomeNoCabecalho() == nome; }, 30s)) << nomeNoCabecalho();
  }

  // A messages window's view: its controller talks to the main process's
  // relay over loopback, which serves a local controller of the inbox.
  void abrirNaJanela(const std::string& caixaId, const std::string& conversa, const std::string& nome) {
    if (viewDaJanela) gtk_widget_destroy(viewDaJanela);
    viewDaJanela = nullptr;
    teste::esvaziar();
    fecharLigacao();
    zerezi::OpcoesControleLocal o;
    o.fonteDaConta = &nucleo(*estado);
    local = std::make_unique<zerezi::ControleConversaLocal>(zerezi::ControleConversaLocal::AcaoNotificacoes{},
                                                            caixaId, conversa, o);
    zerezi::AparenciaJanelaConversa a;
    a.tema = zerezi::ModoDoTema::light;
    a.idioma = "pt";
    a.pidPai = static_cast<std::int64_t>(getpid());
    const zerezi::JsonJanela visual = zerezi::JsonJanela::parse(a.paraJson().dump());
    relay = base::rodar(zerezi::RelayPaiConversaMensagens::abrir([] { return true; }, visual, *local));
    ASSERT_TRUE(relay);
    remoto = base::rodar(zerezi::ControleConversaRemoto::conectar(
        zerezi::ConfiguracaoJanelaMensagens::criar(relay->configuracao().porta, relay->configuracao().token)));
    ASSERT_TRUE(remoto && remoto->atual());
    zerezi::OpcoesDaConversaView ov;
    ov.controle = remoto.get();
    viewDaJanela = zerezi::ConversaMensagensView(caixaId, conversa, ov);
    gtk_container_add(GTK_CONTAINER(sobre), viewDaJanela);
    gtk_widget_show_all(janela);
    ASSERT_TRUE(teste::esperarAte([&] { return nomeNoCabecalho() == nome; }, 30s)) << nomeNoCabecalho();
  }

  void fecharLigacao() {
    if (remoto) remoto->dispose();
    if (relay) base::rodar(relay->revogar());
    if (local) local->dispose();
    remoto.reset();
    relay.reset();
    local.reset();
  }

  // ---- looking and acting ----

  std::string nomeNoCabecalho() const {
    return teste::textoDe(teste::achar(w("mensagens-cabecalho"), "mensagens-conversa-nome"));
  }
  std::string linhaDeEstado() const { return teste::textoDe(w("mensagens-conversa-estado")); }
  bool mostrado(const std::string& nome) const { return visivel(nome); }

  // The texts of the open thread's bubbles, oldest first.
  std::vector<std::string> baloes() const {
    std::vector<std::string> r;
    GtkWidget* fio = w("mensagens-fio");
    if (!fio) return r;
    for (GtkWidget* b : teste::todos(fio, [](GtkWidget* x) {
           const std::string n = gtk_widget_get_name(x);
           return n == "conversa-texto" || n == "nota-texto";
         }))
      r.push_back(teste::textoDe(b));
    return r;
  }
  bool noFio(const std::string& texto) const {
    for (const auto& b : baloes())
      if (b == texto) return true;
    return false;
  }
  // A bubble of the thread named "msg-<id>".
  bool baloDe(const std::string& id) const {
    GtkWidget* fio = w("mensagens-fio");
    return fio && teste::achar(fio, "msg-" + id);
  }

  void clicar(const std::string& nome) {
    GtkWidget* b = nullptr;
    ASSERT_TRUE(teste::esperarAte(
                    [&] { return !ocupada() && (b = w(nome)) && gtk_widget_is_sensitive(b) && gtk_widget_is_visible(b); },
                    30s))
        << nome << descrever(nome);
    gtk_button_clicked(GTK_BUTTON(b));
  }
  // The view runs one action at a time and ignores presses meanwhile.
  bool ocupada() const {
    auto c = zerezi::contextoDaConversaView(w("mensagens-conversa-view"));
    return c && c->ocupada;
  }
  // Where the controls named `nome` stand, for a failure's message.
  std::string descrever(const std::string& nome) const {
    std::string r;
    for (GtkWidget* x : teste::todos(janela, [&](GtkWidget* y) { return nome == gtk_widget_get_name(y); }))
      r += std::string(" [") + (gtk_widget_is_visible(x) ? "visible" : "hidden") + "," +
           (gtk_widget_is_sensitive(x) ? "sensitive" : "insensitive") + "]";
    return r.empty() ? " none" : r;
  }
  void escrever(const std::string& texto) {
    gtk_text_buffer_set_text(gtk_text_view_get_buffer(GTK_TEXT_VIEW(w("mensagens-campo"))), texto.c_str(), -1);
  }
  std::string campo() const { return teste::textoDe(w("mensagens-campo")); }

  void escolherNoMenu(const std::string& ancora, const std::string& entrada) {
    GtkWidget* a = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] { return !ocupada() && (a = w(ancora)) && gtk_widget_is_sensitive(a); }, 30s))
        << ancora;
    GtkWidget* menu = teste::menuAbertoPor(a, [&] { gtk_button_clicked(GTK_BUTTON(a)); });
    ASSERT_TRUE(menu) << "no menu under " << ancora;
    GtkWidget* item = teste::achar(menu, entrada);
    ASSERT_TRUE(item) << entrada;
    gtk_menu_shell_activate_item(GTK_MENU_SHELL(menu), item, TRUE);
  }

  GtkWidget* dialogo(const std::string& nome) {
    GtkWidget* d = nullptr;
    teste::esperarAte([&] { return (d = teste::janelaChamada(nome)) && gtk_widget_get_visible(d); }, 30s);
    return d;
  }

  // "Anexar" opens the desktop's chooser; the file is chosen there.
  void escolherArquivo(const std::string& caminho) {
    clicar("mensagens-anexar");
    GtkWidget* d = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      GList* ts = gtk_window_list_toplevels();
      for (GList* l = ts; l; l = l->next)
        if (GTK_IS_FILE_CHOOSER_DIALOG(l->data) && gtk_widget_get_visible(GTK_WIDGET(l->data))) d = GTK_WIDGET(l->data);
      g_list_free(ts);
      return d != nullptr;
    }, 30s));
    ASSERT_TRUE(gtk_file_chooser_select_filename(GTK_FILE_CHOOSER(d), caminho.c_str()));
    ASSERT_TRUE(teste::esperarAte([&] {
      GSList* l = gtk_file_chooser_get_filenames(GTK_FILE_CHOOSER(d));
      const guint n = g_slist_length(l);
      g_slist_free_full(l, g_free);
      return n == 1;
    }, 30s));
    gtk_dialog_response(GTK_DIALOG(d), GTK_RESPONSE_ACCEPT);
  }

  // The bodies of the requests `metodo` whose path ends with `fim`, in order.
  std::vector<json> corpos(const std::string& metodo, const std::string& fim) const {
    std::vector<json> r;
    for (const auto& p : servico.pedidos())
      if (p.metodo == metodo && p.caminho.ends_with(fim))
        r.push_back(p.corpo.empty() ? json() : json::parse(p.corpo, nullptr, false));
    return r;
  }

  // The stored message of `conversa` that `aceita` picks, newest first.
  std::optional<zerezi::MensagemMsg> guardada(const std::string& caixaId, const std::string& conversa,
                                              const std::function<bool(const zerezi::MensagemMsg&)>& aceita) {
    auto ms = base::rodar(banco()->mensagens(caixaId, conversa, 100));
    for (auto it = ms.rbegin(); it != ms.rend(); ++it)
      if (aceita(*it)) return *it;
    return std::nullopt;
  }

  // ---- the road ----

  enum class Onde { pagina, janela };

  void abrir(Onde onde, const std::string& caixaId, const std::string& conversa, const std::string& nome) {
    if (onde == Onde::pagina)
      abrirNaPagina(caixaId, conversa, nome);
    else
      abrirNaJanela(caixaId, conversa, nome);
  }

  void percorrer(Onde onde) {
    abrir(onde, kZap, "c1", "Ana Cliente");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(teste::esperarAte([&] { return noFio("tem em azul?"); }, 30s));
    EXPECT_TRUE(baloDe("c1-m1"));

    // A reply: to the contact's route, into the store and the thread, the field emptied.
    caixa->agora = agora();
    escrever("  Temos sim, chega amanhã  ");
    clicar("mensagens-enviar");
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/conta/whatsapp:1/conversa/c1/texto").size() == 1; }, 30s));
    EXPECT_EQ(corpos("POST", "/conversa/c1/texto")[0].value("texto", ""), "Temos sim, chega amanhã");
    ASSERT_TRUE(teste::esperarAte([&] { return noFio("Temos sim, chega amanhã"); }, 30s));
    EXPECT_TRUE(teste::esperarAte([&] { return campo().empty(); }, 30s)) << campo();
    const auto resposta = guardada(kZap, "c1", [](const auto& m) { return m.texto == "Temos sim, chega amanhã"; });
    ASSERT_TRUE(resposta);
    EXPECT_TRUE(resposta->minha);
    EXPECT_FALSE(resposta->interna);

    // An internal note, from the header's menu of a shared inbox: to the team only.
    escolherNoMenu("mensagens-conversa-menu", "mensagens-menu-nota");
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-modo-nota"); }, 30s));
    escrever("cliente VIP");
    clicar("mensagens-enviar");
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/conta/whatsapp:1/conversa/c1/nota").size() == 1; }, 30s));
    EXPECT_EQ(corpos("POST", "/conversa/c1/nota")[0].value("texto", ""), "cliente VIP");
    ASSERT_TRUE(teste::esperarAte([&] { return !mostrado("mensagens-modo-nota") && campo().empty(); }, 30s));
    EXPECT_TRUE(teste::esperarAte([&] { return noFio("cliente VIP"); }, 30s));
    {
      const auto nota = guardada(kZap, "c1", [](const auto& m) { return m.id == "nota-1"; });
      ASSERT_TRUE(nota);
      EXPECT_TRUE(nota->interna);
    }
    EXPECT_EQ(corpos("POST", "/conversa/c1/texto").size(), 1u) << "a note never goes to the contact";

    // A file chosen on the desktop goes whole, named and typed, and lands in the thread.
    const std::string pasta = pastaDoApp() + "/estrada";
    g_mkdir_with_parents(pasta.c_str(), 0700);
    const std::string conteudo = std::string("%PDF-1.4\n") + std::string(3000, 'x') + std::string(1, '\0') + "fim";
    const std::string arquivo = pasta + "/recibo.pdf";
    std::ofstream(arquivo, std::ios::binary) << conteudo;
    escolherArquivo(arquivo);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(teste::esperarAte([&] { return w("mensagens-anexo-0") != nullptr; }, 30s));
    caixa->agora = agora();
    clicar("mensagens-enviar");
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/conta/whatsapp:1/conversa/c1/anexo").size() == 1; }, 30s));
    {
      const json c = corpos("POST", "/conversa/c1/anexo")[0];
      EXPECT_EQ(c.value("nome", ""), "recibo.pdf");
      EXPECT_EQ(c.value("tipo", ""), "application/pdf");
      EXPECT_FALSE(c.value("voz", false));
      gsize n = 0;
      guchar* bytes = g_base64_decode(c.value("dados", "").c_str(), &n);
      EXPECT_EQ(std::string(reinterpret_cast<const char*>(bytes), n), conteudo);
      g_free(bytes);
    }
    std::optional<zerezi::MensagemMsg> doc;
    ASSERT_TRUE(teste::esperarAte([&] {
      doc = guardada(kZap, "c1", [](const auto& m) { return m.midiaNome == "recibo.pdf"; });
      return doc.has_value();
    }, 30s));
    EXPECT_EQ(doc->midiaTamanho, static_cast<std::int64_t>(conteudo.size()));
    EXPECT_TRUE(teste::esperarAte([&] { return baloDe(doc->id); }, 30s)) << doc->id;
    EXPECT_TRUE(teste::esperarAte([&] { return !mostrado("mensagens-previa-anexos"); }, 30s));

    // A voice note recorded from a test tone: an AAC file marked as voice.
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-microfone"); }, 30s));
    clicar("mensagens-microfone");
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-gravando"); }, 30s));
    ASSERT_TRUE(teste::esperarAte([&] {
      const std::string tempo = teste::textoDe(w("mensagens-gravando-tempo"));
      return !tempo.empty() && !tempo.ends_with(" 0:00") && !tempo.ends_with(" 0:01");
    }, 30s));
    caixa->agora = agora();
    clicar("mensagens-microfone");
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/conversa/c1/anexo").size() == 2; }, 30s));
    {
      const json c = corpos("POST", "/conversa/c1/anexo")[1];
      EXPECT_EQ(c.value("nome", ""), "audio.m4a");
      EXPECT_EQ(c.value("tipo", ""), "audio/mp4");
      EXPECT_TRUE(c.value("voz", false));
      EXPECT_GT(c.value("dados", "").size(), 1000u) << "some seconds of sound";
    }
    std::optional<zerezi::MensagemMsg> voz;
    ASSERT_TRUE(teste::esperarAte([&] {
      voz = guardada(kZap, "c1", [](const auto& m) { return m.voz; });
      return voz.has_value();
    }, 30s));
    EXPECT_TRUE(teste::esperarAte([&] { return baloDe(voz->id); }, 30s)) << voz->id;
    EXPECT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-campo") && !mostrado("mensagens-gravando"); }, 30s));

    // Two days after the customer's last message only an approved template goes.
    abrir(onde, kZap, "c2", "Bruno Antigo");
    if (HasFatalFailure()) return;
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-fora-da-janela"); }, 30s));
    EXPECT_FALSE(mostrado("mensagens-campo"));
    clicar("mensagens-enviar-modelo");
    GtkWidget* painel = nullptr;
    ASSERT_TRUE(teste::esperarAte([&] {
      painel = teste::janelaChamada("mensagens-painel-modelos");
      return painel && teste::achar(painel, "mensagens-modelo-retorno");
    }, 30s));
    gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "mensagens-modelo-retorno")));
    ASSERT_TRUE(teste::achar(painel, "mensagens-modelo-var-0"));
    gtk_entry_set_text(GTK_ENTRY(teste::achar(painel, "mensagens-modelo-var-0")), " Bruno ");
    EXPECT_EQ(teste::textoDe(teste::achar(painel, "mensagens-modelo-previa")), "Olá Bruno, podemos continuar?");
    caixa->agora = agora();
    gtk_button_clicked(GTK_BUTTON(teste::achar(painel, "mensagens-modelo-enviar")));
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", "/conta/whatsapp:1/conversa/c2/modelo").size() == 1; }, 30s));
    {
      const json c = corpos("POST", "/conversa/c2/modelo")[0];
      EXPECT_EQ(c.value("nome", ""), "retorno");
      EXPECT_EQ(c.value("variaveis", json::array()), json::array({"Bruno"}));
    }
    EXPECT_TRUE(teste::esperarAte([&] { return teste::janelaChamada("mensagens-painel-modelos") == nullptr; }, 30s));
    EXPECT_TRUE(teste::esperarAte([&] {
      return guardada(kZap, "c2", [](const auto& m) { return m.tipo == "template" && m.minha; }).has_value();
    }, 30s));

    // Take over from the AI attendant, then hand back.
    clicar("mensagens-acao-assumir");
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-devolver"); }, 30s));
    EXPECT_EQ(corpos("POST", "/atendente/conta/whatsapp:1/conversa/c2/assumir").size(), 1u);
    EXPECT_TRUE(servico.conversaNoAtendimento(kZap, "c2").assumida);
    EXPECT_FALSE(w("mensagens-acao-assumir"));
    // Handed back from the bar, which must come back to life once the take
    // over's busy mark goes; the banner offers the same.
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-faixa-devolver"); }, 30s));
    clicar("mensagens-acao-devolver");
    ASSERT_TRUE(teste::esperarAte([&] { return mostrado("mensagens-acao-assumir"); }, 30s));
    EXPECT_EQ(corpos("POST", "/atendente/conta/whatsapp:1/conversa/c2/devolver").size(), 1u);
    EXPECT_FALSE(servico.conversaNoAtendimento(kZap, "c2").assumida);

    // The own website chat: transferred to a department, then concluded with its reason.
    abrir(onde, kSite, "v1", "Visitante");
    if (HasFatalFailure()) return;
    const std::string rota = "/site/w0123456789abcdef/conversa/v1";
    clicar("mensagens-acao-transferir");
    GtkWidget* alvos = dialogo("mensagens-dialogo-transferir");
    ASSERT_TRUE(alvos);
    GtkWidget* vendas = nullptr;
    for (GtkWidget* b : teste::todos(alvos, [](GtkWidget* x) {
           return GTK_IS_BUTTON(x) && std::string(gtk_widget_get_name(x)).starts_with("mensagens-transferir-");
         }))
      for (GtkWidget* l : teste::todos(b, [](GtkWidget* x) { return GTK_IS_LABEL(x); }))
        if (teste::textoDe(l) == "Vendas") vendas = b;
    ASSERT_TRUE(vendas);
    gtk_button_clicked(GTK_BUTTON(vendas));
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", rota).size() == 1; }, 30s));
    EXPECT_EQ(corpos("POST", rota)[0], (json{{"acao", "transferir"}, {"departamento", "d1"}}));
    EXPECT_EQ(servico.conversaNoAtendimento(kSite, "v1").transferidaPara, "departamento:d1");

    escolherNoMenu("mensagens-acoes-mais", "mensagens-acao-concluir");
    GtkWidget* motivos = dialogo("mensagens-dialogo-concluir");
    ASSERT_TRUE(motivos);
    gtk_button_clicked(GTK_BUTTON(teste::achar(motivos, "mensagens-concluir-resolvida")));
    ASSERT_TRUE(teste::esperarAte([&] { return corpos("POST", rota).size() == 2; }, 30s));
    EXPECT_EQ(corpos("POST", rota)[1], (json{{"acao", "concluir"}, {"motivo", "resolvida"}}));
    EXPECT_EQ(servico.conversaNoAtendimento(kSite, "v1").estado, "concluida");
    EXPECT_TRUE(teste::esperarAte([&] { return linhaDeEstado().find("Concluída") != std::string::npos; }, 30s))
        << linhaDeEstado();

    // Nothing of the road went to a conversation it was not for.
    EXPECT_TRUE(corpos("POST", "/conversa/c2/texto").empty());
    EXPECT_TRUE(corpos("POST", "/conversa/c1/modelo").empty());
    EXPECT_TRUE(teste::controlesMalNomeados(janela).empty());
  }

  fakes::ServicoDeConta::AtendimentoNasMensagens* desk = nullptr;
  std::unique_ptr<teste::VistaDeTeste> vista;
  GtkWidget* sobre = nullptr;
  GtkWidget* pagina = nullptr;
  GtkWidget* viewDaJanela = nullptr;
  std::unique_ptr<zerezi::ControleConversaLocal> local;
  std::shared_ptr<zerezi::RelayPaiConversaMensagens> relay;
  std::unique_ptr<zerezi::ControleConversaRemoto> remoto;
};

TEST_F(EstradaDaConversa, TheWholeRoadInTheMessagesPage) { percorrer(Onde::pagina); }

TEST_F(EstradaDaConversa, TheWholeRoadInAMessagesWindowOverTheLink) { percorrer(Onde::janela); }

} // namespace
} // namespace estrada_da_conversa_teste
