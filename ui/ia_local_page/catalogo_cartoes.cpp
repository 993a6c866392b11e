#include "ui/ia_local_page/catalogo_cartoes.hpp"

#include <gtk/gtk.h>

namespace zerezi {

namespace {
GtkWidget* caixaVaziaDosCartoes() {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_show(w);
  return w;
}
} // namespace

GtkWidget* AcaoDoModelo(CamposDaAcaoDoModelo) { return caixaVaziaDosCartoes(); }
GtkWidget* CartaoDoModelo(CamposDoCartaoDoModelo) { return caixaVaziaDosCartoes(); }
GtkWidget* NumerosDoHf(const ModeloParaBaixar&, Agora) { return caixaVaziaDosCartoes(); }
GtkWidget* MarcaDoModelo(const std::string&, std::uint32_t, const char*) { return caixaVaziaDosCartoes(); }
GtkWidget* DestaqueRecomendado(CamposDoDestaque) { return caixaVaziaDosCartoes(); }
GtkWidget* CabecalhoDaFamilia(const std::string&, const std::string&, const std::string&, std::optional<std::uint32_t>,
                              int) {
  return caixaVaziaDosCartoes();
}
GtkWidget* PilulaDeFiltro(const std::string&, bool, std::function<void()>, const char*, bool) {
  return caixaVaziaDosCartoes();
}
GtkWidget* PilulaComMenu(const std::string&, std::vector<std::pair<int, std::string>>, int, std::function<void(int)>,
                         bool, const char*) {
  return caixaVaziaDosCartoes();
}
double alturaDoCartao(double) { return 226; }
std::optional<EtiquetaDoModelo> etiquetaDoModelo(std::string_view) { return std::nullopt; }
std::string dataCurta(ModeloParaBaixar::Data, std::string_view) { return {}; }
std::string haQuanto(ModeloParaBaixar::Data, Agora) { return {}; }

} // namespace zerezi
