#include "ui/chat/compositor/modo_plano_do_compositor.hpp"

#include <gtk/gtk.h>

#include "app/estado/familias/operacoes_da_biblioteca.hpp"
#include "app/estado/familias/plano_da_conversa.hpp"
#include "app/estado/nucleo/nucleo_do_estado.hpp"
#include "base/cancelamento.hpp"
#include "base/fluxo.hpp"
#include "base/tarefa.hpp"
#include "data/registros/conversation.hpp"
#include "textos/idioma.hpp"
#include "ui/avisos_na_tela/aviso_no_topo.hpp"
#include "ui/vista/ajudas_gtk.hpp"

namespace zerezi {

namespace {

constexpr const char* kCssDoControleDePlano = R"(
.controle-de-plano { color: alpha(currentColor, 0.7); font-size: 12pt; padding: 0 4px; min-height: 0; }
.controle-de-plano.ligado { color: @theme_selected_bg_color; }
.nota-do-plano { font-size: 11pt; }
)";

base::Tarefa<void> alternar(AppState& a, std::optional<std::string> conversa) {
  try {
    if (conversa) {
      auto definir = planoDaConversa(a).definirModoPlano(*conversa, !planoDaConversa(a).modoPlanoEm(*conversa));
      co_await std::move(definir);
      co_return;
    }
    if (!nucleo(a).current) {
      auto nova = operacoesDaBiblioteca(a).newConversation();
      const Conversation c = co_await std::move(nova);
      if (!nucleo(a).current || nucleo(a).current->id() != c.id()) {
        auto abrir = operacoesDaBiblioteca(a).openConversation(c.id(), {.notify = false});
        co_await std::move(abrir);
      }
    }
    if (!nucleo(a).current) co_return;
    const std::string id = nucleo(a).current->id();
    auto definir = planoDaConversa(a).definirModoPlano(id, !planoDaConversa(a).modoPlanoEm(id));
    co_await std::move(definir);
  } catch (const base::TarefaCancelada&) {
    throw;
  } catch (...) {
    avisarNoTopo(AvisoNoTopo{.texto = PlanoDaConversa::mensagemDoErro(std::current_exception())});
  }
}

} // namespace

ControleDePlano criarControleDePlano() {
  gtk::instalarCss(kCssDoControleDePlano);
  ControleDePlano c;
  c.linha = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 6);
  gtk_widget_set_halign(c.linha, GTK_ALIGN_START);
  gtk_widget_set_no_show_all(c.linha, TRUE);
  c.botao = gtk_toggle_button_new_with_label(t("Plano"));
  gtk_widget_set_name(c.botao, "controle-de-plano");
  gtk_style_context_add_class(gtk_widget_get_style_context(c.botao), "controle-de-plano");
  gtk_button_set_relief(GTK_BUTTON(c.botao), GTK_RELIEF_NONE);
  gtk_button_set_always_show_image(GTK_BUTTON(c.botao), TRUE);
  gtk_box_pack_start(GTK_BOX(c.linha), c.botao, FALSE, FALSE, 0);
  c.nota = gtk_label_new(t("Somente leitura até aprovar"));
  gtk_widget_set_name(c.nota, "nota-do-plano");
  gtk_style_context_add_class(gtk_widget_get_style_context(c.nota), "nota-do-plano");
  gtk_style_context_add_class(gtk_widget_get_style_context(c.nota), "dim-label");
  gtk_widget_set_no_show_all(c.nota, TRUE);
  gtk_box_pack_start(GTK_BOX(c.linha), c.nota, FALSE, FALSE, 0);
  mostrarControleDePlano(c, nullptr, false);
  return c;
}

void mostrarControleDePlano(const ControleDePlano& c, const Conversation* conversa, bool ligado) {
  const bool existe = !conversa || (!conversa->zu && conversa->origem != "Agentes encontrados");
  gtk_widget_set_visible(c.linha, existe);
  if (existe) gtk_widget_show(c.botao);
  GtkStyleContext* estilo = gtk_widget_get_style_context(c.botao);
  if (!gtk_button_get_image(GTK_BUTTON(c.botao)) || gtk_style_context_has_class(estilo, "ligado") != ligado) {
    // Filled while on, outlined while off.
    GtkWidget* icone = gtk_image_new_from_icon_name(ligado ? "checkbox-checked-symbolic" : "checkbox-symbolic",
                                                    GTK_ICON_SIZE_MENU);
    gtk_image_set_pixel_size(GTK_IMAGE(icone), 16);
    gtk_button_set_image(GTK_BUTTON(c.botao), icone);
    if (ligado) gtk_style_context_add_class(estilo, "ligado");
    else gtk_style_context_remove_class(estilo, "ligado");
  }
  gtk_widget_set_visible(c.nota, existe && ligado);
}

void alternarModoPlano(AppState& estado, std::optional<std::string> conversa) {
  base::disparar(alternar(estado, std::move(conversa)), "modo plano da conversa");
}

} // namespace zerezi
