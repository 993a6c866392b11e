#include "mensagens/telas/midia_do_balao.hpp"

#include <gtk/gtk.h>

#include "mensagens/controle/controle_conversa_mensagens.hpp"

namespace zerezi {

std::string mimeDoNome(const std::string&) { return "application/octet-stream"; }
std::string nomeDoArquivoDaMidia(const MensagemMsg& m) { return m.midiaNome; }
bool midiaComoImagem(const MensagemMsg&) { return false; }
bool miniaturaSeraLida(const std::string&) { return false; }
bool pdfTeraCapa(const MensagemMsg&) { return false; }
std::string tamanhoEmKb(std::int64_t) { return {}; }
double fracaoDoAudio(std::int64_t, std::int64_t) { return 0; }
base::Tarefa<std::optional<std::string>> arquivoDaMensagem(const MensagemMsg&, ControleConversaMensagens*) {
  co_return std::nullopt;
}
galeria::MidiaVisualizavel midiaDaMensagem(const MensagemMsg& m, ControleConversaMensagens*) {
  return {m.id, m.midiaNome, m.midiaMime, {}};
}
GtkWidget* MidiaDoBalao(ControleConversaMensagens*, MensagemMsg, ContaMensageiro) {
  return gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
}

} // namespace zerezi
