#include "ui/previa/previa_page.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/estado/processo.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "ui/moldura/avisos/aviso_no_topo.hpp"

namespace zerezi::previa_page {
namespace {

constexpr const char* kCanalDaPrevia = "varnoque.zu/previa_linux";

bool enderecoWeb(const std::string& uri) {
  GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
  if (!u) return false;
  const std::string esquema = g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "";
  const bool ok = (esquema == "http" || esquema == "https") && g_uri_get_host(u) && *g_uri_get_host(u);
  g_uri_unref(u);
  return ok;
}

void fecharJanelaDaPrevia() {
  motor::Aplicativo* app = processo::aplicativo();
  if (!app) return;
  // A channel of its own: the page's may already be gone; any answer is ignored.
  auto canal = std::make_shared<motor::CanalDeMetodo>(app->mensageiro(), kCanalDaPrevia);
  canal->invocar("fechar", motor::Valor(), [canal](motor::Resposta) {});
}

struct EstadoDaPrevia {
  GtkWidget* pagina = nullptr;
  GtkWidget* miolo = nullptr;
  std::string url;
  std::optional<std::string> caminhoLocal;
  std::int64_t geracao = 0;
  guint relogio = 0;
  bool terminou = false; // the window's call came back (answered or failed)
  std::unique_ptr<motor::CanalDeMetodo> canal;
  base::EscopoDeTarefas tarefas;

  ~EstadoDaPrevia() {
    if (relogio) g_source_remove(relogio);
    if (!terminou) fecharJanelaDaPrevia();
  }
};

void pararRelogio(EstadoDaPrevia* e) {
  if (e->relogio) g_source_remove(e->relogio);
  e->relogio = 0;
}

void sairDaPagina(EstadoDaPrevia* e) {
  Navegador* n = Navegador::raiz();
  if (n && gtk_widget_get_mapped(e->pagina)) n->desempilhar();
}

void abrirNoNavegador(EstadoDaPrevia* e) {
  const std::string url = e->url;
  GtkWidget* pagina = e->pagina;
  base::disparar(
      [](std::string url, GtkWidget* pagina) -> base::Tarefa<void> {
        bool abriu = true;
        try {
          auto abrir = AberturaDeUrls::instance().abrir(url);
          co_await std::move(abrir);
        } catch (const std::exception&) {
          abriu = false;
        }
        if (!abriu) avisarNoTopo(pagina, AvisoNoTopo{.texto = t("Não consegui abrir o navegador.")});
      }(url, pagina),
      "abrir a prévia no navegador");
}

GtkWidget* botaoAbrirNoNavegador(EstadoDaPrevia* e, bool soIcone) {
  GtkWidget* b = soIcone ? gtk_button_new_from_icon_name("document-send-symbolic", GTK_ICON_SIZE_BUTTON)
                         : gtk_button_new_with_label(t("Abrir no navegador"));
  gtk_widget_set_tooltip_text(b, t("Abrir no navegador"));
  if (soIcone) gtk_widget_set_name(b, "previa-abrir-navegador");
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                     abrirNoNavegador(static_cast<EstadoDaPrevia*>(d));
                   }),
                   e);
  return b;
}

void mostrarFalha(EstadoDaPrevia* e, bool semWebkit) {
  gtk_container_foreach(GTK_CONTAINER(e->miolo), +[](GtkWidget* w, gpointer) { gtk_widget_destroy(w); }, nullptr);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_name(caixa, "previa-falha");
  gtk_widget_set_valign(caixa, GTK_ALIGN_CENTER);
  gtk_widget_set_halign(caixa, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), gtk_image_new_from_icon_name("dialog-warning-symbolic", GTK_ICON_SIZE_DIALOG),
                     FALSE, FALSE, 0);
  GtkWidget* msg = gtk_label_new(semWebkit ? t("A prévia do Linux precisa do WebKitGTK. Instale libwebkit2gtk-4.1-0 ou "
                                               "escolha outro navegador.")
                                           : t("A prévia embutida não abriu neste aparelho. Dá para abrir no seu "
                                               "navegador do mesmo jeito."));
  gtk_widget_set_name(msg, "previa-mensagem");
  gtk_label_set_line_wrap(GTK_LABEL(msg), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(msg), 60);
  gtk_label_set_justify(GTK_LABEL(msg), GTK_JUSTIFY_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), msg, FALSE, FALSE, 0);
  GtkWidget* b = botaoAbrirNoNavegador(e, false);
  gtk_widget_set_halign(b, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(caixa), b, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->miolo), caixa, TRUE, TRUE, 0);
  gtk_widget_show_all(caixa);
}

base::Tarefa<void> abrirJanela(EstadoDaPrevia* e, std::string titulo) {
  motor::Aplicativo* app = processo::aplicativo();
  if (!app) {
    e->terminou = true;
    pararRelogio(e);
    mostrarFalha(e, false);
    co_return;
  }
  e->canal = std::make_unique<motor::CanalDeMetodo>(app->mensageiro(), kCanalDaPrevia);
  auto espera = e->canal->chamar("abrir", motor::Valor(motor::Mapa{{"url", e->url}, {"titulo", std::move(titulo)}}));
  motor::Resposta r = co_await espera;
  e->terminou = true;
  pararRelogio(e);
  if (r.ok()) {
    sairDaPagina(e);
    co_return;
  }
  mostrarFalha(e, r.tipo == motor::Resposta::Tipo::erro && r.codigo == "webkit_indisponivel");
}

} // namespace

GtkWidget* PreviaPage(std::string url, std::optional<std::string> caminhoLocal, std::string nome) {
  auto* e = new EstadoDaPrevia();
  e->url = std::move(url);
  e->caminhoLocal = std::move(caminhoLocal);
  e->pagina = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(e->pagina, "previa-page");
  g_object_set_data_full(G_OBJECT(e->pagina), "zerezi-previa", e,
                         +[](gpointer d) { delete static_cast<EstadoDaPrevia*>(d); });

  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "previa-barra-compacta");
  g_object_set(barra, "margin", 8, nullptr);
  gtk_box_pack_start(GTK_BOX(barra), gtk_image_new_from_icon_name("web-browser-symbolic", GTK_ICON_SIZE_BUTTON),
                     FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(nome.empty() ? t("Prévia") : nome.c_str());
  gtk_widget_set_name(titulo, "previa-titulo");
  gtk_label_set_ellipsize(GTK_LABEL(titulo), PANGO_ELLIPSIZE_END);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);
  gtk_box_pack_end(GTK_BOX(barra), botaoAbrirNoNavegador(e, true), FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(e->pagina), barra, FALSE, FALSE, 0);

  e->miolo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  GtkWidget* girando = gtk_spinner_new();
  gtk_widget_set_name(girando, "previa-abrindo");
  gtk_spinner_start(GTK_SPINNER(girando));
  gtk_widget_set_valign(girando, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(e->miolo), girando, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(e->pagina), e->miolo, TRUE, TRUE, 0);
  gtk_widget_show_all(e->pagina);

  // A preview opened for one account does not stay open for the next.
  e->geracao = Store::instance().geracaoDaConta();
  e->relogio = g_timeout_add(500, +[](gpointer d) -> gboolean {
    auto* e = static_cast<EstadoDaPrevia*>(d);
    if (Store::instance().geracaoDaConta() == e->geracao) return G_SOURCE_CONTINUE;
    e->relogio = 0;
    fecharJanelaDaPrevia();
    return G_SOURCE_REMOVE;
  }, e);
  const std::string tituloDaJanela = std::string(t("Navegador do Zerezi")) + " · " + registry::versaoDoApp();
  e->tarefas.disparar(abrirJanela(e, tituloDaJanela), "abrir a janela da prévia");
  return e->pagina;
}

base::Tarefa<bool> testarUriNoZerezi(GtkWidget* ancora, std::string uri, std::string nome,
                                     std::optional<std::string> caminhoLocal) {
  std::string url = uri;
  if (uri.starts_with("file:")) {
    gchar* caminho = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
    if (!caminhoLocal && caminho) caminhoLocal = caminho;
    g_free(caminho);
    bool serviu = false;
    try {
      if (caminhoLocal) {
        const std::string arquivo = *caminhoLocal;
        auto endereco = Previa::enderecoLocal(arquivo);
        url = co_await std::move(endereco);
        serviu = true;
      }
    } catch (const std::exception&) {
    }
    if (!serviu) {
      if (ancora) avisarNoTopo(ancora, AvisoNoTopo{.texto = t("O arquivo não existe ainda")});
      co_return false;
    }
  }
  Navegador* n = Navegador::raiz();
  if (!n || !enderecoWeb(url)) co_return false;
  GtkWidget* pagina = PreviaPage(url, caminhoLocal, std::move(nome));
  g_object_ref(pagina);
  n->empilhar(pagina);
  // Until the page leaves its navigator.
  while (gtk_widget_get_parent(pagina)) co_await base::esperar(std::chrono::milliseconds(100));
  g_object_unref(pagina);
  co_return true;
}

base::Tarefa<void> testarNoDestinoPadrao(GtkWidget* contexto, std::string arquivo) {
  if (!Previa::ehArquivoVisivel(arquivo)) {
    // Not a page: the desktop's program for it, through the one guarded door.
    auto abrir = AberturaDeUrls::instance().abrirArquivo(std::move(arquivo));
    co_await std::move(abrir);
    co_return;
  }
  if (Previa::destinoPadrao() == DestinoPrevia::zerezi && Navegador::raiz()) {
    gchar* uri = g_filename_to_uri(std::filesystem::absolute(arquivo).c_str(), nullptr, nullptr);
    const std::string endereco = uri ? uri : "";
    g_free(uri);
    auto testar = testarUriNoZerezi(contexto, endereco, std::filesystem::path(arquivo).filename().string(), arquivo);
    co_await std::move(testar);
    co_return;
  }
  // A browser can run no PHP from the disk: such a page goes through the
  // preview server; any other opens as the file it is, through the guarded door.
  const std::string ext = base::minusculasAscii(std::filesystem::path(arquivo).extension().string());
  if (ext == ".php" || ext == ".phtml") {
    auto servir = Previa::enderecoLocal(arquivo);
    const std::string url = co_await std::move(servir);
    auto abrir = AberturaDeUrls::instance().abrir(url);
    co_await std::move(abrir);
    co_return;
  }
  auto abrir = AberturaDeUrls::instance().abrirArquivo(std::move(arquivo));
  co_await std::move(abrir);
}

} // namespace zerezi::previa_page
