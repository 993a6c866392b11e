#pragma once
// Small display pieces pages place in their own content: an information
// strip (tinted box with an icon and a wrapping text) and a usage bar row.
// They draw what they are given; texts come translated.
#include <cstdint>
#include <optional>
#include <string>

typedef struct _GtkWidget GtkWidget;

namespace zerezi {

struct CamposDaFaixaDeInformacao {
  std::string icone;
  std::uint32_t cor = 0xFF2563EB; // 0xAARRGGBB
  std::string texto;
  std::optional<std::string> chave; // the text's widget name
  // The usage page's wider strip: a stronger tint and a larger icon.
  bool larga = false;
};

class FaixaDeInformacao {
public:
  static GtkWidget* criar(const CamposDaFaixaDeInformacao& campos);
};

struct CamposDaBarraDeUso {
  std::string rotulo;
  std::string valor;
  double fracao = 0;
  std::uint32_t cor = 0xFF2563EB;
  bool semMedida = false; // no figure to draw: the row only says where it lives
  std::optional<std::string> reinicia;
  std::string nome; // the row's widget name
};

// The share the bar fills: `fracao` held in [0, 1]; none without a figure.
double fracaoDesenhada(double fracao, bool semMedida);

// The row ("valor" names the figure, "barra" the bar, "reinicia" the reset line).
class BarraDeUso {
public:
  static GtkWidget* criar(const CamposDaBarraDeUso& campos);
};

} // namespace zerezi
