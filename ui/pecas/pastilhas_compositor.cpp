#include "ui/pecas/pastilhas_compositor.hpp"

#include <gtk/gtk.h>

#include "app/estado/familias/modos.hpp"
#include "app/estado/familias/projetos_das_conversas.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/vista/ajudas_gtk.hpp"
#include "ui/vista/tema.hpp"

namespace zerezi {

namespace {

constexpr std::uint32_t kTextoApagadoClaro = 0xFF64748B;
constexpr std::uint32_t kTextoApagadoEscuro = 0xFF94A3B8;

// 28 % of the way to white.
std::uint32_t clarear(std::uint32_t argb) {
  auto canal = [argb](int desloc) {
    const unsigned c = (argb >> desloc) & 0xFFu;
    return static_cast<std::uint32_t>(c + (255u - c) * 28u / 100u) << desloc;
  };
  return (argb & 0xFF000000u) | canal(16) | canal(8) | canal(0);
}

void aplicarCss(GtkWidget* w, const std::string& css) {
  GtkCssProvider* p = gtk_css_provider_new();
  gtk_css_provider_load_from_data(p, css.c_str(), -1, nullptr);
  gtk_style_context_add_provider(gtk_widget_get_style_context(w), GTK_STYLE_PROVIDER(p),
                                 GTK_STYLE_PROVIDER_PRIORITY_APPLICATION + 1);
  g_object_unref(p);
}

} // namespace

const char* nomeDoTipo(TipoDaConversa tipo) {
  switch (tipo) {
  case TipoDaConversa::chat: return "chat";
  case TipoDaConversa::code: return "code";
  case TipoDaConversa::zu: return "zu";
  case TipoDaConversa::grupo: return "grupo";
  case TipoDaConversa::equipe: return "equipe";
  }
  return "chat";
}

EstiloDoTipo estiloDoTipo(TipoDaConversa tipo) {
  switch (tipo) {
  case TipoDaConversa::chat: return {std::nullopt, "user-available-symbolic", "Chat"};
  case TipoDaConversa::code: return {0xFF2563EB, "utilities-terminal-symbolic", "Code"};
  case TipoDaConversa::zu: return {0xFF16A34A, "starred-symbolic", "ZU"};
  case TipoDaConversa::grupo: return {0xFF0D9488, "system-users-symbolic", t("Grupo")};
  case TipoDaConversa::equipe: return {0xFF7C3AED, "preferences-system-network-symbolic", t("Equipe")};
  }
  return {std::nullopt, "user-available-symbolic", "Chat"};
}

std::string dicaDoTipo(TipoDaConversa tipo) {
  switch (tipo) {
  case TipoDaConversa::chat: return t("Conversa de chat: perguntas, textos e ideias.");
  case TipoDaConversa::code: return t("Esta conversa é de código: a IA mexe em arquivo e roda comando.");
  case TipoDaConversa::zu: return t("Esta conversa é do modo ZU e continua nele.");
  case TipoDaConversa::grupo: return t("Conversa com outras pessoas: todos veem e a IA responde para todos.");
  case TipoDaConversa::equipe: return t("Conversa da sua equipe: todos da equipe veem e a IA responde na fila.");
  }
  return {};
}

TipoDaConversa tipoDoCompositor(const AppState& estado, const Conversation* conversa) {
  if (conversa ? conversa->zu : modosDaConversa(estado).zu()) return TipoDaConversa::zu;
  if (projetosDasConversas(estado).modoCodigoDe(conversa)) return TipoDaConversa::code;
  return TipoDaConversa::chat;
}

GtkWidget* PastilhaDoCompositor(CamposDaPastilha campos) {
  const bool escuro = gtk::temaEscuro();
  std::uint32_t cor = campos.cor.value_or(escuro ? kTextoApagadoEscuro : kTextoApagadoClaro);
  if (escuro) cor = clarear(cor);
  const double frente = campos.ligada ? 1.0 : 0.62;
  const double fundo = campos.ligada ? (escuro ? 0.16 : 0.09) : 0.035;
  const double borda = campos.ligada ? 0.30 : 0.16;

  GtkWidget* pastilha;
  if (campos.aoTocar) {
    pastilha = gtk_button_new();
    gtk_button_set_relief(GTK_BUTTON(pastilha), GTK_RELIEF_NONE);
    gtk::aoClicar(pastilha, std::move(campos.aoTocar));
  } else {
    pastilha = gtk_event_box_new();
  }
  gtk_widget_set_name(pastilha, "pastilha-do-compositor");
  GtkStyleContext* ec = gtk_widget_get_style_context(pastilha);
  gtk_style_context_add_class(ec, "pastilha-do-compositor");
  if (!campos.ligada) gtk_style_context_add_class(ec, "desligada");
  gtk_widget_set_tooltip_text(pastilha, campos.dica.c_str());
  gtk_widget_set_valign(pastilha, GTK_ALIGN_CENTER);
  gtk_widget_set_size_request(pastilha, 30, 28);
  const int lado = campos.rotulo ? 9 : 7;
  aplicarCss(pastilha, "* { min-height: 28px; min-width: 30px; padding: 0 " + std::to_string(lado) +
                           "px; border-radius: 999px; border: 1px solid " + corCss(cor, borda) +
                           "; background-image: none; background-color: " + corCss(cor, fundo) +
                           "; color: " + corCss(cor, frente) + "; box-shadow: none; }");

  GtkWidget* conteudo = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 4);
  GtkWidget* icone = gtk_image_new_from_icon_name(campos.icone, GTK_ICON_SIZE_MENU);
  gtk_image_set_pixel_size(GTK_IMAGE(icone), 14);
  gtk_box_pack_start(GTK_BOX(conteudo), icone, FALSE, FALSE, 0);
  if (campos.rotulo) {
    GtkWidget* rotulo = gtk_label_new(campos.rotulo->c_str());
    gtk_widget_set_name(rotulo, "pastilha-compositor-rotulo");
    gtk_label_set_ellipsize(GTK_LABEL(rotulo), PANGO_ELLIPSIZE_END);
    gtk_label_set_single_line_mode(GTK_LABEL(rotulo), TRUE);
    PangoAttrList* a = pango_attr_list_new();
    pango_attr_list_insert(a, pango_attr_weight_new(PANGO_WEIGHT_SEMIBOLD));
    pango_attr_list_insert(a, pango_attr_size_new_absolute(static_cast<int>(11.5 * PANGO_SCALE)));
    gtk_label_set_attributes(GTK_LABEL(rotulo), a);
    pango_attr_list_unref(a);
    gtk_box_pack_start(GTK_BOX(conteudo), rotulo, FALSE, FALSE, 0);
  }
  if (campos.cadeado) {
    GtkWidget* cadeado = gtk_image_new_from_icon_name("changes-prevent-symbolic", GTK_ICON_SIZE_MENU);
    gtk_widget_set_name(cadeado, "pastilha-compositor-cadeado");
    gtk_image_set_pixel_size(GTK_IMAGE(cadeado), 11);
    gtk_widget_set_opacity(cadeado, 0.85);
    gtk_box_pack_start(GTK_BOX(conteudo), cadeado, FALSE, FALSE, 0);
  }
  gtk_widget_set_valign(conteudo, GTK_ALIGN_CENTER);
  gtk_container_add(GTK_CONTAINER(pastilha), conteudo);
  gtk_widget_show_all(pastilha);
  return pastilha;
}

GtkWidget* PastilhaDoTipo(TipoDaConversa tipo, bool compacta) {
  EstiloDoTipo estilo = estiloDoTipo(tipo);
  GtkWidget* p = PastilhaDoCompositor(CamposDaPastilha{
      .icone = estilo.icone,
      .cor = estilo.cor,
      .dica = dicaDoTipo(tipo),
      .rotulo = compacta ? std::nullopt : std::optional<std::string>(std::move(estilo.rotulo)),
  });
  gtk_widget_set_name(p, (std::string("pastilha-tipo-") + nomeDoTipo(tipo)).c_str());
  return p;
}

} // namespace zerezi
