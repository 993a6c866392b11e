#include "novidades/tema.hpp"

namespace zerezi {

namespace {
constexpr const char* kPrimaria = "@theme_selected_bg_color";
} // namespace

CoresNovidades TemaNovidades::resolver() const {
  return {.fundo = "@theme_base_color",
          .destaque = destaque.value_or(kPrimaria),
          .sobreDestaque = "@theme_selected_fg_color",
          .texto = "@theme_text_color",
          .textoSuave = "alpha(@theme_text_color, 0.65)"};
}

} // namespace zerezi
