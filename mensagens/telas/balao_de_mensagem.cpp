#include "mensagens/telas/balao_de_mensagem.hpp"

#include <gtk/gtk.h>

#include "mensagens/telas/contexto_conversa_mensagens.hpp"

namespace zerezi {

std::string horaCurtaDe(std::int64_t) { return {}; }
std::string rotuloDoTipoMeta(const std::string&) { return {}; }
TiqueDoStatus tiqueDoStatus(const std::string&) { return {"object-select-symbolic", 15, CorDoTique::secundaria}; }
AutorDoBalao autorDoBalao(const MensagemMsg&, const std::string&, const std::string&) { return {}; }
PermissoesDoBalao permissoesDoBalao(const MensagemMsg&, const std::string&, const Mensageiro*, const ContaMensageiro*,
                                    std::int64_t, bool) {
  return {};
}
std::vector<EntradaDoMenuDoBalao> entradasDoMenuDoBalao(const MensagemMsg&, bool, const AcoesDoBalao&) { return {}; }
GtkWidget* BalaoDeMensagem(std::shared_ptr<ContextoConversaMensagens>, DadosDoBalao dados, AcoesDoBalao) {
  return gtk_label_new(dados.mensagem.texto.c_str());
}

} // namespace zerezi
