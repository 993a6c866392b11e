// The side and narrow menus of the settings page and their search field.
#include <gtk/gtk.h>

#include <algorithm>

#include "app/desktop/updater.hpp"
#include "app/estado/familias/sincronizacao_da_conta.hpp"
#include "app/janela/navegador.hpp"
#include "base/texto.hpp"
#include "textos/idioma.hpp"
#include "ui/admin_hub_page/atalhos_de_administracao.hpp"
#include "ui/pecas/avatar.hpp"
#include "ui/settings_page/estado_dos_ajustes.hpp"
#include "ui/tela_no_layout/tela_no_layout.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCss =
    "button.ajustes-item { padding: 6px 10px; border-radius: 8px; }"
    "button.ajustes-item.selecionado { background: alpha(#2563EB, 0.14); }"
    "button.ajustes-item.selecionado image.ajustes-icone { color: #2563EB; }"
    "button.ajustes-item.selecionado label { font-weight: bold; }"
    "button.ajustes-item.movel { min-height: 54px; }"
    "label.ajustes-grupo { font-size: 11px; font-weight: 800; letter-spacing: 1px;"
    "  color: alpha(@theme_fg_color, 0.6); }"
    "label.ajustes-nada { color: alpha(@theme_fg_color, 0.6); }"
    "button.ajustes-item image.atualizacao-pendente,"
    "button.ajustes-item.selecionado image.atualizacao-pendente { color: #DC2626; }"
    "button.ajustes-item image.atualizacao-em-dia,"
    "button.ajustes-item.selecionado image.atualizacao-em-dia { color: #16A34A; }"
    "button.ajustes-item image.atualizacao-falhou,"
    "button.ajustes-item.selecionado image.atualizacao-falhou { color: @warning_color; }"
    ".ajustes-admin { border-radius: 12px; padding: 4px;"
    "  background: alpha(@theme_selected_bg_color, 0.10); }"
    "label.ajustes-admin-pilula { font-size: 11px; padding: 0 6px; border-radius: 8px;"
    "  background: alpha(@theme_fg_color, 0.12); }"
    "label.ajustes-admin-titulo-grande { font-size: 16px; }";

void instalarEstilo() {
  static bool feito = false;
  if (!feito) feito = gtk::instalarCss(kCss);
}

const char* const kGrupos[] = {"Todos", "Conta", "IA", "Programação", "Integrações", "Aplicativo"};

// Red while a newer build waits, a warning after a failed check, green otherwise.
GtkWidget* marcaDaAtualizacao() {
  const auto& u = Updater::instance();
  const bool pendente = u.info && Updater::ehMaisNova(u.info->versionCode);
  const bool falhou = u.conferenciaFalhou();
  GtkWidget* marca = gtk_image_new_from_icon_name(pendente ? "dialog-error-symbolic"
                                                  : falhou ? "dialog-warning-symbolic"
                                                           : "emblem-ok-symbolic",
                                                  GTK_ICON_SIZE_MENU);
  gtk_widget_set_name(marca, "ajustes-marca-atualizacao");
  gtk_style_context_add_class(gtk_widget_get_style_context(marca), pendente ? "atualizacao-pendente"
                                                                   : falhou ? "atualizacao-falhou"
                                                                            : "atualizacao-em-dia");
  return marca;
}

// After the click's event: what runs makes this menu again.
void depois(EstadoDosAjustes& e, std::function<void()> f) {
  struct Pedido {
    std::weak_ptr<int> vida;
    std::function<void()> f;
  };
  g_idle_add_full(
      G_PRIORITY_HIGH_IDLE,
      +[](gpointer p) -> gboolean {
        auto* q = static_cast<Pedido*>(p);
        if (!q->vida.expired()) q->f();
        return G_SOURCE_REMOVE;
      },
      new Pedido{e.vida, std::move(f)}, [](gpointer p) { delete static_cast<Pedido*>(p); });
}

// A menu tile's row: its mark, its title cut with an ellipsis, and a chevron.
GtkWidget* linhaComIcone(GtkWidget* img, const std::string& texto, bool chevron) {
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
  gtk_style_context_add_class(gtk_widget_get_style_context(img), "ajustes-icone");
  gtk_box_pack_start(GTK_BOX(linha), img, FALSE, FALSE, 0);
  GtkWidget* rotulo = gtk_label_new(texto.c_str());
  gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
  gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
  gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
  if (chevron)
    gtk_box_pack_end(GTK_BOX(linha), gtk_image_new_from_icon_name("go-next-symbolic", GTK_ICON_SIZE_MENU), FALSE,
                     FALSE, 0);
  return linha;
}

GtkWidget* item(EstadoDosAjustes& e, const DestinoAjustes& d, bool estreito) {
  GtkWidget* botao = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(botao), GTK_RELIEF_NONE);
  gtk_widget_set_name(botao, ((estreito ? "ajustes-mobile-" : "ajustes-desktop-") + d.titulo).c_str());
  GtkStyleContext* estilo = gtk_widget_get_style_context(botao);
  gtk_style_context_add_class(estilo, "ajustes-item");
  if (estreito) gtk_style_context_add_class(estilo, "movel");
  if (!estreito && !e.atalhoAberto && e.destinoAtualId == d.id) gtk_style_context_add_class(estilo, "selecionado");
  GtkWidget* icone = d.titulo == "Atualização" ? marcaDaAtualizacao()
                                                : gtk_image_new_from_icon_name(d.icone.c_str(), GTK_ICON_SIZE_MENU);
  GtkWidget* linha = linhaComIcone(icone, t(d.titulo), estreito);
  gtk_container_add(GTK_CONTAINER(botao), linha);
  gtk::aoClicar(botao, [&e, id = d.id] { depois(e, [&e, id] { e.abrirDestinoPorId(id); }); });
  return botao;
}

GtkWidget* cabecalhoDeGrupo(const std::string& grupo, bool primeiro) {
  gchar* alto = g_utf8_strup(t(grupo).c_str(), -1);
  GtkWidget* r = gtk_label_new(alto);
  g_free(alto);
  gtk_label_set_xalign(GTK_LABEL(r), 0);
  gtk_style_context_add_class(gtk_widget_get_style_context(r), "ajustes-grupo");
  gtk_widget_set_margin_top(r, primeiro ? 4 : 16);
  gtk_widget_set_margin_start(r, 10);
  return r;
}

GtkWidget* chipsDosGrupos(EstadoDosAjustes& e) {
  GtkWidget* linha = gtk_flow_box_new();
  gtk_widget_set_name(linha, "ajustes-grupos-mobile");
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(linha), GTK_SELECTION_NONE);
  std::vector<std::string> grupos(std::begin(kGrupos), std::end(kGrupos));
  if (sincronizacaoDaConta(e.app).souAdmin()) grupos.push_back(kGrupoAdministracao);
  for (const auto& g : grupos) {
    GtkWidget* chip = gtk_toggle_button_new_with_label(t(g).c_str());
    gtk_widget_set_name(chip, ("ajustes-grupo-" + g).c_str());
    gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(chip), e.grupo == g);
    gtk::aoClicar(chip, [&e, g] {
      e.grupo = g;
      if (g == kGrupoAdministracao) e.administracaoAberta = true;
      e.refazer();
    });
    gtk_container_add(GTK_CONTAINER(linha), chip);
  }
  return linha;
}

void abrirAdministracao(EstadoDosAjustes& e, const AtalhoDeAdministracao& a, bool estreito) {
  if (!estreito) {
    e.voltarAoTopo();
    e.atalhoAberto = a.titulo;
  }
  if (GtkWidget* p = a.pagina ? a.pagina() : nullptr) e.abrir(p, std::nullopt);
  e.refazerMenu();
}

// The collapsible block of the staff shortcuts; never empty (see montarMenu).
GtkWidget* blocoAdministracao(EstadoDosAjustes& e, const std::vector<AtalhoDeAdministracao>& atalhos, bool estreito) {
  const std::string forma = estreito ? "mobile" : "desktop";
  const bool buscando = !base::aparar(e.textoBuscado).empty();
  const bool aberto =
      e.administracaoAberta || buscando || (estreito && e.grupo == kGrupoAdministracao);
  GtkWidget* bloco = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(bloco, ("ajustes-admin-bloco-" + forma).c_str());
  gtk_style_context_add_class(gtk_widget_get_style_context(bloco), "ajustes-admin");
  gtk_widget_set_margin_top(bloco, 16);

  GtkWidget* cabeca = gtk_button_new();
  gtk_button_set_relief(GTK_BUTTON(cabeca), GTK_RELIEF_NONE);
  gtk_widget_set_name(cabeca, ("ajustes-admin-sanfona-" + forma).c_str());
  GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("preferences-system-symbolic", GTK_ICON_SIZE_MENU),
                     FALSE, FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t(kGrupoAdministracao));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  if (estreito) gtk_style_context_add_class(gtk_widget_get_style_context(titulo), "ajustes-admin-titulo-grande");
  gtk_box_pack_start(GTK_BOX(linha), titulo, TRUE, TRUE, 0);
  GtkWidget* contagem = gtk_label_new(std::to_string(atalhos.size()).c_str());
  gtk_widget_set_name(contagem, "ajustes-admin-contagem");
  gtk_style_context_add_class(gtk_widget_get_style_context(contagem), "ajustes-admin-pilula");
  gtk_box_pack_start(GTK_BOX(linha), contagem, FALSE, FALSE, 0);
  gtk_box_pack_end(GTK_BOX(linha),
                   gtk_image_new_from_icon_name(aberto ? "pan-up-symbolic" : "pan-down-symbolic", GTK_ICON_SIZE_MENU),
                   FALSE, FALSE, 0);
  gtk_container_add(GTK_CONTAINER(cabeca), linha);
  gtk::aoClicar(cabeca, [&e] {
    // A search keeps the block open until it is cleared.
    if (!base::aparar(e.textoBuscado).empty()) return;
    e.administracaoAberta = !e.administracaoAberta;
    e.refazer();
  });
  gtk_box_pack_start(GTK_BOX(bloco), cabeca, FALSE, FALSE, 0);

  GtkWidget* corpo = gtk_revealer_new();
  gtk_widget_set_name(corpo, ("ajustes-admin-corpo-" + forma).c_str());
  gtk_revealer_set_transition_type(GTK_REVEALER(corpo), GTK_REVEALER_TRANSITION_TYPE_NONE);
  gtk_revealer_set_reveal_child(GTK_REVEALER(corpo), aberto);
  gtk_revealer_set_transition_type(GTK_REVEALER(corpo), GTK_REVEALER_TRANSITION_TYPE_CROSSFADE);
  gtk_revealer_set_transition_duration(GTK_REVEALER(corpo), 180);
  GtkWidget* itens = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
  gtk_box_pack_start(GTK_BOX(itens), gtk_separator_new(GTK_ORIENTATION_HORIZONTAL), FALSE, FALSE, 2);
  for (const auto& a : atalhos) {
    GtkWidget* b = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NONE);
    gtk_widget_set_name(b, ((estreito ? "ajustes-mobile-" : "ajustes-admin-") + a.titulo).c_str());
    GtkStyleContext* estilo = gtk_widget_get_style_context(b);
    gtk_style_context_add_class(estilo, "ajustes-item");
    if (!estreito && e.atalhoAberto == a.titulo) gtk_style_context_add_class(estilo, "selecionado");
    GtkWidget* icone = gtk_image_new_from_icon_name(a.icone.c_str(), GTK_ICON_SIZE_MENU);
    gtk_container_add(GTK_CONTAINER(b), linhaComIcone(icone, t(a.titulo), estreito));
    gtk::aoClicar(b, [&e, a, estreito] { depois(e, [&e, a, estreito] { abrirAdministracao(e, a, estreito); }); });
    gtk_box_pack_start(GTK_BOX(itens), b, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(corpo), itens);
  gtk_box_pack_start(GTK_BOX(bloco), corpo, FALSE, FALSE, 0);
  return bloco;
}

} // namespace

GtkWidget* CampoBuscaAjustes(EstadoDosAjustes& e) {
  GtkWidget* campo = gtk_search_entry_new();
  gtk_widget_set_name(campo, "pesquisa-ajustes");
  gtk_entry_set_placeholder_text(GTK_ENTRY(campo), t("Pesquisar configurações..."));
  // GTK names a search entry "Search" in the system's language.
  atk_object_set_name(gtk_widget_get_accessible(campo), t("Pesquisar configurações"));
  gtk_entry_set_icon_tooltip_text(GTK_ENTRY(campo), GTK_ENTRY_ICON_SECONDARY, t("Limpar pesquisa"));
  g_signal_connect(campo, "changed", G_CALLBACK(+[](GtkEditable* c, gpointer d) {
                     auto* e = static_cast<EstadoDosAjustes*>(d);
                     e->textoBuscado = gtk_entry_get_text(GTK_ENTRY(c));
                     e->refazerMenu();
                   }),
                   &e);
  return campo;
}

void montarCabecaDoMenu(EstadoDosAjustes& e, GtkWidget* cabeca, bool estreito) {
  instalarEstilo();
  if (!estreito) {
    GtkWidget* voltar = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(voltar), GTK_RELIEF_NONE);
    gtk_widget_set_name(voltar, "ajustes-voltar-aplicativo");
    gtk_style_context_add_class(gtk_widget_get_style_context(voltar), "ajustes-item");
    GtkWidget* linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 10);
    gtk_box_pack_start(GTK_BOX(linha), gtk_image_new_from_icon_name("go-previous-symbolic", GTK_ICON_SIZE_MENU),
                       FALSE, FALSE, 0);
    GtkWidget* rotulo = gtk_label_new(t("Voltar ao aplicativo"));
    gtk_label_set_xalign(GTK_LABEL(rotulo), 0);
    gtk_box_pack_start(GTK_BOX(linha), rotulo, TRUE, TRUE, 0);
    gtk_box_pack_end(GTK_BOX(linha), AvatarUsuario(e.app, 24), FALSE, FALSE, 0);
    gtk_container_add(GTK_CONTAINER(voltar), linha);
    gtk::aoClicar(voltar, [&e] {
      if (Navegador* n = navegadorDe(e.raiz)) n->desempilhar();
    });
    gtk_box_pack_start(GTK_BOX(cabeca), voltar, FALSE, FALSE, 0);
  }
  gtk_widget_set_margin_start(e.busca, estreito ? 4 : 0);
  gtk_widget_set_margin_end(e.busca, estreito ? 4 : 0);
  gtk_box_pack_start(GTK_BOX(cabeca), e.busca, FALSE, FALSE, 0);
}

void montarMenu(EstadoDosAjustes& e, GtkWidget* lista, bool estreito) {
  const Traducao traduzir = [](const std::string& s) { return t(s); };
  if (estreito) gtk_box_pack_start(GTK_BOX(lista), chipsDosGrupos(e), FALSE, FALSE, 4);
  const auto visiveis = destinosVisiveis(e.destinos(), e.textoBuscado, e.grupo, traduzir);
  // Administrators only; the service refuses the pages to anyone else anyway.
  std::vector<AtalhoDeAdministracao> atalhos;
  if (sincronizacaoDaConta(e.app).souAdmin()) {
    auto todos = atalhosAdministracaoZerezi(e.app);
    std::vector<std::string> titulos;
    for (const auto& a : todos) titulos.push_back(a.titulo);
    const auto oferecidos = atalhosOferecidos(titulos, e.textoBuscado, e.grupo, estreito, traduzir);
    for (auto& a : todos)
      if (std::find(oferecidos.begin(), oferecidos.end(), a.titulo) != oferecidos.end()) atalhos.push_back(a);
  }
  if (visiveis.empty() && atalhos.empty()) {
    GtkWidget* nada = gtk_label_new(t("Nenhuma configuração encontrada."));
    gtk_widget_set_name(nada, "ajustes-nada-encontrado");
    gtk_style_context_add_class(gtk_widget_get_style_context(nada), "ajustes-nada");
    gtk_widget_set_margin_top(nada, 24);
    gtk_box_pack_start(GTK_BOX(lista), nada, FALSE, FALSE, 0);
    return;
  }
  for (std::size_t i = 0; i < visiveis.size(); ++i) {
    const auto& d = visiveis[i];
    const bool novoGrupo = i == 0 || d.grupo != visiveis[i - 1].grupo;
    if (novoGrupo) {
      gtk_box_pack_start(GTK_BOX(lista), cabecalhoDeGrupo(d.grupo, i == 0), FALSE, FALSE, 2);
    } else if (estreito) {
      GtkWidget* divisor = gtk_separator_new(GTK_ORIENTATION_HORIZONTAL);
      gtk_widget_set_margin_start(divisor, 40);
      gtk_box_pack_start(GTK_BOX(lista), divisor, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(lista), item(e, d, estreito), FALSE, FALSE, 0);
  }
  if (!atalhos.empty()) gtk_box_pack_start(GTK_BOX(lista), blocoAdministracao(e, atalhos, estreito), FALSE, FALSE, 0);
}

} // namespace zerezi
