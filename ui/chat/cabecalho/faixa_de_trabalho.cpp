#include "ui/chat/cabecalho/faixa_de_trabalho.hpp"

#include <gtk/gtk.h>

#include <initializer_list>
#include <optional>
#include <string_view>
#include <string>

#include "app/chat/contexto_do_chat.hpp"
#include "app/chat/faixa_visual.hpp"
#include "ui/pecas/superficies.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

struct FaixaDeTrabalho::Estado {
  std::optional<DadosDaFaixa> dados;
  std::string chave; // what was last drawn
  int largura = 0;
  bool compacto = false;
  guint redesenho = 0;
};

namespace {

// Pieces of a style sheet joined (GCC 12 misjudges long chains of `+`).
std::string juntarCss(std::initializer_list<std::string_view> partes) {
  std::string r;
  for (auto p : partes) r.append(p);
  return r;
}

const char* nomeDaPastilha(const PastilhaDaFaixa& p) {
  switch (p.tipo) {
  case TipoDaPastilha::lugar: return "pastilha-lugar";
  case TipoDaPastilha::conector: return "pastilha-conector";
  case TipoDaPastilha::etapa: break;
  }
  return p.somenteIcone ? "etapa-mobile-animada" : "pastilha-etapa";
}

const char* iconeDaPastilha(IconeDaPastilha i) {
  switch (i) {
  case IconeDaPastilha::pasta: return "folder-symbolic";
  case IconeDaPastilha::hub: return "network-workgroup-symbolic";
  case IconeDaPastilha::circulo: return "media-record-symbolic";
  case IconeDaPastilha::nenhum: break;
  }
  return nullptr;
}

// The label, lock and chevron go when the pill is squeezed under 44 px.
void apertar(GtkWidget* pastilha, bool apertada) {
  auto* guardado = static_cast<GtkWidget**>(g_object_get_data(G_OBJECT(pastilha), "zerezi-texto"));
  GtkWidget* texto = guardado ? *guardado : nullptr;
  if (!texto || static_cast<bool>(gtk_widget_get_visible(texto)) == !apertada) return;
  gtk_widget_set_visible(texto, !apertada);
}

GtkWidget* montarPastilha(const PastilhaDaFaixa& p, std::function<void()> toque) {
  const std::string cor = corCssDaSuperficie(p.cor, 1);
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  if (p.emCurso) {
    GtkWidget* s = gtk_spinner_new();
    const int lado = p.estreita ? 10 : 11;
    gtk_widget_set_size_request(s, lado, lado);
    gtk_spinner_start(GTK_SPINNER(s));
    estilizar(s, juntarCss({"* { color: ", cor, "; }"}));
    gtk_box_pack_start(GTK_BOX(caixa), s, FALSE, FALSE, 0);
  } else if (const char* icone = iconeDaPastilha(p.icone)) {
    GtkWidget* i = gtk_image_new_from_icon_name(icone, GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(i), p.icone == IconeDaPastilha::circulo ? 7 : (p.estreita ? 11 : 12));
    estilizar(i, juntarCss({"* { color: ", cor, "; }"}));
    gtk_box_pack_start(GTK_BOX(caixa), i, FALSE, FALSE, 0);
  }
  GtkWidget* texto = nullptr;
  if (!p.somenteIcone) {
    texto = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 3);
    GtkWidget* rotulo = gtk_label_new(p.rotulo.c_str());
    gtk_widget_set_name(rotulo, "pastilha-rotulo");
    gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_label_set_max_width_chars(GTK_LABEL(rotulo), 36);
    gtk_style_context_add_class(gtk_widget_get_style_context(rotulo), "dim-label");
    estilizar(rotulo, juntarCss({"* { font-weight: 600; font-size: ", p.estreita ? "10px" : "10.8px", "; }"}));
    gtk_widget_set_margin_start(texto, 5);
    gtk_box_pack_start(GTK_BOX(texto), rotulo, TRUE, TRUE, 0);
    if (p.cravada) {
      GtkWidget* cadeado = gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU);
      gtk_widget_set_name(cadeado, "pastilha-mcp-cadeado");
      gtk_image_set_pixel_size(GTK_IMAGE(cadeado), p.estreita ? 10 : 11);
      estilizar(cadeado, juntarCss({"* { color: ", corCssDaSuperficie(p.cor, 0.8), "; }"}));
      gtk_box_pack_start(GTK_BOX(texto), cadeado, FALSE, FALSE, 0);
    }
    if (p.comToque) {
      GtkWidget* seta = gtk_image_new_from_icon_name("pan-down-symbolic", GTK_ICON_SIZE_MENU);
      gtk_image_set_pixel_size(GTK_IMAGE(seta), 13);
      estilizar(seta, juntarCss({"* { color: ", cor, "; }"}));
      gtk_box_pack_start(GTK_BOX(texto), seta, FALSE, FALSE, 0);
    }
    gtk_box_pack_start(GTK_BOX(caixa), texto, TRUE, TRUE, 0);
  }

  GtkWidget* pastilha = nullptr;
  if (p.comToque) {
    pastilha = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(pastilha), GTK_RELIEF_NONE);
    gtk::aoClicar(pastilha, [toque] {
      if (toque) toque();
    });
  } else {
    pastilha = gtk_event_box_new();
    gtk_event_box_set_visible_window(GTK_EVENT_BOX(pastilha), FALSE);
  }
  gtk_container_add(GTK_CONTAINER(pastilha), caixa);
  gtk_widget_set_name(pastilha, nomeDaPastilha(p));
  gtk_widget_set_valign(pastilha, GTK_ALIGN_CENTER);
  const char* lados = p.estreita ? "7px" : "9px";
  const char* altura = p.estreita ? "2px" : "3px";
  estilizar(pastilha, juntarCss({"* { min-height: 0; padding: ", altura, " ", lados,
                                  "; border-radius: 20px; background-image: none; background-color: ",
                                  corCssDaSuperficie(p.cor, 0.05), "; border: 1px solid ",
                                  corCssDaSuperficie(p.cor, 0.12), "; }"}));
  if (texto) {
    // Held weakly: a resize queued before the pill went may run after its label is gone.
    auto** guardado = new GtkWidget*(texto);
    g_object_add_weak_pointer(G_OBJECT(texto), reinterpret_cast<gpointer*>(guardado));
    g_object_set_data_full(G_OBJECT(pastilha), "zerezi-texto", guardado, +[](gpointer d) {
      auto** g = static_cast<GtkWidget**>(d);
      if (*g) g_object_remove_weak_pointer(G_OBJECT(*g), reinterpret_cast<gpointer*>(g));
      delete g;
    });
    g_signal_connect(pastilha, "size-allocate", G_CALLBACK(+[](GtkWidget* w, GdkRectangle* a, gpointer) {
                       const bool apertada = a->width < kLarguraApertadaDaPastilha;
                       g_object_set_data(G_OBJECT(w), "zerezi-apertada", GINT_TO_POINTER(apertada ? 1 : 2));
                       g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer w) -> gboolean {
                         apertar(GTK_WIDGET(w), GPOINTER_TO_INT(g_object_get_data(G_OBJECT(w), "zerezi-apertada")) == 1);
                         return G_SOURCE_REMOVE;
                       }, g_object_ref(w), g_object_unref);
                     }),
                     nullptr);
  }
  const auto leitura = leituraDaPastilha(p, false);
  if (leitura.dica) gtk_widget_set_tooltip_text(pastilha, leitura.dica->c_str());
  atk_object_set_name(gtk_widget_get_accessible(pastilha), leitura.acessivel.c_str());
  return pastilha;
}

std::string chaveDe(const DadosDaFaixa& d, bool estreita) {
  std::string c = std::to_string(static_cast<int>(d.contexto)) + "|" + d.etapa + "|" + d.projeto.value_or("") + "|" +
                  d.lugar.value_or("") + "|" + d.mcp.value_or("") + "|";
  for (bool b : {d.mcpCravado, d.emCurso, d.compacto, d.toqueEscolherProjeto, estreita}) c += b ? '1' : '0';
  return c + std::to_string(static_cast<int>(d.toqueDoLugar));
}

} // namespace

FaixaDeTrabalho* FaixaDeTrabalho::criar() { return new FaixaDeTrabalho(); }

FaixaDeTrabalho::FaixaDeTrabalho() : e_(new Estado) {
  raiz_ = gtk_event_box_new();
  gtk_widget_set_name(raiz_, "faixa-de-trabalho");
  gtk_widget_set_no_show_all(raiz_, TRUE);
  gtk_widget_set_hexpand(raiz_, TRUE);
  g_object_set_data_full(G_OBJECT(raiz_), "zerezi-faixa-de-trabalho", this, [](gpointer d) {
    auto* f = static_cast<FaixaDeTrabalho*>(d);
    if (f->e_->redesenho) g_source_remove(f->e_->redesenho);
    delete f->e_;
    delete f;
  });
  g_signal_connect(raiz_, "size-allocate", G_CALLBACK(+[](GtkWidget*, GdkRectangle* a, gpointer d) {
                     static_cast<FaixaDeTrabalho*>(d)->alocado(a->width);
                   }),
                   this);
}

void FaixaDeTrabalho::alocado(int largura) {
  const bool antes = e_->largura > 0 && e_->largura < kLarguraEstreitaDaFaixa;
  const bool agora = largura < kLarguraEstreitaDaFaixa;
  const bool primeira = e_->largura == 0;
  e_->largura = largura;
  if ((antes == agora && !primeira) || e_->redesenho || !e_->dados) return;
  // Redrawn after this allocation, not inside it.
  e_->redesenho = g_idle_add_full(G_PRIORITY_HIGH_IDLE, +[](gpointer d) -> gboolean {
    auto* f = static_cast<FaixaDeTrabalho*>(d);
    f->e_->redesenho = 0;
    f->desenhar();
    return G_SOURCE_REMOVE;
  }, this, nullptr);
}

void FaixaDeTrabalho::mostrar(const DadosDaFaixa& d, std::function<void()> aoTocarLugar,
                              std::function<void()> aoEscolherProjeto) {
  aoTocarLugar_ = std::move(aoTocarLugar);
  aoEscolherProjeto_ = std::move(aoEscolherProjeto);
  e_->dados = d;
  desenhar();
  gtk_widget_set_visible(raiz_, TRUE);
}

void FaixaDeTrabalho::desenhar() {
  if (!e_->dados) return;
  const DadosDaFaixa& d = *e_->dados;
  // Before its first allocation the strip takes the wide form.
  const int largura = e_->largura > 0 ? e_->largura : kLarguraEstreitaDaFaixa;
  const auto visual = faixaVisual(d, largura);
  const std::string chave = chaveDe(d, visual.estreita);
  if (chave == e_->chave && conteudo_) return;
  e_->chave = chave;
  if (conteudo_) gtk_widget_destroy(conteudo_);

  const std::uint32_t cor = corDoContexto(d.contexto);
  estilizar(raiz_, juntarCss({"* { padding: ", d.compacto ? "3px 8px" : "4px 12px", "; background-color: ",
                               corCssDaSuperficie(cor, d.compacto ? 0.014 : 0.022),
                               "; border-bottom: 1px solid alpha(@borders, 0.55); }"}));
  if (visual.estreita) {
    conteudo_ = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 5);
  } else {
    conteudo_ = gtk_flow_box_new();
    gtk_flow_box_set_selection_mode(GTK_FLOW_BOX(conteudo_), GTK_SELECTION_NONE);
    gtk_flow_box_set_column_spacing(GTK_FLOW_BOX(conteudo_), 7);
    gtk_flow_box_set_row_spacing(GTK_FLOW_BOX(conteudo_), 5);
    gtk_flow_box_set_max_children_per_line(GTK_FLOW_BOX(conteudo_), 8);
    gtk_widget_set_valign(conteudo_, GTK_ALIGN_CENTER);
  }
  gtk_widget_set_name(conteudo_, "faixa-conteudo");
  auto juntar = [&](GtkWidget* w, bool encolhe) {
    if (visual.estreita) {
      gtk_box_pack_start(GTK_BOX(conteudo_), w, encolhe, encolhe, 0);
    } else {
      gtk_flow_box_insert(GTK_FLOW_BOX(conteudo_), w, -1);
    }
  };
  juntar(RotuloZerezi(d.contexto, visual.tamanhoDoRotulo), false);
  for (const auto& p : visual.pastilhas) {
    std::function<void()> toque;
    if (p.comToque && p.tipo == TipoDaPastilha::lugar) toque = [this] { if (aoTocarLugar_) aoTocarLugar_(); };
    if (p.comToque && p.tipo == TipoDaPastilha::etapa) toque = [this] { if (aoEscolherProjeto_) aoEscolherProjeto_(); };
    GtkWidget* w = montarPastilha(p, std::move(toque));
    if (visual.estreita && p.podeEncolher) {
      // Shrinks with the strip; its label ellipsizes.
      gtk_widget_set_size_request(w, -1, -1);
    }
    juntar(w, visual.estreita && p.podeEncolher);
  }
  gtk_container_add(GTK_CONTAINER(raiz_), conteudo_);
  AtkObject* a = gtk_widget_get_accessible(raiz_);
  atk_object_set_name(a, visual.rotuloAcessivel.c_str());
  atk_object_set_role(a, visual.regiaoViva ? ATK_ROLE_STATUSBAR : ATK_ROLE_PANEL);
  gtk_widget_show_all(conteudo_);
}

void FaixaDeTrabalho::ocultar() { gtk_widget_set_visible(raiz_, FALSE); }

} // namespace zerezi
