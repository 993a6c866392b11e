#include "ui/mensagem/cartoes/estilo_dos_cartoes.hpp"

#include "ui/vista/ajudas_gtk.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {
constexpr const char* kCss = R"(
.corpo-com-regua { border-left: 2px solid alpha(currentColor, 0.18); padding-left: 10px; margin-left: 8px; }
.linha-de-bloco, .linha-de-acao { padding: 2px 4px; min-height: 24px; }
.detalhe-com-erro, .texto-com-erro, .icone-com-erro, .tom-falha { color: #c62828; }
.tom-sucesso { color: #2e7d32; }
.tom-atencao { color: #b26a00; }
.texto-esmaecido { opacity: 0.85; }
.monoespacado { font-family: monospace; font-size: 12px; }
.rotulo-em-curso { color: @theme_selected_bg_color; }
.diferenca { font-size: 12px; }
.diferenca-destacada { font-size: 13px; font-weight: bold; padding: 0 6px; border-radius: 6px;
                       background-color: alpha(#2e7d32, 0.12); }
.miniaturas-da-acao { font-size: 12px; opacity: 0.8; }
.botao-pequeno { font-size: 12px; padding: 0 6px; min-height: 22px; }
)";
} // namespace

void instalarEstiloDosCartoes() {
  static bool instalado = false;
  if (!instalado) instalado = gtk::instalarCss(kCss);
}

} // namespace zerezi
