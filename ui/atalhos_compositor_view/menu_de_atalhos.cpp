#include "ui/atalhos_compositor_view/menu_de_atalhos.hpp"

#include <gtk/gtk.h>

#include <algorithm>

#include "core/mencoes/mencoes_do_projeto.hpp"
#include "core/projetos/projetos.hpp"
#include "ui/entrada_desktop/entrada_com_mencoes.hpp"
#include "ui/entrada_desktop/no_de_foco.hpp"

namespace zerezi {

namespace {

constexpr int kAlturaPadrao = 300;
constexpr int kTopoMinimo = 100;
constexpr int kFolga = 8;
constexpr int kAlturaMinima = 48;
constexpr int kAlturaMaxima = 232;
constexpr int kLadoDoIcone = 18;

const char* iconeDaSugestao(const SugestaoDoCompositor& s) {
  switch (s.tipo) {
  case TipoSugestao::comando: return "weather-storm-symbolic";
  case TipoSugestao::arquivo: return "text-x-generic-symbolic";
  case TipoSugestao::simbolo: return "text-x-script-symbolic";
  case TipoSugestao::mencao: return s.mencao ? iconeDaMencao(s.mencao->tipo) : "text-x-generic-symbolic";
  }
  return "text-x-generic-symbolic";
}

GtkWidget* rotulo(const std::string& texto, const char* tamanho, bool secundario) {
  GtkWidget* l = gtk_label_new(nullptr);
  char* m = g_markup_printf_escaped("<span size=\"%s\">%s</span>", tamanho, texto.c_str());
  gtk_label_set_markup(GTK_LABEL(l), m);
  g_free(m);
  gtk_label_set_xalign(GTK_LABEL(l), 0);
  gtk_label_set_single_line_mode(GTK_LABEL(l), TRUE);
  gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
  if (secundario) gtk_style_context_add_class(gtk_widget_get_style_context(l), "dim-label");
  return l;
}

std::string textoDe(GtkTextBuffer* b) {
  GtkTextIter i, f;
  gtk_text_buffer_get_bounds(b, &i, &f);
  char* s = gtk_text_buffer_get_text(b, &i, &f, FALSE);
  std::string r = s;
  g_free(s);
  return r;
}

} // namespace

PosicaoDoMenu posicaoDoMenu(int topo, int alturaDaTela) {
  if (topo < 0) topo = kAlturaPadrao;
  PosicaoDoMenu p;
  p.abaixo = topo < kTopoMinimo;
  p.alturaMaxima = p.abaixo ? alturaDaTela - topo - kFolga : topo - kFolga;
  p.alturaMaxima = std::clamp(p.alturaMaxima, kAlturaMinima, kAlturaMaxima);
  return p;
}

const char* iconeDaMencao(TipoMencao tipo) {
  switch (tipo) {
  case TipoMencao::arquivo: return "text-x-generic-symbolic";
  case TipoMencao::pasta: return "folder-symbolic";
  case TipoMencao::simbolo: return "text-x-script-symbolic";
  case TipoMencao::conversa: return "user-available-symbolic";
  case TipoMencao::documento: return "x-office-document-symbolic";
  case TipoMencao::url: return "insert-link-symbolic";
  }
  return "text-x-generic-symbolic";
}

MenuDeAtalhos* MenuDeAtalhos::criar(CamposDoMenuDeAtalhos campos) {
  auto* m = new MenuDeAtalhos(std::move(campos));
  g_object_set_data_full(G_OBJECT(m->ancora_), "zerezi-menu-de-atalhos", m,
                         [](gpointer p) { delete static_cast<MenuDeAtalhos*>(p); });
  g_signal_connect(m->ancora_, "destroy", G_CALLBACK(+[](GtkWidget*, gpointer d) {
                     auto* m = static_cast<MenuDeAtalhos*>(d);
                     if (m->sinalDoCursor_) g_signal_handler_disconnect(m->buffer_, m->sinalDoCursor_);
                     m->sinalDoCursor_ = 0;
                     if (m->ouvinteDosComandos_) ComandosSalvos::instance().removerOuvinte(m->ouvinteDosComandos_);
                     m->ouvinteDosComandos_ = 0;
                     if (m->posicionamento_) g_source_remove(m->posicionamento_);
                     m->posicionamento_ = 0;
                     if (m->popover_) gtk_widget_destroy(m->popover_);
                     m->popover_ = nullptr;
                     m->desenganchar();
                   }),
                   m);
  return m;
}

MenuDeAtalhos* MenuDeAtalhos::de(GtkWidget* ancora) {
  return ancora ? static_cast<MenuDeAtalhos*>(g_object_get_data(G_OBJECT(ancora), "zerezi-menu-de-atalhos")) : nullptr;
}

MenuDeAtalhos::MenuDeAtalhos(CamposDoMenuDeAtalhos campos) : campos_(std::move(campos)) {
  ancora_ = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(ancora_, "menu-de-atalhos");

  popover_ = gtk_popover_new(ancora_);
  gtk_widget_set_name(popover_, "lista-de-atalhos");
  // The field keeps the focus: typing goes on while the list shows.
  gtk_popover_set_modal(GTK_POPOVER(popover_), FALSE);
  gtk_style_context_add_class(gtk_widget_get_style_context(popover_), "menu-de-atalhos");
  rolagem_ = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem_), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_scrolled_window_set_propagate_natural_height(GTK_SCROLLED_WINDOW(rolagem_), TRUE);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem_), kAlturaMaxima);
  lista_ = gtk_list_box_new();
  gtk_widget_set_name(lista_, "sugestoes-do-compositor");
  gtk_list_box_set_selection_mode(GTK_LIST_BOX(lista_), GTK_SELECTION_SINGLE);
  gtk_list_box_set_activate_on_single_click(GTK_LIST_BOX(lista_), TRUE);
  gtk_widget_set_can_focus(lista_, FALSE);
  g_signal_connect(lista_, "row-activated", G_CALLBACK(+[](GtkListBox*, GtkListBoxRow* linha, gpointer d) {
                     static_cast<MenuDeAtalhos*>(d)->escolher(static_cast<std::size_t>(gtk_list_box_row_get_index(linha)));
                   }),
                   this);
  gtk_container_add(GTK_CONTAINER(rolagem_), lista_);
  gtk_container_add(GTK_CONTAINER(popover_), rolagem_);
  gtk_widget_show_all(rolagem_);

  if (campos_.foco) {
    GtkTextBuffer* b = gtk_text_view_get_buffer(GTK_TEXT_VIEW(campos_.foco));
    buffer_ = g_object_ref(b);
    sinalDoCursor_ = g_signal_connect_swapped(b, "notify::cursor-position", G_CALLBACK(+[](gpointer d) {
                                                static_cast<MenuDeAtalhos*>(d)->seguir();
                                              }),
                                              this);
    focoVivo_ = campos_.foco;
    g_object_add_weak_pointer(G_OBJECT(focoVivo_), reinterpret_cast<gpointer*>(&focoVivo_));
    // Started once on screen: the wrappers made around the compose box
    // installed theirs already, so the menu's goes in front.
    if (gtk_widget_get_realized(focoVivo_)) enganchar();
    else
      sinalDeRealizar_ = g_signal_connect_swapped(focoVivo_, "realize", G_CALLBACK(+[](gpointer d) {
                                                    static_cast<MenuDeAtalhos*>(d)->enganchar();
                                                  }),
                                                  this);
  }
  ouvinteDosComandos_ = ComandosSalvos::instance().adicionarOuvinte([this] {
    if (menu_.temSugestao() || (buffer_ && textoDe(GTK_TEXT_BUFFER(buffer_)).starts_with("/"))) seguir();
  });
  const auto projeto = campos_.projeto ? campos_.projeto() : std::nullopt;
  identidadeDoProjeto_ = projeto ? projeto->identidadeEstavel() : "";
  carregarComandos();
}

MenuDeAtalhos::~MenuDeAtalhos() {
  desenganchar();
  if (focoVivo_) g_object_remove_weak_pointer(G_OBJECT(focoVivo_), reinterpret_cast<gpointer*>(&focoVivo_));
  if (sinalDoCursor_) g_signal_handler_disconnect(buffer_, sinalDoCursor_);
  if (buffer_) g_object_unref(buffer_);
  if (ouvinteDosComandos_) ComandosSalvos::instance().removerOuvinte(ouvinteDosComandos_);
  if (posicionamento_) g_source_remove(posicionamento_);
}

void MenuDeAtalhos::enganchar() {
  if (gancho_ || !focoVivo_) return;
  gancho_ = NoDeFoco::de(focoVivo_).instalar([this](const GdkEventKey* e) { return teclar(e); });
}

void MenuDeAtalhos::desenganchar() {
  if (focoVivo_) {
    if (sinalDeRealizar_) g_signal_handler_disconnect(focoVivo_, sinalDeRealizar_);
    // Only its own link goes: whatever was installed around it stays.
    if (NoDeFoco* no = NoDeFoco::existente(focoVivo_)) no->retirar(gancho_);
  }
  sinalDeRealizar_ = 0;
  gancho_ = 0;
}

void MenuDeAtalhos::carregarComandos() {
  escopo_.disparar(ComandosSalvos::instance().recarregar(campos_.projeto ? campos_.projeto() : std::nullopt),
                   "comandos salvos");
}

void MenuDeAtalhos::atualizarProjeto() {
  const auto projeto = campos_.projeto ? campos_.projeto() : std::nullopt;
  const std::string identidade = projeto ? projeto->identidadeEstavel() : "";
  if (identidade == identidadeDoProjeto_) return;
  identidadeDoProjeto_ = identidade;
  mapa_.reset();
  identidadeDoMapa_.clear();
  mapaPedido_ = false;
  ++geracaoDoProjeto_;
  ++geracao_;
  definirMenu({});
  carregarComandos();
}

void MenuDeAtalhos::seguir() {
  const std::uint64_t geracao = ++geracao_;
  if (!buffer_) return;
  GtkTextBuffer* b = GTK_TEXT_BUFFER(buffer_);
  GtkTextIter i, f;
  const std::string texto = textoDe(b);
  // A selection is no caret.
  if (gtk_text_buffer_get_selection_bounds(b, &i, &f)) {
    if (menu_.temSugestao()) definirMenu({});
    return;
  }
  gtk_text_buffer_get_iter_at_mark(b, &i, gtk_text_buffer_get_insert(b));
  const glong emCaracteres = gtk_text_iter_get_offset(&i);
  if (emCaracteres < 0 || emCaracteres > g_utf8_strlen(texto.c_str(), static_cast<gssize>(texto.size()))) {
    if (menu_.temSugestao()) definirMenu({});
    return;
  }
  const long caret = static_cast<long>(g_utf8_offset_to_pointer(texto.c_str(), emCaracteres) - texto.c_str());
  if (AtalhosDoCompositor::digitandoMencao(texto.substr(0, static_cast<std::size_t>(caret)))) {
    auto projeto = campos_.projeto ? campos_.projeto() : std::nullopt;
    const std::string identidade = projeto ? projeto->identidadeEstavel() : "";
    if (identidade != identidadeDoMapa_ && !mapaPedido_) {
      mapaPedido_ = true;
      escopo_.disparar(buscarMapa(std::move(projeto), identidade), "mapa do projeto");
      return;
    }
  }
  calcular(caret, texto, geracao);
}

base::Tarefa<void> MenuDeAtalhos::buscarMapa(std::optional<Projeto> projeto, std::string identidade) {
  const std::uint64_t doProjeto = geracaoDoProjeto_;
  std::optional<MapaDoProjeto> mapa;
  if (projeto) {
    try {
      auto pedido = MencoesDoProjeto::mapear(*projeto, campos_.conversaId ? campos_.conversaId() : "");
      mapa = co_await std::move(pedido);
    } catch (const base::TarefaCancelada&) {
      throw;
    } catch (const std::exception&) {
      // No map: the menu offers what it has without the project's files.
    }
  }
  mapaPedido_ = false;
  // The map belongs to its project, not to the text typed meanwhile: it is
  // kept unless the project changed, and the menu follows the text as it is now.
  if (doProjeto != geracaoDoProjeto_) co_return;
  mapa_ = std::move(mapa);
  identidadeDoMapa_ = identidade;
  seguir();
}

void MenuDeAtalhos::calcular(long caret, std::string texto, std::uint64_t geracao) {
  if (geracao != geracao_) return;
  // The compose box's sources cost a walk over the list and recent messages: only after "@".
  const bool mencao = caret >= 0 && static_cast<std::size_t>(caret) <= texto.size() &&
                      AtalhosDoCompositor::digitandoMencao(texto.substr(0, static_cast<std::size_t>(caret)));
  const auto extras = mencao && campos_.mencoesExtras ? campos_.mencoesExtras() : std::vector<MencaoPrompt>{};
  definirMenu(AtalhosDoCompositor::sugerir(ComandosSalvos::instance().itens(), caret, extras,
                                           mapa_ ? &*mapa_ : nullptr, texto));
}

void MenuDeAtalhos::definirMenu(MenuDoCompositor menu) {
  menu_ = std::move(menu);
  selecionado_ = 0;
  mostrarLinhas();
  if (posicionamento_) return;
  // After the frame: the anchor's place is known then.
  posicionamento_ = g_idle_add_full(
      GDK_PRIORITY_REDRAW + 10,
      +[](gpointer d) -> gboolean {
        auto* m = static_cast<MenuDeAtalhos*>(d);
        m->posicionamento_ = 0;
        m->posicionar();
        return G_SOURCE_REMOVE;
      },
      this, nullptr);
}

void MenuDeAtalhos::mostrarLinhas() {
  GList* filhos = gtk_container_get_children(GTK_CONTAINER(lista_));
  for (GList* l = filhos; l; l = l->next) gtk_widget_destroy(GTK_WIDGET(l->data));
  g_list_free(filhos);
  for (std::size_t i = 0; i < menu_.sugestoes.size(); ++i) {
    const auto& s = menu_.sugestoes[i];
    GtkWidget* linha = gtk_list_box_row_new();
    gtk_widget_set_name(linha, ("sugestao-" + std::to_string(i)).c_str());
    gtk_widget_set_can_focus(linha, FALSE);
    GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    gtk_container_set_border_width(GTK_CONTAINER(caixa), 4);
    GtkWidget* icone = gtk_image_new_from_icon_name(iconeDaSugestao(s), GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), kLadoDoIcone);
    gtk_box_pack_start(GTK_BOX(caixa), icone, FALSE, FALSE, 0);
    GtkWidget* textos = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
    gtk_box_pack_start(GTK_BOX(textos), rotulo(s.titulo, "13pt", false), FALSE, FALSE, 0);
    if (!s.subtitulo.empty()) gtk_box_pack_start(GTK_BOX(textos), rotulo(s.subtitulo, "11pt", true), FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(caixa), textos, TRUE, TRUE, 0);
    gtk_container_add(GTK_CONTAINER(linha), caixa);
    gtk_widget_show_all(linha);
    gtk_list_box_insert(GTK_LIST_BOX(lista_), linha, -1);
  }
  if (GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(lista_), 0))
    gtk_list_box_select_row(GTK_LIST_BOX(lista_), r);
}

void MenuDeAtalhos::posicionar() {
  if (!menu_.temSugestao() || !gtk_widget_get_mapped(ancora_)) {
    gtk_widget_hide(popover_);
    return;
  }
  GtkWidget* janela = gtk_widget_get_toplevel(ancora_);
  int x = 0, topo = -1;
  if (!gtk_widget_translate_coordinates(ancora_, janela, 0, 0, &x, &topo)) topo = -1;
  const auto p = posicaoDoMenu(topo, gtk_widget_get_allocated_height(janela));
  gtk_popover_set_position(GTK_POPOVER(popover_), p.abaixo ? GTK_POS_BOTTOM : GTK_POS_TOP);
  gtk_scrolled_window_set_max_content_height(GTK_SCROLLED_WINDOW(rolagem_), p.alturaMaxima);
  gtk_widget_set_size_request(rolagem_, std::max(120, gtk_widget_get_allocated_width(ancora_) - 2 * kFolga), -1);
  gtk_widget_show(popover_);
}

bool MenuDeAtalhos::teclar(const GdkEventKey* e) {
  if (!menu_.temSugestao() || !campos_.foco || !gtk_widget_is_focus(campos_.foco) || e->type != GDK_KEY_PRESS)
    return false;
  const std::size_t n = menu_.sugestoes.size();
  auto selecionar = [this](std::size_t i) {
    selecionado_ = i;
    if (GtkListBoxRow* r = gtk_list_box_get_row_at_index(GTK_LIST_BOX(lista_), static_cast<int>(i)))
      gtk_list_box_select_row(GTK_LIST_BOX(lista_), r);
  };
  switch (e->keyval) {
  case GDK_KEY_Escape: definirMenu({}); return true;
  case GDK_KEY_Down: selecionar((selecionado_ + 1) % n); return true;
  case GDK_KEY_Up: selecionar((selecionado_ + n - 1) % n); return true;
  case GDK_KEY_Return:
  case GDK_KEY_KP_Enter: // both Enter keys pick
    if (e->state & GDK_SHIFT_MASK) return false;
    escolher(selecionado_);
    return true;
  default: return false;
  }
}

void MenuDeAtalhos::escolher(std::size_t indice) {
  if (indice >= menu_.sugestoes.size()) return;
  const SugestaoDoCompositor s = menu_.sugestoes[indice];
  const MenuDoCompositor menu = menu_;
  const std::string texto = campos_.controller.texto();
  TextoComCursor novo;
  if (s.mencao) {
    if (campos_.controller.mencoes().size() >= EntradaComMencoes::kMaximoDeMencoes) return;
    novo = AtalhosDoCompositor::aplicarMencao(texto, menu);
  } else {
    novo = AtalhosDoCompositor::aplicar(texto, menu, s);
  }
  campos_.controller.definirTexto(novo.texto);
  if (buffer_) {
    GtkTextBuffer* b = GTK_TEXT_BUFFER(buffer_);
    if (textoDe(b) != novo.texto) gtk_text_buffer_set_text(b, novo.texto.c_str(), -1);
    GtkTextIter i;
    gtk_text_buffer_get_iter_at_offset(
        b, &i,
        static_cast<gint>(g_utf8_pointer_to_offset(novo.texto.c_str(),
                                                   novo.texto.c_str() + std::min(novo.cursor, novo.texto.size()))));
    gtk_text_buffer_place_cursor(b, &i);
  }
  if (s.mencao) campos_.controller.adicionar(*s.mencao);
  ++geracao_;
  definirMenu({});
}

} // namespace zerezi
