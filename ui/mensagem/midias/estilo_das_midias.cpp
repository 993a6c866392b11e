#include "ui/mensagem/midias/estilo_das_midias.hpp"

#include <gtk/gtk.h>

namespace zerezi {
namespace {

const char* kCss = R"(
window#lightbox-imagem { background-color: rgba(0,0,0,0.87); }
.lightbox-barra-baixo { background-color: rgba(0,0,0,0.54); }
.lightbox-veu { background-color: rgba(0,0,0,0.46); }
.lightbox-texto { color: #e0e0e0; font-size: 13px; }
.lightbox-legenda { color: white; }
.cartao-imagem { border-radius: 10px; border: 0.7px solid alpha(currentColor, 0.25); padding: 0; }
.cartao-imagem-veu { background-color: rgba(0,0,0,0.38); }
.cartao-imagem-baixar { background-color: rgba(0,0,0,0.58); color: white; border-radius: 15px; min-width: 30px; min-height: 30px; padding: 0; }
.cartao-imagem-salvar { background-color: rgba(0,0,0,0.62); color: white; border-radius: 12px; font-size: 12px; font-weight: 600; }
.onde-mora { font-size: 10.5px; font-weight: 600; border-radius: 8px; padding: 3px 6px; }
.arquivo-pronto { border-radius: 8px; border: 1px solid alpha(currentColor, 0.2); background-color: alpha(currentColor, 0.04); padding: 5px 9px; }
.arquivo-pronto-nome { font-size: 11.5px; font-weight: bold; font-feature-settings: "tnum"; }
.arquivo-pronto-motivo { font-size: 10.5px; }
.midia-excluida { border-radius: 10px; border: 1px solid alpha(currentColor, 0.2); padding: 7px 10px; font-size: 12px; font-weight: 600; }
.transparencia-midia { border-radius: 12px; border: 1px solid alpha(currentColor, 0.2); padding: 12px; font-size: 12px; }
.transparencia-midia-origem { font-weight: 600; }
.miniatura-acao { border-radius: 5px; background-color: alpha(currentColor, 0.08); padding: 0; min-width: 32px; min-height: 28px; }
.miniatura-mais { font-size: 10px; }
)";

} // namespace

void instalarCssDasMidias() {
  static bool feito = false;
  if (feito) return;
  feito = true;
  GtkCssProvider* css = gtk_css_provider_new();
  gtk_css_provider_load_from_data(css, kCss, -1, nullptr);
  gtk_style_context_add_provider_for_screen(gdk_screen_get_default(), GTK_STYLE_PROVIDER(css),
                                            GTK_STYLE_PROVIDER_PRIORITY_APPLICATION);
  g_object_unref(css);
}

} // namespace zerezi
