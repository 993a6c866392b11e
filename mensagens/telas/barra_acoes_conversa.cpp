#include "mensagens/telas/barra_acoes_conversa.hpp"

#include <gtk/gtk.h>

#include "mensagens/controle/controle_conversa_mensagens.hpp"
#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi {

bool atendidaPorPessoa(const SituacaoDasAcoes&) { return false; }
std::vector<std::string> acoesVisiveis(const SituacaoDasAcoes&) { return {}; }

GtkWidget* barraAcoesConversa(std::shared_ptr<ContextoConversaMensagens>) {
  GtkWidget* w = gtk_box_new(GTK_ORIENTATION_HORIZONTAL, 0);
  gtk_widget_set_name(w, "mensagens-acoes");
  return w;
}
void assumirConversa(std::shared_ptr<ContextoConversaMensagens>) {}
void devolverConversa(std::shared_ptr<ContextoConversaMensagens>) {}
void atribuirConversa(std::shared_ptr<ContextoConversaMensagens>) {}
void editarEtiquetasDaConversa(std::shared_ptr<ContextoConversaMensagens>) {}
void transferirConversaSite(std::shared_ptr<ContextoConversaMensagens>) {}
void concluirConversaSite(std::shared_ptr<ContextoConversaMensagens>) {}
void bloquearConversaSite(std::shared_ptr<ContextoConversaMensagens>) {}
void reabrirConversaSite(std::shared_ptr<ContextoConversaMensagens>) {}

base::Tarefa<std::optional<std::string>>
escolherPessoaParaAtribuir(GtkWidget*, std::function<bool()>,
                           std::function<base::Tarefa<std::vector<PessoaDaConversa>>()>, ControleConversaMensagens&) {
  co_return std::nullopt;
}

} // namespace zerezi
