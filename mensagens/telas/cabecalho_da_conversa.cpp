#include "mensagens/telas/cabecalho_da_conversa.hpp"

#include <gtk/gtk.h>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi {

std::string rotuloDoEstadoDaConversa(std::string_view) { return {}; }
std::string atividadeAoVivo(const std::optional<ValorJson>&, std::int64_t) { return {}; }
std::vector<std::string> partesDaLinhaDeEstado(const std::string&, const std::optional<std::string>&,
                                               const ConversaMsg*, const std::string&,
                                               const EstadoOperacionalConversa&) {
  return {};
}
std::vector<ItemDoMenuDoCabecalho> itensDoMenuDoCabecalho(const std::string&, bool, bool, const std::string&) {
  return {};
}
std::vector<EntradaDoModoIa> entradasDoModoIa(const std::optional<std::string>&) { return {}; }

GtkWidget* cabecalhoDaConversa(std::shared_ptr<ContextoConversaMensagens>, OpcoesDoCabecalho) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(w, "mensagens-cabecalho");
  return w;
}
void escolherModoIa(std::shared_ptr<ContextoConversaMensagens>, GtkWidget*) {}
void resumirConversa(std::shared_ptr<ContextoConversaMensagens>) {}

} // namespace zerezi
