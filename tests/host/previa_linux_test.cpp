// The preview window, driven through its channel as the application drives it,
// over pages served on loopback.
#include <gio/gio.h>
#include <glib/gstdio.h>
#include <gtest/gtest.h>
#include <gtk/gtk.h>
#include <libsoup/soup.h>
#include <webkit2/webkit2.h>

#include <dlfcn.h>
#include <unistd.h>

#include <filesystem>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base/tarefa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "host/carregador_da_previa.hpp"
#include "motor/canal.hpp"
#include "motor/vista.hpp"
#include "tests/comum/laco.hpp"

using motor::Mapa;
using motor::Resposta;
using motor::Valor;
using namespace std::chrono_literals;

namespace {

constexpr const char* kCanalDaPrevia = "varnoque.zu/previa_linux";

std::string pastaDoBundle() {
  const char* b = g_getenv("ZEREZI_BUNDLE");
  return b ? b : "";
}

std::string descrever(const Valor& v) {
  switch (v.tipo()) {
  case Valor::Tipo::nulo: return "null";
  case Valor::Tipo::booleano: return v.booleano() ? "true" : "false";
  case Valor::Tipo::inteiro: return std::to_string(v.inteiro());
  case Valor::Tipo::real: return std::to_string(v.real());
  case Valor::Tipo::texto: return "\"" + v.texto() + "\"";
  case Valor::Tipo::bytes: return "<bytes>";
  case Valor::Tipo::lista: return "<list>";
  case Valor::Tipo::mapa: {
    std::string s = "{";
    for (const auto& [k, x] : v.mapa()) s += k + ": " + descrever(x) + ", ";
    return s + "}";
  }
  }
  return "?";
}

std::string textoEm(const Valor& v, const char* chave) {
  const Valor* x = v.em(chave);
  return x && x->eTexto() ? x->texto() : "<absent>";
}

bool boolEm(const Valor& v, const char* chave, bool seAusente) {
  const Valor* x = v.em(chave);
  return x && x->eBooleano() ? x->booleano() : seAusente;
}

// Serves "/<name>" as a page titled <name>; a held path waits until released.
class ServidorDePaginas {
public:
  ServidorDePaginas() : servidor_(soup_server_new(nullptr, nullptr)) {
    soup_server_add_handler(servidor_, nullptr, &ServidorDePaginas::responder, this, nullptr);
    GError* erro = nullptr;
    if (!soup_server_listen_local(servidor_, 0, SOUP_SERVER_LISTEN_IPV4_ONLY, &erro)) {
      ADD_FAILURE() << erro->message;
      g_error_free(erro);
      return;
    }
    GSList* uris = soup_server_get_uris(servidor_);
    porta_ = g_uri_get_port(static_cast<GUri*>(uris->data));
    g_slist_free_full(uris, reinterpret_cast<GDestroyNotify>(g_uri_unref));
  }
  ~ServidorDePaginas() {
    liberar();
    soup_server_disconnect(servidor_);
    g_object_unref(servidor_);
  }

  std::string url(const std::string& caminho) const {
    return "http://127.0.0.1:" + std::to_string(porta_) + caminho;
  }
  int acessos(const std::string& caminho) const {
    auto it = acessos_.find(caminho);
    return it == acessos_.end() ? 0 : it->second;
  }
  void segurar(const std::string& caminho) { segurado_ = caminho; }
  void liberar() {
    segurado_.clear();
    for (SoupServerMessage* m : retidos_) {
      soup_server_message_unpause(m);
      g_object_unref(m);
    }
    retidos_.clear();
  }

private:
  static void responder(SoupServer*, SoupServerMessage* msg, const char* caminho, GHashTable*, gpointer dados) {
    auto* s = static_cast<ServidorDePaginas*>(dados);
    s->acessos_[caminho]++;
    std::string nome = std::string(caminho).substr(1);
    std::string corpo = "<!doctype html><html><head><title>" + nome + "</title></head><body>" + nome +
                        "<a id=nova href=\"/nova\" target=\"_blank\">nova</a></body></html>";
    soup_message_headers_append(soup_server_message_get_response_headers(msg), "Cache-Control", "no-store");
    soup_server_message_set_status(msg, SOUP_STATUS_OK, nullptr);
    soup_server_message_set_response(msg, "text/html; charset=utf-8", SOUP_MEMORY_COPY, corpo.data(), corpo.size());
    if (!s->segurado_.empty() && s->segurado_ == caminho) {
      soup_server_message_pause(msg);
      s->retidos_.push_back(SOUP_SERVER_MESSAGE(g_object_ref(msg)));
    }
  }

  SoupServer* servidor_;
  int porta_ = 0;
  std::map<std::string, int> acessos_;
  std::string segurado_;
  std::vector<SoupServerMessage*> retidos_;
};

// A loopback port nobody listens on.
int portaFechada() {
  GSocket* s = g_socket_new(G_SOCKET_FAMILY_IPV4, G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr);
  GInetAddress* local = g_inet_address_new_loopback(G_SOCKET_FAMILY_IPV4);
  GSocketAddress* endereco = g_inet_socket_address_new(local, 0);
  g_socket_bind(s, endereco, FALSE, nullptr);
  GSocketAddress* ligado = g_socket_get_local_address(s, nullptr);
  int porta = g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(ligado));
  g_object_unref(ligado);
  g_object_unref(endereco);
  g_object_unref(local);
  g_socket_close(s, nullptr);
  g_object_unref(s);
  return porta;
}

GtkWidget* acharPorNome(GtkWidget* raiz, const char* nome) {
  if (g_strcmp0(gtk_widget_get_name(raiz), nome) == 0) return raiz;
  if (!GTK_IS_CONTAINER(raiz)) return nullptr;
  struct Busca {
    const char* nome;
    GtkWidget* achado;
  } busca{nome, nullptr};
  gtk_container_forall(
      GTK_CONTAINER(raiz),
      [](GtkWidget* w, gpointer d) {
        auto* b = static_cast<Busca*>(d);
        if (!b->achado) b->achado = acharPorNome(w, b->nome);
      },
      &busca);
  return busca.achado;
}

std::vector<GtkWindow*> janelasVisiveis() {
  std::vector<GtkWindow*> r;
  GList* todas = gtk_window_list_toplevels();
  for (GList* l = todas; l; l = l->next)
    if (gtk_widget_get_visible(GTK_WIDGET(l->data))) r.push_back(GTK_WINDOW(l->data));
  g_list_free(todas);
  return r;
}

// A main window with its engine view, the preview loaded from `pasta`, and the
// application's end of the preview channel.
struct Hospedeiro {
  explicit Hospedeiro(const std::string& pasta) {
    janela = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    GtkWidget* vista = motor::vista::criar(motor::Projeto(nullptr));
    gtk_container_add(GTK_CONTAINER(janela), vista);
    carregar_previa_ou_alternativa(vista, GTK_WINDOW(janela), pasta);
    app = std::make_unique<motor::CanalDeMetodo>(motor::vista::mensageiroDoApp(vista), kCanalDaPrevia);
  }
  ~Hospedeiro() {
    destruirJanela();
    teste::girar(50ms);  // let the answers of the closing preview arrive
  }
  void destruirJanela() {
    if (janela) gtk_widget_destroy(janela);
    janela = nullptr;
  }

  using Pendente = std::shared_ptr<std::optional<Resposta>>;
  Pendente iniciar(const std::string& metodo, Valor arg = {}) {
    auto r = std::make_shared<std::optional<Resposta>>();
    app->invocar(metodo, std::move(arg), [r](Resposta x) { *r = std::move(x); });
    return r;
  }
  Resposta chamar(const std::string& metodo, Valor arg = {}) {
    Pendente r = iniciar(metodo, std::move(arg));
    EXPECT_TRUE(teste::esperarAte([&] { return r->has_value(); }, 10s)) << metodo << " got no answer";
    return r->value_or(Resposta::erro("sem_resposta", ""));
  }
  Valor estado() {
    Resposta r = chamar("estado");
    EXPECT_TRUE(r.ok());
    return r.valor;
  }
  // Polls `estado` until `pronto` holds; returns the last one seen.
  template <typename F>
  Valor esperarEstado(F pronto, std::chrono::milliseconds limite = 20s) {
    Valor e;
    teste::esperarAte(
        [&] {
          e = estado();
          if (pronto(e)) return true;
          teste::girar(30ms);
          return false;
        },
        limite);
    EXPECT_TRUE(pronto(e)) << descrever(e);
    return e;
  }
  // Every test page is titled by its last path segment; WebKit may report the
  // title a moment after the load has finished.
  Valor esperarCarregada(const std::string& url) {
    std::string titulo = url.substr(url.rfind('/') + 1);
    return esperarEstado([&](const Valor& e) {
      return boolEm(e, "aberta", false) && textoEm(e, "url") == url && !boolEm(e, "carregando", true) &&
             textoEm(e, "titulo") == titulo;
    });
  }

  // The preview windows of this main window that are on screen.
  std::vector<GtkWindow*> previas() const {
    std::vector<GtkWindow*> r;
    for (GtkWindow* w : janelasVisiveis())
      if (janela && gtk_window_get_transient_for(w) == GTK_WINDOW(janela)) r.push_back(w);
    return r;
  }
  GtkWindow* previa() const {
    auto p = previas();
    return p.size() == 1 ? p.front() : nullptr;
  }
  WebKitWebView* web() const {
    GtkWindow* p = previa();
    return p ? WEBKIT_WEB_VIEW(acharPorNome(GTK_WIDGET(p), "previa_web")) : nullptr;
  }

  GtkWidget* janela = nullptr;
  std::unique_ptr<motor::CanalDeMetodo> app;
};

void esperarErro(const Resposta& r, const char* codigo, const char* mensagem, const std::string& contexto) {
  EXPECT_EQ(r.tipo, Resposta::Tipo::erro) << contexto;
  EXPECT_EQ(r.codigo, codigo) << contexto;
  EXPECT_EQ(r.mensagem, mensagem) << contexto;
}

bool respondidaComNulo(const Hospedeiro::Pendente& p) { return p->has_value() && (*p)->ok() && (*p)->valor.nulo(); }

void avaliar(WebKitWebView* web, const char* js) {
  webkit_web_view_evaluate_javascript(web, js, -1, nullptr, nullptr, nullptr, nullptr, nullptr);
}

void iniciarGtk() { ASSERT_TRUE(gtk_init_check(nullptr, nullptr)) << "needs a display"; }

// A copy of the bundle's plug-in in a folder of its own: a file this process
// has not opened yet, whatever ran in it before.
class PastaDaPrevia {
public:
  PastaDaPrevia() {
    gchar* r = g_dir_make_tmp("previa-XXXXXX", nullptr);
    raiz_ = r ? r : "";
    g_free(r);
  }
  ~PastaDaPrevia() { std::filesystem::remove_all(raiz_); }
  const std::string& raiz() const { return raiz_; }
  std::string biblioteca() const { return raiz_ + "/lib/libzerezi_previa_linux.so"; }
  void copiarPlugin() const {
    std::filesystem::create_directories(raiz_ + "/lib");
    std::filesystem::copy_file(pastaDoBundle() + "/lib/libzerezi_previa_linux.so", biblioteca());
  }
  bool carregada() const {
    void* b = dlopen(biblioteca().c_str(), RTLD_NOW | RTLD_NOLOAD);
    if (b) dlclose(b);
    return b != nullptr;
  }

private:
  std::string raiz_;
};

void esperarResposta(const Resposta& r, const Resposta& esperada, const std::string& contexto) {
  EXPECT_EQ(r.tipo, esperada.tipo) << contexto;
  EXPECT_EQ(r.valor, esperada.valor) << contexto << ": " << descrever(r.valor);
  EXPECT_EQ(r.codigo, esperada.codigo) << contexto;
  EXPECT_EQ(r.mensagem, esperada.mensagem) << contexto;
}

class Previa : public ::testing::Test {
protected:
  static void SetUpTestSuite() { iniciarGtk(); }
  void SetUp() override {
    ASSERT_FALSE(pastaDoBundle().empty()) << "ZEREZI_BUNDLE is not set";
    host = std::make_unique<Hospedeiro>(pastaDoBundle());
  }
  void TearDown() override { host.reset(); }

  Hospedeiro::Pendente abrirCarregada(const std::string& caminho) {
    auto p = host->iniciar("abrir", Mapa{{"url", paginas.url(caminho)}});
    host->esperarCarregada(paginas.url(caminho));
    return p;
  }

  ServidorDePaginas paginas;
  std::unique_ptr<Hospedeiro> host;
};

} // namespace

TEST(CarregadorDaPrevia, AnswersAsUnavailableWhenThePluginCannotLoad) {
  iniciarGtk();
  ASSERT_FALSE(pastaDoBundle().empty()) << "ZEREZI_BUNDLE is not set";
  gchar* raiz = g_dir_make_tmp("previa-XXXXXX", nullptr);
  ASSERT_NE(raiz, nullptr);
  std::string vazia = std::string(raiz) + "/vazia";
  std::string lixo = std::string(raiz) + "/lixo";
  std::string semEntrada = std::string(raiz) + "/sem_entrada";
  g_mkdir_with_parents(vazia.c_str(), 0700);
  g_mkdir_with_parents((lixo + "/lib").c_str(), 0700);
  g_mkdir_with_parents((semEntrada + "/lib").c_str(), 0700);
  ASSERT_TRUE(g_file_set_contents((lixo + "/lib/libzerezi_previa_linux.so").c_str(), "not a library", -1, nullptr));
  // A real shared library, but not the plug-in.
  std::string outra = pastaDoBundle() + "/lib/libzerezi_base.so";
  ASSERT_EQ(symlink(outra.c_str(), (semEntrada + "/lib/libzerezi_previa_linux.so").c_str()), 0);

  for (const std::string& pasta : {vazia, lixo, semEntrada, std::string(raiz) + "/nao_existe"}) {
    size_t janelasAntes = janelasVisiveis().size();
    Hospedeiro h(pasta);
    EXPECT_TRUE(h.chamar("fechar").ok()) << pasta;
    EXPECT_TRUE(h.chamar("fechar").valor.nulo()) << pasta;
    EXPECT_EQ(h.estado(), Valor(Mapa{{"aberta", false}, {"erro", "webkit_indisponivel"}})) << pasta;
    esperarErro(h.chamar("abrir", Mapa{{"url", "http://127.0.0.1:1/"}}), "webkit_indisponivel",
                "WebKitGTK unavailable", pasta);
    esperarErro(h.chamar("outro"), "webkit_indisponivel", "WebKitGTK unavailable", pasta);
    EXPECT_EQ(janelasVisiveis().size(), janelasAntes) << pasta;
  }

  for (const std::string& f : {lixo + "/lib/libzerezi_previa_linux.so", semEntrada + "/lib/libzerezi_previa_linux.so",
                               lixo + "/lib", semEntrada + "/lib", vazia, lixo, semEntrada, std::string(raiz)})
    g_remove(f.c_str());
  g_free(raiz);
}

TEST(CarregadorDaPrevia, OpensThePluginOnTheFirstCallWhichThePluginAnswers) {
  iniciarGtk();
  ASSERT_FALSE(pastaDoBundle().empty()) << "ZEREZI_BUNDLE is not set";
  PastaDaPrevia pasta;
  pasta.copiarPlugin();
  {
    Hospedeiro h(pasta.raiz());
    teste::girar(100ms);
    EXPECT_FALSE(pasta.carregada()) << "loaded before the first call";
    EXPECT_EQ(h.estado(), Valor(Mapa{{"aberta", false}}));
    EXPECT_TRUE(pasta.carregada());
  }

  // Each main window's first call opens the plug-in for it and hears the plug-in's answer.
  const struct {
    const char* metodo;
    Valor argumento;
    Resposta esperada;
  } primeiras[] = {
      {"fechar", {}, Resposta::sucesso()},
      {"recarregar", {}, Resposta::naoImplementada()},
      {"abrir", Mapa{{"url", "file:///etc/passwd"}}, Resposta::erro("url_invalida", "HTTP(S) required")},
  };
  for (const auto& c : primeiras) {
    Hospedeiro h(pasta.raiz());
    esperarResposta(h.chamar(c.metodo, c.argumento), c.esperada, c.metodo);
    EXPECT_TRUE(h.previas().empty()) << c.metodo;
  }

  // Calls sent right behind the first are answered after it, as they would be
  // by a plug-in loaded beforehand.
  ServidorDePaginas paginas;
  {
    Hospedeiro h(pasta.raiz());
    auto aberta = h.iniciar("abrir", Mapa{{"url", paginas.url("/um")}});
    auto estado = h.iniciar("estado");
    ASSERT_TRUE(teste::esperarAte([&] { return estado->has_value(); }, 10s));
    EXPECT_TRUE(boolEm((*estado)->valor, "aberta", false)) << descrever((*estado)->valor);
    EXPECT_EQ(h.previas().size(), 1u);
    h.esperarCarregada(paginas.url("/um"));
    EXPECT_FALSE(aberta->has_value());
  }
  {
    Hospedeiro h(pasta.raiz());
    auto aberta = h.iniciar("abrir", Mapa{{"url", paginas.url("/um")}});
    auto fechar = h.iniciar("fechar");
    EXPECT_TRUE(teste::esperarAte([&] { return aberta->has_value() && fechar->has_value(); }, 10s));
    EXPECT_TRUE(respondidaComNulo(aberta));
    EXPECT_TRUE(respondidaComNulo(fechar));
    EXPECT_EQ(h.estado(), Valor(Mapa{{"aberta", false}}));
    EXPECT_TRUE(h.previas().empty());
  }
}

TEST(CarregadorDaPrevia, APluginAbsentAtTheFirstCallIsNotSoughtAgain) {
  iniciarGtk();
  ASSERT_FALSE(pastaDoBundle().empty()) << "ZEREZI_BUNDLE is not set";
  PastaDaPrevia pasta;
  Hospedeiro h(pasta.raiz());
  const Valor indisponivel = Mapa{{"aberta", false}, {"erro", "webkit_indisponivel"}};
  EXPECT_EQ(h.estado(), indisponivel);

  // It appears later: this window keeps the answers it had.
  pasta.copiarPlugin();
  EXPECT_EQ(h.estado(), indisponivel);
  esperarErro(h.chamar("abrir", Mapa{{"url", "http://127.0.0.1:1/"}}), "webkit_indisponivel", "WebKitGTK unavailable",
              "abrir");
  EXPECT_TRUE(h.chamar("fechar").ok());
  EXPECT_FALSE(pasta.carregada());
  EXPECT_TRUE(h.previas().empty());
}

TEST_F(Previa, NothingOpenReportsOnlyThatItIsClosed) {
  EXPECT_EQ(host->estado(), Valor(Mapa{{"aberta", false}}));
  Resposta fechar = host->chamar("fechar");
  EXPECT_TRUE(fechar.ok());
  EXPECT_TRUE(fechar.valor.nulo());
  EXPECT_EQ(host->estado(), Valor(Mapa{{"aberta", false}}));
  EXPECT_EQ(host->chamar("recarregar").tipo, Resposta::Tipo::naoImplementado);
  EXPECT_TRUE(host->previas().empty());
}

TEST_F(Previa, RefusesAnythingButAnHttpPageAndChangesNothing) {
  const std::pair<const char*, Valor> invalidos[] = {
      {"file url", Mapa{{"url", "file:///etc/passwd"}}},
      {"http without host", Mapa{{"url", "http:///index.html"}}},
      {"relative path", Mapa{{"url", "/projeto/index.html"}}},
      {"bare file name", Mapa{{"url", "index.html"}}},
      {"other scheme", Mapa{{"url", "ftp://127.0.0.1/"}}},
      {"missing url", Mapa{{"titulo", "t"}}},
      {"url not text", Mapa{{"url", 8080}}},
      {"argument not a map", Valor("http://127.0.0.1/")},
  };
  for (const auto& [caso, arg] : invalidos) {
    esperarErro(host->chamar("abrir", arg), "url_invalida", "HTTP(S) required", caso);
    EXPECT_TRUE(host->previas().empty()) << caso;
  }
  EXPECT_EQ(host->estado(), Valor(Mapa{{"aberta", false}}));

  auto aberta = abrirCarregada("/um");
  GtkWindow* janela = host->previa();
  ASSERT_NE(janela, nullptr);
  Valor antes = host->estado();
  for (const auto& [caso, arg] : invalidos)
    esperarErro(host->chamar("abrir", arg), "url_invalida", "HTTP(S) required", caso);
  EXPECT_EQ(host->previa(), janela);
  EXPECT_EQ(host->estado(), antes);
  EXPECT_FALSE(aberta->has_value()) << "a refused abrir closed the open preview";
}

TEST_F(Previa, OpensThePageInATitledWindowOfItsOwn) {
  auto aberta = host->iniciar("abrir", Mapa{{"url", paginas.url("/um")}, {"titulo", "Prévia do projeto"}});
  Valor e = host->esperarCarregada(paginas.url("/um"));
  EXPECT_EQ(e, Valor(Mapa{{"aberta", true},
                          {"titulo", "um"},
                          {"url", paginas.url("/um")},
                          {"carregando", false},
                          {"erro", ""}}));
  EXPECT_FALSE(aberta->has_value()) << "abrir answers only when the window closes";

  GtkWindow* janela = host->previa();
  ASSERT_NE(janela, nullptr);
  EXPECT_TRUE(gtk_window_get_destroy_with_parent(janela));
  EXPECT_STREQ(gtk_window_get_title(janela), "Prévia do projeto");
  int largura = 0, altura = 0;
  gtk_window_get_default_size(janela, &largura, &altura);
  EXPECT_EQ(largura, 1040);
  EXPECT_EQ(altura, 760);

  ASSERT_TRUE(GTK_IS_HEADER_BAR(gtk_window_get_titlebar(janela)));
  GtkHeaderBar* barra = GTK_HEADER_BAR(gtk_window_get_titlebar(janela));
  EXPECT_STREQ(gtk_header_bar_get_title(barra), "Prévia do projeto");
  EXPECT_TRUE(gtk_header_bar_get_show_close_button(barra));
  EXPECT_TRUE(teste::esperarAte([&] { return g_strcmp0(gtk_header_bar_get_subtitle(barra), "um") == 0; }));
  const std::pair<const char*, const char*> botoes[] = {{"previa_voltar", "go-previous-symbolic"},
                                                        {"previa_avancar", "go-next-symbolic"},
                                                        {"previa_recarregar", "view-refresh-symbolic"}};
  for (const auto& [nome, icone] : botoes) {
    GtkWidget* botao = acharPorNome(GTK_WIDGET(barra), nome);
    ASSERT_TRUE(GTK_IS_BUTTON(botao)) << nome;
    const gchar* obtido = nullptr;
    gtk_image_get_icon_name(GTK_IMAGE(gtk_button_get_image(GTK_BUTTON(botao))), &obtido, nullptr);
    EXPECT_STREQ(obtido, icone) << nome;
    GtkPackType lado = GTK_PACK_END;
    gtk_container_child_get(GTK_CONTAINER(barra), botao, "pack-type", &lado, nullptr);
    EXPECT_EQ(lado, GTK_PACK_START) << nome;
  }
  ASSERT_NE(host->web(), nullptr);
  EXPECT_TRUE(webkit_web_view_is_ephemeral(host->web()));
}

TEST_F(Previa, AWindowWithoutATextTitleIsCalledZerezi) {
  for (const Valor& titulo : {Valor(), Valor(42)}) {
    Mapa arg{{"url", paginas.url("/um")}};
    if (!titulo.nulo()) arg["titulo"] = titulo;
    host->iniciar("abrir", arg);
    host->esperarCarregada(paginas.url("/um"));
    ASSERT_NE(host->previa(), nullptr);
    EXPECT_STREQ(gtk_window_get_title(host->previa()), "Zerezi");
    EXPECT_STREQ(gtk_header_bar_get_title(GTK_HEADER_BAR(gtk_window_get_titlebar(host->previa()))), "Zerezi");
  }
}

TEST_F(Previa, ReportsLoadingUntilThePageArrives) {
  paginas.segurar("/lento");
  host->iniciar("abrir", Mapa{{"url", paginas.url("/lento")}});
  Valor e = host->esperarEstado([&](const Valor& e) { return paginas.acessos("/lento") > 0 && boolEm(e, "aberta", false); });
  EXPECT_TRUE(boolEm(e, "carregando", false)) << descrever(e);
  EXPECT_EQ(textoEm(e, "titulo"), "");
  EXPECT_EQ(textoEm(e, "erro"), "");
  paginas.liberar();
  e = host->esperarCarregada(paginas.url("/lento"));
  EXPECT_EQ(textoEm(e, "titulo"), "lento");
}

TEST_F(Previa, ANewerAbrirAnswersTheEarlierOneAndReplacesItsWindow) {
  auto primeira = abrirCarregada("/um");
  GtkWindow* janelaAntiga = host->previa();
  ASSERT_NE(janelaAntiga, nullptr);
  bool antigaDestruida = false;
  g_signal_connect(janelaAntiga, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { *static_cast<bool*>(d) = true; }),
                   &antigaDestruida);

  auto segunda = host->iniciar("abrir", Mapa{{"url", paginas.url("/dois")}});
  EXPECT_TRUE(teste::esperarAte([&] { return primeira->has_value(); }, 10s));
  EXPECT_TRUE(respondidaComNulo(primeira));
  EXPECT_TRUE(antigaDestruida);
  Valor e = host->esperarCarregada(paginas.url("/dois"));
  EXPECT_EQ(textoEm(e, "titulo"), "dois");
  EXPECT_EQ(host->previas().size(), 1u);
  EXPECT_FALSE(segunda->has_value());
}

// However the window goes, the caller awaiting abrir hears it.
TEST_F(Previa, EveryWayTheWindowClosesAnswersTheAbrir) {
  enum class Modo { fechar, usuario, pai };
  for (Modo modo : {Modo::fechar, Modo::usuario, Modo::pai}) {
    SCOPED_TRACE(static_cast<int>(modo));
    host = std::make_unique<Hospedeiro>(pastaDoBundle());
    auto aberta = abrirCarregada("/um");
    GtkWindow* janela = host->previa();
    ASSERT_NE(janela, nullptr);
    bool destruida = false;
    GtkWidget* pai = nullptr;
    g_signal_connect(janela, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) { *static_cast<bool*>(d) = true; }),
                     &destruida);
    switch (modo) {
    case Modo::fechar: {
      Resposta r = host->chamar("fechar");
      EXPECT_TRUE(r.ok() && r.valor.nulo());
      break;
    }
    case Modo::usuario:
      gtk_window_close(janela);
      break;
    case Modo::pai:
      pai = g_object_ref(host->janela);
      host->destruirJanela();
      break;
    }
    EXPECT_TRUE(teste::esperarAte([&] { return aberta->has_value(); }, 10s));
    EXPECT_TRUE(respondidaComNulo(aberta));
    EXPECT_TRUE(destruida);
    if (modo != Modo::pai) {
      EXPECT_EQ(host->estado(), Valor(Mapa{{"aberta", false}}));
      EXPECT_TRUE(host->previas().empty());
    } else {
      // The preview goes with the main window, even while something still holds it.
      EXPECT_FALSE(host->chamar("abrir", Mapa{{"url", paginas.url("/um")}}).ok());
      for (GtkWindow* w : janelasVisiveis()) EXPECT_NE(gtk_window_get_transient_for(w), GTK_WINDOW(pai));
      g_object_unref(pai);
    }
  }
}

TEST_F(Previa, AFailedLoadIsReportedUntilTheWindowCloses) {
  std::string fechada = "http://127.0.0.1:" + std::to_string(portaFechada()) + "/";
  auto aberta = host->iniciar("abrir", Mapa{{"url", fechada}});
  // The web view shows its own error page for the failed address.
  Valor e = host->esperarEstado([&](const Valor& e) {
    return textoEm(e, "erro") == "navigation_failed" && textoEm(e, "url") == fechada && !boolEm(e, "carregando", true);
  });
  EXPECT_TRUE(boolEm(e, "aberta", false));

  // A later page that loads fine does not clear it.
  ASSERT_NE(host->web(), nullptr);
  webkit_web_view_load_uri(host->web(), paginas.url("/um").c_str());
  e = host->esperarEstado([&](const Valor& e) { return textoEm(e, "titulo") == "um" && !boolEm(e, "carregando", true); });
  EXPECT_EQ(textoEm(e, "url"), paginas.url("/um"));
  EXPECT_EQ(textoEm(e, "erro"), "navigation_failed");
  EXPECT_FALSE(aberta->has_value()) << "a failed load answered abrir";

  // The next window starts clean.
  abrirCarregada("/dois");
  EXPECT_EQ(textoEm(host->estado(), "erro"), "");
}

// A load cut short by a newer one (a click, a reload) is no failure.
TEST_F(Previa, ALoadReplacedByAnotherIsNoFailure) {
  paginas.segurar("/lento");
  host->iniciar("abrir", Mapa{{"url", paginas.url("/lento")}});
  ASSERT_TRUE(teste::esperarAte([&] { return paginas.acessos("/lento") > 0 && host->web(); }, 20s));
  webkit_web_view_load_uri(host->web(), paginas.url("/um").c_str());
  host->esperarCarregada(paginas.url("/um"));
  paginas.liberar();
  teste::girar(200ms);
  Valor e = host->estado();
  EXPECT_EQ(textoEm(e, "erro"), "") << descrever(e);
}

TEST_F(Previa, StaysOnHttpPagesAndOpensNoOtherWindow) {
  abrirCarregada("/um");
  WebKitWebView* web = host->web();
  ASSERT_NE(web, nullptr);
  bool pediuJanela = false;
  g_signal_connect(web, "create", G_CALLBACK(+[](WebKitWebView*, WebKitNavigationAction*, gpointer d) -> GtkWidget* {
                     *static_cast<bool*>(d) = true;
                     return nullptr;
                   }),
                   &pediuJanela);
  // Without this the page's own popup blocker would hide what the preview does.
  webkit_settings_set_javascript_can_open_windows_automatically(webkit_web_view_get_settings(web), TRUE);
  size_t janelas = janelasVisiveis().size();

  // A link to a new window is refused before WebKit asks for one.
  avaliar(web, "document.getElementById('nova').click()");
  for (const char* uri : {"about:blank", "data:text/html,<title>dados</title>", "file:///etc/hostname",
                          "mailto:alguem@exemplo.com"})
    webkit_web_view_load_uri(web, uri);
  avaliar(web, "location.href = 'mailto:alguem@exemplo.com'");
  teste::girar(700ms);
  EXPECT_FALSE(pediuJanela);
  // A script's window.open reaches "create", which makes no window.
  avaliar(web, "window.open('/nova')");
  teste::girar(300ms);

  Valor e = host->esperarCarregada(paginas.url("/um"));
  EXPECT_EQ(textoEm(e, "titulo"), "um");
  EXPECT_EQ(textoEm(e, "erro"), "");
  EXPECT_EQ(paginas.acessos("/nova"), 0);
  EXPECT_EQ(janelasVisiveis().size(), janelas);

  // The same page may still move on to another HTTP page.
  avaliar(web, "location.href = '/dois'");
  e = host->esperarCarregada(paginas.url("/dois"));
  EXPECT_EQ(textoEm(e, "titulo"), "dois");
}

TEST_F(Previa, HeaderButtonsGoBackForwardAndReload) {
  abrirCarregada("/um");
  ASSERT_NE(host->web(), nullptr);
  webkit_web_view_load_uri(host->web(), paginas.url("/dois").c_str());
  host->esperarCarregada(paginas.url("/dois"));
  GtkHeaderBar* barra = GTK_HEADER_BAR(gtk_window_get_titlebar(host->previa()));
  auto clicar = [&](const char* nome) { gtk_button_clicked(GTK_BUTTON(acharPorNome(GTK_WIDGET(barra), nome))); };

  EXPECT_TRUE(teste::esperarAte([&] { return g_strcmp0(gtk_header_bar_get_subtitle(barra), "dois") == 0; }));
  clicar("previa_voltar");
  host->esperarCarregada(paginas.url("/um"));
  EXPECT_TRUE(teste::esperarAte([&] { return g_strcmp0(gtk_header_bar_get_subtitle(barra), "um") == 0; }));
  clicar("previa_avancar");
  host->esperarCarregada(paginas.url("/dois"));

  int antes = paginas.acessos("/dois");
  clicar("previa_recarregar");
  EXPECT_TRUE(teste::esperarAte([&] { return paginas.acessos("/dois") > antes; }, 10s));
  host->esperarCarregada(paginas.url("/dois"));
}

namespace {

// The project pages reach the window through the preview server: a static
// page and a PHP one, each titled by its file name.
TEST_F(Previa, ShowsStaticAndPhpProjectsServedOnTheLoopback) {
  std::string modelo = (std::filesystem::temp_directory_path() / "zerezi-previa-servida-XXXXXX").string();
  const std::string raiz = g_mkdtemp(modelo.data());
  const std::pair<std::string, std::string> paginas[] = {
      {"estatica.html", "<!doctype html><title>estatica.html</title><link rel=stylesheet href=/estilo.css><p>oi"},
      {"dinamica.php", "<?php echo '<!doctype html><title>' . basename(__FILE__) . '</title><p>' . (6 * 7);"},
  };
  ASSERT_TRUE(g_file_set_contents((raiz + "/estilo.css").c_str(), "p{color:red}", -1, nullptr));
  for (const auto& [nome, corpo] : paginas) {
    SCOPED_TRACE(nome);
    ASSERT_TRUE(g_file_set_contents((raiz + "/" + nome).c_str(), corpo.c_str(), -1, nullptr));
    const std::string url = base::rodar(zerezi::ServidorPrevia::abrir(raiz + "/" + nome, raiz)).url;
    auto aberta = host->iniciar("abrir", Mapa{{"url", url}, {"titulo", "Prévia"}});
    host->esperarCarregada(url);
    EXPECT_TRUE(host->chamar("fechar").ok());
    EXPECT_TRUE(teste::esperarAte([&] { return aberta->has_value(); }));
  }
  base::rodar(zerezi::ServidorPrevia::encerrar());
  std::filesystem::remove_all(raiz);
}

} // namespace
