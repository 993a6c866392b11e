#include "equipe/telas/pecas_da_equipe.hpp"

#include <gtk/gtk.h>

namespace zerezi {

// Placeholders until the shared pieces are completed.
struct DetalheDaEquipe::Vida {};
void avisarEquipe(GtkWidget *, const std::string &) {}
DetalheDaEquipe::DetalheDaEquipe(GtkWidget *, std::string equipeId,
                                 std::function<void()> aoMudar)
    : equipeId_(std::move(equipeId)), aoMudar_(std::move(aoMudar)) {}
DetalheDaEquipe::~DetalheDaEquipe() = default;
std::string DetalheDaEquipe::papel() const { return {}; }
bool DetalheDaEquipe::dono() const { return false; }
bool DetalheDaEquipe::admin() const { return false; }
std::vector<nlohmann::json> DetalheDaEquipe::membros() const { return {}; }
GtkWidget *DetalheDaEquipe::aba() const { return nullptr; }
base::Tarefa<void> DetalheDaEquipe::carregarDetalhe() { co_return; }
base::Tarefa<bool> DetalheDaEquipe::fazer(std::string, std::string,
                                          nlohmann::json, std::string) {
  co_return false;
}
void DetalheDaEquipe::definirDetalhe(nlohmann::json d) {
  detalhe_ = std::move(d);
}
std::string rotuloDoPapelDaEquipe(std::string_view) { return {}; }
GtkWidget *EtiquetaDoPapel(std::string_view, bool) { return gtk_label_new(""); }
std::string textoDeHaQuanto(std::int64_t, std::int64_t) { return {}; }
std::string dataCurta(std::int64_t) { return {}; }
GtkWidget *CentroDaEquipe(const std::vector<GtkWidget *> &,
                          std::function<base::Tarefa<void>()>) {
  return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}
GtkWidget *NumeroDaEquipe(const std::string &, const std::string &,
                          const std::string &, const std::string &) {
  return gtk_label_new("");
}

} // namespace zerezi
