#include "equipe/telas/painel_da_conversa.hpp"

#include <gtk/gtk.h>

#include <utility>

namespace zerezi {

GtkWidget* PainelDaConversa(nlohmann::json sala, MidiasDaConversa midias, std::function<void()> aoFechar,
                            std::function<void()> aoMudar, std::function<void()> aoSair, const std::string& nome) {
  (void)sala, (void)midias, (void)aoFechar, (void)aoMudar, (void)aoSair;
  GtkWidget* caixa = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(caixa, nome.empty() ? "painel-da-conversa" : nome.c_str());
  return caixa;
}

void atualizarPainelDaConversa(GtkWidget* painel, nlohmann::json sala, MidiasDaConversa midias) {
  (void)painel, (void)sala, (void)midias;
}

const nlohmann::json* salaDoPainelDaConversa(GtkWidget* painel) {
  (void)painel;
  return nullptr;
}

base::Tarefa<void> abrirDadosDoChatCompartilhado(GtkWidget* contexto, std::string salaId) {
  (void)contexto, (void)salaId;
  co_return;
}

std::int64_t numeroDePessoasDoPainel(const nlohmann::json& sala) {
  (void)sala;
  return 0;
}
std::string subtituloDoPainel(const nlohmann::json& sala, std::int64_t agora) {
  (void)sala, (void)agora;
  return {};
}
std::string tamanhoDoArquivoDoPainel(const nlohmann::json& arquivo) {
  (void)arquivo;
  return {};
}
std::string tipoDaFotoDaSala(const std::string& nomeDoArquivo) {
  (void)nomeDoArquivo;
  return {};
}

} // namespace zerezi
