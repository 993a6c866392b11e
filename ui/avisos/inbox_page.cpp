#include "ui/avisos/inbox_page.hpp"

#include <gtk/gtk.h>

#include <memory>
#include <optional>
#include <stdexcept>

#include <nlohmann/json.hpp>

#include "app/estado/familias/aparelho_da_conta.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "base/json_campos.hpp"
#include "base/ouvivel.hpp"
#include "base/tarefa.hpp"
#include "base/texto.hpp"
#include "base/tipos_gio.hpp"
#include "core/contexto_conta_api/contexto_conta_api.hpp"
#include "sync/zi_vidu.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos/avisos_da_caixa.hpp"
#include "ui/menus/largura.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/pecas/miolo.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

namespace {

constexpr int kLarguraDoMiolo = 860;
constexpr const char* kCorApagada = "alpha(@theme_fg_color, 0.6)";

std::int64_t agoraEmSegundos() { return g_get_real_time() / G_USEC_PER_SEC; }

std::string corDoTipo(const avisos::EstiloDoTipo& e) { return e.cor ? corCss(0xFF000000u | *e.cor) : kCorApagada; }

struct PaginaDeAvisos {
  AppState& estado;
  GtkWidget* raiz = nullptr; // nullptr once the page is gone
  GtkWidget* corpo = nullptr;
  GtkWidget* atualizar = nullptr;
  GtkWidget* soNaoLidas = nullptr;
  GtkWidget* marcarTudo = nullptr;
  nlohmann::json avisos = nlohmann::json::array();
  bool carregando = true;
  bool apenasNaoLidas = false;
  bool mexendoNoBotao = false; // the toggle is set from the state, not by the person
  std::string erro;
  // The account the notices held belong to; none while nothing is held.
  std::optional<InstantaneoDaConta> contaDosAvisos;
  ContextoDaContaApi guarda;
  base::Ouvivel::Id ouvinte = 0;
  base::EscopoDeTarefas escopo;

  explicit PaginaDeAvisos(AppState& e) : estado(e) {}

  void mostrar();
  void mostrarLista(GtkWidget* lista);
  void recarregar() { escopo.disparar(carregar(), "carregar avisos"); }
  // Whatever the previous account's notices showed goes, and the signed-in
  // account's are loaded.
  void largarDaContaAnterior() {
    avisos = nlohmann::json::array();
    contaDosAvisos.reset();
    recarregar();
  }
  void conferirConta() {
    if (raiz && contaDosAvisos && !guarda.atual(*contaDosAvisos)) largarDaContaAnterior();
  }
  base::Tarefa<void> carregar();
  base::Tarefa<void> marcarTodas();
  base::Tarefa<void> abrir(nlohmann::json aviso);
};

// Without the account service there is no client.
base::Tarefa<std::optional<ZiVidu>> clienteDosAvisos(AppState& estado) {
  if (!sincronizacaoDaConta(estado).syncProvider()) co_return std::nullopt;
  auto criar = sincronizacaoDaConta(estado).clienteDaConta();
  co_return co_await std::move(criar);
}

GtkWidget* rotuloApagado(const std::string& texto, const char* nome, bool pequeno) {
  GtkWidget* r = gtk_label_new(nullptr);
  gtk_widget_set_name(r, nome);
  gchar* m = g_markup_printf_escaped(pequeno ? "<small>%s</small>" : "%s", texto.c_str());
  gtk_label_set_markup(GTK_LABEL(r), m);
  g_free(m);
  estiloLocal(r, std::string("color: ") + kCorApagada + ";");
  return r;
}

GtkWidget* selo(const nlohmann::json& aviso) {
  const auto estilo = avisos::estiloDoTipo(avisos::textoDe(aviso, "tipo"));
  const bool novo = !avisos::lido(aviso);
  GtkWidget* fundo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(fundo, novo ? "aviso-selo-novo" : "aviso-selo-lido");
  gtk_widget_set_size_request(fundo, 36, 36);
  gtk_widget_set_valign(fundo, GTK_ALIGN_CENTER);
  estiloLocal(fundo, "border-radius: 18px; background-color: " +
                         (novo ? corCss(0xFF000000u | avisos::kCorDoNaoLido, 0.18)
                               : std::string("alpha(@theme_fg_color, 0.07)")) +
                         ";");
  GtkWidget* icone = gtk_image_new_from_icon_name(estilo.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "aviso-icone");
  estiloLocal(icone, "color: " + (novo ? corDoTipo(estilo) : std::string(kCorApagada)) + ";");
  gtk_box_set_center_widget(GTK_BOX(fundo), icone);
  return fundo;
}

GtkWidget* linhaDoAviso(const nlohmann::json& aviso, std::int64_t agora) {
  const bool novo = !avisos::lido(aviso);
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 12);
  gtk_container_set_border_width(GTK_CONTAINER(linha), 8);
  gtk_box_pack_start(GTK_BOX(linha), selo(aviso), FALSE, FALSE, 0);
  GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "aviso-titulo");
  gchar* m = g_markup_printf_escaped(novo ? "<b>%s</b>" : "%s", avisos::textoDe(aviso, "titulo").c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  GtkWidget* texto = gtk_label_new(avisos::textoDe(aviso, "texto").c_str());
  gtk_widget_set_name(texto, "aviso-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_lines(GTK_LABEL(texto), 2);
  gtk_label_set_ellipsize(GTK_LABEL(texto), PANGO_ELLIPSIZE_END);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
  gtk_box_pack_start(GTK_BOX(textos), titulo, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(textos), texto, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(linha), textos, TRUE, TRUE, 0);
  const std::string idade = avisos::quando(avisos::criadoEm(aviso), agora);
  GtkWidget* quando = rotuloApagado(idade, "aviso-quando", true);
  gtk_widget_set_valign(quando, GTK_ALIGN_START);
  gtk_box_pack_end(GTK_BOX(linha), quando, FALSE, FALSE, 0);

  GtkWidget* fila = gtk_list_box_row_new();
  gtk_widget_set_name(fila, ("aviso-" + avisos::textoDe(aviso, "id")).c_str());
  if (novo) gtk_style_context_add_class(gtk_widget_get_style_context(fila), "aviso-nao-lido");
  gtk_container_add(GTK_CONTAINER(fila), linha);
  const std::string nomeAcessivel = avisos::textoDe(aviso, "titulo") + ", " + idade;
  atk_object_set_name(gtk_widget_get_accessible(fila), nomeAcessivel.c_str());
  return fila;
}

GtkWidget* cabecalhoDoGrupo(const char* grupo, bool primeiro) {
  gchar* maiusculas = g_utf8_strup(t(grupo), -1);
  GtkWidget* r = rotuloApagado(maiusculas, "avisos-grupo", true);
  g_free(maiusculas);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_widget_set_margin_top(r, primeiro ? 4 : 18);
  gtk_widget_set_margin_bottom(r, 4);
  gtk_widget_set_margin_start(r, 8);
  GtkWidget* fila = gtk_list_box_row_new();
  gtk_list_box_row_set_activatable(GTK_LIST_BOX_ROW(fila), FALSE);
  gtk_list_box_row_set_selectable(GTK_LIST_BOX_ROW(fila), FALSE);
  gtk_widget_set_can_focus(fila, FALSE);
  gtk_container_add(GTK_CONTAINER(fila), r);
  return fila;
}

GtkWidget* conteudoDoPainel(const nlohmann::json& aviso) {
  const auto estilo = avisos::estiloDoTipo(avisos::textoDe(aviso, "tipo"));
  GtkWidget* coluna = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(coluna, "aviso-aberto");
  gtk_container_set_border_width(GTK_CONTAINER(coluna), 22);
  GtkWidget* topo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  GtkWidget* icone = gtk_image_new_from_icon_name(estilo.icone, GTK_ICON_SIZE_LARGE_TOOLBAR);
  gtk_widget_set_name(icone, "aviso-aberto-icone");
  estiloLocal(icone, "color: " + corDoTipo(estilo) + ";");
  gtk_box_pack_start(GTK_BOX(topo), icone, FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(nullptr);
  gtk_widget_set_name(titulo, "aviso-aberto-titulo");
  gchar* m = g_markup_printf_escaped("<span size='large' weight='bold'>%s</span>",
                                     avisos::textoDe(aviso, "titulo").c_str());
  gtk_label_set_markup(GTK_LABEL(titulo), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_label_set_line_wrap(GTK_LABEL(titulo), TRUE);
  gtk_box_pack_start(GTK_BOX(topo), titulo, TRUE, TRUE, 0);
  gtk_box_pack_start(GTK_BOX(coluna), topo, FALSE, FALSE, 0);
  GtkWidget* quando = rotuloApagado(avisos::quando(avisos::criadoEm(aviso), agoraEmSegundos()), "aviso-aberto-quando", true);
  gtk_label_set_xalign(GTK_LABEL(quando), 0);
  gtk_box_pack_start(GTK_BOX(coluna), quando, FALSE, FALSE, 0);
  GtkWidget* texto = gtk_label_new(avisos::textoDe(aviso, "texto").c_str());
  gtk_widget_set_name(texto, "aviso-aberto-texto");
  gtk_label_set_xalign(GTK_LABEL(texto), 0);
  gtk_label_set_yalign(GTK_LABEL(texto), 0);
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_selectable(GTK_LABEL(texto), TRUE);
  // The panel's first focus would select the whole body.
  g_signal_connect(texto, "map", G_CALLBACK(+[](GtkWidget* w, gpointer) {
                     g_idle_add_full(G_PRIORITY_DEFAULT_IDLE,
                                     [](gpointer d) -> gboolean {
                                       gtk_label_select_region(GTK_LABEL(d), 0, 0);
                                       return G_SOURCE_REMOVE;
                                     },
                                     g_object_ref(w), g_object_unref);
                   }),
                   nullptr);
  gtk_widget_set_margin_top(texto, 8);
  gtk_box_pack_start(GTK_BOX(coluna), texto, TRUE, TRUE, 0);
  return coluna;
}

void PaginaDeAvisos::mostrarLista(GtkWidget* lista) {
  const nlohmann::json vistos = avisos::visiveis(avisos, apenasNaoLidas);
  const std::int64_t agora = agoraEmSegundos();
  const char* anterior = nullptr;
  bool primeiro = true;
  for (const auto& a : vistos) {
    // Headings follow the list as it came: out-of-order notices may repeat one.
    const char* g = avisos::grupo(avisos::criadoEm(a), agora);
    if (primeiro || std::string_view(g) != anterior) gtk_container_add(GTK_CONTAINER(lista), cabecalhoDoGrupo(g, primeiro));
    anterior = g;
    primeiro = false;
    GtkWidget* fila = linhaDoAviso(a, agora);
    g_object_set_data_full(G_OBJECT(fila), "zerezi-aviso", new nlohmann::json(a),
                           [](gpointer d) { delete static_cast<nlohmann::json*>(d); });
    gtk_container_add(GTK_CONTAINER(lista), fila);
  }
  g_signal_connect(lista, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* fila, gpointer d) {
                     auto* p = static_cast<PaginaDeAvisos*>(d);
                     auto* aviso = static_cast<nlohmann::json*>(g_object_get_data(G_OBJECT(fila), "zerezi-aviso"));
                     if (aviso) p->escopo.disparar(p->abrir(*aviso), "abrir aviso");
                   }),
                   this);
}

void PaginaDeAvisos::mostrar() {
  if (!raiz) return;
  gtk::esvaziar(corpo);
  const bool haNaoLido = avisos::temNaoLido(avisos);
  // The filter goes with its button: with nothing unread it would hide every
  // notice and leave no way to turn it off.
  if (!haNaoLido) apenasNaoLidas = false;
  gtk_widget_set_visible(soNaoLidas, haNaoLido);
  gtk_widget_set_visible(marcarTudo, haNaoLido);
  mexendoNoBotao = true;
  gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(soNaoLidas), apenasNaoLidas);
  mexendoNoBotao = false;
  const char* dica = apenasNaoLidas ? t("Ver todas") : t("Só as não lidas");
  gtk_widget_set_tooltip_text(soNaoLidas, dica);
  atk_object_set_name(gtk_widget_get_accessible(soNaoLidas), dica);
  const bool comLista = !carregando && erro.empty() && !avisos.empty();
  gtk_widget_set_visible(atualizar, comLista);
  GtkWidget* conteudo = nullptr;
  if (carregando) {
    conteudo = gtk_spinner_new();
    gtk_widget_set_name(conteudo, "avisos-carregando");
    gtk_widget_set_size_request(conteudo, 32, 32);
    gtk_widget_set_halign(conteudo, GTK_ALIGN_CENTER);
    gtk_widget_set_valign(conteudo, GTK_ALIGN_CENTER);
    gtk_spinner_start(GTK_SPINNER(conteudo));
  } else if (!erro.empty()) {
    conteudo = gtk_label_new(erro.c_str());
    gtk_widget_set_name(conteudo, "avisos-erro");
    gtk_label_set_line_wrap(GTK_LABEL(conteudo), TRUE);
    gtk_label_set_justify(GTK_LABEL(conteudo), GTK_JUSTIFY_CENTER);
    gtk_widget_set_valign(conteudo, GTK_ALIGN_CENTER);
  } else if (avisos.empty()) {
    conteudo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
    gtk_widget_set_name(conteudo, "avisos-vazio");
    gtk_widget_set_valign(conteudo, GTK_ALIGN_CENTER);
    GtkWidget* icone = gtk_image_new_from_icon_name("mail-read-symbolic", GTK_ICON_SIZE_DIALOG);
    gtk_style_context_add_class(gtk_widget_get_style_context(icone), "dim-label");
    GtkWidget* texto = gtk_label_new(
        t("Nada por aqui ainda. É onde a Tamsel avisa o que você ganhou e o que mudou na sua conta."));
    gtk_widget_set_name(texto, "avisos-vazio-texto");
    gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
    gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
    gtk_label_set_max_width_chars(GTK_LABEL(texto), 52);
    gtk_box_pack_start(GTK_BOX(conteudo), icone, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(conteudo), texto, FALSE, FALSE, 0);
  } else {
    GtkWidget* lista = gtk_list_box_new();
    gtk_widget_set_name(lista, "lista-de-avisos");
    gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista), GTK_SELECTION_NONE);
    gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(lista), TRUE);
    atk_object_set_name(gtk_widget_get_accessible(lista), t("Meus avisos"));
    mostrarLista(lista);
    GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
    gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
    gtk_container_add(GTK_CONTAINER(rolagem), Miolo(lista, kLarguraDoMiolo));
    conteudo = rolagem;
  }
  gtk_box_pack_start(GTK_BOX(corpo), conteudo, TRUE, TRUE, 0);
  gtk_widget_show_all(conteudo);
}

base::Tarefa<void> PaginaDeAvisos::carregar() {
  carregando = true;
  erro.clear();
  mostrar();
  // A list or a mark that ends after a change of account belongs to the
  // previous person: it is dropped, never shown to the next one.
  const InstantaneoDaConta antes = guarda.capturar();
  try {
    auto criar = clienteDosAvisos(estado);
    std::optional<ZiVidu> cliente = co_await std::move(criar);
    if (!cliente) throw std::runtime_error("Entre na sua conta para ver a caixa.");
    auto pedido = cliente->inbox();
    const nlohmann::json r = co_await std::move(pedido);
    if (!raiz) co_return;
    if (!guarda.atual(antes)) {
      largarDaContaAnterior();
      co_return;
    }
    const nlohmann::json* dados = base::campo::membro(r, "data");
    avisos = dados && dados->is_array() ? *dados : nlohmann::json::array();
    contaDosAvisos = antes;
    // Opening the page reads them all; the list keeps showing which were new.
    if (avisos::temNaoLido(avisos)) {
      auto lidas = cliente->marcarTodasLidas();
      co_await std::move(lidas);
    }
    auto contagem = aparelhoDaConta(estado).atualizarNaoLidas();
    co_await std::move(contagem);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (const std::exception& e) {
    if (raiz) erro = base::semPrefixoDeExcecao(e.what());
  }
  if (!raiz) co_return;
  if (!guarda.atual(antes)) {
    largarDaContaAnterior();
    co_return;
  }
  carregando = false;
  mostrar();
}

base::Tarefa<void> PaginaDeAvisos::marcarTodas() {
  // A failure here is not the page's: it goes to the uncaught failures and
  // the list stays as it was.
  auto criar = clienteDosAvisos(estado);
  std::optional<ZiVidu> cliente = co_await std::move(criar);
  if (cliente) {
    auto lidas = cliente->marcarTodasLidas();
    co_await std::move(lidas);
  }
  if (!raiz) co_return;
  auto recarga = carregar();
  co_await std::move(recarga);
}

base::Tarefa<void> PaginaDeAvisos::abrir(nlohmann::json aviso) {
  const bool eraLido = avisos::lido(aviso);
  const InstantaneoDaConta antes = guarda.capturar();
  largura::OpcoesDoPainelMostrado opcoes;
  opcoes.nome = "aviso-painel";
  opcoes.rolarConteudo = true;
  auto painel = largura::esperarPainelMostrado([aviso](std::function<void()>) { return conteudoDoPainel(aviso); },
                                                opcoes);
  co_await std::move(painel);
  if (eraLido) co_return;
  // The notice's id means nothing on another account.
  if (!guarda.atual(antes)) co_return;
  auto criar = clienteDosAvisos(estado);
  std::optional<ZiVidu> cliente = co_await std::move(criar);
  if (cliente && guarda.atual(antes)) {
    auto lida = cliente->marcarLida(avisos::textoDe(aviso, "id"));
    co_await std::move(lida);
  }
  if (!raiz) co_return;
  auto recarga = carregar();
  co_await std::move(recarga);
}

} // namespace

GtkWidget* InboxPage(AppState& estado) {
  auto* p = new PaginaDeAvisos(estado);
  p->raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
  gtk_widget_set_name(p->raiz, "inbox_page");
  gtk_container_set_border_width(GTK_CONTAINER(p->raiz), 16);
  GtkWidget* barra = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_widget_set_name(barra, "avisos-barra");
  GtkWidget* titulo = gtk_label_new(t("Meus avisos"));
  gtk_widget_set_name(titulo, "avisos-titulo");
  gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "titulo");
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(barra), titulo, TRUE, TRUE, 0);

  // The desktop's form of pulling the list down.
  p->atualizar = gtk::botaoDeIcone("view-refresh-symbolic", "avisos-atualizar", t("Atualizar"));
  gtk::aoClicar(p->atualizar, [p] { p->recarregar(); });
  p->soNaoLidas = gtk_toggle_button_new();
  gtk_widget_set_name(p->soNaoLidas, "avisos-so-nao-lidas");
  gtk_button_set_image(GTK_BUTTON(p->soNaoLidas),
                       gtk_image_new_from_icon_name("mail-unread-symbolic", GTK_ICON_SIZE_BUTTON));
  gtk_button_set_relief(GTK_BUTTON(p->soNaoLidas), GTK_RELIEF_NONE);
  g_signal_connect(p->soNaoLidas, "toggled", G_CALLBACK(+[](GtkToggleButton*, gpointer d) {
                     auto* p = static_cast<PaginaDeAvisos*>(d);
                     if (p->mexendoNoBotao) return;
                     p->apenasNaoLidas = !p->apenasNaoLidas;
                     p->mostrar();
                   }),
                   p);
  p->marcarTudo = gtk_button_new_with_label(t("Marcar tudo"));
  gtk_widget_set_name(p->marcarTudo, "avisos-marcar-tudo");
  gtk_button_set_relief(GTK_BUTTON(p->marcarTudo), GTK_RELIEF_NONE);
  gtk::aoClicar(p->marcarTudo, [p] { p->escopo.disparar(p->marcarTodas(), "marcar avisos como lidos"); });
  GtkWidget* avatar = AvatarUsuario(estado, 26);
  for (GtkWidget* w : {p->atualizar, p->soNaoLidas, p->marcarTudo, avatar})
    gtk_box_pack_start(GTK_BOX(barra), w, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(p->raiz), barra, FALSE, FALSE, 0);

  p->corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(p->corpo, "avisos-corpo");
  gtk_box_pack_start(GTK_BOX(p->raiz), p->corpo, TRUE, TRUE, 0);
  gtk_widget_show_all(p->raiz);
  for (GtkWidget* w : {p->atualizar, p->soNaoLidas, p->marcarTudo}) gtk_widget_set_no_show_all(w, TRUE);

  // A change of account while the page is open takes the notices shown with it.
  p->ouvinte = nucleo(estado).adicionarOuvinte([p] { p->conferirConta(); });
  g_object_set_data_full(G_OBJECT(p->raiz), "zerezi-pagina-de-avisos", p,
                         [](gpointer d) { delete static_cast<PaginaDeAvisos*>(d); });
  g_signal_connect(p->raiz, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* p = static_cast<PaginaDeAvisos*>(d);
                     p->raiz = nullptr;
                     if (p->ouvinte) nucleo(p->estado).removerOuvinte(p->ouvinte);
                     p->ouvinte = 0;
                   }),
                   p);
  p->recarregar();
  return p->raiz;
}

} // namespace zerezi
