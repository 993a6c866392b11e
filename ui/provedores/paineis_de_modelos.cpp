#include "ui/provedores/paineis_de_modelos.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "app/estado/familias/motor_de_turnos.hpp"
#include "app/provedores/escolha_de_modelos.hpp"
#include "app/provedores/homologacao_code.hpp"
#include "data/registros/provider_profile.hpp"
#include "textos/idioma.hpp"
#include "ui/menus/largura.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/estilo_local.hpp"

namespace zerezi {

namespace {

GtkWidget* campoDeFiltro() {
  GtkWidget* f = gtk_search_entry_new();
  gtk_widget_set_name(f, "modelos-filtro");
  gtk_entry_set_placeholder_text(GTK_ENTRY(f), t("Filtrar modelos"));
  return f;
}

std::string textoDe(GtkWidget* e) { return gtk_entry_get_text(GTK_ENTRY(e)); }

GtkWidget* rolagemDe(GtkWidget* lista) {
  GtkWidget* r = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(r), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  gtk_container_add(GTK_CONTAINER(r), lista);
  return r;
}

// ---- the picker ----

struct Escolha {
  std::vector<std::string> modelos;
  std::string atual;
  std::function<void(std::string)> escolher;
  GtkWidget* filtro = nullptr;
  GtkWidget* lista = nullptr;

  void redesenhar() {
    gtk::esvaziar(lista);
    GtkRadioButton* grupo = nullptr;
    for (const auto& m : modelosFiltrados(modelos, textoDe(filtro))) {
      GtkWidget* r = gtk_radio_button_new_with_label_from_widget(grupo, m.c_str());
      grupo = GTK_RADIO_BUTTON(r);
      gtk_widget_set_name(r, "modelos-opcao");
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(r), m == atual);
      g_object_set_data_full(G_OBJECT(r), "zerezi-modelo", g_strdup(m.c_str()), g_free);
      // Connected after the initial mark, so only a choice closes the panel.
      g_signal_connect(r, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                         auto* e = static_cast<Escolha*>(d);
                         const char* id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-modelo"));
                         if (e->escolher && id) {
                           auto escolher = std::move(e->escolher);
                           e->escolher = nullptr;
                           escolher(id);
                         }
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(lista), r, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista);
  }
};

// ---- the chooser ----

struct Visiveis {
  Visiveis(AppState& e, std::vector<std::string> m, const std::optional<std::vector<std::string>>& v,
           std::optional<std::string> p)
      : estado(e), sel(std::move(m), v), presetId(std::move(p)) {}
  AppState& estado;
  SelecaoDeVisiveis sel;
  std::optional<std::string> presetId;
  GtkWidget* filtro = nullptr;
  GtkWidget* lista = nullptr;
  GtkWidget* contador = nullptr;
  GtkWidget* aviso = nullptr;
  GtkWidget* aplicar = nullptr;

  void atualizarRodape() {
    gtk_label_set_text(GTK_LABEL(contador), sel.contador().c_str());
    gtk_widget_set_visible(aviso, !sel.podeAplicar());
    gtk_widget_set_sensitive(aplicar, sel.podeAplicar());
  }

  void redesenhar() {
    gtk::esvaziar(lista);
    for (const auto& m : modelosFiltrados(sel.modelos(), textoDe(filtro))) {
      GtkWidget* c = gtk_check_button_new();
      gtk_widget_set_name(c, "modelos-visivel");
      GtkWidget* l = gtk_label_new(motorDeTurnos(estado).rotuloDoModelo(m, presetId).c_str());
      gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
      gtk_label_set_xalign(GTK_LABEL(l), 0);
      gtk_container_add(GTK_CONTAINER(c), l);
      gtk_widget_set_tooltip_text(c, m.c_str());
      gtk_toggle_button_set_active(GTK_TOGGLE_BUTTON(c), sel.marcado(m));
      g_object_set_data_full(G_OBJECT(c), "zerezi-modelo", g_strdup(m.c_str()), g_free);
      g_signal_connect(c, "toggled", G_CALLBACK(+[](GtkToggleButton* b, gpointer d) {
                         auto* v = static_cast<Visiveis*>(d);
                         const std::string id = static_cast<const char*>(g_object_get_data(G_OBJECT(b), "zerezi-modelo"));
                         if (v->sel.marcado(id) != static_cast<bool>(gtk_toggle_button_get_active(b))) v->sel.alternar(id);
                         v->atualizarRodape();
                       }),
                       this);
      gtk_box_pack_start(GTK_BOX(lista), c, FALSE, FALSE, 0);
    }
    gtk_widget_show_all(lista);
    atualizarRodape();
  }
};

struct AcoesDoPainel {
  std::function<void(std::vector<std::string>)> first;
  std::function<void()> second;
};

template <typename T>
void guardarEm(GtkWidget* w, std::shared_ptr<T> dado) {
  g_object_set_data_full(G_OBJECT(w), "zerezi-painel", new std::shared_ptr<T>(std::move(dado)),
                         [](gpointer p) { delete static_cast<std::shared_ptr<T>*>(p); });
}

} // namespace

base::Tarefa<std::optional<std::string>> escolherModelo(std::vector<std::string> modelos, std::string atual) {
  largura::ConstrutorDeEscolha<std::string> construtor = [modelos, atual](std::function<void(std::string)> escolher,
                                                                          std::function<void()>) -> GtkWidget* {
    auto e = std::make_shared<Escolha>();
    e->modelos = modelos;
    e->atual = atual;
    e->escolher = std::move(escolher);
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(corpo, "modelos-escolha");
    gtk_container_set_border_width(GTK_CONTAINER(corpo), 14);
    e->filtro = campoDeFiltro();
    gtk_box_pack_start(GTK_BOX(corpo), e->filtro, FALSE, FALSE, 0);
    e->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(corpo), rolagemDe(e->lista), TRUE, TRUE, 0);
    g_signal_connect(e->filtro, "changed",
                     G_CALLBACK(+[](GtkEditable*, gpointer d) { static_cast<Escolha*>(d)->redesenhar(); }), e.get());
    e->redesenhar();
    guardarEm(corpo, e);
    gtk_widget_show_all(corpo);
    return corpo;
  };
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 520;
  opcoes.altura = 560;
  opcoes.nome = "painel-modelos-escolha";
  auto escolha = largura::escolherNoPainel<std::string>(std::move(construtor), opcoes);
  co_return co_await std::move(escolha);
}

base::Tarefa<std::optional<std::vector<std::string>>> escolherModelosVisiveis(
    AppState& estado, std::vector<std::string> modelos, std::optional<std::vector<std::string>> visiveis,
    std::optional<std::string> presetId) {
  using Lista = std::vector<std::string>;
  largura::ConstrutorDeEscolha<Lista> construtor = [&estado, modelos, visiveis, presetId](
                                                       std::function<void(Lista)> escolher,
                                                       std::function<void()> fechar) -> GtkWidget* {
    auto v = std::make_shared<Visiveis>(estado, modelos, visiveis, presetId);
    GtkWidget* corpo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 8);
    gtk_widget_set_name(corpo, "modelos-visiveis");
    gtk_container_set_border_width(GTK_CONTAINER(corpo), 14);
    GtkWidget* intro = gtk_label_new(t("Escolha quais modelos aparecem no seletor."));
    gtk_label_set_xalign(GTK_LABEL(intro), 0);
    gtk_label_set_line_wrap(GTK_LABEL(intro), TRUE);
    gtk_box_pack_start(GTK_BOX(corpo), intro, FALSE, FALSE, 0);
    v->filtro = campoDeFiltro();
    gtk_box_pack_start(GTK_BOX(corpo), v->filtro, FALSE, FALSE, 0);

    GtkWidget* marcas = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    GtkWidget* todos = gtk_button_new_with_label(t("Marcar todos"));
    gtk_widget_set_name(todos, "modelos-marcar-todos");
    GtkWidget* nenhum = gtk_button_new_with_label(t("Desmarcar todos"));
    gtk_widget_set_name(nenhum, "modelos-desmarcar-todos");
    v->contador = gtk_label_new("");
    gtk_widget_set_name(v->contador, "modelos-contador");
    gtk_box_pack_start(GTK_BOX(marcas), todos, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(marcas), nenhum, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(marcas), v->contador, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), marcas, FALSE, FALSE, 0);
    g_signal_connect(todos, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* v = static_cast<Visiveis*>(d);
                       v->sel.marcarTodos();
                       v->redesenhar();
                     }),
                     v.get());
    g_signal_connect(nenhum, "clicked", G_CALLBACK(+[](GtkButton*, gpointer d) {
                       auto* v = static_cast<Visiveis*>(d);
                       v->sel.desmarcarTodos();
                       v->redesenhar();
                     }),
                     v.get());

    v->lista = gtk_box_new(GTK_ORIENTATION_VERTICAL, 2);
    gtk_box_pack_start(GTK_BOX(corpo), rolagemDe(v->lista), TRUE, TRUE, 0);

    GtkWidget* rodape = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
    v->aviso = gtk_label_new(t("Marque pelo menos um modelo."));
    gtk_widget_set_name(v->aviso, "modelos-aviso");
    estiloLocal(v->aviso, "color: @error_color;");
    gtk_box_pack_start(GTK_BOX(rodape), v->aviso, FALSE, FALSE, 0);
    v->aplicar = gtk_button_new_with_label(t("Aplicar"));
    gtk_widget_set_name(v->aplicar, "modelos-aplicar");
    gtk_style_context_add_class(gtk_widget_get_style_context(v->aplicar), "suggested-action");
    GtkWidget* cancelar = gtk_button_new_with_label(t("Cancelar"));
    gtk_widget_set_name(cancelar, "modelos-cancelar");
    gtk_box_pack_end(GTK_BOX(rodape), v->aplicar, FALSE, FALSE, 0);
    gtk_box_pack_end(GTK_BOX(rodape), cancelar, FALSE, FALSE, 0);
    gtk_box_pack_start(GTK_BOX(corpo), rodape, FALSE, FALSE, 0);

    auto* acoes = new AcoesDoPainel{std::move(escolher), std::move(fechar)};
    g_object_set_data_full(G_OBJECT(corpo), "zerezi-acoes", acoes, [](gpointer p) {
      delete static_cast<AcoesDoPainel*>(p);
    });
    g_object_set_data(G_OBJECT(v->aplicar), "zerezi-corpo", corpo);
    g_object_set_data(G_OBJECT(cancelar), "zerezi-corpo", corpo);
    g_signal_connect(cancelar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer) {
                       auto* a = static_cast<AcoesDoPainel*>(
                           g_object_get_data(G_OBJECT(g_object_get_data(G_OBJECT(b), "zerezi-corpo")), "zerezi-acoes"));
                       auto fechar = a->second;
                       fechar();
                     }),
                     nullptr);
    g_signal_connect(v->aplicar, "clicked", G_CALLBACK(+[](GtkButton* b, gpointer d) {
                       auto* v = static_cast<Visiveis*>(d);
                       if (!v->sel.podeAplicar()) return;
                       auto* a = static_cast<AcoesDoPainel*>(
                           g_object_get_data(G_OBJECT(g_object_get_data(G_OBJECT(b), "zerezi-corpo")), "zerezi-acoes"));
                       auto escolher = a->first;
                       escolher(v->sel.resultado());
                     }),
                     v.get());
    g_signal_connect(v->filtro, "changed",
                     G_CALLBACK(+[](GtkEditable*, gpointer d) { static_cast<Visiveis*>(d)->redesenhar(); }), v.get());
    guardarEm(corpo, v);
    gtk_widget_show_all(corpo);
    v->redesenhar();
    return corpo;
  };
  largura::OpcoesDoPainel opcoes;
  opcoes.largura = 520;
  opcoes.altura = 600;
  opcoes.nome = "painel-modelos-visiveis";
  auto escolha = largura::escolherNoPainel<Lista>(std::move(construtor), opcoes);
  co_return co_await std::move(escolha);
}

GtkWidget* matrizCertificacaoCode(const ProviderProfile& perfil, const std::string& campoModelo,
                                  const std::string& versaoRuntime) {
  const auto m = matrizCode(perfil, campoModelo, versaoRuntime);
  if (!m) return nullptr;
  GtkWidget* moldura = gtk_frame_new(nullptr);
  gtk_widget_set_name(moldura, "provedor-matriz-code");
  GtkWidget* dentro = gtk_box_new(GTK_ORIENTATION_VERTICAL, 6);
  gtk_container_set_border_width(GTK_CONTAINER(dentro), 12);
  gtk_container_add(GTK_CONTAINER(moldura), dentro);

  GtkWidget* cab = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 8);
  gtk_box_pack_start(GTK_BOX(cab), gtk_image_new_from_icon_name("view-list-symbolic", GTK_ICON_SIZE_BUTTON), FALSE,
                     FALSE, 0);
  GtkWidget* titulo = gtk_label_new(t("Homologação Code"));
  gtk_label_set_xalign(GTK_LABEL(titulo), 0);
  gtk_box_pack_start(GTK_BOX(cab), titulo, TRUE, TRUE, 0);
  GtkWidget* pilula = gtk_label_new((std::to_string(m->aprovadas) + "/6").c_str());
  gtk_widget_set_name(pilula, m->completa ? "provedor-matriz-completa" : "provedor-matriz-incompleta");
  estiloLocal(pilula, estiloDePilula(m->completa ? "#2e9d4f" : "@error_color"));
  gtk_box_pack_end(GTK_BOX(cab), pilula, FALSE, FALSE, 0);
  gtk_box_pack_start(GTK_BOX(dentro), cab, FALSE, FALSE, 0);
  if (m->ultimaVerificacao) {
    GtkWidget* q = gtk_label_new(m->ultimaVerificacao->c_str());
    gtk_widget_set_name(q, "provedor-matriz-quando");
    gtk_label_set_xalign(GTK_LABEL(q), 0);
    gtk_style_context_add_class(gtk_widget_get_style_context(q), "dim-label");
    gtk_box_pack_start(GTK_BOX(dentro), q, FALSE, FALSE, 0);
  }
  // Two columns when there is room, else one per line.
  GtkWidget* celulas = gtk_flow_box_new();
  gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(celulas), GTK_SELECTION_NONE);
  gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(celulas), 2);
  gtk_flow_box_set_min_children_per_line(GTK_FLOW_BOX(celulas), 1);
  gtk_flow_box_set_homogeneous(GTK_FLOW_BOX(celulas), TRUE);
  gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(celulas), 8);
  gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(celulas), 6);
  for (const auto& c : m->celulas) {
    GtkWidget* celula = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
    gtk_widget_set_name(celula, c.aprovado ? "provedor-prova-aprovada" : "provedor-prova-reprovada");
    gtk_widget_set_size_request(celula, 240, -1);
    GtkWidget* icone = gtk_image_new_from_icon_name(c.aprovado ? "emblem-ok-symbolic" : "window-close-symbolic",
                                                    GTK_ICON_SIZE_BUTTON);
    estiloLocal(icone, c.aprovado ? "color: #2e9d4f;" : "color: @error_color;");
    gtk_box_pack_start(GTK_BOX(celula), icone, FALSE, FALSE, 0);
    GtkWidget* l = gtk_label_new(c.rotulo.c_str());
    gtk_label_set_ellipsize(GTK_LABEL(l), PANGO_ELLIPSIZE_END);
    gtk_label_set_xalign(GTK_LABEL(l), 0);
    gtk_box_pack_start(GTK_BOX(celula), l, TRUE, TRUE, 0);
    gtk_widget_set_tooltip_text(celula, c.dica.c_str());
    atk_object_set_name(gtk_widget_get_accessible(celula), c.acessivel.c_str());
    gtk_container_add(GTK_CONTAINER(celulas), celula);
  }
  gtk_box_pack_start(GTK_BOX(dentro), celulas, FALSE, FALSE, 0);
  gtk_widget_show_all(moldura);
  return moldura;
}

} // namespace zerezi
