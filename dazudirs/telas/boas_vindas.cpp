#include "dazudirs/telas/boas_vindas.hpp"

#include <gtk/gtk.h>

#include <memory>

#include "dazudirs/dazudirs_estado.hpp"
#include "dazudirs/humor.hpp"
#include "dazudirs/telas/dazudir_page.hpp"
#include "dazudirs/telas/mascote.hpp"
#include "dazudirs/telas/pintor.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

struct InicioDasBoasVindas {
  const char* rotulo;
  const char* icone;
  const char* texto;
};

constexpr InicioDasBoasVindas kIniciosDasBoasVindas[] = {
    {"Acompanhar um projeto", "emblem-synchronizing-symbolic",
     "Acompanhe este projeto e me avise quando algo precisar de mim: "},
    {"Criar uma rotina", "alarm-symbolic", "Crie uma rotina para todo dia às 8h que "},
    {"Organizar meu dia", "view-list-bullet-symbolic", "Me ajude a organizar o meu dia. Hoje eu preciso "},
    {"Cuidar de uma pasta", "folder-open-symbolic", "Na pasta que eu liberar para você, "},
};

// While idle the mascot waves at the person.
HumorDaDazudir humorDasBoasVindas(HumorDaDazudir h) { return h == HumorDaDazudir::neutro ? HumorDaDazudir::acenando : h; }

std::string saudacaoDasBoasVindas(const std::string& nome) {
  std::string s = t("Oi, eu sou {nome}.");
  if (const auto p = s.find("{nome}"); p != std::string::npos) s.replace(p, 6, nome);
  return s;
}

} // namespace

GtkWidget* BoasVindasDaDazudir(const Dazudir& dazudir, std::function<void(std::string)> aoEscolher) {
  GtkWidget* rolagem = gtk_scrolled_window_new(nullptr, nullptr);
  gtk_widget_set_name(rolagem, "dazudir-boas-vindas");
  gtk_scrolled_window_set_policy(GTK_SCROLLED_WINDOW(rolagem), GTK_POLICY_NEVER, GTK_POLICY_AUTOMATIC);
  GtkWidget* col = gtk_box_new(GTK_ORIENTATION_VERTICAL, 12);
  gtk_widget_set_halign(col, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(col, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(col, 360, -1);
  gtk_container_set_border_width(GTK_CONTAINER(col), 24);

  const std::uint32_t argb = corDaAparencia(dazudir.aparencia);
  GtkWidget* circulo = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(circulo, "dazudir-boas-vindas-circulo");
  gtk_widget_set_size_request(circulo, 132, 132);
  gtk_widget_set_halign(circulo, GTK_ALIGN_CENTER);
  g_signal_connect(circulo, "draw", G_CALLBACK(+[](GtkWidget* w, cairo_t* cr, gpointer c) -> gboolean {
                     pintarBrilhoDaCor(cr, gtk_widget_get_allocated_width(w), gtk_widget_get_allocated_height(w),
                                       GPOINTER_TO_UINT(c), 0.3, 0.02);
                     return FALSE;
                   }),
                   GUINT_TO_POINTER(argb));
  auto& vigia = VigiaDoHumor::compartilhado(dazudir);
  GtkWidget* mascote = mascoteDaDazudir(dazudir.aparencia, humorDasBoasVindas(vigia.humor()), DirecaoDaDazudir::S, 116);
  gtk_widget_set_name(mascote, "dazudir-boas-vindas-mascote");
  gtk_widget_set_size_request(mascote, 116, 116);
  gtk_widget_set_halign(mascote, GTK_ALIGN_CENTER);
  gtk_widget_set_valign(mascote, GTK_ALIGN_CENTER);
  gtk_box_pack_start(GTK_BOX(circulo), mascote, TRUE, FALSE, 0);
  dazudir_page::ouvir(mascote, vigia,
                      [mascote, &vigia] { mascote::definirHumor(mascote, humorDasBoasVindas(vigia.humor())); });
  gtk_box_pack_start(GTK_BOX(col), circulo, FALSE, FALSE, 0);

  GtkWidget* ola = gtk_label_new(saudacaoDasBoasVindas(dazudir.nome).c_str());
  gtk_widget_set_name(ola, "dazudir-boas-vindas-titulo");
  gtk_label_set_line_wrap(GTK_LABEL(ola), TRUE);
  gtk_label_set_justify(GTK_LABEL(ola), GTK_JUSTIFY_CENTER);
  PangoAttrList* at = pango_attr_list_new();
  pango_attr_list_insert(at, pango_attr_weight_new(PANGO_WEIGHT_BOLD));
  pango_attr_list_insert(at, pango_attr_scale_new(1.4));
  gtk_label_set_attributes(GTK_LABEL(ola), at);
  pango_attr_list_unref(at);
  gtk_box_pack_start(GTK_BOX(col), ola, FALSE, FALSE, 0);

  GtkWidget* texto = gtk_label_new(t("Me diga o que acompanhar, peça um resumo ou crie uma rotina. Eu continuo daqui e "
                                     "aviso quando precisar de você."));
  gtk_label_set_line_wrap(GTK_LABEL(texto), TRUE);
  gtk_label_set_max_width_chars(GTK_LABEL(texto), 60);
  gtk_label_set_justify(GTK_LABEL(texto), GTK_JUSTIFY_CENTER);
  gtk_style_context_add_class(gtk_widget_get_style_context(texto), "dim-label");
  gtk_box_pack_start(GTK_BOX(col), texto, FALSE, FALSE, 0);

  auto escolher = std::make_shared<std::function<void(std::string)>>(std::move(aoEscolher));
  int i = 0;
  for (const auto& inicio : kIniciosDasBoasVindas) {
    GtkWidget* b =
        gtk::botaoDeLinha(("dazudir-boas-vindas-" + std::to_string(i++)).c_str(), inicio.icone, t(inicio.rotulo));
    gtk_button_set_relief(GTK_BUTTON(b), GTK_RELIEF_NORMAL);
    const char* frase = inicio.texto;
    gtk::aoClicar(b, [escolher, frase] {
      if (*escolher) (*escolher)(t(frase));
    });
    gtk_box_pack_start(GTK_BOX(col), b, FALSE, FALSE, 0);
  }
  gtk_container_add(GTK_CONTAINER(rolagem), col);
  gtk_widget_show_all(rolagem);
  return rolagem;
}

} // namespace zerezi
