#include "ui/previa/previa_page.hpp"

#include <gtk/gtk.h>

#include <filesystem>
#include <memory>
#include <stdexcept>

#include "app/chat/cartoes/entrega_da_tarefa.hpp"
#include "app/estado/nucleo/processo.hpp"
#include "app/janela/abertura_de_urls.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "core/permissoes/permissoes.hpp"
#include "core/previa/previa.hpp"
#include "core/previa/servidor_previa.hpp"
#include "core/projetos/projetos.hpp"
#include "data/preferencias/store.hpp"
#include "llm/transportes/registry.hpp"
#include "motor/canal.hpp"
#include "motor/entrada.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/menus/menu_com_secoes.hpp"
#include "ui/vista/widget_vivo.hpp"

namespace zerezi::previa_page {
namespace {

constexpr const char* kCanalDaPrevia = "varnoque.zu/previa_linux";

// The desktop's default browser, for the operations below the screens.
const bool kNavegadorPadraoInstalado = [] {
  Previa::abrirNoNavegadorPadrao() = [](std::string url) -> base::Tarefa<bool> {
    try {
      auto abrir = AberturaDeUrls::instance().abrir(std::move(url));
      co_await std::move(abrir);
    } catch (const std::exception&) {
      co_return false;
    }
    co_return true;
  };
  return true;
}();

using Vivo = std::shared_ptr<gtk::WidgetVivo>;

void previaAvisar(const Vivo& ancora, std::string texto) {
  if (ancora && ancora->naTela()) avisarNoTopo(ancora->widget(), AvisoNoTopo{.texto = std::move(texto)});
}

// The person's own click: anything but a denial goes through, and is
// written to the history.
base::Tarefa<bool> portaDireta(const Vivo& ancora, Capacidade capacidade, std::string descricao) {
  auto& permissoes = Permissoes::instance();
  if (permissoes.de(capacidade) != Permissao::negar) {
    auto anotar = permissoes.anotar(capacidade, std::move(descricao), "aberto por você");
    co_await std::move(anotar);
    co_return true;
  }
  previaAvisar(ancora, std::string(t(nomeDe(capacidade))) + ": " + t("bloqueado em Ajustes → Permissões") + ".");
  co_return false;
}

std::string previaUltimoSegmento(const std::string& caminho) {
  const std::size_t barra = caminho.find_last_of("/\\");
  return barra == std::string::npos ? caminho : caminho.substr(barra + 1);
}

std::optional<std::string> previaCaminhoDoEndereco(const std::string& uri) {
  gchar* c = g_filename_from_uri(uri.c_str(), nullptr, nullptr);
  std::optional<std::string> r;
  if (c) r = c;
  g_free(c);
  return r;
}

std::string previaEnderecoDoArquivo(const std::string& arquivo) {
  std::error_code e;
  gchar* uri = g_filename_to_uri(std::filesystem::absolute(arquivo, e).c_str(), nullptr, nullptr);
  const std::string r = uri ? uri : "";
  g_free(uri);
  return r;
}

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

GtkWidget* botaoAbrirNoNavegador(EstadoDaPrevia* e, bool soIcone) {
  GtkWidget* b = soIcone ? gtk_button_new_from_icon_name("document-send-symbolic", GTK_ICON_SIZE_BUTTON)
                         : gtk_button_new_with_label(t("Abrir no navegador"));
  gtk_widget_set_tooltip_text(b, t("Abrir no navegador"));
  if (soIcone) gtk_widget_set_name(b, "previa-abrir-navegador");
  // Only outside browsers: this page already is the preview window.
  g_signal_connect(b, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                     auto* e = static_cast<EstadoDaPrevia*>(d);
                     e->tarefas.disparar(mostrarAbrirCom(GTK_WIDGET(b), e->url, e->caminhoLocal,
                                                         OpcoesDoAbrirCom{.permitirZerezi = false}),
                                         "abrir a prévia fora");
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

namespace {

// Pushes the preview page and completes when it has left its navigator.
base::Tarefa<bool> previaEmpilhar(std::string url, std::optional<std::string> caminhoLocal, std::string nome) {
  Navegador* n = Navegador::raiz();
  if (!n || !enderecoWeb(url)) co_return false;
  GtkWidget* pagina = PreviaPage(std::move(url), std::move(caminhoLocal), std::move(nome));
  g_object_ref(pagina);
  n->empilhar(pagina);
  while (gtk_widget_get_parent(pagina)) co_await base::esperar(std::chrono::milliseconds(100));
  g_object_unref(pagina);
  co_return true;
}

std::string previaProjetoDoMenu() {
  const auto& atual = Projetos::instance().atual;
  if (!atual || Permissoes::naCercaDaDazudir()) return "";
  return atual->identidadeEstavel();
}

} // namespace

base::Tarefa<bool> testarUriNoZerezi(GtkWidget* ancora, std::string uri, std::string nome,
                                     std::optional<std::string> caminhoLocal) {
  auto vivo = std::make_shared<gtk::WidgetVivo>(ancora);
  auto gate = portaDireta(vivo, Capacidade::navegador, "prévia interna: " + uri);
  if (!co_await std::move(gate) || (ancora && !vivo->naTela())) co_return false;
  std::string url = uri;
  if (uri.starts_with("file:")) {
    if (!caminhoLocal) caminhoLocal = previaCaminhoDoEndereco(uri);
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
      previaAvisar(vivo, t("O arquivo não existe ainda"));
      co_return false;
    }
  }
  if (ancora && !vivo->naTela()) co_return false;
  co_return co_await previaEmpilhar(std::move(url), std::move(caminhoLocal), std::move(nome));
}

base::Tarefa<bool> testarNoZerezi(GtkWidget* ancora, std::string arquivo, std::string nome) {
  co_return co_await testarUriNoZerezi(ancora, previaEnderecoDoArquivo(arquivo), std::move(nome), arquivo);
}

base::Tarefa<bool> testarUriNoNavegador(GtkWidget* ancora, std::string uri, std::optional<std::string> caminhoLocal,
                                        bool preferirChrome, bool preferirEdge) {
  if (!preferirChrome && !preferirEdge) co_return co_await mostrarAbrirCom(ancora, uri, caminhoLocal);
  auto vivo = std::make_shared<gtk::WidgetVivo>(ancora);
  if (auto ausente = Previa::arquivoAusente(uri, caminhoLocal)) {
    previaAvisar(vivo, std::string(t("O arquivo não existe ainda")) + ": " + previaUltimoSegmento(*ausente));
    co_return false;
  }
  auto gate = portaDireta(vivo, Capacidade::aplicativos,
                          std::string(preferirEdge ? "Microsoft Edge" : "Google Chrome") + ": " + uri);
  if (!co_await std::move(gate)) co_return false;
  bool abriu = co_await Previa::abrirUriFora(uri, caminhoLocal, preferirChrome, preferirEdge);
  if (!abriu) {
    abriu = co_await Previa::abrirUriFora(uri, caminhoLocal);
    if (abriu)
      previaAvisar(vivo, preferirEdge ? t("Edge não encontrado; abri no navegador padrão.")
                                      : t("Chrome não encontrado; abri no navegador padrão."));
  }
  if (!abriu) previaAvisar(vivo, t("Não consegui abrir o navegador."));
  co_return abriu;
}

base::Tarefa<bool> testarNoNavegador(GtkWidget* ancora, std::string arquivo, bool preferirChrome, bool preferirEdge) {
  co_return co_await testarUriNoNavegador(ancora, previaEnderecoDoArquivo(arquivo), arquivo, preferirChrome, preferirEdge);
}

base::Tarefa<bool> mostrarAbrirCom(GtkWidget* ancora, std::string uri, std::optional<std::string> caminhoLocal,
                                   OpcoesDoAbrirCom opcoes) {
  auto vivo = std::make_shared<gtk::WidgetVivo>(ancora);
  const std::int64_t geracao = Store::instance().geracaoDaConta();
  const std::string projeto = previaProjetoDoMenu();
  auto valido = [&] {
    return vivo->naTela() && Store::instance().geracaoDaConta() == geracao && previaProjetoDoMenu() == projeto;
  };
  try {
    GUri* u = g_uri_parse(uri.c_str(), G_URI_FLAGS_ENCODED, nullptr);
    if (!u) co_return false;
    const std::string esquema = g_uri_get_scheme(u) ? g_uri_get_scheme(u) : "";
    const bool comHost = g_uri_get_host(u) && *g_uri_get_host(u);
    g_uri_unref(u);
    const bool arquivo = esquema == "file";
    if ((!arquivo && esquema != "http" && esquema != "https") || (arquivo && comHost)) co_return false;
    if (Previa::arquivoAusente(uri, caminhoLocal)) {
      previaAvisar(vivo, t("O arquivo não existe ainda"));
      co_return false;
    }
    auto detectar = Previa::navegadoresInstalados();
    const auto navegadores = co_await std::move(detectar);
    if (!valido()) co_return false;
    Store& store = Store::instance();
    const std::string lembrado = store.pronto() ? store.ultimoAbrirCom() : nomeDe(Previa::destinoPadrao(store));

    std::vector<SecaoDoMenu<std::string>> secoes;
    SecaoDoMenu<std::string> com{std::string(t("Abrir com")), {}};
    auto entrada = [&](std::string rotulo, std::string icone, std::string valor) {
      com.itens.push_back({.rotulo = std::move(rotulo), .icone = std::move(icone), .valor = valor,
                           .marcado = valor == lembrado, .chave = "abrir-com-" + valor});
    };
    if (opcoes.permitirZerezi) entrada(t("Navegador do Zerezi"), "web-browser-symbolic", "zerezi");
    entrada(t("Navegador padrão"), "applications-internet-symbolic", "navegadorPadrao");
    for (const auto& n : navegadores) entrada(n.nome, "applications-internet-symbolic", n.id);
    secoes.push_back(std::move(com));
    if (caminhoLocal) {
      SecaoDoMenu<std::string> local;
      local.itens.push_back({.rotulo = t("Abrir pasta"), .icone = "folder-open-symbolic", .valor = "pasta",
                             .chave = std::string("abrir-pasta")});
      local.itens.push_back({.rotulo = t("Copiar caminho"), .icone = "edit-copy-symbolic", .valor = "copiar",
                             .chave = std::string("copiar-caminho")});
      secoes.push_back(std::move(local));
    }
    auto menu = menuNoControle<std::string>(ancora, std::move(secoes));
    const std::optional<std::string> escolha = co_await std::move(menu);
    if (!escolha || !valido()) co_return false;

    if (*escolha == "copiar") {
      gtk_clipboard_set_text(gtk_widget_get_clipboard(ancora, GDK_SELECTION_CLIPBOARD), caminhoLocal->c_str(), -1);
      co_return true;
    }
    std::error_code e;
    if (caminhoLocal && !std::filesystem::exists(*caminhoLocal, e)) throw std::runtime_error("arquivo sumiu");
    if (*escolha == "pasta") {
      auto gate = portaDireta(vivo, Capacidade::aplicativos, "abrir pasta");
      if (!co_await std::move(gate)) co_return false;
      // The desktop's file manager, detached; no shell.
      const std::string pasta = std::filesystem::absolute(*caminhoLocal, e).parent_path().string();
      if (cartoes::abrirPasta(pasta, cartoes::lancarDesanexado) != cartoes::AberturaDaPasta::aberta)
        throw std::runtime_error("pasta não abriu");
      co_return true;
    }
    if (*escolha != "zerezi") {
      auto gate = portaDireta(vivo, Capacidade::aplicativos, "abrir navegador escolhido");
      if (!co_await std::move(gate) || !valido()) co_return false;
    }
    std::string url = uri;
    if (arquivo) {
      const std::string local = caminhoLocal ? *caminhoLocal : previaCaminhoDoEndereco(uri).value_or("");
      const std::string raiz = opcoes.raizProjeto ? *opcoes.raizProjeto : Previa::raizDoArquivo(local);
      auto servir = ServidorPrevia::abrir(local, raiz, opcoes.conteudoAtual);
      url = (co_await std::move(servir)).url;
      if (!valido()) co_return false;
    }
    if (*escolha == "zerezi") {
      auto gate = portaDireta(vivo, Capacidade::navegador, "prévia interna");
      if (!co_await std::move(gate) || !valido()) co_return false;
      if (Store::instance().pronto()) {
        auto lembrar = Store::instance().setUltimoAbrirCom("zerezi");
        co_await std::move(lembrar);
      }
      co_return co_await previaEmpilhar(std::move(url), caminhoLocal, "");
    }
    bool abriu = false;
    if (*escolha == "navegadorPadrao") {
      abriu = co_await Previa::abrirUriFora(url, caminhoLocal);
    } else {
      for (const auto& n : navegadores)
        if (n.id == *escolha) abriu = Previa::abrirCom(url, n);
    }
    if (!valido()) co_return abriu;
    if (!abriu) {
      previaAvisar(vivo, t("Não consegui abrir o navegador."));
      co_return false;
    }
    if (Store::instance().pronto()) {
      auto lembrar = Store::instance().setUltimoAbrirCom(*escolha);
      co_await std::move(lembrar);
    }
    co_return true;
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception&) {
  }
  if (valido()) previaAvisar(vivo, t("Não consegui abrir a prévia"));
  co_return false;
}

// A page goes through the preview server wherever it opens, so its links,
// styles and scripts resolve as on a site; failures are thrown in the
// person's words.
base::Tarefa<bool> testarNoDestinoPadrao(GtkWidget* ancora, std::string arquivo) {
  if (!Previa::ehArquivoVisivel(arquivo)) {
    // Not a page: no browser shows it better than the desktop's own program,
    // which is an outside program like any browser and passes the same gate.
    auto vivo = std::make_shared<gtk::WidgetVivo>(ancora);
    auto gate = portaDireta(vivo, Capacidade::aplicativos, "abrir " + arquivo);
    if (!co_await std::move(gate) || (ancora && !vivo->naTela())) co_return false;
    auto abrir = AberturaDeUrls::instance().abrirArquivo(std::move(arquivo));
    co_await std::move(abrir);
    co_return true;
  }
  // The person picks where the page goes; the preferred destination is the
  // marked entry until a choice is remembered.
  co_return co_await mostrarAbrirCom(ancora, previaEnderecoDoArquivo(arquivo), arquivo);
}

} // namespace zerezi::previa_page
