#include "mensagens/telas/compositor_da_conversa.hpp"

#include <gtk/gtk.h>

#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi {

bool anexoDentroDoLimite(std::uint64_t bytes) { return bytes <= limiteDoAnexo; }

RegrasDoCompositor regrasDoCompositor(const std::optional<ContaMensageiro>& conta, const Mensageiro& mensageiro,
                                      const std::optional<ConversaMsg>& conversa, bool modoNota, bool siteChatwoot,
                                      std::int64_t agora) {
  RegrasDoCompositor r;
  if (conta && !conta->possoResponder()) {
    r.forma = FormaDoCompositor::soVer;
    return r;
  }
  const bool compartilhada = conta && conta->compartilhada();
  const bool humano = conversa && mensageiro.humanoAte7Dias() && conversa->janelaS(agora) == 0 &&
                      conversa->humanoS(agora) >= 1;
  if (mensageiro.temJanela24h() && conversa && conversa->janelaS(agora) == 0 && !modoNota && !humano) {
    r.forma = mensageiro.humanoAte7Dias() ? FormaDoCompositor::seteDias : FormaDoCompositor::foraDaJanela;
    r.notaInterna = compartilhada;
    return r;
  }
  r.anexar = !modoNota && !siteChatwoot && mensageiro.aceitaAnexo();
  r.audio = !modoNota && !siteChatwoot && mensageiro.aceitaAudio();
  r.sugerir = !modoNota && !siteChatwoot;
  r.atendimento = !siteChatwoot;
  return r;
}

std::string tempoDaGravacao(std::int64_t segundos) {
  if (segundos < 0) segundos = 0;
  const std::int64_t s = segundos % 60;
  return std::to_string(segundos / 60) + ":" + (s < 10 ? "0" : "") + std::to_string(s);
}

std::vector<std::string> mencoesDaNota(const std::vector<std::pair<std::string, std::string>>& mencoes,
                                       std::string_view texto) {
  std::vector<std::string> r;
  for (const auto& [id, mencao] : mencoes)
    if (!mencao.empty() && texto.find(mencao) != std::string_view::npos) r.push_back(id);
  return r;
}

GtkWidget* CompositorDaConversa(std::shared_ptr<ContextoConversaMensagens> contexto) {
  (void)contexto;
  GtkWidget* raiz = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
  gtk_widget_set_name(raiz, "mensagens-compositor");
  return raiz;
}

void atualizarCompositor(GtkWidget* compositor) { (void)compositor; }

void encerrarCompositor(GtkWidget* compositor) { (void)compositor; }

} // namespace zerezi
